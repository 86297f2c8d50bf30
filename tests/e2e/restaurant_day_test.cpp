// A restaurant's first day, walked through the program as it is composed: registers start through the
// boot and the real composition root (each with its own documents folder, SQLite files and key store),
// their receipt and kitchen printers are fake ESC/POS printers on 127.0.0.1, and a third device is a
// kitchen display whose ticket listener runs on 127.0.0.1 as well. The day is driven through the view
// models and services the screens use, with the real QML offscreen where a step is a screen.
//
// One process: the registers meet only through loopback sockets, which the fixtures of the LAN and kitchen
// tests already run on the test's one event loop; a failing step then shows every register's state at
// once, and the day stays well inside its time on two cores (a child process per register would start
// and sign in three programs and synchronise them through the file system).

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/devices/network_printer_setup_form_model.h"
#include "app/backoffice/devices/printers_devices_page_model.h"
#include "app/backoffice/money/cash_management_page_model.h"
#include "app/backoffice/options/devices_network_panel_model.h"
#include "app/backoffice/options/network_setup_wizard_model.h"
#include "app/backoffice/products/article_management_controller.h"
#include "app/backoffice/products/screens/article_dialog_support.h"
#include "app/backoffice/products/screens/article_small_dialog_models.h"
#include "app/backoffice/products/screens/printing/print_categories_tab_model.h"
#include "app/backoffice/products/tables_management.h"
#include "app/backoffice/products/tafel_plattegrond.h"
#include "app/backoffice/reporting/closeout_page_model.h"
#include "app/backoffice/settings/settings_general_panel_model.h"
#include "app/boot/boot_shell_holder.h"
#include "app/boot/device_registration.h"
#include "app/boot/loopback_boot.h"
#include "app/boot/onboarding_view_model.h"
#include "app/boot/venquil_bootstrap.h"
#include "app/controls/input/pos_form_text_controller.h"
#include "app/kds/kds_page_rig.h"
#include "app/navigation/drawer_support_admin_intents.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/lan_e2e_fixture.h"
#include "app/online/online_new_orders_provider.h"
#include "app/pos_shell/checkout/checkout_method_providers.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/bill/pos_parked_orders_panel_model.h"
#include "app/sales/checkout/pos_checkout_methods.h"
#include "app/sales/checkout/pos_printer_error_dialog.h"
#include "app/sales/dialogs/cash_journal/pos_cash_journal_model.h"
#include "app/sales/dialogs/returns/pos_linked_retour_sheet_model.h"
#include "app/sales/page/pos_page_dialogs.h"
#include "app/sales/page/pos_shell_page_coupling.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "app/sales/tables/pos_table_choice_dialogs.h"
#include "app/sales/tables/pos_tables_sheet.h"
#include "app/sales/tables/pos_tables_sheet_model.h"
#include "core/database/app_database.h"
#include "core/database/schema/users_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/export/checkpoint_guard.h"
#include "core/export/runtime_database_paths.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_records.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/network_operator_messages.h"
#include "core/masterdata/masterdata_hub_follow.h"
#include "core/masterdata/parity/masterdata_parity_diagnostics.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/settings/pin_hash.h"
#include "core/settings/support_code_setting.h"
#include "core/use_cases/printing/kds_schermen_json.h"
#include "core/use_cases/printing/print_management_query.h"
#include "core/use_cases/sales/returns/linked_retour_line_rules.h"
#include "platform/secure_key_store.h"
#include "services/backoffice/venquil_local_pos_user_admin_service.h"
#include "services/network/http/lan_http_server.h"
#include "services/network/hub_runtime/hub_network_runtime.h"
#include "services/printing/print_event_publisher.h"
#include "services/settings/venquil_settings_mutation_service.h"
#include "services/settings/venquil_settings_providers.h"
#include "support/fake_escpos_printer.h"
#include "support/lan_load.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointF>
#include <QQuickItem>
#include <QQuickView>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <utility>

namespace restaurant_day_test {

using namespace venquil;
using venquil::testing::FakeEscPosPrinter;
using venquil::testing::LanLoad;
using venquil::testing::LanLoadDevice;
using venquil::testing::LanLoadFigures;
using venquil::testing::LanLoadReply;
using venquil::testing::QmlScreenHarness;

const QUrl kBootView(QStringLiteral("qrc:/qt/qml/Venquil/Boot/BootView.qml"));

// The printable text of the jobs a fake printer received (ESC/POS commands stay in as odd characters).
QString printedText(const FakeEscPosPrinter& printer, std::size_t from = 0) {
    QString text;
    for (std::size_t i = from; i < printer.jobs().size(); ++i)
        text += QString::fromLatin1(printer.jobs()[i]) + QStringLiteral("\n---\n");
    return text;
}

bool isDrawerKick(const QByteArray& job) {
    return job.contains(QByteArray("\x1b\x70", 2));
}

std::size_t drawerKicks(const FakeEscPosPrinter& printer) {
    return static_cast<std::size_t>(
        std::count_if(printer.jobs().begin(), printer.jobs().end(), isDrawerKick));
}

// The id of the user the users page creates; none (and a failure) when refused.
QCoro::Task<std::optional<QString>> createdUserId(VenquilLocalPosUserAdminService& admin,
                                                  QString nameArgument, QString pinArgument,
                                                  QString roleArgument) {
    const QString name = nameArgument;
    const QString pin = pinArgument;
    const QString role = roleArgument;
    auto creating = admin.createUser(name, pin, role);
    const CommandResult<QString> created = co_await creating;
    if (created.isFailure()) {
        ADD_FAILURE() << created.error().message.toStdString();
        co_return std::nullopt;
    }
    co_return created.value();
}

// The file the operator picks in the restore's file dialog.
class DayBackupPicker final : public BackupFilePicker {
public:
    explicit DayBackupPicker(QString path) : _path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> pickBackupFile() override {
        std::optional<QString> chosen(_path);
        co_return chosen;
    }

private:
    QString _path;
};

// One register as the runner starts it: the boot over its own register database, key store and hub
// folder, with the real composition root (its LAN runtime on loopback), and the boot view loaded.
struct DayRegister {
    explicit DayRegister(QSize size = QSize(1280, 720)) : screen(size) {}

    // `joinPort`: the first-start form's search finds the main register at 127.0.0.1 on this port.
    void boot(quint16 joinPort = 0) {
        VenquilBootstrapOptions options =
            venquil::testing::loopbackBootOptions(keys, hubDir.path(), joinPort);
        if (tuneLan)
            options.holderFactory = [inner = options.holderFactory, tune = tuneLan](
                                        AppDatabase& d, const QString& deviceId,
                                        const std::optional<QString>& label, const QString& locationId,
                                        const QString& tenantId, PrintEventPublisher& events) {
                std::unique_ptr<BootShellHolder> holder =
                    inner(d, deviceId, label, locationId, tenantId, events);
                tune(holder->dependencies()->hubNetworkRuntime->options());
                return holder;
            };
        bootstrap = std::make_unique<VenquilBootstrap>(database.database(), printEvents, registrations,
                                                       std::move(options));
        QCoro::waitFor(bootstrap->bootstrap());
        ASSERT_TRUE(
            screen.load(kBootView, {{QStringLiteral("bootstrap"), QVariant::fromValue(bootstrap.get())},
                                    {QStringLiteral("endProcessOnExit"), false}}))
            << screen.errors().toStdString();
    }

    void stop() {
        if (bootstrap)
            venquil::testing::stopLoopbackBoot(*bootstrap, screen);
    }

    // The program started again on the same register data: database, key store, registration, hub folder.
    void restart() {
        stop();
        screen.view().setSource(QUrl());
        QCoreApplication::processEvents();
        bootstrap.reset();
        boot();
    }

    PosShellSession* sessionOrNull() { return qobject_cast<PosShellSession*>(bootstrap->salesSession()); }
    PosShellSession& session() { return *sessionOrNull(); }
    PosShellController& controller() { return session().controller(); }
    const PosShellState& state() { return controller().state(); }
    PosShellDependencies& deps() { return *bootstrap->holder()->dependencies(); }

    // Until the sales page's start-up and the controller's work have ended (as the operator waits for the
    // screen to be ready).
    void waitIdle() {
        const auto idle = [&] {
            const PosShellState& s = controller().state();
            return !s.isLoading() && !s.isBusy();
        };
        // Idle also once the queued work has settled (a sign-in or a message from the main register may
        // start the session's reload a moment later).
        for (int round = 0; round < 20; ++round) {
            ASSERT_TRUE(screen.waitFor(idle, 15000));
            settle();
            if (idle())
                return;
        }
        ADD_FAILURE() << "the register did not come to rest";
    }

    // Lets queued work of the register's worker and event loop settle.
    void settle(int rounds = 6) {
        for (int i = 0; i < rounds; ++i) {
            database.run([](AppDatabase&) {});
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    // With VENQUIL_SCREENSHOTS set: the screen wide (1280×720) and narrow (699×720); then at its own size.
    void shoot(const QString& name) {
        const QSize own = screen.view().size();
        for (const auto& [size, suffix] :
             {std::pair(QSize(1280, 720), "-breed"), std::pair(QSize(699, 720), "-smal")}) {
            screen.view().resize(size);
            QTest::qWait(120);
            screen.settle();
            screen.saveScreenshot(name + QString::fromLatin1(suffix));
        }
        screen.view().resize(own);
        QTest::qWait(120);
    }

    // Applied to the LAN options of every start after the loopback ones (none: those alone).
    std::function<void(HubNetworkRuntimeNotifierOptions&)> tuneLan;
    venquil::testing::TempAppDatabase database;
    QTemporaryDir keyDir;
    QTemporaryDir hubDir;
    platform::FileSecureKeyStore keys{keyDir.path()};
    SecureDeviceRegistrationStore registrations{keys};
    PrintEventPublisher printEvents;
    std::unique_ptr<VenquilBootstrap> bootstrap;
    QmlScreenHarness screen;
};

class RestaurantDayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "the day needs a QGuiApplication";
    }
    void TearDown() override {
        if (second)
            second->stop();
        if (first)
            first->stop();
    }

    // ---- steps ----

    // The first-start form, filled in as a new business (not the demonstration register).
    // `joinPort` as for DayRegister::boot.
    void firstStart(DayRegister& reg, const QString& business, const QString& location, const QString& number,
                    quint16 joinPort = 0) {
        reg.boot(joinPort);
        ASSERT_EQ(reg.bootstrap->phase(), QStringLiteral("onboarding"));
        ASSERT_TRUE(
            reg.screen.waitFor([&] { return reg.screen.isShown(QStringLiteral("onboarding-page")); }));
        ASSERT_TRUE(reg.screen.typeText(QStringLiteral("onboarding-bedrijfsnaam"), business));
        ASSERT_TRUE(reg.screen.typeText(QStringLiteral("onboarding-locatienaam"), location));
        ASSERT_TRUE(reg.screen.typeText(QStringLiteral("onboarding-kassanummer"), number));
        reg.shoot(QStringLiteral("01-eerste-start"));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("onboarding-registreren")));
        ASSERT_TRUE(
            reg.screen.waitFor([&] { return reg.screen.isShown(QStringLiteral("pos-login-gate")); }, 20000))
            << reg.bootstrap->failureText().toStdString() << reg.screen.errors().toStdString();
        ASSERT_EQ(reg.bootstrap->phase(), QStringLiteral("shell"));
    }

    // A VAT rate of 9% and the kitchen's group, as the back office makes them (`lowTax`, `foodGroup`).
    void lowTaxAndKitchenGroup(ArticleManagementController& articles) {
        QCoro::waitFor(articles.saveTax({.name = QStringLiteral("Laag 9%"), .rateBps = 900}));
        for (const AdminTaxRow& tax : articles.state().taxes)
            if (tax.rateBps == 900)
                lowTax = tax.id;
        QCoro::waitFor(articles.saveGroup({.name = QStringLiteral("Keuken")}));
        for (const AdminGroupRow& group : articles.state().groups)
            if (group.name == QStringLiteral("Keuken"))
                foodGroup = group.id;
    }

    void tapDigits(DayRegister& reg, const QString& prefix, const QString& digits) {
        for (const QChar digit : digits) {
            ASSERT_TRUE(reg.screen.swipeIntoView(prefix + QLatin1Char('-') + digit)) << digit.toLatin1();
            ASSERT_TRUE(reg.screen.click(prefix + QLatin1Char('-') + digit)) << digit.toLatin1();
        }
    }

    // The manager chooses a first PIN on the sign-in screen (twice, as the dialog asks).
    void managerFirstPin(DayRegister& reg, const QString& pin) {
        const std::vector<VenquilSelectableUser> users =
            QCoro::waitFor(reg.session().auth().listSelectableUsers());
        ASSERT_EQ(users.size(), 1u);
        managerId = users[0].id;
        const QString tile = QStringLiteral("pos-login-user-") + managerId;
        ASSERT_TRUE(reg.screen.waitFor([&] { return reg.screen.isShown(tile); }, 10000));
        reg.shoot(QStringLiteral("02-aanmelden"));
        ASSERT_TRUE(reg.screen.click(tile));
        ASSERT_TRUE(
            reg.screen.waitFor([&] { return reg.screen.isShown(QStringLiteral("eerste-pincode-5")); }));
        tapDigits(reg, QStringLiteral("eerste-pincode"), pin);
        reg.shoot(QStringLiteral("03-eerste-pincode"));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("eerste-pincode-verder")));
        tapDigits(reg, QStringLiteral("eerste-pincode"), pin);
        ASSERT_TRUE(reg.screen.click(QStringLiteral("eerste-pincode-verder")));
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.session().settings().userContext().userId == managerId; }, 10000));
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.session().settings().settings().permissions.canChangeSettings; }, 10000));
    }

    // Signs `userId` in with `pin` through the sign-in service of the login screen.
    void signIn(DayRegister& reg, const QString& userId, const QString& pin) {
        reg.session().auth().logout();
        const VenquilLoginResult asked = QCoro::waitFor(reg.session().auth().loginAsUser(userId));
        if (std::holds_alternative<VenquilLoginNeedsPin>(asked)) {
            const VenquilLoginResult done = QCoro::waitFor(reg.session().auth().loginWithPin(pin));
            ASSERT_TRUE(std::holds_alternative<VenquilLoginOk>(done));
        } else {
            ASSERT_TRUE(std::holds_alternative<VenquilLoginOk>(asked));
        }
        ASSERT_TRUE(
            reg.screen.waitFor([&] { return reg.session().settings().userContext().userId == userId; }));
        reg.waitIdle();
    }

    // A waiter hired after the extra register joined: added on the main register with a PIN, she signs in on
    // the extra register, which holds her PIN only as its hash; her new PIN and her removal reach it too.
    void aUserAddedOnTheMainRegisterSignsInOnTheExtraRegister() {
        VenquilLocalPosUserAdminService& admin = first->session().userAdmin();
        const std::vector<VenquilAssignableRole> roles = QCoro::waitFor(admin.assignableRoles());
        const auto role = std::find_if(roles.begin(), roles.end(), [](const VenquilAssignableRole& r) {
            return r.name == QStringLiteral("Kassier");
        });
        ASSERT_NE(role, roles.end());
        const std::optional<QString> added =
            QCoro::waitFor(createdUserId(admin, QStringLiteral("Noor"), QStringLiteral("8642"), role->id));
        ASSERT_TRUE(added);
        const QString id = *added;
        const auto userOnSecond = [&] {
            return second->database.run([id](AppDatabase& d) {
                return schema::localUsersTable().select(d.connection(), "WHERE \"id\" = ?", id);
            });
        };
        ASSERT_TRUE(second->screen.waitFor([&] { return userOnSecond().size() == 1; }, 15000));
        const QString firstHash = userOnSecond().front().pinCode;
        EXPECT_TRUE(PinHash::looksEncoded(firstHash)) << firstHash.toStdString();
        ASSERT_NO_FATAL_FAILURE(signIn(*second, id, QStringLiteral("8642")));

        const TaskOutcome<CommandResult<Nothing>> newPin = venquil::testing::runToEnd(
            admin.saveUser(id, QStringLiteral("Noor"), role->id, QStringLiteral("9753"), true));
        ASSERT_TRUE(newPin && newPin.value().isSuccess());
        ASSERT_TRUE(
            second->screen.waitFor([&] { return userOnSecond().front().pinCode != firstHash; }, 15000));
        second->session().auth().logout();
        const VenquilLoginResult asked = QCoro::waitFor(second->session().auth().loginAsUser(id));
        ASSERT_TRUE(std::holds_alternative<VenquilLoginNeedsPin>(asked));
        const VenquilLoginResult oldPin =
            QCoro::waitFor(second->session().auth().loginWithPin(QStringLiteral("8642")));
        EXPECT_FALSE(std::holds_alternative<VenquilLoginOk>(oldPin));
        ASSERT_NO_FATAL_FAILURE(signIn(*second, id, QStringLiteral("9753")));

        second->session().auth().logout();
        const TaskOutcome<CommandResult<Nothing>> removed =
            venquil::testing::runToEnd(admin.deactivateUser(id));
        ASSERT_TRUE(removed && removed.value().isSuccess());
        ASSERT_TRUE(second->screen.waitFor([&] { return !userOnSecond().front().isActive; }, 15000));
        const VenquilLoginResult gone = QCoro::waitFor(second->session().auth().loginAsUser(id));
        EXPECT_TRUE(std::holds_alternative<VenquilLoginFail>(gone));
        second->waitIdle();
    }

    // The back office of a new restaurant, filled in by hand.
    void fillBackOffice(DayRegister& reg) {
        PosShellSession& s = reg.session();

        // A cashier with a PIN.
        const std::vector<VenquilAssignableRole> roles = QCoro::waitFor(s.userAdmin().assignableRoles());
        const auto cashierRole = std::find_if(roles.begin(), roles.end(), [](const VenquilAssignableRole& r) {
            return r.name == QStringLiteral("Kassier");
        });
        ASSERT_NE(cashierRole, roles.end()) << roles.size();
        const std::optional<QString> cashier = QCoro::waitFor(
            createdUserId(s.userAdmin(), QStringLiteral("Sanne"), QStringLiteral("2468"), cashierRole->id));
        ASSERT_TRUE(cashier);
        cashierId = *cashier;

        ArticleManagementController& articles = s.articleManagementController();
        QCoro::waitFor(articles.load());
        // Two VAT rates.
        QCoro::waitFor(articles.saveTax({.name = QStringLiteral("Laag 9%"), .rateBps = 900}));
        QCoro::waitFor(articles.saveTax({.name = QStringLiteral("Hoog 21%"), .rateBps = 2100}));
        ASSERT_EQ(articles.state().errorMessage, std::nullopt);
        for (const AdminTaxRow& tax : articles.state().taxes) {
            if (tax.rateBps == 900)
                lowTax = tax.id;
            if (tax.rateBps == 2100)
                highTax = tax.id;
        }
        ASSERT_FALSE(lowTax.isEmpty());
        ASSERT_FALSE(highTax.isEmpty());

        // The printers: the receipt printer (role p1, also the drawer's) and the kitchen printer (role p2).
        printers = std::make_unique<PrintersDevicesPageModel>();
        printers->setSession(&s);
        ASSERT_TRUE(
            reg.screen.waitFor([&] { return printers->loadState() == QStringLiteral("loaded"); }, 10000));
        NetworkPrinterSetupFormModel& form = *printers->form();
        const auto idle = [&] {
            return reg.screen.waitFor([&] { return !form.saving(); }) && (reg.settle(), !form.saving());
        };
        ASSERT_EQ(form.cardCount(), 2);
        receiptPrinterId = form.cards()[0].toMap()[QStringLiteral("id")].toString();
        kitchenPrinterId = form.cards()[1].toMap()[QStringLiteral("id")].toString();
        form.setLabel(0, QStringLiteral("Kassabon"));
        ASSERT_TRUE(idle());
        form.setHost(0, receiptPrinter.host());
        ASSERT_TRUE(idle());
        form.setPort(0, QString::number(receiptPrinter.port()));
        ASSERT_TRUE(idle());
        form.setLabel(1, QStringLiteral("Keuken"));
        ASSERT_TRUE(idle());
        form.setHost(1, kitchenPrinter.host());
        ASSERT_TRUE(idle());
        form.setPort(1, QString::number(kitchenPrinter.port()));
        ASSERT_TRUE(idle());
        form.setCashDrawerPrinter(receiptPrinterId);
        ASSERT_TRUE(idle());
        form.setReportPrinter(receiptPrinterId);
        ASSERT_TRUE(idle());
        ASSERT_EQ(form.saveError(), std::nullopt);
        EXPECT_EQ(form.receiptPrinterId(), receiptPrinterId);

        // The print category "Keuken" on the kitchen printer's role, as the print categories tab makes it.
        context = std::make_unique<VenquilBackofficeContext>(&s, [](const QString&, int, const QString&) {});
        PrintCategoriesTabModel categories;
        categories.setContext(context.get());
        ASSERT_TRUE(reg.screen.waitFor([&] { return !categories.loading(); }, 10000));
        QCoro::waitFor(
            categories.create(QStringLiteral("Keuken"), QStringLiteral("1"), {QStringLiteral("p2")}, {}));
        ASSERT_TRUE(reg.screen.waitFor([&] { return categories.categories().size() == 1; }, 10000))
            << categories.errorText().toStdString();
        kitchenCategoryId = categories.categories()[0].id;

        // Two groups: the kitchen's with the print category, the drinks' without.
        QCoro::waitFor(articles.saveGroup({.name = QStringLiteral("Keuken")}));
        QCoro::waitFor(articles.saveGroup({.name = QStringLiteral("Dranken")}));
        for (const AdminGroupRow& group : articles.state().groups) {
            if (group.name == QStringLiteral("Keuken"))
                foodGroup = group.id;
            if (group.name == QStringLiteral("Dranken"))
                drinksGroup = group.id;
        }
        ASSERT_FALSE(foodGroup.isEmpty());
        ASSERT_FALSE(drinksGroup.isEmpty());
        ArticleDialogEnvironment env{&articles, context.get(), nullptr};
        std::unique_ptr<ArticleDialogModel> groupDialog =
            QCoro::waitFor(ArticleGroupDialogModel::create(env, foodGroup));
        auto* group = static_cast<ArticleGroupDialogModel*>(groupDialog.get());
        // "Orderbon routing" was left as it comes: the group offers its print category.
        ASSERT_TRUE(group->view()[QStringLiteral("printSectionShown")].toBool());
        group->set(QStringLiteral("printCategoryId"), kitchenCategoryId);
        QCoro::waitFor(group->saveNow());

        // Four products on the grid.
        const auto product = [&](const QString& name, qint64 cents, const QString& groupId,
                                 const QString& taxId) {
            ProductEditInput input;
            input.name = name;
            input.priceCents = cents;
            input.revenueGroupId = groupId;
            input.taxRateId = taxId;
            input.showOnMainGrid = true;
            const std::optional<QString> id = QCoro::waitFor(articles.saveProduct(input));
            EXPECT_TRUE(id) << name.toStdString()
                            << articles.state().errorMessage.value_or(QString()).toStdString();
        };
        product(QStringLiteral("Tosti"), 450, foodGroup, lowTax);
        product(QStringLiteral("Soep"), 550, foodGroup, lowTax);
        product(QStringLiteral("Cola"), 300, drinksGroup, lowTax);
        product(QStringLiteral("Bier"), 400, drinksGroup, highTax);

        // A table.
        QCoro::waitFor(tablesManagementOf(s).create(QStringLiteral("1"), QStringLiteral("Tafel 1"),
                                                    QStringLiteral("4"), 1));
        const std::vector<TableFoundationEntry> tables = QCoro::waitFor(tablesManagementOf(s).list());
        ASSERT_EQ(tables.size(), 1u);
        tableId = tables[0].id;

        // The kitchen display as the register's kitchen screen.
        const TaskOutcome<void> forwarding = venquil::testing::runToEnd(s.settingsMutation().setKdsForward(
            true, QString(), 9100, QString::fromStdString(kitchenScreens().dump())));
        ASSERT_TRUE(forwarding.ok()) << forwarding.errorMessage().toStdString();

        // Cash management on: every register counts its drawer at the Z.
        const TaskOutcome<void> cashMode = venquil::testing::runToEnd(
            s.settingsMutation().setKasbeheerModus(VenquilKasbeheerModus::verplicht));
        ASSERT_TRUE(cashMode.ok()) << cashMode.errorMessage().toStdString();
        openingFloat(reg, 5000);

        // The order-ticket routing was never chosen: the settings show "Per printcategorie".
        EXPECT_EQ(s.settings().printerRoutingMode(), QStringLiteral("per_groep"));
        QCoro::waitFor(reg.controller().refreshProductGrid());
        ASSERT_TRUE(reg.screen.waitFor([&] { return reg.state().products().size() == 4; }, 10000))
            << reg.state().products().size();
    }

    PosProductView productNamed(DayRegister& reg, const QString& name) {
        for (const PosProductView& product : reg.state().products())
            if (product.name == name)
                return product;
        ADD_FAILURE() << "no product " << name.toStdString();
        return {};
    }

    void add(DayRegister& reg, const QString& name) {
        reg.waitIdle();
        QCoro::waitFor(reg.controller().addProduct(productNamed(reg, name)));
        ASSERT_EQ(reg.state().errorMessage(), std::nullopt) << name.toStdString();
        ASSERT_TRUE(reg.state().activeOrderId())
            << name.toStdString() << ": " << reg.state().feedbackMessage().value_or(QString()).toStdString();
    }

    void payCash(DayRegister& reg, qint64 tenderedCents) {
        PosShellController& c = reg.controller();
        QCoro::waitFor(c.openCheckout());
        c.applyQuickCashAmount(tenderedCents);
        QCoro::waitFor(c.selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                        QStringLiteral("manual")));
        ASSERT_EQ(c.state().errorMessage(), std::nullopt);
    }

    std::optional<SaleEntry> sale(DayRegister& reg, const QString& saleId) {
        return reg.database.run([saleId](AppDatabase& d) { return SalesRepository(d).findById(saleId); });
    }
    std::vector<SalePaymentEntry> paymentsOf(DayRegister& reg, const QString& saleId) {
        return reg.database.run(
            [saleId](AppDatabase& d) { return SalesRepository(d).listSalePayments(saleId); });
    }
    std::vector<SaleLineEntry> linesOf(DayRegister& reg, const QString& saleId) {
        return reg.database.run(
            [saleId](AppDatabase& d) { return SalesRepository(d).listSaleLines(saleId); });
    }

    // Cash on the checkout as the operator pays it: the amount typed on the keypad, change, "Contant".
    void payCashOnScreen(DayRegister& reg, const QString& digits) {
        const auto pages = reg.screen.view().rootObject()->findChildren<PosShellPageState*>();
        ASSERT_EQ(pages.size(), 1);
        pages[0]->_guardedOpenCheckout();
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("checkout-method-cash")); }, 10000));
        reg.waitIdle();
        tapDigits(reg, QStringLiteral("checkout-key"), digits);
        // On a narrow register the checkout scrolls as one column: the operator scrolls to what they tap.
        if (reg.screen.isShown(QStringLiteral("checkout-intent-cash-change"))) {
            ASSERT_TRUE(reg.screen.swipeIntoView(QStringLiteral("checkout-intent-cash-change")));
            ASSERT_TRUE(reg.screen.click(QStringLiteral("checkout-intent-cash-change")));
        }
        ASSERT_TRUE(reg.screen.swipeIntoView(QStringLiteral("checkout-method-cash")));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("checkout-method-cash")));
        ASSERT_TRUE(
            reg.screen.waitFor([&] { return reg.screen.isShown(QStringLiteral("checkout-result")); }, 10000))
            << reg.state().errorMessage().value_or(QString()).toStdString();
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.property(QStringLiteral("checkout-result-print"), "enabled").toBool(); },
            10000));
    }

    // "Pin" as the checkout on the screen offers it: without a terminal the register asks the operator to
    // confirm the separate terminal's approval, and records nothing before that.
    // `opened`: the checkout is on the screen already (as "Dit deel afrekenen" leaves it).
    void payByCard(DayRegister& reg, bool opened = false) {
        EXPECT_FALSE(reg.deps().demonstrationRegister);
        EXPECT_NE(reg.session().settings().pinIntegrationPrefs().electronicProviderCode,
                  std::optional<QString>(QStringLiteral("mock_async")));
        const auto pages = reg.screen.view().rootObject()->findChildren<PosShellPageState*>();
        ASSERT_EQ(pages.size(), 1);
        if (!opened)
            pages[0]->_guardedOpenCheckout();
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("checkout-method-card")); }, 10000));
        ASSERT_TRUE(reg.screen.swipeIntoView(QStringLiteral("checkout-method-card")));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("checkout-method-card")));
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("checkout-card-confirm-yes")); }));
        EXPECT_TRUE(reg.state().checkoutAttempts().isEmpty());
        EXPECT_FALSE(reg.state().checkoutResultVisible());
        reg.shoot(QStringLiteral("08-pin-bevestigen"));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("checkout-card-confirm-yes")));
        ASSERT_TRUE(reg.screen.waitFor([&] { return reg.state().checkoutResultVisible(); }, 10000))
            << reg.state().errorMessage().value_or(QString()).toStdString();
    }

    // The first register becomes the main register through the network set-up page.
    void becomeMainRegister(DayRegister& reg) {
        NetworkSetupWizardModel wizard;
        wizard.setSession(&reg.session());
        wizard.open(false);
        wizard.toChoosePath();
        wizard.makeThisHub();
        ASSERT_TRUE(
            reg.screen.waitFor([&] { return wizard.step() == NetworkSetupWizardModel::Step::done; }, 15000))
            << wizard.errorText().toStdString();
        HubNetworkRuntime* runtime = reg.deps().hubNetworkRuntime->runtime();
        ASSERT_NE(runtime, nullptr);
        ASSERT_NE(runtime->hubServer(), nullptr);
        hubPort = runtime->hubServer()->port();
        ASSERT_NE(hubPort, 0);
    }

    void typeCode(DayRegister& reg, const QString& digits) {
        ASSERT_TRUE(
            reg.screen.waitFor([&] { return reg.screen.isShown(QStringLiteral("num-input-dialog")); }));
        for (const QChar digit : digits)
            ASSERT_TRUE(reg.screen.click(QStringLiteral("num-input-") + digit));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("num-input-confirm")));
    }

    // A fresh register's first start: "Koppelen aan een hoofdkassa" with the code the main register shows.
    void joinMainRegister(DayRegister& reg) {
        reg.boot(hubPort);
        ASSERT_TRUE(
            reg.screen.waitFor([&] { return reg.screen.isShown(QStringLiteral("onboarding-koppelen")); }));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("onboarding-koppelen")));
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("netwerk-setup-gevonden-0")); }, 10000))
            << reg.screen.property(QStringLiteral("netwerk-setup-fout"), "text").toString().toStdString();
        reg.shoot(QStringLiteral("10-koppelen-gevonden"));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("netwerk-setup-gevonden-0")));
        typeCode(reg, venquil::testing::lanE2ePairingCode(*first->deps().hubNetworkRuntime));
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("netwerk-setup-klaar-sluiten")); }, 15000))
            << reg.screen.property(QStringLiteral("netwerk-setup-fout"), "text").toString().toStdString();
        ASSERT_TRUE(reg.screen.click(QStringLiteral("netwerk-setup-klaar-sluiten")));
        ASSERT_TRUE(
            reg.screen.waitFor([&] { return reg.screen.isShown(QStringLiteral("pos-login-gate")); }, 15000))
            << reg.bootstrap->failureText().toStdString();
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("satellite-checklist-start")); }, 45000));
        reg.shoot(QStringLiteral("11-koppelen-checklist"));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("satellite-checklist-start")));
        // The main register's users and articles came along.
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("pos-login-user-") + cashierId); }, 15000));
    }

    // The day's change in the drawer, booked on the cash management page.
    void openingFloat(DayRegister& reg, qint64 cents) {
        CashManagementPageModel cash;
        cash.setSession(&reg.session());
        ASSERT_TRUE(reg.screen.waitFor([&] { return !cash.loading() && cash.hasSnapshot(); }, 10000))
            << cash.loadError().toStdString();
        ASSERT_TRUE(cash.moduleEnabled());
        cash.begin(QStringLiteral("openingFloat"));
        cash.amountAnswered(QVariant::fromValue<qint64>(cents));
        ASSERT_TRUE(reg.screen.waitFor([&] { return !cash.busy() && cash.movementsEnabled(); }, 10000))
            << cash.expectedBalanceText().toStdString();
    }

    // X, then Z with the cash count, on the closing page of the register's back office; the report
    // printer's new text (empty when the register printed none).
    QString closeTheDay(DayRegister& reg, const QString& countedText, const QString& expectedLine,
                        FakeEscPosPrinter* reportPrinter) {
        VenquilBackofficeContext closing(&reg.session(), [](const QString&, int, const QString&) {});
        KassaAfsluitingPageModel page;
        page.setContextObject(&closing);
        EXPECT_TRUE(reg.screen.waitFor([&] { return !page.loading() && page.canRunX(); }, 10000))
            << page.errorText().toStdString();
        const std::size_t before = reportPrinter ? reportPrinter->jobs().size() : 0;
        page.runReport(false);
        EXPECT_TRUE(reg.screen.waitFor([&] { return !page.busy(); }, 10000));
        if (reportPrinter) {
            EXPECT_TRUE(reportPrinter->waitForJobs(before + 1, 10000));
        }
        bool asked = false;
        QObject::connect(&page, &KassaAfsluitingPageModel::cashCountRequested, &page, [&] { asked = true; });
        page.runReport(true);
        EXPECT_TRUE(reg.screen.waitFor([&] { return asked; }, 10000));
        EXPECT_EQ(page.cashCount().expectedLine(), expectedLine);
        page.cashCount().counted().setText(countedText);
        page.cashCount().countedEdited();
        EXPECT_EQ(page.cashCount().varianceText(), QStringLiteral("De telling klopt met de kassa."));
        page.confirmCashCount();
        EXPECT_TRUE(reg.screen.waitFor([&] { return !page.busy(); }, 15000))
            << page.errorText().toStdString();
        if (reportPrinter) {
            EXPECT_TRUE(reportPrinter->waitForJobs(before + 2, 10000));
        }
        EXPECT_EQ(reg.database.run([](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>("SELECT count(*) FROM report_journal WHERE report_type = 'z'")
                .value_or(0);
        }),
                  1);
        return reportPrinter ? printedText(*reportPrinter, before) : QString();
    }

    // The support tools of the main register's side drawer, unlocked with the support code.
    // The signed-in manager sets the support code in the side drawer: their own PIN, then the code twice.
    void setSupportCode(DayRegister& reg, PosShellPageState& page, const QString& pin, const QString& code) {
        page.setDrawerOpen(true);
        ASSERT_TRUE(reg.screen.waitFor([&] {
            auto* sheet = reg.screen.find(QStringLiteral("pos-app-drawer-sheet"));
            return sheet && sheet->x() == 0;
        }));
        for (const char* button : {"drawer-support-details-toggle", "drawer-support-code-set-button"}) {
            reg.screen.swipeIntoView(QString::fromLatin1(button));
            ASSERT_TRUE(reg.screen.waitFor([&] { return reg.screen.isShown(QString::fromLatin1(button)); }))
                << button;
            ASSERT_TRUE(reg.screen.click(QString::fromLatin1(button))) << button;
        }
        for (const QString& digits : {pin, code, code}) {
            tapDigits(reg, QStringLiteral("drawer-admin-key"), digits);
            ASSERT_TRUE(reg.screen.click(QStringLiteral("drawer-admin-code-submit")));
            reg.settle();
        }
        ASSERT_TRUE(reg.screen.waitFor([&] {
            return page.noticeText() == QStringLiteral("Supportcode opgeslagen.");
        })) << page.noticeText().toStdString();
        // Kept only as its salted hash.
        const QString stored = reg.database.run([](AppDatabase& d) {
            return d.connection()
                .queryScalar<QString>(
                    "SELECT group_concat(value, '|') FROM pos_local_kv WHERE key LIKE 'support_code%'")
                .value_or(QString());
        });
        EXPECT_FALSE(stored.isEmpty());
        EXPECT_FALSE(stored.contains(code)) << stored.toStdString();
        page.setDrawerOpen(false);
        reg.settle();
    }

    void unlockSupportTools(DayRegister& reg, PosShellPageState& page, const QString& code) {
        page.setDrawerOpen(true);
        ASSERT_TRUE(reg.screen.waitFor([&] {
            auto* sheet = reg.screen.find(QStringLiteral("pos-app-drawer-sheet"));
            return sheet && sheet->x() == 0;
        }));
        for (const char* button : {"drawer-support-details-toggle", "drawer-admin-access-button"}) {
            reg.screen.swipeIntoView(QString::fromLatin1(button));
            ASSERT_TRUE(reg.screen.waitFor([&] { return reg.screen.isShown(QString::fromLatin1(button)); }))
                << button;
            ASSERT_TRUE(reg.screen.click(QString::fromLatin1(button))) << button;
        }
        tapDigits(reg, QStringLiteral("drawer-admin-key"), code);
        ASSERT_TRUE(reg.screen.click(QStringLiteral("drawer-admin-code-submit")));
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("drawer-export-checkpoint-button")); }));
    }

    bool answer(DayRegister& reg, PosShellPageState& page, const QString& key, bool yes) {
        auto& dialogs = page.pageDialogs();
        if (!reg.screen.waitFor([&] { return dialogs.questionOpen() && dialogs.questionKey() == key; },
                                15000)) {
            ADD_FAILURE() << "waiting for " << key.toStdString() << ", open: "
                          << (dialogs.questionOpen() ? dialogs.questionKey().toStdString() : "none") << " ("
                          << dialogs.questionText().toStdString()
                          << "), notice: " << page.noticeText().toStdString();
            return false;
        }
        dialogs.answerQuestion(yes);
        return true;
    }

    // The kitchen display as a register's one kitchen screen (the settings' list of screens).
    Json kitchenScreens() {
        Json screens = Json::array();
        screens.push_back(Json{{"key", "k1"},
                               {"name", "Keuken"},
                               {"host", "127.0.0.1"},
                               {"port", kds->service().listeningPort()}});
        return screens;
    }

    // The kitchen display's open tickets: product names per ticket, in arrival order.
    std::vector<QStringList> kitchenScreen() {
        std::vector<QStringList> tickets;
        for (const KitchenOrder& order : kds->service().engine().openOrders()) {
            QStringList names;
            for (const KitchenLine& line : order.lines)
                names << line.productName;
            tickets.push_back(names);
        }
        return tickets;
    }

    // The extra register's tables by their number, as its tables sheet lists them.
    QStringList extraTableNames() {
        QCoro::waitFor(second->controller().refreshTables());
        QStringList names;
        for (const PosTableView& table : second->state().tables())
            names << table.name;
        return names;
    }

    // After the backup the manager adds a table on the main register; the extra register has it at once.
    void addTableAfterTheBackup() {
        QCoro::waitFor(tablesManagementOf(first->session())
                           .create(QStringLiteral("9"), QStringLiteral("Tafel 9"), QStringLiteral("2"), 9));
        ASSERT_TRUE(
            first->screen.waitFor([&] { return extraTableNames().contains(QStringLiteral("9")); }, 15000))
            << extraTableNames().join(QStringLiteral(", ")).toStdString();
    }

    // The restore took the main register's master data back to the backup's. Once the extra register is
    // in touch again (as after the main register's restart), it follows: the table made after the backup is
    // gone there too, and its parity check compares the sets it holds.
    void extraFollowsTheRestore() {
        QCoro::waitFor(second->deps().hubNetworkRuntime->reconnect());
        ASSERT_TRUE(
            first->screen.waitFor([&] { return !extraTableNames().contains(QStringLiteral("9")); }, 15000))
            << extraTableNames().join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(extraTableNames(), QStringList{QStringLiteral("1")});
        const MasterdataParitySnapshot parity =
            second->database.run([](AppDatabase& d) { return MasterdataParityDiagnostics(d).compute(); });
        EXPECT_TRUE(parity.isFullyInSync()) << parity.formatPilotSummary().toStdString();
        const MasterdataParityCounts* tables = parity.find(QStringLiteral("floor_table"));
        ASSERT_NE(tables, nullptr);
        EXPECT_EQ(tables->runtime, 1) << parity.formatPilotSummary().toStdString();
    }

    // A pop-up group "Bereiding" with three options; its id.
    QString sizedPromptGroup(ArticleManagementController& articles) {
        QCoro::waitFor(articles.savePromptGroup(PromptGroupEditInput{
            std::nullopt, QStringLiteral("Bereiding"), QStringLiteral("single_choice"), 1, 1, true, true}));
        QString id;
        for (const AdminPromptGroupDetailRow& group : articles.state().promptGroupRows)
            if (group.name == QStringLiteral("Bereiding"))
                id = group.id;
        if (id.isEmpty())
            return id;
        int order = 0;
        for (const char* name : {"Rood", "Medium", "Doorbakken"}) {
            PromptOptionEditInput option;
            option.fixedPromptGroupId = id;
            option.name = QString::fromLatin1(name);
            option.priceMode = QStringLiteral("free");
            option.sortOrder = ++order;
            QCoro::waitFor(articles.savePromptOption(option));
        }
        return id;
    }

    // The floor plan: the tables in rows of five, as the plan editor saves them.
    void placeTablesOnTheFloorPlan(PosShellSession& s) {
        const std::vector<TableFoundationEntry> tables = QCoro::waitFor(tablesManagementOf(s).list());
        std::vector<TafelPlekBewerking> places;
        for (std::size_t i = 0; i < tables.size(); ++i)
            places.push_back({.tableId = tables[i].id,
                              .x = 40 + 160 * static_cast<qint64>(i % 5),
                              .y = 40 + 140 * static_cast<qint64>(i / 5),
                              .breedte = 120,
                              .hoogte = 100});
        QCoro::waitFor(tablesManagementOf(s).savePlan(tables, places));
    }

    QString displayNameOf(DayRegister& reg, const QString& userId) {
        return reg.database.run([userId](AppDatabase& d) {
            return d.connection()
                .queryScalar<QString>("SELECT display_name FROM local_users WHERE id = ?", userId)
                .value_or(QString());
        });
    }

    // A field ("title", "subtitle") of a device's card on the devices panel; empty when it has none.
    static QString cardField(const DevicesNetworkPanelModel& panel, const QString& deviceId,
                             const QString& key) {
        for (const QVariant& card : panel.devices())
            if (card.toMap().value(QStringLiteral("id")).toString() == deviceId)
                return card.toMap().value(key).toString();
        return QString();
    }
    static QString cardSubtitle(const DevicesNetworkPanelModel& panel, const QString& deviceId) {
        return cardField(panel, deviceId, QStringLiteral("subtitle"));
    }

    // The manager signed in before this register became the main register: its own card names them.
    void mainRegisterCardNamesTheManager(const DevicesNetworkPanelModel& panel) {
        const QString expected = QStringLiteral("Gebruiker: ") + displayNameOf(*first, managerId);
        ASSERT_TRUE(first->screen.waitFor(
            [&] { return cardSubtitle(panel, first->deps().deviceId).contains(expected); }, 10000))
            << cardSubtitle(panel, first->deps().deviceId).toStdString();
    }

    // The main register's "Kas & lade" section says which registers count their drawer at their Z: itself
    // and the extra register, as each was set on its own screen (the extra register told the main register
    // when its manager switched it on).
    void mainRegisterShowsWhichRegistersCountTheirDrawer() {
        VenquilBackofficeContext context(&first->session(), [](const QString&, int, const QString&) {});
        SettingsGeneralPanelModel settings;
        settings.setContext(&context);
        const auto textOf = [&](const QString& deviceId) {
            for (const KasbeheerKassaRij& row : settings.kasbeheerKassaRijen())
                if (row.deviceId == deviceId)
                    return row.tekst;
            return QString();
        };
        const QString counts =
            QStringLiteral("Kas & lade aan, tellen verplicht: telt de lade bij het Z-rapport");
        ASSERT_TRUE(first->screen.waitFor(
            [&] {
                settings.refreshKasbeheerKassas();
                return textOf(second->deps().deviceId) == counts;
            },
            10000))
            << textOf(second->deps().deviceId).toStdString();
        EXPECT_TRUE(settings.kasbeheerKassasShown());
        ASSERT_TRUE(first->screen.waitFor([&] { return textOf(first->deps().deviceId) == counts; }, 10000))
            << textOf(first->deps().deviceId).toStdString();
        first->settle();
    }

    // The bill the manager parked on the main register, as the extra register's tile shows it to Sanne.
    void parkedTileNamesTheParker(const QString& orderId) {
        for (const PosParkedOrderView& view : second->state().parkedOrders()) {
            if (view.orderId != orderId)
                continue;
            const PosParkedOrderTileView tile = posParkedOrderTileView(view);
            EXPECT_TRUE(tile.otherUser);
            EXPECT_EQ(tile.otherUserText,
                      QStringLiteral("Andere gebruiker: ") + displayNameOf(*first, managerId));
            return;
        }
        ADD_FAILURE() << "the parked bill is not listed on the extra register";
    }

    // While the extra register holds `table`, the main register's screens call it by one name, the one its
    // registry gives it: the devices panel's card, the locked-resources sheet and the table sheet.
    void extraRegisterHasOneNameOnTheMainRegister(DevicesNetworkPanelModel& panel, const QString& table) {
        const QString extraId = second->deps().deviceId;
        const QString cardTitle = cardField(panel, extraId, QStringLiteral("title"));
        EXPECT_EQ(cardTitle, QStringLiteral("Kassa 2"));
        QStringList sheetLines;
        for (const QVariant& row : panel.lockedSheet()->rows())
            sheetLines << row.toMap().value(QStringLiteral("subtitle")).toString().split(QLatin1Char('\n'));
        EXPECT_TRUE(sheetLines.contains(QStringLiteral("Kassa: ") + cardTitle))
            << sheetLines.join(" | ").toStdString();
        QCoro::waitFor(first->controller().refreshTables());
        std::optional<QString> inUse;
        for (const PosTableView& view : first->state().tables())
            if (view.id == table)
                inUse = posTafelInGebruikLabel(view);
        EXPECT_EQ(inUse, std::optional<QString>(QStringLiteral("In gebruik op ") + cardTitle));
    }

    // A table open on the main register itself is one of the location's occupied resources, named as the
    // main register's card names it. Kept, the table holds its amount but no register holds the table, so
    // there is nothing to release: the summary counts held resources only. Then the line goes again, so the
    // day's figures stay as they were.
    void mainRegisterCountsItsOwnTable(DevicesNetworkPanelModel& panel, const QString& table) {
        // As an operator would, the main register opens the table once it shows the extra register's
        // payment: free and without an amount.
        ASSERT_TRUE(first->screen.waitFor(
            [&] {
                QCoro::waitFor(first->controller().refreshTables());
                for (const PosTableView& view : first->state().tables())
                    if (view.id == table)
                        return view.totalCents == 0 && !view.isLocked;
                return false;
            },
            15000));
        QCoro::waitFor(first->controller().openTable(table));
        ASSERT_EQ(first->state().activeTableId(), table);
        add(*first, QStringLiteral("Cola"));
        ASSERT_TRUE(first->screen.waitFor(
            [&] { return panel.lockSummaryText() == QStringLiteral("1 bezette resource gevonden."); }, 10000))
            << panel.lockSummaryText().toStdString();
        const QString mainTitle = cardField(panel, first->deps().deviceId, QStringLiteral("title"));
        const QVariantList rows = panel.lockedSheet()->rows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Tafel 1"));
        EXPECT_TRUE(rows[0]
                        .toMap()
                        .value(QStringLiteral("subtitle"))
                        .toString()
                        .startsWith(QStringLiteral("Kassa: ") + mainTitle + QLatin1Char('\n')))
            << rows[0].toMap().value(QStringLiteral("subtitle")).toString().toStdString();
        QCoro::waitFor(first->controller().suspendActiveTableOrder());
        ASSERT_TRUE(first->screen.waitFor(
            [&] { return panel.lockSummaryText() == QStringLiteral("Geen bezette tafels of bonnen."); },
            10000))
            << panel.lockSummaryText().toStdString();
        QCoro::waitFor(first->controller().openTable(table));
        ASSERT_EQ(first->state().receiptLines().size(), 1);
        QCoro::waitFor(first->controller().removeConsolidatedReceiptLine(first->state().receiptLines()[0]));
        QCoro::waitFor(first->controller().suspendActiveTableOrder());
        EXPECT_EQ(first->state().activeTableId(), std::nullopt);
    }

    // Runs `work` on a thread of its own while this thread's event loop (which serves the hub) runs.
    template <typename Work> auto offTheLoop(DayRegister& reg, Work work) {
        auto running = std::async(std::launch::async, std::move(work));
        const bool ended = reg.screen.waitFor(
            [&] { return running.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000);
        EXPECT_TRUE(ended);
        return running.get();
    }

    // A machine on the shop's LAN that is no register guesses pairing codes, from an address of its own.
    void aStrangerGuessesCodes(int guesses) {
        const QString code = venquil::testing::lanE2ePairingCode(*first->deps().hubNetworkRuntime);
        const QString wrong =
            code == QLatin1String("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
        const QByteArray body = QByteArray::fromStdString(
            Json{{"code", wrong}, {"sourceDeviceId", "gast-laptop"}, {"deviceDisplayName", "Laptop"}}.dump());
        const quint16 port = hubPort;
        for (int i = 0; i < guesses; ++i) {
            const LanLoadReply reply = offTheLoop(*first, [port, body] {
                venquil::testing::LoopbackHttpConnection connection(port, 9);
                return connection.send("POST", "/hub/v1/pairing/validate", {}, body);
            });
            EXPECT_NE(reply.body.indexOf("pairing_invalid"), -1) << reply.body.toStdString();
        }
    }

    // The main register's manager allows the register that asks from `address`: Acties → "Kassa koppelen",
    // "Toestaan" beside its question.
    void allowOnTheMainRegister(const QString& address) {
        ASSERT_TRUE(first->screen.click(QStringLiteral("pos-actions-button")));
        // The panel slides in: the tile is pressed once it stands still inside the window.
        std::optional<QPointF> before;
        QElapsedTimer still;
        ASSERT_TRUE(first->screen.waitFor(
            [&] {
                const QQuickItem* tile = first->screen.find(QStringLiteral("pos-actions-kassa-koppelen"));
                if (!tile || !first->screen.isShown(QStringLiteral("pos-actions-kassa-koppelen")))
                    return false;
                const QPointF centre = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
                if (before != centre) {
                    before = centre;
                    still.start();
                }
                return still.elapsed() >= 150 &&
                       QRectF(QPointF(0, 0), first->screen.view().size()).contains(centre);
            },
            10000));
        ASSERT_TRUE(first->screen.click(QStringLiteral("pos-actions-kassa-koppelen")));
        ASSERT_TRUE(first->screen.waitFor(
            [&] { return first->screen.isShown(QStringLiteral("kassa-koppelen-toestaan-0")); }, 10000))
            << first->screen.property(QStringLiteral("kassa-koppelen-pogingen"), "text")
                   .toString()
                   .toStdString();
        EXPECT_EQ(first->screen.property(QStringLiteral("kassa-koppelen-verzoek-vraag-0"), "text").toString(),
                  QStringLiteral("Kassa wil koppelen vanaf %1: toestaan?").arg(address));
        first->shoot(QStringLiteral("22-kassa-koppelen-toestaan"));
        ASSERT_TRUE(first->screen.click(QStringLiteral("kassa-koppelen-toestaan-0")));
        ASSERT_TRUE(first->screen.waitFor(
            [&] { return !first->screen.isShown(QStringLiteral("kassa-koppelen-toestaan-0")); }, 10000));
        ASSERT_TRUE(first->screen.click(QStringLiteral("kassa-koppelen-sluiten")));
    }

    // A register that was set up on its own first: the first-start form for a business of its own and its
    // own manager's PIN. Its manager joins it on the screen: Opties → Apparaten & netwerk → "Netwerk
    // instellen" → "Rol wijzigen…" → "Verbinden met bestaande hoofdkassa" → "Handmatig IP-adres invoeren",
    // the main register's address and code. The register then starts again under the main register's
    // business.
    // `afterGuesses`: codes were guessed since the code was shown, so the right one waits for the main
    // register's manager; then the register tries again with the same code.
    void joinAfterItsOwnFirstStart(DayRegister& reg, bool afterGuesses = false) {
        const QString mainManagerId = managerId;
        firstStart(reg, QStringLiteral("Cafe Het Terras"), QStringLiteral("Terras"), QStringLiteral("2"),
                   hubPort);
        managerFirstPin(reg, QStringLiteral("8642"));
        ownManagerId = std::exchange(managerId, mainManagerId);
        reg.waitIdle();
        salesPage(reg)._handleDrawerNavigation(QStringLiteral("opties"));
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("admin-tab-netwerk")); }, 10000));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("admin-tab-netwerk")));
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("devices-network-instellen")); }, 10000));
        // The program's restart, as the day test models it: counted here, then the register starts again.
        int restarts = 0;
        salesPage(reg).couplingParts().herstart = [&restarts] {
            ++restarts;
            return std::optional<QString>();
        };
        ASSERT_TRUE(reg.screen.click(QStringLiteral("devices-network-instellen")));
        for (const char* button : {"netwerk-setup-rol-wijzigen", "netwerk-setup-verbinden"}) {
            ASSERT_TRUE(
                reg.screen.waitFor([&] { return reg.screen.isShown(QString::fromLatin1(button)); }, 10000))
                << button;
            ASSERT_TRUE(reg.screen.click(QString::fromLatin1(button))) << button;
        }
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("netwerk-setup-handmatig")); }, 15000));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("netwerk-setup-handmatig")));
        ASSERT_TRUE(
            reg.screen.waitFor([&] { return reg.screen.isShown(QStringLiteral("netwerk-setup-adres")); }));
        // The address through the field's text dialog.
        ASSERT_TRUE(reg.screen.click(QStringLiteral("netwerk-setup-adres")));
        ASSERT_TRUE(
            reg.screen.waitFor([&] { return reg.screen.isShown(QStringLiteral("text-input-field")); }));
        ASSERT_TRUE(reg.screen.typeText(QStringLiteral("text-input-field"),
                                        QStringLiteral("127.0.0.1:%1").arg(hubPort)));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("text-input-confirm")));
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.findObject(QStringLiteral("text-input-dialog")) == nullptr; }));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("netwerk-setup-test-adres")));
        const QString code = venquil::testing::lanE2ePairingCode(*first->deps().hubNetworkRuntime);
        typeCode(reg, code);
        if (afterGuesses) {
            // Waiting for "Toestaan" is a step that says what to do on the main register, not an error.
            ASSERT_TRUE(reg.screen.waitFor(
                [&] {
                    return reg.screen.property(QStringLiteral("netwerk-setup-bezig-subtekst"), "text")
                        .toString()
                        .startsWith(QStringLiteral("Wacht op toestemming: laat de manager op de hoofdkassa"));
                },
                20000))
                << reg.screen.property(QStringLiteral("netwerk-setup-fout"), "text").toString().toStdString();
            EXPECT_FALSE(reg.screen.isShown(QStringLiteral("netwerk-setup-fout-hint")));
            reg.shoot(QStringLiteral("21-netwerk-instellen-wacht-op-toestemming"));
            // The code the register was given still holds.
            EXPECT_EQ(venquil::testing::lanE2ePairingCode(*first->deps().hubNetworkRuntime), code);
            // Allowed on the main register, it pairs by itself with the same code.
            ASSERT_NO_FATAL_FAILURE(allowOnTheMainRegister(QStringLiteral("127.0.0.1")));
        }
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("netwerk-setup-klaar-sluiten")); }, 20000))
            << reg.screen.property(QStringLiteral("netwerk-setup-fout"), "text").toString().toStdString();
        EXPECT_EQ(reg.screen.property(QStringLiteral("netwerk-setup-klaar-tekst"), "text").toString(),
                  QStringLiteral("Verbonden met hoofdkassa."));
        reg.shoot(QStringLiteral("21-netwerk-instellen-verbonden"));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("netwerk-setup-klaar-sluiten")));
        ASSERT_TRUE(reg.screen.waitFor([&] { return restarts == 1; }, 10000));
        // Its own manager is signed out before the program starts again.
        EXPECT_EQ(reg.session().settings().userContext().userId.value_or(QString()), QString());
        reg.waitIdle();
        reg.restart();
        ASSERT_TRUE(
            reg.screen.waitFor([&] { return reg.screen.isShown(QStringLiteral("pos-login-gate")); }, 15000))
            << reg.bootstrap->failureText().toStdString();
        // Started again under the main register's business, with nobody signed in.
        EXPECT_EQ(reg.deps().tenantId, first->deps().tenantId);
        EXPECT_EQ(reg.deps().locationId, first->deps().locationId);
        EXPECT_EQ(reg.session().settings().userContext().userId.value_or(QString()), QString());
        if (reg.screen.waitFor(
                [&] { return reg.screen.isShown(QStringLiteral("satellite-checklist-start")); }, 3000)) {
            ASSERT_TRUE(reg.screen.click(QStringLiteral("satellite-checklist-start")));
        }
        // The location's users are the ones to sign in with. The first start's manager has the same id on
        // both registers: the main register's record (with its PIN) took the place of the register's own,
        // whose PIN signs nobody in any more.
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("pos-login-user-") + cashierId); }, 15000));
        const auto userIds = [](DayRegister& r) {
            return r.database.run([](AppDatabase& d) {
                QStringList ids;
                auto statement = d.connection().prepareCached("SELECT id FROM local_users ORDER BY id");
                while (statement->step())
                    ids << statement->readText(0);
                return ids;
            });
        };
        EXPECT_EQ(userIds(reg), userIds(*first));
        EXPECT_EQ(QCoro::waitFor(reg.session().auth().listSelectableUsers()).size(), 8u);
        ASSERT_EQ(ownManagerId, managerId);
        const VenquilLoginResult asked = QCoro::waitFor(reg.session().auth().loginAsUser(managerId));
        ASSERT_TRUE(std::holds_alternative<VenquilLoginNeedsPin>(asked)) << asked.index();
        EXPECT_TRUE(std::holds_alternative<VenquilLoginFail>(
            QCoro::waitFor(reg.session().auth().loginWithPin(QStringLiteral("8642")))));
        reg.session().auth().logout();
    }

    // The register that holds `table` at the main register (its device id); empty when none does.
    QString tableHolder(const QString& table) {
        HubNetworkRuntime* runtime = first->deps().hubNetworkRuntime->runtime();
        std::shared_ptr<HubStateStore> store = runtime->hubStore();
        return runtime->hubDatabase()
            ->run([store, table](HubDatabase&) {
                const std::optional<HubNetworkLock> lock = store->activeLock(QStringLiteral("table"), table);
                return lock ? lock->lockedByDeviceId : QString();
            })
            .result();
    }

    static std::string feedbackOf(DayRegister& reg) {
        return reg.state().feedbackMessage().value_or(QString()).toStdString();
    }

    PosShellPageState& salesPage(DayRegister& reg) {
        const auto pages = reg.screen.view().rootObject()->findChildren<PosShellPageState*>();
        EXPECT_EQ(pages.size(), 1);
        return *pages[0];
    }

    // The tables sheet of the sales page, opened as "Tafels" opens it.
    PosTablesSheetModel* openTablesSheet(DayRegister& reg) {
        reg.waitIdle();
        PosShellPageState& page = salesPage(reg);
        page._guardedOpenTables();
        EXPECT_TRUE(reg.screen.waitFor([&] { return page.tablesSheet() != nullptr; }, 10000));
        reg.settle();
        return page.tablesSheet();
    }

    static QVariantMap tileOf(PosTablesSheetModel& sheet, const QString& table) {
        for (const QVariant& tile : sheet.tiles())
            if (tile.toMap().value(QStringLiteral("id")).toString() == table)
                return tile.toMap();
        return {};
    }

    // The operator taps the table's tile on the tables sheet and waits for the register.
    void tapTableOnTheSheet(DayRegister& reg, const QString& table) {
        PosTablesSheetModel* sheet = openTablesSheet(reg);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("tables-tile-") + table); }, 10000));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("tables-tile-") + table));
        ASSERT_TRUE(reg.screen.waitFor([&] { return salesPage(reg).tablesSheet() == nullptr; }, 10000));
        reg.waitIdle();
    }

    // The tables sheet shows `table` held on another register, named as `label` says, and its tile cannot
    // be tapped; the sheet is photographed open, then closed.
    void sheetShowsTheTableInUse(DayRegister& reg, const QString& table, const QString& label,
                                 const QString& shot) {
        ASSERT_TRUE(reg.screen.waitFor(
            [&] {
                QCoro::waitFor(reg.controller().refreshTables());
                for (const PosTableView& view : reg.state().tables())
                    if (view.id == table)
                        return posTafelInGebruikLabel(view) == std::optional<QString>(label);
                return false;
            },
            10000))
            <<
            [&] {
                for (const PosTableView& view : reg.state().tables())
                    if (view.id == table)
                        return posTafelInGebruikLabel(view).value_or(QStringLiteral("(vrij)")).toStdString();
                return std::string("(geen tafel)");
            }();
        PosTablesSheetModel* sheet = openTablesSheet(reg);
        ASSERT_NE(sheet, nullptr);
        const QVariantMap tile = tileOf(*sheet, table);
        EXPECT_EQ(tile.value(QStringLiteral("inGebruikLabel")).toString(), label);
        EXPECT_TRUE(tile.value(QStringLiteral("uitgeschakeld")).toBool());
        reg.shoot(shot);
        salesPage(reg)._closeTablesSheet();
        reg.settle();
    }

    // A kept table taken up again on the register that kept it is held for it at the main register, as a
    // free table opened there is: the other register's sheet names the register that has it, an opening
    // there is refused with the same words, and keeping the table gives it up again. A table handed over
    // from one register to the other keeps what the kitchen has already: the other register's keep sends
    // only its own new lines to the kitchen printer and the kitchen display. Both ways round.
    void aTableIsHeldWhereItIsOpenAndItsLinesGoToTheKitchenOnce(const QString& table) {
        const QString extra = second->deps().deviceId;
        const QString main = first->deps().deviceId;
        const std::size_t jobs = kitchenPrinter.jobs().size();
        const std::size_t tickets = kitchenScreen().size();

        // The extra register takes up the table it kept itself.
        tapTableOnTheSheet(*second, table);
        ASSERT_EQ(second->state().activeTableId(), table) << feedbackOf(*second);
        EXPECT_EQ(second->state().feedbackMessage(),
                  std::optional<QString>(QStringLiteral("Tafel actief geopend.")));
        EXPECT_EQ(tableHolder(table), extra);
        sheetShowsTheTableInUse(*first, table, QStringLiteral("In gebruik op Kassa 2"),
                                QStringLiteral("14b-hoofdkassa-tafel-op-kassa-2"));
        // Opened on the main register all the same (a sheet from before the claim): refused, nothing moves.
        QCoro::waitFor(first->controller().activateTable(table));
        first->waitIdle();
        EXPECT_NE(first->state().activeTableId(), std::optional<QString>(table));
        EXPECT_EQ(first->state().feedbackKind(), std::optional<QString>(QStringLiteral("error")));
        EXPECT_EQ(first->state().feedbackMessage(),
                  std::optional<QString>(QStringLiteral("Deze tafel is in gebruik op Kassa 2.")));
        first->shoot(QStringLiteral("14c-hoofdkassa-tafel-geweigerd"));
        EXPECT_EQ(second->state().activeTableId(), table);
        EXPECT_EQ(tableHolder(table), extra);
        // Kept again with nothing new: the claim goes, the kitchen gets nothing.
        QCoro::waitFor(second->controller().suspendActiveTableOrder());
        second->waitIdle();
        EXPECT_EQ(second->state().feedbackMessage(),
                  std::optional<QString>(QStringLiteral("Tafel bewaard. Terug naar verkoop.")));
        EXPECT_EQ(tableHolder(table), QString());

        // The main register takes the table over, adds a tosti and keeps it: the soup the extra register
        // sent stays sent, only the tosti goes.
        tapTableOnTheSheet(*first, table);
        ASSERT_EQ(first->state().activeTableId(), table) << feedbackOf(*first);
        EXPECT_EQ(first->state().totalCents(), 1350);
        EXPECT_EQ(tableHolder(table), main);
        add(*first, QStringLiteral("Tosti"));
        QCoro::waitFor(first->controller().suspendActiveTableOrder());
        first->waitIdle();
        EXPECT_EQ(tableHolder(table), QString());
        ASSERT_TRUE(kitchenPrinter.waitForJobs(jobs + 1, 10000));
        const QString tostiTicket = printedText(kitchenPrinter, jobs);
        EXPECT_TRUE(tostiTicket.contains(QStringLiteral("1 x Tosti"))) << tostiTicket.toStdString();
        EXPECT_FALSE(tostiTicket.contains(QStringLiteral("Soep"))) << tostiTicket.toStdString();
        ASSERT_TRUE(kdsScreen->waitFor([&] { return kitchenScreen().size() == tickets + 1; }, 10000));
        EXPECT_EQ(kitchenScreen().back(), QStringList{QStringLiteral("Tosti")});

        // The main register takes up the table it now kept itself: held for it, and refused on the extra
        // register.
        tapTableOnTheSheet(*first, table);
        ASSERT_EQ(first->state().activeTableId(), table) << feedbackOf(*first);
        EXPECT_EQ(first->state().feedbackMessage(),
                  std::optional<QString>(QStringLiteral("Tafel actief geopend.")));
        EXPECT_EQ(tableHolder(table), main);
        // The extra register names the main register as the main register's registry does, not by its id.
        sheetShowsTheTableInUse(*second, table, QStringLiteral("In gebruik op Hoofdkassa"),
                                QStringLiteral("14d-extra-kassa-tafel-op-hoofdkassa"));
        QCoro::waitFor(second->controller().activateTable(table));
        second->waitIdle();
        EXPECT_NE(second->state().activeTableId(), std::optional<QString>(table));
        EXPECT_EQ(second->state().feedbackKind(), std::optional<QString>(QStringLiteral("error")));
        EXPECT_EQ(second->state().feedbackMessage(),
                  std::optional<QString>(QStringLiteral("Deze tafel is in gebruik op een andere kassa.")));
        second->shoot(QStringLiteral("14e-extra-kassa-tafel-geweigerd"));
        EXPECT_EQ(first->state().activeTableId(), table);
        QCoro::waitFor(first->controller().suspendActiveTableOrder());
        first->waitIdle();
        EXPECT_EQ(tableHolder(table), QString());

        // The extra register takes it over again and keeps it with nothing new: nothing goes to the kitchen.
        tapTableOnTheSheet(*second, table);
        ASSERT_EQ(second->state().activeTableId(), table) << feedbackOf(*second);
        EXPECT_EQ(second->state().totalCents(), 1800);
        QCoro::waitFor(second->controller().suspendActiveTableOrder());
        second->waitIdle();
        EXPECT_EQ(tableHolder(table), QString());
        second->settle(20);
        first->settle(20);
        EXPECT_EQ(kitchenPrinter.jobs().size(), jobs + 1)
            << printedText(kitchenPrinter, jobs + 1).toStdString();
        EXPECT_EQ(kitchenScreen().size(), tickets + 1);
    }

    // ---- an empty table left through "Tafels" (its own step) ----
    // The extra register opens a free table and, with nothing rung up, leaves it through the tables sheet
    // for another one: the empty table is free again at once, at the main register's hub and on its
    // tables overview, instead of "Bezet € 0,00" and claimed.
    void anEmptyTableLeftOnTheExtraRegisterIsFreeEverywhere(const QString& emptyName,
                                                            const QString& nextName) {
        QCoro::waitFor(second->controller().refreshTables());
        QString empty, next;
        for (const PosTableView& table : second->state().tables()) {
            if (table.name == emptyName)
                empty = table.id;
            if (table.name == nextName)
                next = table.id;
        }
        ASSERT_FALSE(empty.isEmpty() || next.isEmpty());
        const auto shows = [this](const QString& table) {
            return second->screen.waitFor(
                [&] { return second->state().activeTableId() == std::optional<QString>(table); }, 10000);
        };
        tapTableOnTheSheet(*second, empty);
        ASSERT_TRUE(shows(empty)) << feedbackOf(*second);
        EXPECT_EQ(tableHolder(empty), second->deps().deviceId);
        tapTableOnTheSheet(*second, next);
        ASSERT_TRUE(shows(next)) << feedbackOf(*second);
        EXPECT_EQ(tableHolder(empty), QString());
        EXPECT_TRUE(first->screen.waitFor(
            [&] {
                QCoro::waitFor(first->controller().refreshTables());
                for (const PosTableView& table : first->state().tables())
                    if (table.id == empty)
                        return table.status != QLatin1String("occupied") && !table.isLocked;
                return false;
            },
            15000));
        second->shoot(QStringLiteral("21-groot-lege-tafel-verlaten"));
        // The next one, empty too, closes on its keep.
        QCoro::waitFor(second->controller().suspendActiveTableOrder());
        second->waitIdle();
        EXPECT_EQ(tableHolder(next), QString());
    }

    // A rush on the extra register: three dishes rung up on a table, "Tafel bewaren" right after the last
    // one and the next table tapped at once, while the keep is still under way (it sends the new lines to
    // the kitchen first); ten tables in a row and the same ten again (kept tables opened anew). The keep
    // saves the table it was pressed for and the next table stays on the screen; the main register's hub
    // holds no claim on a saved table, and the main register takes each of them right after, none
    // "In gebruik op Kassa 2".
    void quickSavesOnTheExtraRegisterLeaveEveryTableFree() {
        QCoro::waitFor(second->controller().refreshTables());
        QStringList tables;
        for (int number = 3; number <= 12; ++number)
            for (const PosTableView& table : second->state().tables())
                if (table.name == QString::number(number))
                    tables << table.id;
        ASSERT_EQ(tables.size(), 10);
        QStringList rush = tables + tables;
        const QStringList dishes{QStringLiteral("Gerecht 1"), QStringLiteral("Gerecht 2"),
                                 QStringLiteral("Gerecht 4")};
        PosShellController& extra = second->controller();
        QCoro::waitFor(extra.openTable(rush.front()));
        ASSERT_EQ(second->state().activeTableId(), std::optional<QString>(rush.front()))
            << feedbackOf(*second);
        for (qsizetype i = 0; i < rush.size(); ++i) {
            const QString table = rush[i];
            for (const QString& dish : dishes)
                add(*second, dish);
            QCoro::Task<void> keeping = extra.suspendActiveTableOrder();
            if (i + 1 < rush.size()) {
                QCoro::Task<void> opening = extra.openTable(rush[i + 1]);
                QCoro::waitFor(std::move(keeping));
                QCoro::waitFor(std::move(opening));
                second->waitIdle();
                ASSERT_EQ(second->state().activeTableId(), std::optional<QString>(rush[i + 1]))
                    << i << ": " << feedbackOf(*second);
            } else {
                QCoro::waitFor(std::move(keeping));
                ASSERT_EQ(second->state().activeTableId(), std::nullopt) << feedbackOf(*second);
            }
            EXPECT_EQ(tableHolder(table), QString()) << i << ": " << feedbackOf(*second);
        }
        // Every answer and event of the rush has arrived.
        second->settle(20);
        first->settle(20);
        for (const QString& table : tables) {
            EXPECT_EQ(tableHolder(table), QString()) << table.toStdString();
            QCoro::waitFor(first->controller().openTable(table));
            EXPECT_EQ(first->state().activeTableId(), std::optional<QString>(table))
                << table.toStdString() << ": " << feedbackOf(*first);
            EXPECT_FALSE(QString::fromStdString(feedbackOf(*first)).contains(QStringLiteral("In gebruik op")))
                << feedbackOf(*first);
            if (first->state().activeTableId() == std::optional<QString>(table)) {
                // Three dishes, twice: 301 + 302 + 304 cents each time.
                EXPECT_EQ(first->state().totalCents(), 1814) << table.toStdString();
                QCoro::waitFor(first->controller().suspendActiveTableOrder());
            }
        }
    }

    // ---- every receipt of the extra register reaches the main register (its own step) ----

    static constexpr const char* kNogNietBijDeHoofdkassa =
        "De hoofdkassa kent deze bon (nog) niet. Probeer het zo opnieuw.";

    // The cash journal as the operator opens it (Acties → Journaal): its tab labels and the rows of its own
    // sales and of "Alle kassa's"; closed again afterwards.
    struct JournalSeen {
        QStringList tabLabels;
        QVariantList salesRows;
        QVariantList networkRows;
    };
    // With `shots`, its own sales and "Alle kassa's" are photographed, wide and narrow.
    JournalSeen openedJournal(DayRegister& reg, const QString& shots = {}) {
        reg.waitIdle();
        PosShellPageState& page = salesPage(reg);
        page._openJournalThenClosePanel();
        EXPECT_TRUE(reg.screen.waitFor([&] { return page.cashJournal() != nullptr; }, 10000));
        JournalSeen seen;
        if (PosCashJournalModel* journal = page.cashJournal()) {
            seen = {journal->tabLabels(), journal->salesRows(), journal->networkRows()};
            if (!shots.isEmpty()) {
                reg.shoot(shots + QStringLiteral("-omzet"));
                journal->setCurrentTab(3);
                reg.shoot(shots + QStringLiteral("-alle-kassas"));
            }
            journal->close();
            EXPECT_TRUE(reg.screen.waitFor([&] { return page.cashJournal() == nullptr; }, 10000));
        }
        return seen;
    }

    // The ids of the "Alle kassa's" tab of the cash journal, in the order listed.
    QStringList allRegistersTab(DayRegister& reg) {
        QStringList ids;
        for (const QVariant& row : openedJournal(reg).networkRows)
            ids << row.toMap().value(QStringLiteral("id")).toString();
        return ids;
    }

    // The row of `id` among `rows`, empty when not listed.
    static QVariantMap journalRow(const QVariantList& rows, const QString& id) {
        for (const QVariant& row : rows)
            if (row.toMap().value(QStringLiteral("id")).toString() == id)
                return row.toMap();
        return {};
    }

    // A table sale of the extra register reads "Bonnr. … · Tafel 1" in its own journal, wide and narrow,
    // and in the "Alle kassa's" list of the main register and of the extra register, which both name that
    // list alike; no payment glyph stands in the text.
    void aTableSaleNamesItsTableInTheJournals(const QString& saleId, const QString& bonnummer) {
        const QString meta = QStringLiteral("Bonnr. ") + bonnummer + QStringLiteral(" · Tafel 1");
        const JournalSeen extra = openedJournal(*second, QStringLiteral("14b-extra-kassa-journaal"));
        const QVariantMap own = journalRow(extra.salesRows, saleId);
        EXPECT_EQ(own.value(QStringLiteral("meta")).toString(), meta);
        EXPECT_EQ(own.value(QStringLiteral("compactMeta")).toString(), meta + QStringLiteral(" · Contant"));
        const QString extraNetwork =
            journalRow(extra.networkRows, saleId).value(QStringLiteral("subtitle")).toString();
        EXPECT_TRUE(extraNetwork.contains(QStringLiteral("Bonnr. ") + bonnummer + QStringLiteral(" · ")) &&
                    extraNetwork.endsWith(QStringLiteral(" · Tafel 1")))
            << extraNetwork.toStdString();
        const JournalSeen main = openedJournal(*first, QStringLiteral("14c-hoofdkassa-journaal"));
        const QString mainNetwork =
            journalRow(main.networkRows, saleId).value(QStringLiteral("subtitle")).toString();
        EXPECT_TRUE(mainNetwork.endsWith(QStringLiteral(" · Tafel 1"))) << mainNetwork.toStdString();
        EXPECT_FALSE(mainNetwork.contains(QStringLiteral("€"))) << mainNetwork.toStdString();
        EXPECT_EQ(extra.tabLabels.value(3), QStringLiteral("Alle kassa's"))
            << extra.tabLabels.join('|').toStdString();
        EXPECT_EQ(main.tabLabels, extra.tabLabels);
    }

    // The sale ids of the receipts the main register's hub holds of `deviceId`.
    QStringList hubReceiptsOf(const QString& deviceId) {
        HubNetworkRuntime* runtime = first->deps().hubNetworkRuntime->runtime();
        std::shared_ptr<HubStateStore> store = runtime->hubStore();
        return runtime->hubDatabase()
            ->run([store, deviceId](HubDatabase&) {
                QStringList ids;
                for (const Json& receipt : store->listSaleReceipts(500))
                    if (receipt.value("sourceDeviceId", std::string()) == deviceId.toStdString())
                        ids << QString::fromStdString(receipt.value("saleId", std::string()));
                return ids;
            })
            .result();
    }

    // A return on a receipt found by its number (the one of `saleId` among several): its first line of
    // `product`, paid out in cash; the operator's refusal (none when booked).
    std::optional<QString> returnOne(DayRegister& reg, const QString& saleId, const QString& number,
                                     const QString& product) {
        reg.waitIdle();
        LinkedRetourLookupResult found = QCoro::waitFor(reg.controller().lookupSaleForLinkedRetour(number));
        if (!found.sale && !found.candidates.isEmpty())
            found = QCoro::waitFor(reg.controller().kiesBonVoorLinkedRetour(saleId));
        if (!found.sale || found.sale->id != saleId) {
            ADD_FAILURE() << number.toStdString() << ": " << found.message.value_or(QString()).toStdString();
            return QStringLiteral("niet gevonden");
        }
        // The lines as the return sheet shows them: the register's own, or the main register's copy.
        const std::vector<SaleLineEntry> soldLines(found.saleLines.begin(), found.saleLines.end());
        std::vector<SaleLineEntry> chosen;
        for (const SaleLineEntry& line : soldLines)
            if (isRetourneerbareArtikelregel(line) && line.name == product && chosen.empty())
                chosen.push_back(line);
        EXPECT_EQ(chosen.size(), 1u) << product.toStdString();
        const std::vector<LinkedRetourLineInput> lines = linkedRetourRegelsVoor(soldLines, chosen);
        // The main register learns of a sale from the register's event outbox, which ships every few
        // seconds: until then it asks to try again in a moment, and the operator does.
        std::optional<QString> refused;
        reg.screen.waitFor(
            [&] {
                refused = QCoro::waitFor(reg.controller().executeLinkedRetour(
                    *found.sale, QStringLiteral("cash"), QStringLiteral("manual"),
                    QList<LinkedRetourLineInput>(lines.begin(), lines.end())));
                if (refused != std::optional<QString>(QString::fromUtf8(kNogNietBijDeHoofdkassa)))
                    return true;
                QTest::qWait(500);
                return false;
            },
            20000);
        reg.waitIdle();
        return refused;
    }

    // The return sheet as the operator opens it on the sales page, with `number` searched and `saleId`'s
    // receipt chosen where several registers used that number.
    PosLinkedRetourSheetModel* openReturnSheet(DayRegister& reg, const QString& saleId,
                                               const QString& number) {
        reg.waitIdle();
        PosShellPageState& page = salesPage(reg);
        page._openLinkedRetourModal();
        if (!reg.screen.waitFor([&] { return page.linkedRetourSheet() != nullptr; }, 10000)) {
            ADD_FAILURE() << "no return sheet";
            return nullptr;
        }
        PosLinkedRetourSheetModel* sheet = page.linkedRetourSheet();
        sheet->setBonnummer(number);
        sheet->search();
        EXPECT_TRUE(reg.screen.waitFor(
            [&] { return sheet->stepName() != QStringLiteral("search") && !sheet->busy(); }, 10000))
            << sheet->searchError().toStdString();
        if (sheet->stepName() == QStringLiteral("kiezen")) {
            sheet->kies(saleId);
            EXPECT_TRUE(reg.screen.waitFor(
                [&] { return sheet->stepName() == QStringLiteral("select") && !sheet->busy(); }, 10000))
                << sheet->searchError().toStdString();
        }
        return sheet;
    }

    // The sheet's row of `product`: name, detail, checked, returned.
    static QVariantMap returnRow(const PosLinkedRetourSheetModel& sheet, const QString& product) {
        for (const QVariant& row : sheet.rows())
            if (row.toMap().value(QStringLiteral("name")).toString() == product)
                return row.toMap();
        return {};
    }

    // A counter sale of the extra register returned there on the return sheet, then opened there again:
    // its line shows "Al teruggeboekt" unticked at once, before anything is pressed, as on the main register.
    void aSecondReturnOnTheExtraRegisterShowsTheLineReturnedAtOnce(const QString& product,
                                                                   const QString& shot) {
        DayRegister& reg = *second;
        ASSERT_NO_FATAL_FAILURE(add(reg, product));
        ASSERT_NO_FATAL_FAILURE(payCash(reg, reg.state().totalCents()));
        const QString saleId = reg.state().lastReceiptSaleId().value_or(QString());
        QCoro::waitFor(reg.controller().finishCheckoutResult());
        const std::optional<SaleEntry> sold = sale(reg, saleId);
        ASSERT_TRUE(sold);
        const QString number = reg.controller().bonnummerVan(*sold);
        PosShellPageState& page = salesPage(reg);

        // The first return: the whole line, paid out in cash. Until the main register has the sale from the
        // register's event outbox it asks to try again in a moment, and the operator does.
        PosLinkedRetourSheetModel* sheet = openReturnSheet(reg, saleId, number);
        ASSERT_TRUE(sheet && sheet->stepName() == QStringLiteral("select"));
        EXPECT_TRUE(returnRow(*sheet, product).value(QStringLiteral("checked")).toBool());
        ASSERT_TRUE(reg.screen.waitFor(
            [&] {
                if (!page.linkedRetourSheet())
                    return true;
                if (!sheet->processing())
                    sheet->confirm();
                reg.screen.waitFor([&] { return !page.linkedRetourSheet() || !sheet->processing(); }, 10000);
                if (!page.linkedRetourSheet())
                    return true;
                EXPECT_EQ(sheet->confirmError(), QString::fromUtf8(kNogNietBijDeHoofdkassa));
                QTest::qWait(500);
                return false;
            },
            20000));
        const std::vector<SaleEntry> returns = reg.database.run(
            [saleId](AppDatabase& d) { return SalesRepository(d).findLinkedRetoursBySaleId(saleId); });
        ASSERT_EQ(returns.size(), 1u);

        // Opened again at once: nothing left to tick, and the receipt refused before "Retour bevestigen".
        sheet = openReturnSheet(reg, saleId, number);
        ASSERT_TRUE(sheet && sheet->stepName() == QStringLiteral("select"));
        const QVariantMap line = returnRow(*sheet, product);
        EXPECT_EQ(line.value(QStringLiteral("detail")).toString(), QStringLiteral("Al teruggeboekt"));
        EXPECT_TRUE(line.value(QStringLiteral("returned")).toBool());
        EXPECT_FALSE(line.value(QStringLiteral("checked")).toBool());
        EXPECT_FALSE(sheet->hasSelection());
        EXPECT_FALSE(sheet->confirmError().isEmpty());
        reg.shoot(shot);
        sheet->dismiss();
        ASSERT_TRUE(reg.screen.waitFor([&] { return page.linkedRetourSheet() == nullptr; }, 10000));
    }

    // The extra register's sales and its return reach the main register once each, and stay there whatever
    // else happens: the main register's "Alle kassa's" lists them, reprints them on its own printer, counts
    // them in the location's overview ("Alle kassa's" on the closing page, from the receipts its hub holds)
    // and returns an article of one of them once only. The extra register's "Alle kassa's" lists the main
    // register's return as well.
    void theExtraRegistersReceiptsReachTheMainRegister(const QString& parkedSaleId,
                                                       const QString& extraTableSaleId) {
        const QString extraId = second->deps().deviceId;
        const std::optional<SaleEntry> extraTable = sale(*second, extraTableSaleId);
        const std::optional<SaleEntry> parked = sale(*second, parkedSaleId);
        ASSERT_TRUE(extraTable && parked);

        // The extra register takes back the soup of its table's receipt, paid out in cash.
        const std::size_t jobsBeforeReturn = receiptPrinter.jobs().size();
        ASSERT_EQ(returnOne(*second, extraTableSaleId, second->controller().bonnummerVan(*extraTable),
                            QStringLiteral("Soep")),
                  std::nullopt)
            << feedbackOf(*second);
        ASSERT_TRUE(receiptPrinter.waitForJobs(jobsBeforeReturn + 1, 10000));
        const std::vector<SaleEntry> extraReturns =
            second->database.run([id = extraTableSaleId](AppDatabase& d) {
                return SalesRepository(d).findLinkedRetoursBySaleId(id);
            });
        ASSERT_EQ(extraReturns.size(), 1u);
        EXPECT_EQ(extraReturns[0].totalCents, -550);
        const QString extraReturnId = extraReturns[0].id;

        // Each of them once at the main register, and nothing left waiting on the extra register.
        const QStringList extraSales{parkedSaleId, extraTableSaleId, extraReturnId};
        ASSERT_TRUE(first->screen.waitFor([&] { return hubReceiptsOf(extraId).size() == 3; }, 15000))
            << hubReceiptsOf(extraId).join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(second->screen.waitFor([&] {
            return second->database.run([](AppDatabase& d) {
                return d.connection()
                    .queryScalar<qint64>("SELECT count(*) FROM hub_receipt_outbox")
                    .value_or(-1);
            }) == 0;
        }));

        // The main register takes back the soup of the receipt the extra register made, once: the second
        // try is refused.
        const std::optional<QString> soupReturned = returnOne(
            *first, parkedSaleId, second->controller().bonnummerVan(*parked), QStringLiteral("Soep"));
        ASSERT_EQ(soupReturned, std::nullopt) << feedbackOf(*first);
        const std::optional<QString> again = returnOne(
            *first, parkedSaleId, second->controller().bonnummerVan(*parked), QStringLiteral("Soep"));
        EXPECT_NE(again, std::nullopt);
        // The register that made the receipt shows the soup the main register took back as returned at once
        // too, unticked, not only after "Retour bevestigen" is pressed.
        {
            PosLinkedRetourSheetModel* sheet =
                openReturnSheet(*second, parkedSaleId, second->controller().bonnummerVan(*parked));
            ASSERT_TRUE(sheet && sheet->stepName() == QStringLiteral("select"));
            const QVariantMap soup = returnRow(*sheet, QStringLiteral("Soep"));
            EXPECT_EQ(soup.value(QStringLiteral("detail")).toString(), QStringLiteral("Al teruggeboekt"));
            EXPECT_TRUE(soup.value(QStringLiteral("returned")).toBool());
            EXPECT_FALSE(soup.value(QStringLiteral("checked")).toBool());
            second->shoot(QStringLiteral("14f-extra-kassa-retour-elders"));
            sheet->dismiss();
            ASSERT_TRUE(second->screen.waitFor(
                [&] { return salesPage(*second).linkedRetourSheet() == nullptr; }, 10000));
        }
        const std::vector<SaleEntry> mainReturns = first->database.run(
            [id = parkedSaleId](AppDatabase& d) { return SalesRepository(d).findLinkedRetoursBySaleId(id); });
        ASSERT_EQ(mainReturns.size(), 1u);
        EXPECT_EQ(mainReturns[0].totalCents, -550);

        aTableSaleNamesItsTableInTheJournals(extraTableSaleId,
                                             second->controller().bonnummerVan(*extraTable));

        // The main register's "Alle kassa's" lists each of them once, and its own return.
        const QStringList listed = allRegistersTab(*first);
        for (const QString& id : extraSales + QStringList{mainReturns[0].id})
            EXPECT_EQ(listed.count(id), 1) << id.toStdString() << " in " << listed.join(' ').toStdString();

        // Reprinted from the main register's "Alle kassa's" on its own receipt printer.
        PosShellPageState& mainPage = salesPage(*first);
        mainPage._openJournalThenClosePanel();
        ASSERT_TRUE(first->screen.waitFor([&] { return mainPage.cashJournal() != nullptr; }, 10000));
        const std::size_t jobsBeforeReprint = receiptPrinter.jobs().size();
        mainPage.cashJournal()->printNetworkSale(extraTableSaleId);
        ASSERT_TRUE(receiptPrinter.waitForJobs(jobsBeforeReprint + 1, 10000)) << feedbackOf(*first);
        const QString reprint = printedText(receiptPrinter, jobsBeforeReprint);
        EXPECT_TRUE(reprint.contains(QStringLiteral("2 x Bier"))) << reprint.toStdString();
        EXPECT_TRUE(reprint.contains(QStringLiteral("18,00"))) << reprint.toStdString();
        mainPage.cashJournal()->close();
        ASSERT_TRUE(first->screen.waitFor([&] { return mainPage.cashJournal() == nullptr; }, 10000));

        // The extra register's "Alle kassa's" lists the main register's return beside its own receipts.
        ASSERT_TRUE(second->screen.waitFor(
            [&] { return allRegistersTab(*second).contains(mainReturns[0].id); }, 15000));
        const QStringList extraListed = allRegistersTab(*second);
        for (const QString& id : extraSales)
            EXPECT_EQ(extraListed.count(id), 1) << id.toStdString();

        // The location's overview on the main register's closing page: the extra register's three receipts
        // (5,50 + 18,00 − 5,50) and the main register's return (−5,50), each counted once.
        VenquilBackofficeContext closing(&first->session(), [](const QString&, int, const QString&) {});
        KassaAfsluitingPageModel closingPage;
        closingPage.setContextObject(&closing);
        ASSERT_TRUE(
            first->screen.waitFor([&] { return !closingPage.loading() && closingPage.canRunX(); }, 10000));
        const std::size_t jobsBeforeOverview = receiptPrinter.jobs().size();
        closingPage.printLocationOverview();
        ASSERT_TRUE(receiptPrinter.waitForJobs(jobsBeforeOverview + 1, 15000))
            << closingPage.errorText().toStdString();
        EXPECT_TRUE(first->screen.waitFor([&] { return !closingPage.busy(); }, 10000));
        const QString overview = printedText(receiptPrinter, jobsBeforeOverview);
        EXPECT_TRUE(overview.contains(QStringLiteral("Alle kassa's"))) << overview.toStdString();
        EXPECT_TRUE(overview.contains(QRegularExpression(QStringLiteral("Aantal bonnen +4\\b"))))
            << overview.toStdString();
        EXPECT_TRUE(overview.contains(QRegularExpression(QStringLiteral("Omzet incl\\. BTW +\\S+ 12,50"))))
            << overview.toStdString();
        const QString extraLabel =
            NetworkOperatorMessages::deviceLabelForId(extraId, second->deps().deviceLabel);
        EXPECT_TRUE(overview.contains(
            QRegularExpression(QRegularExpression::escape(extraLabel) + QStringLiteral(" +3 +\\S+ 18,00"))))
            << extraLabel.toStdString() << "\n"
            << overview.toStdString();

        // A report counts the sales made before the second it is taken in; the day's X and Z follow in a
        // later second than the main register's return, as at a register.
        const qint64 returnSecond = mainReturns[0].createdAt.toSecsSinceEpoch();
        ASSERT_TRUE(
            first->screen.waitFor([&] { return QDateTime::currentSecsSinceEpoch() > returnSecond; }, 5000));
    }

    // ---- "Print bon" while the receipt printer fails (its own step) ----
    // On the main register the receipt printer refuses its connection: "Print bon" goes on behind the
    // screen, a product tap meanwhile adds its line, and the printer error dialog names the receipt printer
    // (not the kitchen printer, which works). The printer is back and the bill empty again afterwards.
    void printBonWhileTheReceiptPrinterFailsKeepsTheRegisterSelling() {
        DayRegister& reg = *first;
        reg.waitIdle();
        PosShellPageState& page = salesPage(reg);
        ASSERT_FALSE(reg.state().activeOrderId());
        const std::size_t receiptJobs = receiptPrinter.jobs().size();
        const std::size_t kitchenJobs = kitchenPrinter.jobs().size();
        receiptPrinter.setMode(FakeEscPosPrinter::Mode::refuse);
        // Back to printing however the step ends, so the rest of the day has its receipt printer.
        const std::unique_ptr<FakeEscPosPrinter, void (*)(FakeEscPosPrinter*)> restore(
            &receiptPrinter,
            [](FakeEscPosPrinter* printer) { printer->setMode(FakeEscPosPrinter::Mode::accept); });
        // "Print bon" under "Acties", as this register's function bar does not hold it.
        ASSERT_TRUE(reg.screen.click(QStringLiteral("pos-actions-button")));
        const QString button = QStringLiteral("pos-actions-print-bon");
        // The panel slides in: the tile is pressed once it stands still inside the window.
        std::optional<QPointF> before;
        QElapsedTimer still;
        ASSERT_TRUE(reg.screen.waitFor(
            [&] {
                const QQuickItem* tile = reg.screen.find(button);
                if (!tile || !reg.screen.isShown(button))
                    return false;
                const QPointF centre = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
                if (before != centre) {
                    before = centre;
                    still.start();
                }
                return still.elapsed() >= 150 &&
                       QRectF(QPointF(0, 0), reg.screen.view().size()).contains(centre);
            },
            10000));
        ASSERT_TRUE(reg.screen.click(button));
        ASSERT_TRUE(reg.screen.waitFor([&] { return !page.actionsPanelOpen(); }));
        EXPECT_EQ(reg.state().feedbackMessage(),
                  std::optional<QString>(QStringLiteral("Bon wordt afgedrukt\u2026")));
        // The tap during the print: its line is there while the print has not ended.
        const QString cola = QStringLiteral("add-product-") + productNamed(reg, QStringLiteral("Cola")).id;
        ASSERT_TRUE(reg.screen.click(cola));
        ASSERT_TRUE(reg.screen.waitFor([&] { return reg.state().lines().size() == 1; }, 5000))
            << feedbackOf(reg);
        EXPECT_EQ(reg.state().lines()[0].name, QStringLiteral("Cola"));
        EXPECT_FALSE(page.printerErrorDialog().isOpen()) << "the print ended before the tap";
        // The error follows within the connect's retry, naming the printer the receipt went to.
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("printer-error-dialog-close")); }, 10000))
            << feedbackOf(reg);
        const QString title =
            reg.screen.property(QStringLiteral("printer-error-dialog-title"), "text").toString();
        EXPECT_TRUE(title.startsWith(QStringLiteral("Printerfout \u2014 Kassabon"))) << title.toStdString();
        EXPECT_FALSE(title.contains(QStringLiteral("Keuken"))) << title.toStdString();
        reg.shoot(QStringLiteral("12b-bonprinter-fout"));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("printer-error-dialog-close")));
        ASSERT_TRUE(reg.screen.waitFor([&] { return !page.printerErrorDialog().isOpen(); }));
        EXPECT_EQ(receiptPrinter.jobs().size(), receiptJobs);
        EXPECT_EQ(kitchenPrinter.jobs().size(), kitchenJobs);
        // The cola was only a tap to show the register sells on: taken off, the bill is empty again.
        reg.waitIdle();
        QCoro::waitFor(reg.controller().removeLine(reg.state().lines()[0].id));
        QCoro::waitFor(reg.controller().clearOrder());
        reg.waitIdle();
        EXPECT_TRUE(reg.state().lines().isEmpty());
    }

    // ---- the places ----

    FakeEscPosPrinter receiptPrinter;
    FakeEscPosPrinter kitchenPrinter;
    std::unique_ptr<kds_page_rig::KdsDevice> kds;
    std::unique_ptr<QmlScreenHarness> kdsScreen;
    std::unique_ptr<DayRegister> first;
    std::unique_ptr<DayRegister> second;
    std::unique_ptr<PrintersDevicesPageModel> printers;
    std::unique_ptr<VenquilBackofficeContext> context;

    QString managerId, cashierId, lowTax, highTax, foodGroup, drinksGroup, kitchenCategoryId, tableId;
    QString receiptPrinterId, kitchenPrinterId;
    // The joining register's own manager, from its own first start.
    QString ownManagerId;
    quint16 hubPort = 0;
};

TEST_F(RestaurantDayTest, AFirstDayFromTheFirstStartToTheClose) {
    // The kitchen display: a device of type "kds" with its ticket listener on loopback.
    kds = std::make_unique<kds_page_rig::KdsDevice>();
    kds->db.run([](AppDatabase& d) {
        LocalPosPresentationPrefsRepository(d).upsertDeviceType(
            QString::fromLatin1(kds_page_rig::kKdsLocation), QStringLiteral("kds"));
    });
    kdsScreen = std::make_unique<QmlScreenHarness>(QSize(1280, 720));
    ASSERT_TRUE(kdsScreen->loadInline(
        kds_page_rig::kdsPageSource(),
        {{QStringLiteral("theSession"), QVariant::fromValue<QObject*>(kds->session.get())}}))
        << kdsScreen->errors().toStdString();
    ASSERT_TRUE(kdsScreen->waitFor([&] { return kds->service().isListening(); }, 10000));

    // ---- first start, the manager's PIN, the back office ----
    first = std::make_unique<DayRegister>();
    firstStart(*first, QStringLiteral("Eetcafe De Linde"), QStringLiteral("Centrum"), QStringLiteral("1"));
    managerFirstPin(*first, QStringLiteral("1357"));
    fillBackOffice(*first);
    signIn(*first, cashierId, QStringLiteral("2468"));
    first->shoot(QStringLiteral("04-verkoop"));

    // ---- a direct sale paid cash with change ----
    add(*first, QStringLiteral("Tosti"));
    add(*first, QStringLiteral("Cola"));
    EXPECT_EQ(first->state().totalCents(), 750);
    const std::size_t kicksBefore = drawerKicks(receiptPrinter);
    payCashOnScreen(*first, QStringLiteral("2000"));
    EXPECT_TRUE(first->state().checkoutResultVisible());
    EXPECT_EQ(first->state().checkoutResultChangeCents(), 1250);
    const QString counterSaleId = first->state().lastReceiptSaleId().value_or(QString());
    first->shoot(QStringLiteral("05-contant-wisselgeld"));
    // The cash sale opens the drawer.
    ASSERT_TRUE(first->screen.waitFor([&] { return drawerKicks(receiptPrinter) == kicksBefore + 1; }))
        << printedText(receiptPrinter).toStdString();
    // "Print bon" on the result ("Automatisch kassabon printen" is off as it comes): printed at once, and
    // the result stays past its 5 seconds until "Sluiten".
    const std::size_t receiptJobs = receiptPrinter.jobs().size();
    ASSERT_TRUE(first->screen.click(QStringLiteral("checkout-result-print")));
    ASSERT_TRUE(receiptPrinter.waitForJobs(receiptJobs + 1))
        << first->state().feedbackMessage().value_or(QString()).toStdString();
    QTest::qWait(5500);
    EXPECT_TRUE(first->state().checkoutResultVisible());
    EXPECT_TRUE(first->screen.isShown(QStringLiteral("checkout-result")));
    const QString receipt = printedText(receiptPrinter, receiptJobs);
    EXPECT_TRUE(receipt.contains(QStringLiteral("Tosti"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("Cola"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("7,50"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("12,50"))) << receipt.toStdString();
    // "Bon & branding" was never opened: the first-start names head the receipt. The register's own
    // counter numbers it, shown as the number alone.
    EXPECT_TRUE(receipt.contains(QStringLiteral("Eetcafe De Linde"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("Centrum"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QRegularExpression(QStringLiteral("Bonnr: +1\\n"))))
        << receipt.toStdString();
    ASSERT_TRUE(first->screen.click(QStringLiteral("checkout-result-sluiten")));
    ASSERT_TRUE(
        first->screen.waitFor([&] { return !first->screen.isShown(QStringLiteral("checkout-modal")); }));
    // The kitchen makes the tosti of the counter sale: its ticket on the kitchen printer and the kitchen
    // display, without the drink (its group has no print category).
    ASSERT_TRUE(kitchenPrinter.waitForJobs(1, 10000));
    const QString counterTicket = printedText(kitchenPrinter);
    EXPECT_TRUE(counterTicket.contains(QStringLiteral("1 x Tosti"))) << counterTicket.toStdString();
    EXPECT_FALSE(counterTicket.contains(QStringLiteral("Cola"))) << counterTicket.toStdString();
    ASSERT_TRUE(kdsScreen->waitFor([&] { return kitchenScreen().size() == 1; }, 10000))
        << kds->service().logLines().join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(kitchenScreen()[0], QStringList{QStringLiteral("Tosti")});

    // ---- a table: lines, kitchen send, more lines, second send ----
    QCoro::waitFor(first->controller().openTable(tableId));
    ASSERT_EQ(first->state().activeTableId(), tableId);
    add(*first, QStringLiteral("Tosti"));
    add(*first, QStringLiteral("Cola"));
    first->shoot(QStringLiteral("06-tafel"));
    QCoro::waitFor(first->controller().suspendActiveTableOrder());
    EXPECT_EQ(first->state().feedbackKind(), std::optional<QString>(QStringLiteral("success")))
        << first->state().feedbackMessage().value_or(QString()).toStdString();
    // The first send: the tosti for table 1 on the kitchen printer and the kitchen display.
    ASSERT_TRUE(kitchenPrinter.waitForJobs(2, 10000));
    const QString firstTicket = printedText(kitchenPrinter, 1);
    EXPECT_TRUE(firstTicket.contains(QStringLiteral("TAFEL: 1"))) << firstTicket.toStdString();
    EXPECT_TRUE(firstTicket.contains(QStringLiteral("1 x Tosti"))) << firstTicket.toStdString();
    EXPECT_FALSE(firstTicket.contains(QStringLiteral("Cola"))) << firstTicket.toStdString();
    ASSERT_TRUE(kdsScreen->waitFor([&] { return kitchenScreen().size() == 2; }, 10000));
    EXPECT_EQ(kitchenScreen()[1], QStringList{QStringLiteral("Tosti")});

    // More lines, a second send: only the new food goes, nothing twice.
    QCoro::waitFor(first->controller().openTable(tableId));
    add(*first, QStringLiteral("Soep"));
    add(*first, QStringLiteral("Bier"));
    QCoro::waitFor(first->controller().suspendActiveTableOrder());
    ASSERT_TRUE(kitchenPrinter.waitForJobs(3, 10000));
    const QString secondTicket = printedText(kitchenPrinter, 2);
    EXPECT_TRUE(secondTicket.contains(QStringLiteral("1 x Soep"))) << secondTicket.toStdString();
    EXPECT_FALSE(secondTicket.contains(QStringLiteral("Tosti"))) << secondTicket.toStdString();
    EXPECT_FALSE(secondTicket.contains(QStringLiteral("Bier"))) << secondTicket.toStdString();
    ASSERT_TRUE(kdsScreen->waitFor([&] { return kitchenScreen().size() == 3; }, 10000));
    EXPECT_EQ(kitchenScreen()[2], QStringList{QStringLiteral("Soep")});
    kdsScreen->settle();
    kdsScreen->saveScreenshot(QStringLiteral("07-keukenscherm"));

    // ---- a card payment on a register without a configured terminal ----
    add(*first, QStringLiteral("Bier"));
    const std::size_t kicksBeforeCard = drawerKicks(receiptPrinter);
    payByCard(*first);
    first->shoot(QStringLiteral("08-pin"));
    const QString cardSaleId = first->state().lastReceiptSaleId().value_or(QString());
    const std::vector<SalePaymentEntry> cardPayments = paymentsOf(*first, cardSaleId);
    ASSERT_EQ(cardPayments.size(), 1u);
    EXPECT_EQ(cardPayments[0].amountCents, 400);
    // "Print bon" on the result prints the card sale's receipt as well.
    const std::size_t jobsBeforeCardReceipt = receiptPrinter.jobs().size();
    ASSERT_TRUE(first->screen.click(QStringLiteral("checkout-result-print")));
    ASSERT_TRUE(receiptPrinter.waitForJobs(jobsBeforeCardReceipt + 1, 10000))
        << first->state().feedbackMessage().value_or(QString()).toStdString();
    const QString cardReceipt = printedText(receiptPrinter, jobsBeforeCardReceipt);
    EXPECT_TRUE(cardReceipt.contains(QStringLiteral("Bier"))) << cardReceipt.toStdString();
    ASSERT_TRUE(first->screen.click(QStringLiteral("checkout-result-sluiten")));
    ASSERT_TRUE(first->screen.waitFor([&] { return !first->state().checkoutResultVisible(); }));
    ASSERT_TRUE(
        first->screen.waitFor([&] { return !first->screen.isShown(QStringLiteral("checkout-modal")); }));
    // A card payment opens no drawer.
    first->settle();
    EXPECT_EQ(drawerKicks(receiptPrinter), kicksBeforeCard);
    // The return sheet on this receipt: a register without a portal cannot pay a card back, so it offers
    // and preselects only the cash refund.
    {
        PosShellPageState& page = salesPage(*first);
        page._openLinkedRetourModal();
        ASSERT_TRUE(first->screen.waitFor([&] { return page.linkedRetourSheet() != nullptr; }, 10000));
        PosLinkedRetourSheetModel* sheet = page.linkedRetourSheet();
        const std::optional<SaleEntry> cardSale = sale(*first, cardSaleId);
        ASSERT_TRUE(cardSale);
        sheet->setBonnummer(first->controller().bonnummerVan(*cardSale));
        sheet->search();
        ASSERT_TRUE(first->screen.waitFor(
            [&] { return sheet->step() == PosLinkedRetourSheetModel::Step::select && !sheet->busy(); },
            10000))
            << sheet->searchError().toStdString();
        EXPECT_FALSE(sheet->showPinTile());
        EXPECT_EQ(sheet->refundMethodId(), QStringLiteral("cash"));
        first->shoot(QStringLiteral("08-pin-retour"));
        sheet->dismiss();
        ASSERT_TRUE(first->screen.waitFor([&] { return page.linkedRetourSheet() == nullptr; }, 10000));
    }

    // ---- the table pays cash, exactly ----
    QCoro::waitFor(first->controller().openTable(tableId));
    EXPECT_EQ(first->state().totalCents(), 450 + 300 + 550 + 400);
    const std::size_t kicksBeforeTable = drawerKicks(receiptPrinter);
    payCash(*first, 1700);
    EXPECT_EQ(first->state().checkoutResultChangeCents(), 0);
    const QString tableSaleId = first->state().lastReceiptSaleId().value_or(QString());
    QCoro::waitFor(first->controller().finishCheckoutResult());
    ASSERT_TRUE(first->screen.waitFor([&] { return drawerKicks(receiptPrinter) == kicksBeforeTable + 1; }));
    // Paying the table sends nothing more to the kitchen.
    first->settle();
    EXPECT_EQ(kitchenPrinter.jobs().size(), 3u);
    EXPECT_EQ(kitchenScreen().size(), 3u);

    // Receipt numbers: one series of this register, in the order of the sales.
    const std::optional<SaleEntry> counter = sale(*first, counterSaleId);
    const std::optional<SaleEntry> card = sale(*first, cardSaleId);
    const std::optional<SaleEntry> table = sale(*first, tableSaleId);
    ASSERT_TRUE(counter && card && table);
    EXPECT_EQ(counter->receiptNumber, std::optional<qint64>(1));
    EXPECT_EQ(card->receiptNumber, std::optional<qint64>(2));
    EXPECT_EQ(table->receiptNumber, std::optional<qint64>(3));

    // ---- a return on the counter sale's receipt: the cola, paid out in cash ----
    const QString counterNumber = first->controller().bonnummerVan(*counter);
    const LinkedRetourLookupResult found =
        QCoro::waitFor(first->controller().lookupSaleForLinkedRetour(counterNumber));
    ASSERT_TRUE(found.sale) << found.message.value_or(QString()).toStdString();
    EXPECT_EQ(found.sale->id, counterSaleId);
    std::vector<SaleLineEntry> colaLines;
    for (const SaleLineEntry& line : linesOf(*first, counterSaleId))
        if (isRetourneerbareArtikelregel(line) && line.name == QStringLiteral("Cola"))
            colaLines.push_back(line);
    ASSERT_EQ(colaLines.size(), 1u);
    const std::vector<LinkedRetourLineInput> colaReturn =
        linkedRetourRegelsVoor(linesOf(*first, counterSaleId), colaLines);
    const std::size_t jobsBeforeReturn = receiptPrinter.jobs().size();
    const std::size_t kicksBeforeReturn = drawerKicks(receiptPrinter);
    const std::optional<QString> refused = QCoro::waitFor(first->controller().executeLinkedRetour(
        *found.sale, QStringLiteral("cash"), QStringLiteral("manual"),
        QList<LinkedRetourLineInput>(colaReturn.begin(), colaReturn.end())));
    ASSERT_EQ(refused, std::nullopt);
    EXPECT_EQ(
        first->state().feedbackMessage(),
        std::optional<QString>(QStringLiteral("Retour bon ") + counterNumber + QStringLiteral(" verwerkt.")));
    const std::vector<SaleEntry> returns = first->database.run(
        [id = counterSaleId](AppDatabase& d) { return SalesRepository(d).findLinkedRetoursBySaleId(id); });
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_EQ(returns[0].totalCents, -300);
    // The return receipt names the cola and the amount paid out.
    ASSERT_TRUE(receiptPrinter.waitForJobs(jobsBeforeReturn + 1, 10000));
    const QString returnReceipt = printedText(receiptPrinter, jobsBeforeReturn);
    EXPECT_TRUE(returnReceipt.contains(QStringLiteral("Cola"))) << returnReceipt.toStdString();
    EXPECT_TRUE(returnReceipt.contains(QStringLiteral("3,00"))) << returnReceipt.toStdString();
    // Paid out in cash: the drawer opens, as for a cash sale.
    ASSERT_TRUE(first->screen.waitFor([&] { return drawerKicks(receiptPrinter) == kicksBeforeReturn + 1; }));
    first->shoot(QStringLiteral("09-retour"));

    // Without a portal nothing waits for a cloud: no sale or journal entry counts as unsent.
    QCoro::waitFor(first->controller().refreshSyncOutboxDiagnostics());
    EXPECT_EQ(first->state().syncOutboxPendingCount(), 0);
    EXPECT_EQ(first->database.run([](AppDatabase& d) {
        return d.connection()
            .queryScalar<qint64>(
                "SELECT count(*) FROM sync_event_outbox WHERE event_type = 'fiscal.journal.appended'")
            .value_or(-1);
    }),
              0);

    // ---- the first register becomes the main register; the second pairs with its code ----
    signIn(*first, managerId, QStringLiteral("1357"));
    VenquilBackofficeContext devicesContext(&first->session(), [](const QString&, int, const QString&) {});
    DevicesNetworkPanelModel devicesPanel;
    devicesPanel.setDevicesRefreshInterval(std::chrono::milliseconds(50));
    devicesPanel.setContext(&devicesContext);
    EXPECT_NE(devicesPanel.statusText(), QStringLiteral("Actief als hoofdkassa"));
    becomeMainRegister(*first);
    ASSERT_TRUE(first->screen.waitFor(
        [&] { return devicesPanel.statusText() == QStringLiteral("Actief als hoofdkassa"); }, 10000))
        << devicesPanel.statusText().toStdString();
    mainRegisterCardNamesTheManager(devicesPanel);
    // The extra register runs narrow, at 699 × 720.
    second = std::make_unique<DayRegister>(QSize(699, 720));
    ASSERT_NO_FATAL_FAILURE(joinMainRegister(*second));
    // The extra register's operators are exactly the main register's: none of its own first start.
    const auto userIds = [](DayRegister& reg) {
        return reg.database.run([](AppDatabase& d) {
            QStringList ids;
            auto statement = d.connection().prepareCached("SELECT id FROM local_users ORDER BY id");
            while (statement->step())
                ids << statement->readText(0);
            return ids;
        });
    };
    EXPECT_EQ(userIds(*second), userIds(*first));
    // ---- a user added on the main register after the join works on the extra register ----
    ASSERT_NO_FATAL_FAILURE(aUserAddedOnTheMainRegisterSignsInOnTheExtraRegister());
    // Sanne moves to the extra register (her session there ends the one on the main register, where the
    // manager works on).
    // The manager sets up the extra register's cash management and change, then Sanne works there and the
    // manager goes back to the main register.
    signIn(*second, managerId, QStringLiteral("1357"));
    const TaskOutcome<void> cashMode = venquil::testing::runToEnd(
        second->session().settingsMutation().setKasbeheerModus(VenquilKasbeheerModus::verplicht));
    ASSERT_TRUE(cashMode.ok()) << cashMode.errorMessage().toStdString();
    openingFloat(*second, 5000);
    // The kitchen screen is a setting of each register: the manager sets it here too.
    const TaskOutcome<void> secondKds =
        venquil::testing::runToEnd(second->session().settingsMutation().setKdsForward(
            true, QString(), 9100, QString::fromStdString(kitchenScreens().dump())));
    ASSERT_TRUE(secondKds.ok()) << secondKds.errorMessage().toStdString();
    signIn(*first, managerId, QStringLiteral("1357"));
    ASSERT_NO_FATAL_FAILURE(mainRegisterShowsWhichRegistersCountTheirDrawer());
    second->settle(20);
    signIn(*second, cashierId, QStringLiteral("2468"));
    QCoro::waitFor(second->controller().refreshProductGrid());
    ASSERT_TRUE(second->screen.waitFor([&] { return second->state().products().size() == 4; }, 15000))
        << second->state().products().size();
    second->shoot(QStringLiteral("12-extra-kassa"));

    // ---- "Print bon" while the receipt printer fails (its own step) ----
    printBonWhileTheReceiptPrinterFailsKeepsTheRegisterSelling();

    // ---- parked on the main register, resumed and paid on the extra register ----
    // The sign-ins above have settled on the main register before its sale starts. A session revoke from
    // the manager's earlier move to the extra register can still arrive after the manager signed in here
    // again (it names the user and this register, not the session) and sign the manager out: then the
    // manager signs in again, as at the register.
    first->settle(20);
    second->settle(20);
    if (first->session().settings().userContext().userId != managerId)
        signIn(*first, managerId, QStringLiteral("1357"));
    const qint64 lastOwnNumber = first->database.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT max(receipt_number) FROM sales").value_or(0);
    });
    add(*first, QStringLiteral("Soep"));
    const QString parkedOrder = first->state().activeOrderId().value_or(QString());
    ASSERT_FALSE(parkedOrder.isEmpty());
    QCoro::waitFor(first->controller().parkCurrentOrder());
    EXPECT_EQ(first->state().errorMessage(), std::nullopt);
    EXPECT_EQ(first->state().feedbackMessage(), std::optional<QString>(QStringLiteral("Bon geparkeerd.")))
        << first->state().feedbackMessage().value_or(QString()).toStdString();
    EXPECT_TRUE(first->state().lines().isEmpty());
    const auto listsParked = [&](DayRegister& reg) {
        QCoro::waitFor(reg.controller().refreshParkedOrders());
        const QList<PosParkedOrderView>& parked = reg.state().parkedOrders();
        return std::any_of(parked.begin(), parked.end(),
                           [&](const PosParkedOrderView& p) { return p.orderId == parkedOrder; });
    };
    // The main register keeps the location's list: both registers show the parked order.
    EXPECT_TRUE(listsParked(*first));
    EXPECT_TRUE(listsParked(*second));
    parkedTileNamesTheParker(parkedOrder);
    QCoro::waitFor(second->controller().resumeParkedOrder(parkedOrder));
    ASSERT_EQ(second->state().totalCents(), 550)
        << second->state().errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(second->state().activeOrderId(), std::optional<QString>(parkedOrder));
    // Taken once: gone from both lists, and the main register cannot resume it as well.
    EXPECT_FALSE(listsParked(*second));
    ASSERT_TRUE(first->screen.waitFor([&] { return !listsParked(*first); }, 10000));
    QCoro::waitFor(first->controller().resumeParkedOrder(parkedOrder));
    EXPECT_NE(first->state().activeOrderId(), std::optional<QString>(parkedOrder));
    EXPECT_EQ(first->state().errorMessage(),
              std::optional<QString>(QStringLiteral("Deze bon is al geopend op een ander apparaat.")));
    payCashOnScreen(*second, QStringLiteral("1000"));
    EXPECT_EQ(second->state().checkoutResultChangeCents(), 450);
    // The main register's hub numbers the location's receipts, on from where its own counter stood.
    const std::optional<SaleEntry> parkedSale =
        sale(*second, second->state().lastReceiptSaleId().value_or(QString()));
    ASSERT_TRUE(parkedSale);
    EXPECT_EQ(parkedSale->orderId, parkedOrder);
    EXPECT_EQ(parkedSale->receiptNumber, std::optional<qint64>(lastOwnNumber + 1));
    // Its receipt comes out on the main register's receipt printer.
    const std::size_t jobsBeforeParkedReceipt = receiptPrinter.jobs().size();
    ASSERT_TRUE(second->screen.click(QStringLiteral("checkout-result-print")));
    ASSERT_TRUE(receiptPrinter.waitForJobs(jobsBeforeParkedReceipt + 1, 10000))
        << second->state().feedbackMessage().value_or(QString()).toStdString();
    const QString parkedReceipt = printedText(receiptPrinter, jobsBeforeParkedReceipt);
    EXPECT_TRUE(parkedReceipt.contains(QStringLiteral("Soep"))) << parkedReceipt.toStdString();
    EXPECT_TRUE(parkedReceipt.contains(QStringLiteral("5,50"))) << parkedReceipt.toStdString();
    ASSERT_TRUE(second->screen.click(QStringLiteral("checkout-result-sluiten")));
    ASSERT_TRUE(
        second->screen.waitFor([&] { return !second->screen.isShown(QStringLiteral("checkout-modal")); }));
    EXPECT_FALSE(listsParked(*second));
    EXPECT_FALSE(listsParked(*first));
    // The soup of the parked sale goes to the kitchen once it is paid, like every counter sale: once, on
    // the main register's kitchen printer.
    ASSERT_TRUE(kitchenPrinter.waitForJobs(4, 10000));
    EXPECT_TRUE(printedText(kitchenPrinter, 3).contains(QStringLiteral("1 x Soep")));
    second->settle(20);
    EXPECT_EQ(kitchenPrinter.jobs().size(), 4u);

    // ---- the extra register sells at a table; the main register sees it and cannot open it meanwhile ----
    QCoro::waitFor(second->controller().refreshTables());
    ASSERT_TRUE(second->screen.waitFor([&] { return second->state().tables().size() == 1; }, 15000));
    QCoro::waitFor(second->controller().openTable(tableId));
    ASSERT_EQ(second->state().activeTableId(), tableId)
        << second->state().feedbackMessage().value_or(QString()).toStdString();
    add(*second, QStringLiteral("Bier"));
    add(*second, QStringLiteral("Bier"));
    add(*second, QStringLiteral("Soep"));
    second->shoot(QStringLiteral("13-extra-kassa-tafel"));
    // The main register's devices panel follows: Sanne works on the extra register, which holds the table.
    ASSERT_TRUE(first->screen.waitFor(
        [&] {
            return devicesPanel.lockSummaryText() == QStringLiteral("1 bezette resource gevonden.") &&
                   cardSubtitle(devicesPanel, second->deps().deviceId)
                       .contains(QStringLiteral("Gebruiker: Sanne"));
        },
        10000))
        << devicesPanel.lockSummaryText().toStdString() << " / "
        << cardSubtitle(devicesPanel, second->deps().deviceId).toStdString();
    EXPECT_FALSE(
        cardSubtitle(devicesPanel, first->deps().deviceId).contains(QStringLiteral("Gebruiker: Sanne")));
    ASSERT_TRUE(first->screen.waitFor(
        [&] {
            QCoro::waitFor(first->controller().refreshTables());
            const QList<PosTableView>& tables = first->state().tables();
            return tables.size() == 1 && tables[0].isLocked && !tables[0].isLockedByThisRegister;
        },
        15000));
    extraRegisterHasOneNameOnTheMainRegister(devicesPanel, tableId);
    QCoro::waitFor(first->controller().openTable(tableId));
    EXPECT_NE(first->state().activeTableId(), std::optional<QString>(tableId));
    EXPECT_EQ(first->state().feedbackKind(), std::optional<QString>(QStringLiteral("error")));
    first->shoot(QStringLiteral("14-hoofdkassa-tafel-bezet"));
    // Kept on the extra register: the main register sees the table occupied with its amount.
    QCoro::waitFor(second->controller().suspendActiveTableOrder());
    ASSERT_TRUE(first->screen.waitFor(
        [&] {
            QCoro::waitFor(first->controller().refreshTables());
            const QList<PosTableView>& tables = first->state().tables();
            return tables.size() == 1 && tables[0].totalCents == 1350;
        },
        15000))
        << (first->state().tables().isEmpty() ? -1 : first->state().tables()[0].totalCents);
    // The extra register has no printer of its own: its kitchen ticket comes out once on the main
    // register's kitchen printer.
    ASSERT_TRUE(kitchenPrinter.waitForJobs(5, 10000));
    const QString extraTicket = printedText(kitchenPrinter, 4);
    EXPECT_TRUE(extraTicket.contains(QStringLiteral("1 x Soep"))) << extraTicket.toStdString();
    EXPECT_FALSE(extraTicket.contains(QStringLiteral("Bier"))) << extraTicket.toStdString();
    aTableIsHeldWhereItIsOpenAndItsLinesGoToTheKitchenOnce(tableId);
    QCoro::waitFor(second->controller().openTable(tableId));
    ASSERT_EQ(second->state().totalCents(), 1800);
    payCash(*second, 1800);
    const QString extraTableSaleId = second->state().lastReceiptSaleId().value_or(QString());
    // Its receipt comes out on the main register's receipt printer.
    const std::size_t jobsBeforeExtraReceipt = receiptPrinter.jobs().size();
    QCoro::waitFor(second->controller().printLastCustomerReceipt());
    ASSERT_TRUE(receiptPrinter.waitForJobs(jobsBeforeExtraReceipt + 1, 10000));
    const QString extraReceipt = printedText(receiptPrinter, jobsBeforeExtraReceipt);
    EXPECT_TRUE(extraReceipt.contains(QStringLiteral("2 x Bier"))) << extraReceipt.toStdString();
    EXPECT_TRUE(extraReceipt.contains(QStringLiteral("18,00"))) << extraReceipt.toStdString();
    // Headed by the business as on the main register: its receipt configuration came along.
    EXPECT_TRUE(extraReceipt.contains(QStringLiteral("Eetcafe De Linde"))) << extraReceipt.toStdString();
    EXPECT_TRUE(extraReceipt.contains(QStringLiteral("Centrum"))) << extraReceipt.toStdString();
    const MasterdataParitySnapshot extraParity =
        second->database.run([](AppDatabase& d) { return MasterdataParityDiagnostics(d).compute(); });
    const MasterdataParityCounts* receiptConfigs = extraParity.find(QStringLiteral("receipt_config"));
    ASSERT_NE(receiptConfigs, nullptr);
    EXPECT_EQ(receiptConfigs->runtime, 1) << extraParity.formatPilotSummary().toStdString();
    EXPECT_EQ(receiptConfigs->changelog, 1) << extraParity.formatPilotSummary().toStdString();
    QCoro::waitFor(second->controller().finishCheckoutResult());
    mainRegisterCountsItsOwnTable(devicesPanel, tableId);
    ASSERT_NO_FATAL_FAILURE(theExtraRegistersReceiptsReachTheMainRegister(parkedSale->id, extraTableSaleId));
    ASSERT_NO_FATAL_FAILURE(aSecondReturnOnTheExtraRegisterShowsTheLineReturnedAtOnce(
        QStringLiteral("Cola"), QStringLiteral("17-tweede-retour-extra-kassa")));

    // ---- X, then Z with the cash count, on each register ----
    // The main register: 50,00 change, 7,50 + 17,00 in cash, 3,00 and the extra register's soup's 5,50 paid
    // out; 4,00 by card.
    const QString reports =
        closeTheDay(*first, QStringLiteral("66,00"),
                    QStringLiteral("Volgens de kassa hoort er € 66,00 in de la."), &receiptPrinter);
    EXPECT_TRUE(reports.contains(QStringLiteral("Periode afgesloten"))) << reports.toStdString();
    // The location named on the first start, until "Bon & branding" says otherwise.
    EXPECT_TRUE(reports.contains(QStringLiteral("Locatie: Centrum"))) << reports.toStdString();
    EXPECT_TRUE(reports.contains(QStringLiteral("16,00"))) << reports.toStdString();
    EXPECT_TRUE(reports.contains(QStringLiteral("4,00"))) << reports.toStdString();
    // The extra register: 50,00 change, the parked soup's 5,50 and the table's 18,00 in cash, the table's
    // soup's 5,50 paid out, closed by the manager; its reports come out on the main register's printer.
    signIn(*second, managerId, QStringLiteral("1357"));
    const QString extraReports =
        closeTheDay(*second, QStringLiteral("68,00"),
                    QStringLiteral("Volgens de kassa hoort er € 68,00 in de la."), &receiptPrinter);
    EXPECT_TRUE(extraReports.contains(QStringLiteral("18,00"))) << extraReports.toStdString();
    EXPECT_TRUE(extraReports.contains(QStringLiteral("Eetcafe De Linde"))) << extraReports.toStdString();
    // Its location by name, as on the main register, not the business that heads the receipt.
    EXPECT_TRUE(extraReports.contains(QStringLiteral("Locatie: Centrum"))) << extraReports.toStdString();
    first->shoot(QStringLiteral("15-na-z"));

    // Nothing lost or sent twice in the kitchen: the main register's four order tickets (the last the
    // tosti of the table it took over), each printed once.
    const std::vector<PrintJournalView> printJournal =
        first->database.run([](AppDatabase& d) { return PrintManagementQuery(d).listJournal(); });
    QStringList ticketStates;
    for (const PrintJournalView& row : printJournal)
        if (row.documentType == QStringLiteral("order_ticket"))
            ticketStates << row.status + QLatin1Char('/') + QString::number(row.attempts);
    EXPECT_EQ(ticketStates, QStringList(4, QStringLiteral("printed/1")));
    // The extra register's two tickets (the parked soup and the table) are in its own journal; the kitchen
    // printer took all six once.
    EXPECT_EQ(kitchenPrinter.jobs().size(), 6u);
    EXPECT_EQ(kitchenScreen().size(), 6u);

    // ---- checkpoint and restore on the main register, by the manager with the support code ----
    signIn(*first, managerId, QStringLiteral("1357"));
    const auto pages = first->screen.view().rootObject()->findChildren<PosShellPageState*>();
    ASSERT_EQ(pages.size(), 1);
    PosShellPageState& page = *pages[0];
    setSupportCode(*first, page, QStringLiteral("1357"), QStringLiteral("4321"));
    DrawerSupportAdminIntents& support = DrawerSupportAdminIntents::of(page);
    support.setSettleDelayMs(0);
    const auto countOf = [&](const char* table) {
        return first->database.run([table](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>(std::string("SELECT count(*) FROM ") + table)
                .value_or(-1);
        });
    };
    const qint64 salesBefore = countOf("sales");
    const qint64 zBefore = countOf("report_journal");
    // Counter, card, table, the return and the return of the extra register's soup (the parked order sold
    // on the extra register).
    EXPECT_EQ(salesBefore, 5);
    unlockSupportTools(*first, page, QStringLiteral("4321"));
    first->shoot(QStringLiteral("16-onderhoud"));
    first->screen.swipeIntoView(QStringLiteral("drawer-export-checkpoint-button"));
    ASSERT_TRUE(first->screen.click(QStringLiteral("drawer-export-checkpoint-button")));
    ASSERT_TRUE(first->screen.waitFor(
        [&] { return page.noticeText().startsWith(QStringLiteral("Checkpoint opgeslagen")); }, 20000))
        << page.noticeText().toStdString();
    addTableAfterTheBackup();
    const QString checkpoints = RuntimeDatabasePaths::checkpointsDirectory(first->database.database());
    const auto manifest = CheckpointGuard::findValidCheckpoint(checkpoints, first->deps().deviceId);
    ASSERT_TRUE(manifest);
    const QString zip = QDir(checkpoints).filePath(manifest->exportFileName);
    support.setFilePicker(std::make_shared<DayBackupPicker>(zip));
    int restarts = 0;
    support.setRestart([&](QString*) { return ++restarts > 0; });
    support.run(QStringLiteral("backup-terugzetten"));
    ASSERT_TRUE(answer(*first, page, QStringLiteral("drawer-restore-confirm-dialog"), true));
    ASSERT_TRUE(first->screen.waitFor([&] { return restarts == 1; }, 20000))
        << page.noticeText().toStdString();
    // Nothing of the day is lost: its sales and reports are back as they were.
    EXPECT_EQ(countOf("sales"), salesBefore);
    EXPECT_EQ(countOf("report_journal"), zBefore);
    extraFollowsTheRestore();
}

// A restaurant's size: the main register's back office holds 300 articles with a price and a barcode each,
// 8 users with their roles, 20 tables and 6 print categories; a register joins it with the code and comes up
// ready at the parity gate with all of it, sells and closes its day.
// A suite of its own, so it runs in a process of its own as every register program does (the registers'
// process-wide values, such as the once-shown start-up checklist, start fresh).
class RestaurantSizeDayTest : public RestaurantDayTest {};

TEST_F(RestaurantSizeDayTest, AJoinAtARealRestaurantsSize) {
    first = std::make_unique<DayRegister>();
    firstStart(*first, QStringLiteral("Eetcafe De Gouden Leeuw"), QStringLiteral("Spaarne"),
               QStringLiteral("1"));
    managerFirstPin(*first, QStringLiteral("1357"));
    PosShellSession& s = first->session();

    const std::vector<VenquilAssignableRole> roles = QCoro::waitFor(s.userAdmin().assignableRoles());
    ASSERT_GE(roles.size(), 2u);
    for (int i = 0; i < 7; ++i) {
        const VenquilAssignableRole& role = roles[static_cast<std::size_t>(i) % roles.size()];
        const std::optional<QString> id =
            QCoro::waitFor(createdUserId(s.userAdmin(), QStringLiteral("Medewerker %1").arg(i + 1),
                                         QStringLiteral("24%1").arg(61 + 12 * i), role.id));
        ASSERT_TRUE(id);
        if (role.name == QStringLiteral("Kassier"))
            cashierId = *id;
    }
    ASSERT_FALSE(cashierId.isEmpty());

    ArticleManagementController& articles = s.articleManagementController();
    QCoro::waitFor(articles.load());
    lowTaxAndKitchenGroup(articles);
    ASSERT_FALSE(lowTax.isEmpty());
    ASSERT_FALSE(foodGroup.isEmpty());
    // Options: a choice of preparation on every third dish.
    const QString preparation = sizedPromptGroup(articles);
    ASSERT_FALSE(preparation.isEmpty());
    for (int i = 1; i <= 300; ++i) {
        ProductEditInput input;
        input.name = QStringLiteral("Gerecht %1").arg(i);
        input.priceCents = 300 + i;
        input.revenueGroupId = foodGroup;
        input.taxRateId = lowTax;
        input.barcode = std::optional<QString>(QStringLiteral("87100%1").arg(i, 5, 10, QLatin1Char('0')));
        input.showOnMainGrid = i <= 20;
        if (i % 3 == 0)
            input.pendingPromptGroupIds = {preparation};
        ASSERT_TRUE(QCoro::waitFor(articles.saveProduct(input))) << i;
    }
    for (int i = 1; i <= 20; ++i)
        QCoro::waitFor(tablesManagementOf(s).create(QString::number(i), QStringLiteral("Tafel %1").arg(i),
                                                    QStringLiteral("4"), i));
    placeTablesOnTheFloorPlan(s);
    context = std::make_unique<VenquilBackofficeContext>(&s, [](const QString&, int, const QString&) {});
    PrintCategoriesTabModel categories;
    categories.setContext(context.get());
    ASSERT_TRUE(first->screen.waitFor([&] { return !categories.loading(); }, 10000));
    for (int i = 1; i <= 6; ++i)
        QCoro::waitFor(categories.create(QStringLiteral("Categorie %1").arg(i), QString::number(i),
                                         {QStringLiteral("p2")}, {}));
    ASSERT_TRUE(first->screen.waitFor([&] { return categories.categories().size() == 6; }, 10000))
        << categories.errorText().toStdString();

    becomeMainRegister(*first);
    // Before the register comes, a laptop on the LAN tried codes: the right code then waits for the manager.
    aStrangerGuessesCodes(3);
    second = std::make_unique<DayRegister>(QSize(699, 720));
    joinAfterItsOwnFirstStart(*second, true);

    // Ready at the parity gate, with all of it.
    EXPECT_EQ(second->deps().networkProviders->joinNotifier().snapshot().state,
              SatelliteJoinState::runtimeReady)
        << second->deps()
               .networkProviders->joinNotifier()
               .snapshot()
               .failureCode.value_or(QString())
               .toStdString();
    const MasterdataParitySnapshot parity =
        second->database.run([](AppDatabase& d) { return MasterdataParityDiagnostics(d).compute(); });
    EXPECT_TRUE(parity.isCriticalInSync()) << parity.formatPilotSummary().toStdString();
    const auto countOn = [](DayRegister& reg, const char* sql) {
        return reg.database.run(
            [sql](AppDatabase& d) { return d.connection().queryScalar<qint64>(sql).value_or(-1); });
    };
    for (const char* sql :
         {"SELECT count(*) FROM products", "SELECT count(*) FROM product_prices",
          "SELECT count(*) FROM product_barcodes", "SELECT count(*) FROM local_users",
          "SELECT count(*) FROM tables", "SELECT count(*) FROM print_categories",
          "SELECT count(*) FROM product_prompt_groups", "SELECT count(*) FROM product_prompt_options",
          "SELECT count(*) FROM product_prompt_links",
          "SELECT count(*) FROM tables WHERE plan_x > 0 AND plan_y > 0 AND plan_width > 0"})
        EXPECT_EQ(countOn(*second, sql), countOn(*first, sql)) << sql;
    EXPECT_EQ(countOn(*second, "SELECT count(*) FROM local_users"), 8);
    EXPECT_EQ(countOn(*second, "SELECT count(*) FROM tables"), 20);
    EXPECT_EQ(countOn(*second, "SELECT count(*) FROM tables WHERE plan_x > 0 AND plan_y > 0"), 20);
    EXPECT_EQ(countOn(*second, "SELECT count(*) FROM product_prompt_links"), 100);
    EXPECT_EQ(countOn(*second, "SELECT count(*) FROM product_prompt_options"), 3);
    EXPECT_GE(countOn(*second, "SELECT count(*) FROM products"), 300);

    // The extra register sells a dish and closes its day.
    signIn(*second, managerId, QStringLiteral("1357"));
    QCoro::waitFor(second->controller().refreshProductGrid());
    ASSERT_TRUE(second->screen.waitFor([&] { return second->state().products().size() >= 20; }, 15000))
        << second->state().products().size();
    second->shoot(QStringLiteral("20-groot-extra-kassa"));
    anEmptyTableLeftOnTheExtraRegisterIsFreeEverywhere(QStringLiteral("1"), QStringLiteral("2"));
    add(*second, second->state().products().front().name);
    const qint64 total = second->state().totalCents();
    ASSERT_GT(total, 0);
    payCash(*second, total);
    QCoro::waitFor(second->controller().finishCheckoutResult());
    VenquilBackofficeContext closing(&second->session(), [](const QString&, int, const QString&) {});
    KassaAfsluitingPageModel page;
    page.setContextObject(&closing);
    ASSERT_TRUE(second->screen.waitFor([&] { return !page.loading() && page.canRunX(); }, 10000))
        << page.errorText().toStdString();
    page.runReport(true);
    ASSERT_TRUE(second->screen.waitFor([&] { return !page.busy(); }, 15000))
        << page.errorText().toStdString();
    EXPECT_EQ(countOn(*second, "SELECT count(*) FROM report_journal WHERE report_type = 'z'"), 1)
        << page.errorText().toStdString();

    quickSavesOnTheExtraRegisterLeaveEveryTableFree();
}

// The main register keeps selling while the shop's LAN is busy: paired registers claim and release their
// tables without a pause, a machine that is not paired asks the open health route on several connections
// as fast as it is answered, and two TVs ask for the bundle of a design with thousands of slides. Every sale
// ends, the paired devices are served throughout, and neither the main register's own hub calls nor its
// register database ran out of time.
// A suite of its own, so it runs in a process of its own.
class BusyLanDayTest : public RestaurantDayTest {
protected:
    // Pairs a device through the open pairing route with the code the main register shows.
    LanLoadDevice pairedDevice(DayRegister& reg, const QString& deviceId, int sourceHost) {
        const QString code = venquil::testing::lanE2ePairingCode(*reg.deps().hubNetworkRuntime);
        const QByteArray body = QByteArray::fromStdString(
            Json{{"code", code}, {"sourceDeviceId", deviceId}, {"deviceDisplayName", "Extra kassa"}}.dump());
        const quint16 port = hubPort;
        const LanLoadReply reply = offTheLoop(reg, [port, sourceHost, body] {
            venquil::testing::LoopbackHttpConnection connection(port, sourceHost);
            return connection.send("POST", "/hub/v1/pairing/validate", {}, body);
        });
        const Json answer = Json::parse(reply.body.toStdString(), nullptr, false);
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        return LanLoadDevice{deviceId, answer.is_object()
                                           ? QString::fromStdString(answer.value("deviceSecret", ""))
                                           : QString()};
    }

    // A design for screen 1 with `slides` product lists of the kitchen's group.
    void writeLargeDesign(DayRegister& reg, int slides) {
        Json list = Json::array();
        for (int i = 0; i < slides; ++i)
            list.push_back(Json{{"id", "dia-" + std::to_string(i)},
                                {"type", "product_list"},
                                {"durationMs", 8000},
                                {"title", "Menu " + std::to_string(i)},
                                {"source", Json{{"kind", "revenue_group"}, {"id", foodGroup.toStdString()}}},
                                {"maxItems", 24}});
        const Json design = {
            {"updatedAt", "2026-12-01T10:00:00.000Z"},
            {"screens", Json::array({Json{{"number", 1}, {"name", "Menu"}, {"slides", list}}})}};
        const QString folder = QDir(reg.hubDir.path()).filePath(QStringLiteral("signage"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(QDir(folder).filePath(QStringLiteral("design.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(design.dump()));
    }

    // Lines of the diagnostics buffer that say the register's own work ran out of time.
    static std::vector<std::string> timeOutLines() {
        std::vector<std::string> lines;
        for (const PilotDiagEntry& entry : PilotDiag::recent())
            if (entry.message.contains(QStringLiteral("hub job timed out")) ||
                entry.message.contains(QStringLiteral("antwoordde niet op tijd")))
                lines.push_back(entry.message.toStdString());
        return lines;
    }
};

TEST_F(BusyLanDayTest, TheMainRegisterSellsWhileTheLanIsBusy) {
    first = std::make_unique<DayRegister>();
    firstStart(*first, QStringLiteral("Eetcafe De Drukte"), QStringLiteral("Centrum"), QStringLiteral("1"));
    managerFirstPin(*first, QStringLiteral("1357"));
    PosShellSession& s = first->session();
    ArticleManagementController& articles = s.articleManagementController();
    QCoro::waitFor(articles.load());
    lowTaxAndKitchenGroup(articles);
    ASSERT_FALSE(lowTax.isEmpty());
    ASSERT_FALSE(foodGroup.isEmpty());
    for (int i = 0; i < 30; ++i) {
        ProductEditInput input;
        input.name = i == 0 ? QStringLiteral("Koffie") : QStringLiteral("Gerecht %1").arg(i);
        input.priceCents = 280 + i;
        input.revenueGroupId = foodGroup;
        input.taxRateId = lowTax;
        input.showOnMainGrid = i < 4;
        ASSERT_TRUE(QCoro::waitFor(articles.saveProduct(input))) << i;
    }
    writeLargeDesign(*first, 3000);
    becomeMainRegister(*first);

    LanLoad load(hubPort);
    for (int i = 0; i < 10; ++i) {
        const LanLoadDevice device = pairedDevice(*first, QStringLiteral("kassa-%1").arg(i + 2), 20 + i);
        ASSERT_FALSE(device.secret.isEmpty()) << i;
        load.addClaimingDevice(device, QStringLiteral("T%1").arg(i + 2), 20 + i);
    }
    load.addHealthStranger(60, 4);
    load.addHealthStranger(61, 4);
    load.addTv(1, 70);
    load.addTv(1, 71);
    PilotDiag::clearForTests();
    load.start();

    QCoro::waitFor(first->controller().refreshProductGrid());
    ASSERT_TRUE(first->screen.waitFor([&] { return first->state().products().size() >= 4; }, 15000));
    std::vector<qint64> saleMs;
    for (int sale = 0; sale < 8; ++sale) {
        QElapsedTimer took;
        took.start();
        add(*first, QStringLiteral("Koffie"));
        const QString orderId = first->state().activeOrderId().value_or(QString());
        payCash(*first, first->state().totalCents());
        QCoro::waitFor(first->controller().finishCheckoutResult());
        saleMs.push_back(took.elapsed());
        EXPECT_FALSE(first->state().activeOrderId()) << sale;
        EXPECT_EQ(first->database.run([orderId](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>("SELECT count(*) FROM sales WHERE order_id = ?", orderId)
                .value_or(0);
        }),
                  1)
            << sale;
        EXPECT_EQ(timeOutLines(), std::vector<std::string>()) << sale;
    }
    const LanLoadFigures claimsDuringSales = load.claims();
    load.stop();
    const LanLoadFigures claims = load.claims();
    const LanLoadFigures health = load.health();
    const LanLoadFigures bundles = load.bundles();
    std::string salesText;
    for (const qint64 ms : saleMs)
        salesText += std::to_string(ms) + " ";
    std::printf("sales (ms): %s\nclaims: %d (p99 %.0f ms, max %.0f ms), health: %d (%d refused), "
                "bundles: %d (max %.0f ms)\n",
                salesText.c_str(), claims.requests, claims.percentile(0.99), claims.maxMs(), health.requests,
                health.refused, bundles.requests, bundles.maxMs());
    // The paired devices were served all along, and every answer was theirs.
    EXPECT_GE(claimsDuringSales.requests, 20);
    EXPECT_EQ(claims.refused, 0) << load.firstProblem();
    EXPECT_EQ(claims.broken, 0) << load.firstProblem();
    EXPECT_GT(health.requests, 0);
    EXPECT_EQ(timeOutLines(), std::vector<std::string>());
}

// ---- a restore on the main register, as an owner runs it ----

// "Backup maken" on the main register, a table added, "Backup terugzetten" with the file picked in its
// dialog, and the program's restart on the restored file (the composition root opened again, its hub back
// on its port). The extra register stays connected over its own event stream and nobody touches it: it
// ends with exactly the main register's tables, and the table made after the backup cannot be opened.
// A suite of its own, so it runs in a process of its own.
class RestoreDayTest : public RestaurantDayTest {
protected:
    // The numbers of the main register's tables, as its back office lists them, sorted.
    QStringList mainTableNames() {
        QStringList names;
        for (const TableFoundationEntry& table : QCoro::waitFor(tablesManagementOf(first->session()).list()))
            names << table.name;
        names.sort();
        return names;
    }
    // The numbers of the extra register's tables, as its tables sheet lists them, sorted.
    QStringList sortedExtraTableNames() {
        QStringList names = extraTableNames();
        names.sort();
        return names;
    }
};

TEST_F(RestoreDayTest, AnExtraRegisterThatStaysConnectedEndsWithTheRestoredTables) {
    first = std::make_unique<DayRegister>();
    firstStart(*first, QStringLiteral("Eetcafe De Linde"), QStringLiteral("Centrum"), QStringLiteral("1"));
    managerFirstPin(*first, QStringLiteral("1357"));
    PosShellSession& s = first->session();
    const std::vector<VenquilAssignableRole> roles = QCoro::waitFor(s.userAdmin().assignableRoles());
    const auto cashierRole = std::find_if(roles.begin(), roles.end(), [](const VenquilAssignableRole& r) {
        return r.name == QStringLiteral("Kassier");
    });
    ASSERT_NE(cashierRole, roles.end());
    const std::optional<QString> cashier = QCoro::waitFor(
        createdUserId(s.userAdmin(), QStringLiteral("Sanne"), QStringLiteral("2468"), cashierRole->id));
    ASSERT_TRUE(cashier);
    cashierId = *cashier;
    ArticleManagementController& articles = s.articleManagementController();
    QCoro::waitFor(articles.load());
    lowTaxAndKitchenGroup(articles);
    ProductEditInput kroket;
    kroket.name = QStringLiteral("Kroket");
    kroket.priceCents = 350;
    kroket.revenueGroupId = foodGroup;
    kroket.taxRateId = lowTax;
    kroket.showOnMainGrid = true;
    ASSERT_TRUE(QCoro::waitFor(articles.saveProduct(kroket)));
    for (int i = 1; i <= 20; ++i)
        QCoro::waitFor(tablesManagementOf(s).create(QString::number(i), QStringLiteral("Tafel %1").arg(i),
                                                    QStringLiteral("4"), i));
    becomeMainRegister(*first);

    // The extra register. The main register's restart ends well before its join would count as degraded
    // (8 seconds), as a main register that starts again at once does: here the debounce never ends.
    second = std::make_unique<DayRegister>(QSize(699, 720));
    second->tuneLan = [](HubNetworkRuntimeNotifierOptions& o) {
        o.joinIntervals.degrade = std::chrono::hours(1);
    };
    ASSERT_NO_FATAL_FAILURE(joinMainRegister(*second));
    signIn(*second, cashierId, QStringLiteral("2468"));
    const QStringList twenty = mainTableNames();
    ASSERT_EQ(twenty.size(), 20);
    EXPECT_EQ(sortedExtraTableNames(), twenty);

    // "Backup maken" with the support code, then table 21, which the extra register has at once.
    signIn(*first, managerId, QStringLiteral("1357"));
    PosShellPageState& page = salesPage(*first);
    setSupportCode(*first, page, QStringLiteral("1357"), QStringLiteral("4321"));
    DrawerSupportAdminIntents& support = DrawerSupportAdminIntents::of(page);
    support.setSettleDelayMs(0);
    unlockSupportTools(*first, page, QStringLiteral("4321"));
    support.run(QStringLiteral("backup-maken"));
    ASSERT_TRUE(answer(*first, page, QStringLiteral("drawer-backup-maken-dialog"), true));
    ASSERT_TRUE(first->screen.waitFor(
        [&] { return page.noticeText().startsWith(QStringLiteral("Checkpoint opgeslagen")); }, 20000))
        << page.noticeText().toStdString();
    QCoro::waitFor(tablesManagementOf(first->session())
                       .create(QStringLiteral("21"), QStringLiteral("Tafel 21"), QStringLiteral("4"), 21));
    QString table21;
    for (const TableFoundationEntry& table : QCoro::waitFor(tablesManagementOf(first->session()).list()))
        if (table.name == QStringLiteral("21"))
            table21 = table.id;
    ASSERT_FALSE(table21.isEmpty());
    ASSERT_TRUE(
        second->screen.waitFor([&] { return extraTableNames().contains(QStringLiteral("21")); }, 15000))
        << extraTableNames().join(QStringLiteral(", ")).toStdString();
    const std::optional<QString> epochBefore =
        first->database.run([](AppDatabase& d) { return MasterdataEpoch::current(d); });

    // "Backup terugzetten": the backup picked in the restore's file dialog, confirmed; the program starts
    // again on the restored file, its hub on the port the extra register knows.
    const QString checkpoints = RuntimeDatabasePaths::checkpointsDirectory(first->database.database());
    const auto manifest = CheckpointGuard::findValidCheckpoint(checkpoints, first->deps().deviceId);
    ASSERT_TRUE(manifest);
    const QString zip = QDir(checkpoints).filePath(manifest->exportFileName);
    int restarts = 0;
    support.setRestart([&restarts](QString*) { return ++restarts > 0; });
    support.run(QStringLiteral("backup-terugzetten"));
    ASSERT_TRUE(first->screen.waitFor([&] { return support.filePickOpen(); }, 10000));
    EXPECT_EQ(support.filePickFolder(), QUrl::fromLocalFile(checkpoints));
    support.answerFilePick(QUrl::fromLocalFile(zip).toString());
    ASSERT_TRUE(answer(*first, page, QStringLiteral("drawer-restore-confirm-dialog"), true));
    ASSERT_TRUE(first->screen.waitFor([&] { return restarts == 1; }, 30000))
        << page.noticeText().toStdString();
    HubNetworkRuntime* extraLan = second->deps().hubNetworkRuntime->runtime();
    ASSERT_NE(extraLan, nullptr);
    const qint64 reconnectsBefore = extraLan->telemetry().reconnectCount;
    const quint16 port = hubPort;
    first->tuneLan = [port](HubNetworkRuntimeNotifierOptions& o) {
        o.customizeRuntimeInputs = [inner = o.customizeRuntimeInputs, port](HubNetworkRuntimeInputs& in) {
            if (inner)
                inner(in);
            in.hubListenPort = port;
        };
    };
    first->restart();
    ASSERT_TRUE(
        first->screen.waitFor([&] { return first->screen.isShown(QStringLiteral("pos-login-gate")); }, 20000))
        << first->bootstrap->failureText().toStdString();
    ASSERT_TRUE(first->screen.waitFor(
        [&] {
            HubNetworkRuntime* lan = first->deps().hubNetworkRuntime->runtime();
            return lan && lan->hubServer() && lan->hubServer()->port() == port;
        },
        15000));
    const std::optional<QString> epochAfter =
        first->database.run([](AppDatabase& d) { return MasterdataEpoch::current(d); });
    ASSERT_TRUE(epochAfter);
    EXPECT_NE(epochAfter, epochBefore);
    EXPECT_EQ(mainTableNames(), twenty);

    // The extra register met the main register again over its own event stream, and follows it.
    ASSERT_TRUE(second->screen.waitFor([&] { return sortedExtraTableNames() == twenty; }, 20000))
        << sortedExtraTableNames().join(QStringLiteral(", ")).toStdString();
    EXPECT_GT(second->deps().hubNetworkRuntime->runtime()->telemetry().reconnectCount, reconnectsBefore);
    EXPECT_EQ(second->deps().networkProviders->joinNotifier().snapshot().state,
              SatelliteJoinState::runtimeReady);
    EXPECT_EQ(second->database.run([](AppDatabase& d) { return MasterdataEpoch::followed(d); }), epochAfter);
    const MasterdataParitySnapshot parity =
        second->database.run([](AppDatabase& d) { return MasterdataParityDiagnostics(d).compute(); });
    EXPECT_TRUE(parity.isFullyInSync()) << parity.formatPilotSummary().toStdString();
    // Table 21 cannot be opened there, so nothing of it reaches the kitchen.
    QCoro::waitFor(second->controller().openTable(table21));
    second->waitIdle();
    EXPECT_EQ(second->state().activeTableId(), std::nullopt);
    EXPECT_EQ(second->state().feedbackKind(), std::optional<QString>(QStringLiteral("error")));
    EXPECT_EQ(second->state().feedbackMessage(),
              std::optional<QString>(QStringLiteral("Tafel niet gevonden.")))
        << feedbackOf(*second);
}

// ---- a busy service: parts of tables paid, the rest free at once, a bill joined by its number ----

// The day's first register becomes the main register with its printers and kitchen display, register 2
// joins at 699 × 720 and Sanne works there; the manager and Eva share the main register.
// A suite of its own, so it runs in a process of its own.
class BusyServiceDayTest : public RestaurantDayTest {
protected:
    QString tableNamed(DayRegister& reg, const QString& name) {
        QCoro::waitFor(reg.controller().refreshTables());
        for (const PosTableView& table : reg.state().tables())
            if (table.name == name)
                return table.id;
        ADD_FAILURE() << "no table " << name.toStdString();
        return {};
    }

    // The split sheet as "Tafels" → "Deel-betalen" opens it, the articles named chosen once each, then
    // "Dit deel afrekenen": the checkout of the part is on the screen.
    void payAPartByCard(DayRegister& reg, const QStringList& articles) {
        PosTablesSheetModel* sheet = openTablesSheet(reg);
        ASSERT_NE(sheet, nullptr);
        sheet->split();
        PosTableChoiceDialogs& dialogs = salesPage(reg).tableChoiceDialogs();
        ASSERT_TRUE(reg.screen.waitFor([&] { return dialogs.dialog() == QStringLiteral("splitsen"); }, 10000))
            << feedbackOf(reg);
        for (const QString& article : articles) {
            QString key;
            for (const QVariant& row : dialogs.splitLines())
                if (row.toMap().value(QStringLiteral("naam")).toString() == article)
                    key = row.toMap().value(QStringLiteral("key")).toString();
            ASSERT_FALSE(key.isEmpty()) << article.toStdString();
            dialogs.stepSplit(key, 1);
        }
        reg.shoot(QStringLiteral("24-deel-betalen"));
        dialogs.answer(QStringLiteral("afrekenen"));
        ASSERT_NO_FATAL_FAILURE(payByCard(reg, true));
        QCoro::waitFor(reg.controller().finishCheckoutResult());
        reg.waitIdle();
    }

    // Each open order of `table` with its bill number, as the register's file holds them.
    static QList<qint64> openBillsOf(DayRegister& reg, const QString& table) {
        return reg.database.run([table](AppDatabase& d) {
            QList<qint64> bills;
            auto statement = d.connection().prepareCached(
                "SELECT coalesce(table_bill_number, 1) FROM orders WHERE table_id = ? AND status = 'open' "
                "AND deleted_at IS NULL ORDER BY table_bill_number");
            statement->bind(1, table);
            while (statement->step())
                bills << statement->readInt64(0);
            return bills;
        });
    }

    // The active edit locks of the register's file on `orderId`, by the user holding them.
    static QStringList lockHolders(DayRegister& reg, const QString& orderId) {
        return reg.database.run([orderId](AppDatabase& d) {
            QStringList users;
            auto statement = d.connection().prepareCached(
                "SELECT coalesce(locked_by_user_id, '') FROM order_locks WHERE order_id = ? AND "
                "released_at IS NULL");
            statement->bind(1, orderId);
            while (statement->step())
                users << statement->readText(0);
            return users;
        });
    }

    // ---- a part paid after "Bewaar" ----
    // Register 2 keeps table 6 (the tosti goes to the kitchen), takes it up again and adds a soup, then pays
    // the tosti and the soup as a part by card: the kitchen printer and the kitchen display get the soup
    // once, under the table's name, and the tosti never again. The cola stays on the table, and the main
    // register opens the rest at once: register 2 let the table go when it took the part.
    void aPartPaidSendsTheKitchenOnlyWhatItNeverHadAndLeavesTheRestFree() {
        const QString table = tableNamed(*second, QStringLiteral("6"));
        const std::size_t jobs = kitchenPrinter.jobs().size();
        const std::size_t tickets = kitchenScreen().size();
        QCoro::waitFor(second->controller().openTable(table));
        ASSERT_EQ(second->state().activeTableId(), table) << feedbackOf(*second);
        add(*second, QStringLiteral("Tosti"));
        add(*second, QStringLiteral("Cola"));
        QCoro::waitFor(second->controller().suspendActiveTableOrder());
        second->waitIdle();
        ASSERT_TRUE(kitchenPrinter.waitForJobs(jobs + 1, 10000));
        EXPECT_TRUE(printedText(kitchenPrinter, jobs).contains(QStringLiteral("1 x Tosti")));
        ASSERT_TRUE(kdsScreen->waitFor([&] { return kitchenScreen().size() == tickets + 1; }, 10000));

        tapTableOnTheSheet(*second, table);
        ASSERT_EQ(second->state().activeTableId(), table) << feedbackOf(*second);
        add(*second, QStringLiteral("Soep"));
        ASSERT_NO_FATAL_FAILURE(payAPartByCard(*second, {QStringLiteral("Tosti"), QStringLiteral("Soep")}));
        EXPECT_EQ(second->state().activeTableId(), std::nullopt);
        second->shoot(QStringLiteral("24-deel-betaald"));

        // The soup once, named by its table; the tosti not again.
        ASSERT_TRUE(kitchenPrinter.waitForJobs(jobs + 2, 10000));
        ASSERT_TRUE(kdsScreen->waitFor([&] { return kitchenScreen().size() == tickets + 2; }, 10000));
        second->settle(20);
        first->settle(20);
        kdsScreen->settle();
        EXPECT_EQ(kitchenPrinter.jobs().size(), jobs + 2)
            << printedText(kitchenPrinter, jobs + 1).toStdString();
        const QString partTicket = printedText(kitchenPrinter, jobs + 1);
        EXPECT_TRUE(partTicket.contains(QStringLiteral("TAFEL: 6"))) << partTicket.toStdString();
        EXPECT_TRUE(partTicket.contains(QStringLiteral("1 x Soep"))) << partTicket.toStdString();
        EXPECT_FALSE(partTicket.contains(QStringLiteral("Tosti"))) << partTicket.toStdString();
        EXPECT_EQ(kitchenScreen().size(), tickets + 2);
        EXPECT_EQ(kitchenScreen().back(), QStringList{QStringLiteral("Soep")});
        const KitchenOrder last = kds->service().engine().openOrders().back();
        EXPECT_TRUE(last.tableRef && last.tableRef->contains(QStringLiteral("6")))
            << last.tableRef.value_or(QStringLiteral("(geen tafel)")).toStdString();

        // The rest is free on the main register at once: nobody holds the table, it opens with the cola.
        EXPECT_EQ(tableHolder(table), QString());
        QCoro::waitFor(first->controller().refreshTables());
        for (const PosTableView& view : first->state().tables())
            if (view.id == table)
                EXPECT_EQ(posTafelInGebruikLabel(view), std::nullopt);
        QCoro::waitFor(first->controller().openTable(table));
        ASSERT_EQ(first->state().activeTableId(), table) << feedbackOf(*first);
        EXPECT_EQ(first->state().totalCents(), 300);
        QCoro::waitFor(first->controller().suspendActiveTableOrder());
        first->waitIdle();
    }

    // ---- "+ Rek" and a payment, then another cashier on the same register ----
    // The manager opens table 5 (tosti, cola), moves it to 18, opens a further bill there with "+ Rek",
    // rings up a soup and a beer and pays that bill in cash. Eva signs in on the same register: table 18 is
    // hers to open, with the bill of 7,50 that is left, and no lock of the manager remains on it.
    void aFurtherBillPaidLeavesTheRestFreeForTheNextCashier(const QString& evaId) {
        const QString five = tableNamed(*first, QStringLiteral("5"));
        const QString eighteen = tableNamed(*first, QStringLiteral("18"));
        signIn(*first, managerId, QStringLiteral("1357"));
        QCoro::waitFor(first->controller().openTable(five));
        ASSERT_EQ(first->state().activeTableId(), five) << feedbackOf(*first);
        add(*first, QStringLiteral("Tosti"));
        add(*first, QStringLiteral("Cola"));
        QCoro::waitFor(first->controller().transferActiveTableTo(eighteen, std::nullopt, false));
        first->waitIdle();
        ASSERT_EQ(first->state().activeTableId(), eighteen) << feedbackOf(*first);
        const QString firstBill = first->state().activeOrderId().value_or(QString());
        QCoro::waitFor(first->controller().nieuweRekeningOpTafel());
        first->waitIdle();
        ASSERT_NE(first->state().activeOrderId().value_or(QString()), firstBill) << feedbackOf(*first);
        add(*first, QStringLiteral("Soep"));
        add(*first, QStringLiteral("Bier"));
        ASSERT_NO_FATAL_FAILURE(payCash(*first, 950));
        QCoro::waitFor(first->controller().finishCheckoutResult());
        first->waitIdle();
        EXPECT_EQ(first->state().activeTableId(), std::nullopt);
        EXPECT_EQ(lockHolders(*first, firstBill), QStringList{});

        signIn(*first, evaId, QStringLiteral("1593"));
        PosTablesSheetModel* sheet = openTablesSheet(*first);
        ASSERT_NE(sheet, nullptr);
        const QVariantMap tile = tileOf(*sheet, eighteen);
        EXPECT_EQ(tile.value(QStringLiteral("inGebruikLabel")).toString(), QString());
        EXPECT_FALSE(tile.value(QStringLiteral("uitgeschakeld")).toBool());
        first->shoot(QStringLiteral("25-tafel-na-rekening-andere-kassier"));
        salesPage(*first)._closeTablesSheet();
        first->settle();
        tapTableOnTheSheet(*first, eighteen);
        ASSERT_EQ(first->state().activeTableId(), eighteen) << feedbackOf(*first);
        EXPECT_EQ(first->state().totalCents(), 750);
        QCoro::waitFor(first->controller().suspendActiveTableOrder());
        first->waitIdle();
    }

    // ---- "Bij 3-1" through "Nummer" ----
    // Table 3 holds a cola and a soup on register 2. A beer rung up as a counter sale goes onto it through
    // "Tafels" → "Nummer" → 3 → "Bij 3-1": the whole bill of 12,50 is on the screen at once, and the table
    // holds one open order for its one bill.
    void aSaleJoinedToABillByItsNumberShowsTheWholeBill() {
        const QString table = tableNamed(*second, QStringLiteral("3"));
        QCoro::waitFor(second->controller().openTable(table));
        ASSERT_EQ(second->state().activeTableId(), table) << feedbackOf(*second);
        add(*second, QStringLiteral("Cola"));
        add(*second, QStringLiteral("Soep"));
        QCoro::waitFor(second->controller().suspendActiveTableOrder());
        second->waitIdle();
        add(*second, QStringLiteral("Bier"));
        ASSERT_EQ(second->state().totalCents(), 400);

        openTablesSheet(*second);
        ASSERT_TRUE(second->screen.click(QStringLiteral("tables-number-button")));
        typeCode(*second, QStringLiteral("3"));
        PosTableChoiceDialogs& dialogs = salesPage(*second).tableChoiceDialogs();
        ASSERT_TRUE(
            second->screen.waitFor([&] { return dialogs.dialog() == QStringLiteral("rekening"); }, 10000))
            << feedbackOf(*second);
        QVariant bill;
        for (const QVariant& tile : dialogs.tiles())
            if (tile.toMap().value(QStringLiteral("label")).toString().startsWith(QStringLiteral("Bij 3-1")))
                bill = tile.toMap().value(QStringLiteral("answer"));
        ASSERT_TRUE(bill.isValid());
        dialogs.answer(bill);
        ASSERT_TRUE(second->screen.waitFor(
            [&] { return second->state().activeTableId() == std::optional<QString>(table); }, 10000))
            << feedbackOf(*second);
        second->waitIdle();
        EXPECT_EQ(second->state().totalCents(), 300 + 550 + 400);
        QStringList names;
        for (const PosReceiptLineView& line : second->state().receiptLines())
            names << line.name;
        names.sort();
        EXPECT_EQ(names,
                  (QStringList{QStringLiteral("Bier"), QStringLiteral("Cola"), QStringLiteral("Soep")}));
        EXPECT_EQ(openBillsOf(*second, table), QList<qint64>{1});
        second->shoot(QStringLiteral("26-bij-rekening-via-nummer"));
        QCoro::waitFor(second->controller().suspendActiveTableOrder());
        second->waitIdle();
    }
};

TEST_F(BusyServiceDayTest, PartsPaidTablesLetGoAndABillJoinedByItsNumber) {
    kds = std::make_unique<kds_page_rig::KdsDevice>();
    kds->db.run([](AppDatabase& d) {
        LocalPosPresentationPrefsRepository(d).upsertDeviceType(
            QString::fromLatin1(kds_page_rig::kKdsLocation), QStringLiteral("kds"));
    });
    kdsScreen = std::make_unique<QmlScreenHarness>(QSize(1280, 720));
    ASSERT_TRUE(kdsScreen->loadInline(
        kds_page_rig::kdsPageSource(),
        {{QStringLiteral("theSession"), QVariant::fromValue<QObject*>(kds->session.get())}}))
        << kdsScreen->errors().toStdString();
    ASSERT_TRUE(kdsScreen->waitFor([&] { return kds->service().isListening(); }, 10000));

    first = std::make_unique<DayRegister>();
    firstStart(*first, QStringLiteral("Eetcafe De Linde"), QStringLiteral("Centrum"), QStringLiteral("1"));
    managerFirstPin(*first, QStringLiteral("1357"));
    fillBackOffice(*first);
    PosShellSession& s = first->session();
    for (const int number : {3, 5, 6, 18})
        QCoro::waitFor(tablesManagementOf(s).create(
            QString::number(number), QStringLiteral("Tafel %1").arg(number), QStringLiteral("4"), number));
    const std::vector<VenquilAssignableRole> roles = QCoro::waitFor(s.userAdmin().assignableRoles());
    const auto cashierRole = std::find_if(roles.begin(), roles.end(), [](const VenquilAssignableRole& r) {
        return r.name == QStringLiteral("Kassier");
    });
    ASSERT_NE(cashierRole, roles.end());
    const std::optional<QString> eva = QCoro::waitFor(
        createdUserId(s.userAdmin(), QStringLiteral("Eva"), QStringLiteral("1593"), cashierRole->id));
    ASSERT_TRUE(eva);
    becomeMainRegister(*first);
    second = std::make_unique<DayRegister>(QSize(699, 720));
    ASSERT_NO_FATAL_FAILURE(joinMainRegister(*second));
    ASSERT_TRUE(second->screen.waitFor([&] { return extraTableNames().size() == 5; }, 15000))
        << extraTableNames().join(QStringLiteral(", ")).toStdString();
    // The kitchen screen is a setting of each register: the manager sets it on register 2 too.
    signIn(*second, managerId, QStringLiteral("1357"));
    const TaskOutcome<void> secondKds =
        venquil::testing::runToEnd(second->session().settingsMutation().setKdsForward(
            true, QString(), 9100, QString::fromStdString(kitchenScreens().dump())));
    ASSERT_TRUE(secondKds.ok()) << secondKds.errorMessage().toStdString();
    signIn(*first, managerId, QStringLiteral("1357"));
    second->settle(20);
    signIn(*second, cashierId, QStringLiteral("2468"));
    QCoro::waitFor(second->controller().refreshProductGrid());
    ASSERT_TRUE(second->screen.waitFor([&] { return second->state().products().size() == 4; }, 15000));

    ASSERT_NO_FATAL_FAILURE(aPartPaidSendsTheKitchenOnlyWhatItNeverHadAndLeavesTheRestFree());
    ASSERT_NO_FATAL_FAILURE(aFurtherBillPaidLeavesTheRestFreeForTheNextCashier(*eva));
    ASSERT_NO_FATAL_FAILURE(aSaleJoinedToABillByItsNumberShowsTheWholeBill());
}

// ---- a register paired through the pairing window, allowed on the main register ----

// The manager opens the pairing window on the main register's devices panel (Opties → Apparaten & netwerk
// → "Koppelvenster openen (5 min)"). A fresh register asks through it from its first-start form
// ("Koppelen aan een hoofdkassa", the main register found, no code), and waits. The main register lists it
// with its name and address; the manager taps "Toestaan" and the register pairs at its next try.
// A suite of its own, so it runs in a process of its own.
class WindowPairingDayTest : public RestaurantDayTest {
protected:
    void pairThroughTheWindow(DayRegister& reg) {
        DayRegister& main = *first;
        main.waitIdle();
        salesPage(main)._handleDrawerNavigation(QStringLiteral("opties"));
        ASSERT_TRUE(main.screen.waitFor(
            [&] {
                return main.screen.isShown(QStringLiteral("admin-tab-netwerk")) &&
                       main.screen.property(QStringLiteral("admin-tab-netwerk"), "enabled").toBool();
            },
            10000));
        ASSERT_TRUE(main.screen.click(QStringLiteral("admin-tab-netwerk")));
        ASSERT_TRUE(main.screen.waitFor(
            [&] { return main.screen.isShown(QStringLiteral("devices-network-koppelvenster-openen")); },
            10000));
        ASSERT_TRUE(main.screen.click(QStringLiteral("devices-network-koppelvenster-openen")));
        ASSERT_TRUE(main.screen.waitFor(
            [&] { return main.screen.isShown(QStringLiteral("devices-network-koppelvenster")); }, 10000));

        reg.boot(hubPort);
        ASSERT_TRUE(
            reg.screen.waitFor([&] { return reg.screen.isShown(QStringLiteral("onboarding-koppelen")); }));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("onboarding-koppelen")));
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("netwerk-setup-gevonden-0")); }, 10000));
        ASSERT_TRUE(reg.screen.click(QStringLiteral("netwerk-setup-gevonden-0")));

        // Listed on the main register with its address; a fresh register has no name of its own, so none made
        // of its id is shown. The register asks for no code meanwhile.
        ASSERT_TRUE(main.screen.waitFor(
            [&] { return main.screen.isShown(QStringLiteral("devices-network-toestemming-toestaan-0")); },
            15000));
        EXPECT_EQ(
            main.screen.property(QStringLiteral("devices-network-toestemming-vraag-0"), "text").toString(),
            QStringLiteral("Kassa wil koppelen vanaf 127.0.0.1: toestaan?"));
        EXPECT_FALSE(main.screen.isShown(QStringLiteral("devices-network-toestemming-naam-0")));
        EXPECT_TRUE(reg.screen.isShown(QStringLiteral("netwerk-setup-bezig")));
        EXPECT_FALSE(reg.screen.isShown(QStringLiteral("num-input-dialog")));
        main.shoot(QStringLiteral("23-koppelvenster-toestemming"));
        reg.shoot(QStringLiteral("23-koppelvenster-wacht-op-toestemming"));

        ASSERT_TRUE(main.screen.click(QStringLiteral("devices-network-toestemming-toestaan-0")));
        ASSERT_TRUE(reg.screen.waitFor(
            [&] { return reg.screen.isShown(QStringLiteral("netwerk-setup-klaar-sluiten")); }, 15000))
            << reg.screen.property(QStringLiteral("netwerk-setup-fout"), "text").toString().toStdString();
        ASSERT_TRUE(reg.screen.click(QStringLiteral("netwerk-setup-klaar-sluiten")));
        ASSERT_TRUE(
            reg.screen.waitFor([&] { return reg.screen.isShown(QStringLiteral("pos-login-gate")); }, 15000))
            << reg.bootstrap->failureText().toStdString();
        // The panel lists it as paired in this window, as an extra register, not by its id.
        ASSERT_TRUE(main.screen.waitFor(
            [&] {
                return main.screen.property(QStringLiteral("devices-network-koppelvenster-gekoppeld"), "text")
                    .toString()
                    .startsWith(QStringLiteral("Gekoppeld in dit venster: Extra kassa (127.0.0.1, "));
            },
            15000));
        HubNetworkRuntime* runtime = main.deps().hubNetworkRuntime->runtime();
        std::shared_ptr<HubStateStore> store = runtime->hubStore();
        const QString deviceId = reg.deps().deviceId;
        EXPECT_TRUE(runtime->hubDatabase()
                        ->run([store, deviceId](HubDatabase&) { return store->isDeviceRegistered(deviceId); })
                        .result());
    }
};

TEST_F(WindowPairingDayTest, TheManagerAllowsARegisterAskingThroughThePairingWindow) {
    first = std::make_unique<DayRegister>();
    firstStart(*first, QStringLiteral("Eetcafe Het Venster"), QStringLiteral("Centrum"), QStringLiteral("1"));
    managerFirstPin(*first, QStringLiteral("1357"));
    becomeMainRegister(*first);
    second = std::make_unique<DayRegister>(QSize(699, 720));
    ASSERT_NO_FATAL_FAILURE(pairThroughTheWindow(*second));
    // Past its start-up checklist (when it shows one), the main register's users came along.
    if (second->screen.waitFor(
            [&] { return second->screen.isShown(QStringLiteral("satellite-checklist-start")); }, 3000)) {
        ASSERT_TRUE(second->screen.click(QStringLiteral("satellite-checklist-start")));
    }
    ASSERT_TRUE(second->screen.waitFor(
        [&] { return second->screen.isShown(QStringLiteral("pos-login-user-") + managerId); }, 15000));
}

} // namespace restaurant_day_test
