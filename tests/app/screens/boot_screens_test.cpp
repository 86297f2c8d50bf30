/*
 * Boots the register's start-up code in the test process and operates the QML screens it leads to,
 * checking them against the view models and the stored registration. The fixture seeds a
 * registration, builds the bootstrap with a small or a full shell holder and loads the boot view;
 * what was seeded decides whether onboarding, the failure screen or the shell follows. Seeds and
 * switches must therefore be set before startBoot. The last test leaves the boot out and loads a
 * dialog of the sales module in a wrapper of its own.
 */
#include "app/boot/boot_shell_holder.h"
#include "app/boot/device_registration.h"
#include "app/boot/onboarding_view_model.h"
#include "app/boot/shell_placeholder_view_model.h"
#include "app/boot/venquil_bootstrap.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/eerste_start_na_koppelen.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/eerste_sync_mislukt_dialoog_model.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "services/printing/print_event_publisher.h"
#include "support/qml_screen_harness.h"
#include "support/temp_database.h"

#include <QColor>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace venquil;

namespace boot_screens_test {

using venquil::testing::QmlScreenHarness;

namespace {

const QUrl kBootViewUrl(QStringLiteral("qrc:/qt/qml/Venquil/Boot/BootView.qml"));

// Keeps the registration in public members, so that a test can seed it before the boot and read
// afterwards what the boot saved.
class BootScreensRegistrations final : public DeviceRegistrationStore {
public:
    std::optional<QString> readInstallCode() override { return installCode; }
    void writeInstallCode(const QString& code) override { installCode = code; }
    DeviceRegistration load() override { return registration; }
    void save(const DeviceRegistration& value) override { registration = value; }

    std::optional<QString> installCode;
    DeviceRegistration registration;
};

// Carries the three ids and answers the rest with nothing. It has no dependencies to give, and the
// tests that use it end at "shell-page" instead of the sales page.
class BootScreensHolder final : public BootShellHolder {
public:
    BootScreensHolder(QString tenant, QString location, QString device)
        : _tenant(std::move(tenant)), _location(std::move(location)), _device(std::move(device)) {}
    QString tenantId() const override { return _tenant; }
    QString locationId() const override { return _location; }
    QString deviceId() const override { return _device; }
    bool hasPortalSync() const override { return false; }
    QCoro::Task<std::optional<QString>> fetchPrinterConfigBackup() override { co_return std::nullopt; }
    void applyGiftCardSettings(const BootGiftCardSettings&) override {}
    void applyStartValues(const ShellStartValues&) override {}
    void applyLocationNames(const std::optional<QString>&, const std::optional<QString>&) override {}
    PosShellDependencies* dependencies() override { return nullptr; }

private:
    QString _tenant;
    QString _location;
    QString _device;
};

// The boot view over a real database, a registration store in memory and a small holder; `holderFailure`
// makes building the holder throw.
class BootScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GoogleTest still calls TearDown after a skip here, so the error check there also runs
        // for a screen that loaded nothing.
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
    }

    // Creates the bootstrap and loads the boot view; runs the boot first unless `loadFirst`.
    void startBoot(bool loadFirst = false) {
        VenquilBootstrapOptions options;
        options.customerApiBaseUrl = std::nullopt;
        if (realHolder)
            options.holderFactory = compositionRootShellHolderFactory(std::nullopt);
        else
            options.holderFactory = [this](AppDatabase&, const QString& deviceId,
                                           const std::optional<QString>&, const QString& locationId,
                                           const QString& tenantId,
                                           PrintEventPublisher&) -> std::unique_ptr<BootShellHolder> {
                // Read when the boot calls the factory, not when startBoot sets it up. With
                // `loadFirst` the failure thus comes at the test's own bootstrap() call.
                if (holderFailure)
                    throw std::runtime_error(holderFailure->toStdString());
                // The factory receives device, location, tenant, while the holder takes tenant,
                // location, device. They are all strings, so a swapped pair would still compile.
                return std::make_unique<BootScreensHolder>(tenantId, locationId, deviceId);
            };
        bootstrap = std::make_unique<VenquilBootstrap>(database.database(), printEvents, registrations,
                                                       std::move(options));
        // Left out, the view loads over a bootstrap that has not run yet, which is how the loading
        // screen can be seen.
        if (!loadFirst)
            QCoro::waitFor(bootstrap->bootstrap());
        // The bootstrap goes in last, so it wins over an extra property of the same name.
        QVariantMap properties = extraProperties;
        properties.insert(QStringLiteral("bootstrap"), QVariant::fromValue(bootstrap.get()));
        // A failed ASSERT leaves only this helper, not the test that called it; the tests check
        // the phase or a shown item themselves before they go on.
        ASSERT_TRUE(screen.load(kBootViewUrl, properties)) << screen.errors().toStdString();
    }

    void TearDown() override {
        // Binding loops, failed bindings and other QML warnings are faults of the screen.
        EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
    }

    QString textOf(const QString& objectName) { return screen.property(objectName, "text").toString(); }

    // The order of these members matters: they are destroyed from last to first. The screen goes
    // before the bootstrap and the dialog model its QML is bound to, and the bootstrap goes before
    // the database and the registrations it was built with.
    venquil::testing::TempAppDatabase database;
    PrintEventPublisher printEvents;
    BootScreensRegistrations registrations;
    std::optional<QString> holderFailure;
    // The composition root instead of the small holder.
    bool realHolder = false;
    QVariantMap extraProperties;
    std::unique_ptr<VenquilBootstrap> bootstrap;
    EersteSyncMisluktDialoogModel dialogModel;
    QmlScreenHarness screen;
};

TEST_F(BootScreensTest, FailureScreenShowsTheMessageAndTheCutFailureText) {
    // A completed onboarding sends the boot on to building the holder, where the failure waits.
    // Without it the onboarding page would come first.
    registrations.registration.onboardingCompleted = true;
    registrations.registration.tenantId = QStringLiteral("tenant-1");
    // 25 characters of message and 480 times "x" make 505, more than the failure screen shows.
    const QString reason = QStringLiteral("Database niet te openen: ") + QString(480, QLatin1Char('x'));
    holderFailure = reason;
    startBoot(/*loadFirst=*/true);
    EXPECT_TRUE(screen.isShown(QStringLiteral("boot-loading-indicator")));
    screen.saveScreenshot(QStringLiteral("boot-laden"));

    // The boot runs with the view already loaded, so the same view has to change from loading to
    // failure.
    QCoro::waitFor(bootstrap->bootstrap());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("boot-failure")); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("boot-loading")));
    EXPECT_EQ(textOf(QStringLiteral("boot-failure-message")),
              QStringLiteral("Kon de app niet starten. Herstart de kassa of neem contact op met support."));
    const QString shown = textOf(QStringLiteral("boot-failure-text"));
    // Of the 505 characters 417 remain, and the ellipsis makes 418.
    EXPECT_EQ(shown.size(), 418);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Database niet te openen: xxx"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("…")));
    EXPECT_EQ(screen.property(QStringLiteral("boot-failure-text"), "color").value<QColor>(),
              QColor(0xFFBA1A1A));
    EXPECT_TRUE(screen.property(QStringLiteral("boot-failure-text"), "selectByMouse").toBool());
    // 16 between the message and the failure text.
    const QQuickItem* message = screen.find(QStringLiteral("boot-failure-message"));
    const QQuickItem* text = screen.find(QStringLiteral("boot-failure-text"));
    // Both y values count from the parent item, so this sum holds as long as the two texts share
    // one parent.
    EXPECT_DOUBLE_EQ(text->y() - (message->y() + message->height()), 16.0);
    screen.saveScreenshot(QStringLiteral("boot-failure"));
}

TEST_F(BootScreensTest, OnboardingShowsValidationAndKeepsTheDeviceUnregistered) {
    // The registration is still empty, which makes the boot stop at onboarding.
    startBoot();
    ASSERT_TRUE(screen.isShown(QStringLiteral("onboarding-page"))) << screen.errors().toStdString();
    OnboardingViewModel* form = bootstrap->onboarding();
    EXPECT_EQ(textOf(QStringLiteral("onboarding-registreren")), form->registerButtonText());
    EXPECT_EQ(textOf(QStringLiteral("onboarding-demo")), form->demonstrationButtonText());
    EXPECT_FALSE(screen.isShown(QStringLiteral("onboarding-bedrijfsnaam-fout")));
    screen.saveScreenshot(QStringLiteral("onboarding-leeg"));

    // Only the location is filled in, with a register number that is not a number.
    ASSERT_TRUE(screen.typeText(QStringLiteral("onboarding-locatienaam"), QStringLiteral("Centrum")));
    ASSERT_TRUE(screen.typeText(QStringLiteral("onboarding-kassanummer"), QStringLiteral("twee")));
    EXPECT_EQ(form->locationName(), QStringLiteral("Centrum"));
    ASSERT_TRUE(screen.click(QStringLiteral("onboarding-registreren")));

    // Only the first message is waited for. The checks below read the other fields once, so one
    // press of the button must have validated the whole form by then.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("onboarding-bedrijfsnaam-fout")); }));
    // The label is compared with the view model, so this tests the binding and leaves the wording
    // free; the next line rules out that both are empty.
    EXPECT_EQ(textOf(QStringLiteral("onboarding-bedrijfsnaam-fout")), form->businessNameError());
    EXPECT_FALSE(form->businessNameError().isEmpty());
    EXPECT_FALSE(screen.isShown(QStringLiteral("onboarding-locatienaam-fout")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("onboarding-kassanummer-fout")));
    EXPECT_EQ(textOf(QStringLiteral("onboarding-kassanummer-fout")), form->registerNumberError());
    EXPECT_TRUE(screen.property(QStringLiteral("onboarding-bedrijfsnaam"), "hasError").toBool());
    // A refused form writes nothing: the completed flag and the company name stay as they were,
    // and the boot stays in its onboarding phase.
    EXPECT_FALSE(registrations.registration.onboardingCompleted);
    EXPECT_FALSE(registrations.registration.companyName.has_value());
    EXPECT_EQ(bootstrap->phase(), QStringLiteral("onboarding"));
    screen.saveScreenshot(QStringLiteral("onboarding-validatie"));

    // Filling in the missing name clears its message at once.
    ASSERT_TRUE(
        screen.typeText(QStringLiteral("onboarding-bedrijfsnaam"), QStringLiteral("Eetcafe De Hoek")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("onboarding-bedrijfsnaam-fout")));
}

TEST_F(BootScreensTest, RegisteringStoresTheFormAndOpensTheShellPage) {
    startBoot();
    ASSERT_TRUE(screen.isShown(QStringLiteral("onboarding-page"))) << screen.errors().toStdString();

    ASSERT_TRUE(
        screen.typeText(QStringLiteral("onboarding-bedrijfsnaam"), QStringLiteral("Eetcafe De Hoek")));
    ASSERT_TRUE(screen.typeText(QStringLiteral("onboarding-locatienaam"), QStringLiteral("Centrum")));
    ASSERT_TRUE(screen.typeText(QStringLiteral("onboarding-kassanummer"), QStringLiteral("3")));
    screen.saveScreenshot(QStringLiteral("onboarding-ingevuld"));
    ASSERT_TRUE(screen.click(QStringLiteral("onboarding-registreren")));

    // Registering continues into the rest of the boot, hence the long limit of ten seconds. A
    // failure prints the boot's own text beside the QML errors.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("shell-page")); }, 10000))
        << bootstrap->failureText().toStdString() << screen.errors().toStdString();
    const DeviceRegistration& stored = registrations.registration;
    EXPECT_TRUE(stored.onboardingCompleted);
    EXPECT_EQ(stored.companyName, QStringLiteral("Eetcafe De Hoek"));
    EXPECT_EQ(stored.locationName, QStringLiteral("Centrum"));
    // The typed "3" is stored as a number, and the shell page below turns it back into "Kassa 3".
    EXPECT_EQ(stored.kassanummer, 3);
    EXPECT_TRUE(bootstrap->firstStart());

    // The page is shown before its data is in; its labels are read only once loading has ended.
    ASSERT_TRUE(screen.waitFor([&] { return !bootstrap->shellPage()->loading(); }));
    EXPECT_EQ(textOf(QStringLiteral("shell-bedrijf")), QStringLiteral("Eetcafe De Hoek"));
    EXPECT_EQ(textOf(QStringLiteral("shell-locatie")), QStringLiteral("Centrum"));
    EXPECT_EQ(textOf(QStringLiteral("shell-kassa")), QStringLiteral("Kassa 3"));
    EXPECT_EQ(textOf(QStringLiteral("shell-medewerkers")), bootstrap->shellPage()->operatorsText());
    screen.saveScreenshot(QStringLiteral("shell-pagina"));
}

TEST_F(BootScreensTest, DemonstrationLoadsExampleDataAndOpensTheShellPage) {
    startBoot();
    ASSERT_TRUE(screen.isShown(QStringLiteral("onboarding-page"))) << screen.errors().toStdString();
    ASSERT_TRUE(screen.click(QStringLiteral("onboarding-demo")));

    // Example data is written before the page opens, so this waits up to twenty seconds. Either
    // step can fail, so the messages of both onboarding and boot are printed.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("shell-page")); }, 20000))
        << bootstrap->onboarding()->errorText().toStdString() << bootstrap->failureText().toStdString();
    ASSERT_TRUE(screen.waitFor([&] { return !bootstrap->shellPage()->loading(); }));
    EXPECT_EQ(textOf(QStringLiteral("shell-bedrijf")),
              QString::fromUtf8(OnboardingViewModel::kDemoBusinessName));
    EXPECT_EQ(textOf(QStringLiteral("shell-kassa")), QStringLiteral("Kassa 1"));
    // The example data is in the register's database.
    EXPECT_GT(bootstrap->shellPage()->productCount(), 0);
    EXPECT_EQ(textOf(QStringLiteral("shell-artikelen")), bootstrap->shellPage()->productsText());
    screen.saveScreenshot(QStringLiteral("shell-pagina-demonstratie"));
}

// With the full holder the shell phase is the sales page over the boot's sales session; its exit question's
// "Afsluiten" reaches the boot view.
TEST_F(BootScreensTest, TheShellPhaseShowsTheSalesPage) {
    registrations.registration.onboardingCompleted = true;
    registrations.registration.companyName = QStringLiteral("Eetcafe De Hoek");
    realHolder = true;
    // Keeps the confirmed exit to a signal, so that the test process lives on to count it.
    extraProperties.insert(QStringLiteral("endProcessOnExit"), false);
    startBoot();
    ASSERT_EQ(bootstrap->phase(), QStringLiteral("shell")) << bootstrap->failureText().toStdString();
    // The session comes from the full holder.
    ASSERT_NE(bootstrap->salesSession(), nullptr);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-shell-page")); }))
        << screen.errors().toStdString();
    EXPECT_FALSE(screen.isShown(QStringLiteral("shell-page")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-login-exit-app-button")); }));
    screen.saveScreenshot(QStringLiteral("shell-verkooppagina"));

    // The signal is found by name at run time, since the root is known here only as a general Qt
    // object. The spy has to exist before the click, or it would miss the signal.
    QSignalSpy exits(screen.root(), SIGNAL(exitRequested()));
    ASSERT_TRUE(screen.click(QStringLiteral("pos-login-exit-app-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("exit-confirm-button")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("exit-confirm-button")));
    EXPECT_EQ(exits.count(), 1);
    QCoro::waitFor(bootstrap->waitForBackgroundWork());
    // The page's start-up ends before the register goes with the test.
    auto* session = qobject_cast<PosShellSession*>(bootstrap->salesSession());
    ASSERT_NE(session, nullptr);
    // The session is polled through its controller, as loading and busy can each outlast the
    // other.
    EXPECT_TRUE(screen.waitFor(
        [&] {
            const PosShellState& state = session->controller().state();
            return !state.isLoading() && !state.isBusy();
        },
        10000));
    // Ten rounds of an empty database task and 20 ms of event loop, at least 200 ms together, let
    // late results arrive that the two flags do not show, while their receivers still exist.
    for (int pass = 0; pass < 10; ++pass) {
        database.run([](AppDatabase&) {});
        QTest::qWait(20);
    }
}

TEST_F(BootScreensTest, TheStoredDarkThemeColoursTheShellPage) {
    registrations.registration.onboardingCompleted = true;
    registrations.registration.companyName = QStringLiteral("Eetcafe De Hoek");
    registrations.registration.kassanummer = 2;
    // The spaces and the capital are deliberate: the stored value must be read as dark regardless
    // of both. It is written before the boot, and for the location the boot uses when the
    // registration names none.
    database.run(
        [](AppDatabase& db) { LocalPosPresentationPrefsRepository(db).upsertThemeMode("loc-1", " Dark "); });
    startBoot();
    ASSERT_TRUE(screen.isShown(QStringLiteral("shell-page"))) << bootstrap->failureText().toStdString();
    ASSERT_TRUE(bootstrap->darkTheme());

    // The theme fades to dark: text in the dark scheme's colour on its page colour.
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.property(QStringLiteral("shell-bedrijf"), "color").value<QColor>() ==
               QColor(0xFFE2E3DD);
    }));
    EXPECT_EQ(screen.view().grabWindow().pixelColor(640, 650), QColor(0xFF0F172A));
    screen.saveScreenshot(QStringLiteral("shell-pagina-donker"));
}

TEST_F(BootScreensTest, IncompleteDownloadDialogReportsTheOperatorsChoice) {
    const QByteArray wrapper = R"(
import QtQuick
import Venquil.Sales
Item {
    id: root
    required property EersteSyncMisluktDialoogModel dialoogModel
    EersteSyncMisluktDialoog {
        viewModel: root.dialoogModel
    }
}
)";
    // The model is a member of the fixture because a local one would be gone before the screen,
    // leaving the dialog bound to a destroyed object.
    EersteSyncMisluktDialoogModel& model = dialogModel;
    ASSERT_TRUE(screen.loadInline(wrapper, {{QStringLiteral("dialoogModel"), QVariant::fromValue(&model)}}))
        << screen.errors().toStdString();
    QSignalSpy closed(&model, &EersteSyncMisluktDialoogModel::gesloten);
    VolledigeDownloadUitkomst unreachable;
    unreachable.bereikt = false;
    // Opens the dialog and hands back the pending choice, so that the caller can click first and
    // wait afterwards. Waiting in here would block, as nobody would have clicked yet. Whether it
    // was shown is returned too, because ASSERT cannot be used in a lambda that returns a value.
    const auto show = [&](const VolledigeDownloadUitkomst& uitkomst) {
        auto choice = toonEersteSyncMisluktDialoog(model, uitkomst);
        const bool shown =
            screen.waitFor([&] { return screen.isShown(QStringLiteral("eerste-sync-mislukt-later")); });
        return std::make_pair(shown, std::move(choice));
    };

    auto [shown, retry] = show(unreachable);
    ASSERT_TRUE(shown);
    EXPECT_EQ(textOf(QStringLiteral("eerste-sync-mislukt-titel")),
              QStringLiteral("Nog niet alles opgehaald"));
    EXPECT_EQ(textOf(QStringLiteral("eerste-sync-mislukt-later")), QStringLiteral("Later"));
    // The technical reason stays folded away until the operator asks for it.
    EXPECT_FALSE(screen.isShown(QStringLiteral("eerste-sync-mislukt-detail")));
    ASSERT_TRUE(screen.click(QStringLiteral("eerste-sync-mislukt-details")));
    ASSERT_TRUE(screen.isShown(QStringLiteral("eerste-sync-mislukt-detail")));
    EXPECT_EQ(textOf(QStringLiteral("eerste-sync-mislukt-detail")),
              QStringLiteral("Portal niet bereikbaar (pending-exports gaf geen antwoord)."));
    screen.saveScreenshot(QStringLiteral("eerste-sync-mislukt"));
    ASSERT_TRUE(screen.click(QStringLiteral("eerste-sync-mislukt-opnieuw")));
    // The click has already completed the choice, so this wait only collects it.
    EXPECT_EQ(QCoro::waitFor(retry), EersteSyncMisluktKeuze::opnieuwProberen);
    EXPECT_FALSE(screen.isShown(QStringLiteral("eerste-sync-mislukt-later")));

    // Shown again the details are collapsed; "Later" is the other choice.
    auto [shownAgain, later] = show(unreachable);
    ASSERT_TRUE(shownAgain);
    EXPECT_FALSE(screen.isShown(QStringLiteral("eerste-sync-mislukt-detail")));
    ASSERT_TRUE(screen.click(QStringLiteral("eerste-sync-mislukt-later")));
    EXPECT_EQ(QCoro::waitFor(later), EersteSyncMisluktKeuze::later);

    // A tap outside closes it without a choice, which counts as later.
    auto [shownThird, outside] = show(unreachable);
    ASSERT_TRUE(shownThird);
    // Sent to the window itself, as there is no named item outside the dialog; (5, 5) lies in the
    // corner, clear of it.
    QTest::mouseClick(&screen.view(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(QCoro::waitFor(outside), EersteSyncMisluktKeuze::later);
    // One signal for each of the three rounds. This must be an ASSERT, since the next line reads
    // the third entry.
    ASSERT_EQ(closed.count(), 3);
    // The signal carries -1 for a close without a choice, while the awaited answer above has
    // already become `later`.
    EXPECT_EQ(closed.at(2).at(0).toInt(), -1);
}

} // namespace

} // namespace boot_screens_test
