#pragma once

// A register with the example shop for the sales page's tests: a real register database, the real
// dependency holder and the sales session over it (controller, settings, sign-in), and a page state over
// that session. `signIn()` signs the example shop's manager in with PIN 1111. Screen tests load the page (or
// a part of it) with `page` as the initial property.

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/database/app_database.h"
#include "core/use_cases/example_data/provision_demo_data_command.h"
#include "services/printing/print_event_publisher.h"
#include "services/settings/venquil_settings_providers.h"
#include "support/command_fixtures.h"
#include "support/fake_printer_spooler.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <variant>

namespace venquil::sales_page_fixture {

inline constexpr const char* kManagerPin = "1111";
inline constexpr const char* kCashierPin = "2222";

// The example shop on a fresh register database, its holder and its session.
struct SalesRegister {
    // `beforeHolder` runs on the seeded database before the holder is built (its start-up work sees it).
    // `clock` (when given) is the session's clock; it must outlive the register. `tenantId`: the shop's
    // tenant (a portal's tenant is a UUID).
    explicit SalesRegister(const QString& deviceId = QStringLiteral("device-1"),
                           const std::function<void(AppDatabase&)>& beforeHolder = {},
                           const Clock* clock = nullptr,
                           const QString& tenantId = venquil::testing::kSalesTenant)
        : tenant(tenantId) {
        db.run([tenantId](AppDatabase& d) {
            venquil::testing::Bus bus(d);
            ProvisionDemoDataCommand command{venquil::testing::metadataFor(QStringLiteral("demo-seed")),
                                             tenantId,
                                             venquil::testing::kSalesLocation,
                                             false,
                                             QString::fromLatin1(kManagerPin),
                                             QString::fromLatin1(kCashierPin)};
            ProvisionDemoDataCommandExecutor executor(d);
            const auto result = bus.handler.run(command, executor, {.runInTransaction = true});
            if (result.isFailure())
                throw std::runtime_error(result.error().message.toStdString());
        });
        if (beforeHolder)
            db.run([&beforeHolder](AppDatabase& d) { beforeHolder(d); });
        build(deviceId, clock);
    }

    // A register over the register file of another process (its folder is kept): nothing is seeded.
    struct ExistingFolder {
        QString path;
    };
    explicit SalesRegister(const ExistingFolder& folder, const QString& deviceId = QStringLiteral("device-1"))
        : db(folder.path) {
        build(deviceId, nullptr);
    }

    void build(const QString& deviceId, const Clock* clock) {
        PosShellRootOptions options;
        options.customerApiBaseUrl = QString();
        options.documentsFolder = db.folder();
        options.printerSpooler = spooler;
        deps = createPosShellDependencies(db.database(), deviceId, QStringLiteral("Kassa 1"),
                                          venquil::testing::kSalesLocation, tenant, publisher, options);
        PosShellSessionOptions sessionOptions;
        sessionOptions.priceListsFile = QString();
        sessionOptions.clock = clock;
        session = std::make_unique<PosShellSession>(*deps, sessionOptions);
        // The result view after a sale ends at once.
        session->controller().setSleep([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    }

    ~SalesRegister() {
        // Work the controller or a page started without waiting ends while the controller still exists:
        // the event loop runs until the state has been quiet for 150 ms (at most 5 s).
        int changes = 0;
        const QMetaObject::Connection counting = QObject::connect(
            &session->controller(), &PosShellController::stateChanged, [&changes] { ++changes; });
        QDeadlineTimer deadline(5000);
        int quietSince = -1;
        QElapsedTimer clock;
        clock.start();
        while (!deadline.hasExpired()) {
            const int before = changes;
            deps->database.run([](AppDatabase&) {}).waitForFinished();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const bool busy = session->controller().state().isBusy();
            if (changes != before || busy) {
                quietSince = -1;
                continue;
            }
            if (quietSince < 0)
                quietSince = int(clock.elapsed());
            else if (clock.elapsed() - quietSince >= 150)
                break;
        }
        QObject::disconnect(counting);
        session.reset();
    }

    PosShellController& controller() { return session->controller(); }

    // Loads the products, tabs and the resumable sale.
    void initialize() { QCoro::waitFor(controller().initialize()); }

    // The example shop's manager, by PIN.
    void signIn(const char* pin = kManagerPin) {
        const VenquilLoginResult result =
            QCoro::waitFor(session->auth().loginWithPin(QString::fromLatin1(pin), std::nullopt));
        if (!std::holds_alternative<VenquilLoginOk>(result))
            throw std::runtime_error("sign-in failed");
    }
    void signOut() { session->auth().logout(); }

    // A page runs its start-up work after its first frame, which loads the session again: waits until the
    // session has stayed loaded for a moment and the item shows on the screen (a QmlScreenHarness).
    template <typename Screen> bool waitUntilPageShows(Screen& screen, const char* objectName) {
        QDeadlineTimer quiet(400);
        return screen.waitFor(
            [&] {
                if (controller().state().isLoading())
                    quiet.setRemainingTime(400);
                return quiet.hasExpired() && screen.isShown(QString::fromLatin1(objectName));
            },
            10000);
    }

    // Lets the event loop run until `condition` holds (at most `timeoutMs`).
    template <typename F> bool waitUntil(F condition, int timeoutMs = 5000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    QString tenant = venquil::testing::kSalesTenant;
    venquil::testing::TempAppDatabase db;
    PrintEventPublisher publisher;
    // The system's spooler behind the register's print path and its printer list.
    std::shared_ptr<venquil::testing::FakePrinterSpooler> spooler =
        std::make_shared<venquil::testing::FakePrinterSpooler>();
    std::unique_ptr<PosShellDependencies> deps;
    std::unique_ptr<PosShellSession> session;
};

} // namespace venquil::sales_page_fixture
