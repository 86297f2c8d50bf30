// The update card on the support page and the start-up prompt of the sales page against a fake update
// server on loopback: check results, the download button, the lock, "Later" per release, a wrong manager
// PIN (no snooze) and no prompt on a kiosk.

#include "app/sales/sales_page_fixture.h"
#include "app/support/update_flow.h"
#include "core/database/app_database.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "services/support/support_module.h"
#include "support/fake_update_server.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

namespace update_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::CannedResponse;
using venquil::testing::FakeUpdateServer;
using venquil::testing::QmlScreenHarness;

// Used for the card on the support page, which a user has to click. The start-up prompt has its
// own root below, so the two ways of checking are tested apart.
const QByteArray kPageOnly = R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosBackofficePage { page: thePage; anchors.fill: parent }
})";

// The delay of 10 ms replaces a longer wait before the check. The tests that expect no prompt wait
// 200 or 300 ms, well past it, so a prompt that was going to check would have done so by then.
const QByteArray kPrompt = R"(import QtQuick
import Venquil.Support
Item {
    required property QtObject ctx
    StartupUpdatePromptView { context: ctx; delayMs: 10 }
})";

// Offers 2.0.0 to a register that runs 1.9.0; the 1.8.0 entry is older than the running version.
// The tests look at the offer only and never fetch the package, so its address and checksum need
// not belong to a real file.
const QByteArray kManifest200 =
    R"({"latest":"2.0.0","windows":{"url":"http://127.0.0.1:9/p.zip","sha256":"ab"},
  "releases":[{"versie":"2.0.0","titel":"Winter","punten":["Snellere kassa","Nieuwe bon"]},{"versie":"1.8.0"}]})";
// One release further than the one snoozed with "Later", so a snooze for 2.0.0 must not hide it.
const QByteArray kManifest201 =
    R"({"latest":"2.0.1","windows":{"url":"http://127.0.0.1:9/p.zip","sha256":"ab"},
  "releases":[{"versie":"2.0.1","punten":["Herstel"]},{"versie":"2.0.0","titel":"Winter"}]})";

class NoProcesses : public platform::ProcessRunner {
public:
    platform::ProcessOutcome run(const QString&, const QStringList&, int) override { return {}; }
};
class NoFiles : public platform::FileProbe {
public:
    bool exists(const QString&) override { return false; }
};

// Points the process-wide update sources at a server on loopback and a chosen version, and puts
// the old sources back afterwards. Test bodies may swap manifestUrl at any moment, because the
// sources are functions that are asked again for a check.
class UpdateScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        // Has to come before the two assignments below, or TearDown would restore the test's own
        // functions. Those capture this and must not remain in the shared sources once the fixture
        // is gone.
        saved = updateSources();
        updateSources().manifestUrl = [this] { return server.manifestUrl(); };
        updateSources().runningVersion = [this] { return running; };
        reg = std::make_unique<SalesRegister>();
        RustDeskSystem system;
        system.processes = &processes;
        system.files = &files;
        system.environment = [](const QString&) { return std::optional<QString>(); };
        // The support page needs a module, but these tests look at the update card alone. The
        // process, file and environment answers are therefore empty and no network probes are
        // filled in.
        reg->deps->supportModule = std::make_unique<SupportModule>(
            reg->deps->database,
            SupportDiagnosticsService(RustDeskEnvironmentProbe(system), SupportNetworkProbes{}),
            SupportReadinessService(),
            RustDeskSupportAdapter(WindowsRustDeskLauncher(system), SupportStoreFallbackLauncher()));
    }
    void TearDown() override { updateSources() = saved; }

    // The manager is the default because the update card is shown only to someone who may manage
    // devices; the cashier does not see it.
    void start(const char* pin = sales_page_fixture::kManagerPin) {
        reg->signIn(pin);
        reg->initialize();
        page = std::make_unique<PosShellPageState>(*reg->session, false);
    }

    // Reads the stored release straight from the register's database; empty as long as nobody
    // chose "Later". The key holds one version, for example 2.0.0, so a snooze applies to that
    // release and not to updates in general.
    std::optional<QString> snoozed() {
        return reg->db.run(
            [](AppDatabase& d) { return PosLocalKvRepository(d).getString(kUpdateStartupSnoozeKey); });
    }

    QString text(QmlScreenHarness& screen, const QString& name) {
        return screen.property(name, "text").toString();
    }

    UpdateSources saved;
    // Declared before the register and the page, so the server is still there while these are
    // destroyed.
    FakeUpdateServer server;
    QString running = QStringLiteral("1.9.0");
    NoProcesses processes;
    NoFiles files;
    std::unique_ptr<SalesRegister> reg;
    std::unique_ptr<PosShellPageState> page;
};

// Goes through four answers on one open page. Each step changes the source, clicks check and waits
// for an element that the previous result did not show, so a stale result cannot satisfy the wait.
TEST_F(UpdateScreenTest, CardChecksAndShowsTheResult) {
    start();
    QmlScreenHarness screen(QSize(1280, 800));
    ASSERT_TRUE(screen.loadInline(kPageOnly, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
        << screen.errors().toStdString();
    page->_handleDrawerNavigation(QStringLiteral("ondersteuning"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("update-check-button")); }, 15000));
    EXPECT_EQ(text(screen, QStringLiteral("update-current-version")),
              QStringLiteral("Huidige versie: 1.9.0"));

    server.publishManifest(kManifest200);
    ASSERT_TRUE(screen.click(QStringLiteral("update-check-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("update-available-title")); }));
    EXPECT_EQ(text(screen, QStringLiteral("update-available-title")),
              QStringLiteral("Nieuwe versie beschikbaar: 2.0.0"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("update-download-button")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("update-locked-text")));
    screen.saveScreenshot(QStringLiteral("update-card-new-version"));

    // Locked: the notes and the message, no download.
    FakeUpdateServer locked;
    // The running 1.9.0 is below the minimum of 1.9.5, so 2.0.0 is announced but cannot be
    // installed from here.
    locked.publishManifest(R"({"latest":"2.0.0","minCompatible":"1.9.5"})");
    // The function refers to the local server, which therefore has to live for as long as this
    // source is in use.
    updateSources().manifestUrl = [&locked] { return locked.manifestUrl(); };
    ASSERT_TRUE(screen.click(QStringLiteral("update-check-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("update-locked-text")); }));
    EXPECT_EQ(text(screen, QStringLiteral("update-locked-text")),
              QStringLiteral("Dit toestel staat op 1.9.0; updaten naar 2.0.0 kan pas vanaf 1.9.5. Neem "
                             "contact op met Venquil."));
    EXPECT_FALSE(screen.isShown(QStringLiteral("update-download-button")));

    // Without a Windows package the download answers so.
    FakeUpdateServer bare;
    // There is no minimum version here, so the lock disappears and the download button returns.
    // The missing windows part shows only after the click, as a notice.
    bare.publishManifest(R"({"latest":"2.0.0"})");
    updateSources().manifestUrl = [&bare] { return bare.manifestUrl(); };
    ASSERT_TRUE(screen.click(QStringLiteral("update-check-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("update-download-button")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("update-download-button")));
    EXPECT_EQ(page->noticeText(), QStringLiteral("Geen download beschikbaar voor dit apparaat."));

    // No connection: the tick row with the message.
    updateSources().manifestUrl = [] { return QStringLiteral("http://127.0.0.1:9/update-manifest.json"); };
    ASSERT_TRUE(screen.click(QStringLiteral("update-check-button")));
    // The wait is longer than elsewhere because a connection that fails can take its time before
    // the check gives up.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("update-result-text")); }, 25000));
    EXPECT_EQ(text(screen, QStringLiteral("update-result-text")),
              QStringLiteral("✔ Geen verbinding om op updates te controleren. Controleer je internet."));
}

// Each block below opens a new harness and so plays a new start of the application. Register,
// database and server are shared, which lets the snooze of the first start count in the later
// ones.
TEST_F(UpdateScreenTest, StartupPromptOncePerReleaseWithManagerPin) {
    start();
    reg->deps->customerApiBaseUrl = QStringLiteral("http://127.0.0.1:1"); // a registered register
    server.publishManifest(kManifest200);
    auto open = [&](QmlScreenHarness& screen) {
        return screen.loadInline(kPrompt,
                                 {{QStringLiteral("ctx"), QVariant::fromValue(page->backofficeObject())}});
    };
    {
        QmlScreenHarness screen(QSize(1280, 800));
        ASSERT_TRUE(open(screen)) << screen.errors().toStdString();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("startup-update-dialog")); }));
        EXPECT_EQ(text(screen, QStringLiteral("startup-update-title")),
                  QStringLiteral("Nieuwe versie beschikbaar: 2.0.0"));
        screen.saveScreenshot(QStringLiteral("startup-update-dialog"));
        ASSERT_TRUE(screen.click(QStringLiteral("startup-update-later")));
        // The choice is stored some time after the click, so the database is polled. An empty
        // value compares unequal to the text, so the wait simply goes on until something is
        // written.
        ASSERT_TRUE(screen.waitFor([&] { return snoozed() == QStringLiteral("2.0.0"); }));
    }
    {
        // 2.0.0 again: checked, not shown.
        QmlScreenHarness screen;
        // Counted before loading. The absence of the dialog means something only after a new
        // request has arrived, for without one the prompt might not have checked at all. The extra
        // 200 ms leaves time to handle the reply.
        const std::size_t before = server.requests().size();
        ASSERT_TRUE(open(screen));
        ASSERT_TRUE(screen.waitFor([&] { return server.requests().size() > before; }));
        screen.settle();
        QTest::qWait(200);
        EXPECT_FALSE(screen.isShown(QStringLiteral("startup-update-dialog")));
    }
    server.publishManifest(kManifest201);
    {
        QmlScreenHarness screen;
        ASSERT_TRUE(open(screen));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("startup-update-dialog")); }));
        // The stored snooze is 2.0.0 and the offer is now 2.0.1; the two differ, so the prompt
        // comes back without the snooze being cleared.
        EXPECT_EQ(text(screen, QStringLiteral("startup-update-title")),
                  QStringLiteral("Nieuwe versie beschikbaar: 2.0.1"));
        ASSERT_TRUE(screen.click(QStringLiteral("startup-update-install")));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("update-pin-dialog")); }));
        // With no digits entered the confirmation stays disabled, so an empty PIN cannot be sent.
        EXPECT_FALSE(screen.property(QStringLiteral("update-pin-confirm"), "enabled").toBool());
        // Three clicks and one key press make four digits. Both kinds of input must end up in the
        // same field, which shows four dots and never the digits.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(screen.click(QStringLiteral("update-pin-9")));
        // The last digit and the confirmation on the physical keyboard.
        screen.typeKeys(QStringLiteral("9"));
        EXPECT_EQ(text(screen, QStringLiteral("update-pin-display")), QString(4, QChar(0x25CF)));
        screen.saveScreenshot(QStringLiteral("startup-update-pin"));
        QTest::keyClick(&screen.view(), Qt::Key_Return);
        ASSERT_TRUE(screen.waitFor([&] {
            // One message covers both a wrong PIN and a valid user without the right to manage
            // devices, so it does not tell which of the two applied.
            return page->noticeText() ==
                   QStringLiteral("Onjuiste PIN, of deze gebruiker mag geen apparaten beheren.");
        }));
        EXPECT_FALSE(screen.isShown(QStringLiteral("update-install-dialog")));
        // The value is still the one from the first start. Had the failed attempt written a
        // snooze, it would read 2.0.1 and that release would no longer be offered.
        EXPECT_EQ(snoozed(), QStringLiteral("2.0.0")); // a wrong PIN writes no snooze
    }
    {
        // A kiosk never asks.
        reg->session->settings().setLocalDeviceSettings(
            DeviceSettingsPatch{}.copyWith(QStringLiteral("kiosk")));
        QmlScreenHarness screen;
        // Unlike the snoozed start, which asks the server and then keeps quiet, a kiosk must not
        // send a request at all. The 2.0.1 on offer is not snoozed, so only the kiosk setting can
        // hold the prompt back.
        const std::size_t before = server.requests().size();
        ASSERT_TRUE(open(screen));
        QTest::qWait(300);
        EXPECT_EQ(server.requests().size(), before);
        EXPECT_FALSE(screen.isShown(QStringLiteral("startup-update-dialog")));
    }
}

TEST_F(UpdateScreenTest, ALocalBusinessChecksAtStartUpAndStaysQuietWithoutInternet) {
    start();
    // Guards the starting point: if the fixture ever set a portal address, the test would no
    // longer cover a register without one.
    ASSERT_FALSE(reg->deps->customerApiBaseUrl) << "a business without a portal";
    server.publishManifest(kManifest200);
    auto open = [&](QmlScreenHarness& screen) {
        return screen.loadInline(kPrompt,
                                 {{QStringLiteral("ctx"), QVariant::fromValue(page->backofficeObject())}});
    };
    {
        // The dialog is closed with its screen and "Later" is not clicked, so no snooze is left
        // that could explain the silence in the second half.
        QmlScreenHarness screen;
        ASSERT_TRUE(open(screen)) << screen.errors().toStdString();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("startup-update-dialog")); }));
        EXPECT_EQ(text(screen, QStringLiteral("startup-update-title")),
                  QStringLiteral("Nieuwe versie beschikbaar: 2.0.0"));
    }
    // Without internet: the check fails, and nothing is shown, neither dialog nor notice.
    QString unreachable;
    {
        FakeUpdateServer gone; // its port is closed again at once
        // The address has to be taken while the server exists. After the block nothing listens on
        // that port, so connecting fails.
        unreachable = gone.manifestUrl();
    }
    updateSources().manifestUrl = [unreachable] { return unreachable; };
    // Used directly, without the QML view and its delay. The context object must be set before
    // maybeShow, which works on that register.
    StartupUpdatePrompt prompt;
    prompt.setContextObject(page->backofficeObject());
    bool finished = false;
    // Connected before maybeShow, so the signal is caught even if the check ends at once.
    QObject::connect(&prompt, &StartupUpdatePrompt::finished, [&] { finished = true; });
    prompt.maybeShow();
    // Waiting for the end of the check makes the two expectations below judge its outcome and not
    // a moment before it.
    ASSERT_TRUE(reg->waitUntil([&] { return finished; }));
    EXPECT_FALSE(prompt.dialogOpen());
    // A failed check at start-up stays silent because nobody asked for it; the same failure after
    // a click on the card does give a message.
    EXPECT_TRUE(page->noticeText().isEmpty()) << page->noticeText().toStdString();
}

TEST_F(UpdateScreenTest, DemonstrationRegisterIsNotAsked) {
    start();
    // The flag is the only difference from the local business above, which does get the dialog for
    // this same release, so the silence must come from the flag.
    reg->deps->demonstrationRegister = true;
    server.publishManifest(kManifest200);
    QmlScreenHarness screen;
    ASSERT_TRUE(
        screen.loadInline(kPrompt, {{QStringLiteral("ctx"), QVariant::fromValue(page->backofficeObject())}}));
    // Nothing signals a check that does not happen, so a fixed wait past the 10 ms delay has to
    // do.
    QTest::qWait(300);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdateScreenTest, OnTheDemonstrationRegisterTheCardSaysItDoesNotLookForUpdates) {
    start();
    reg->deps->demonstrationRegister = true;
    server.publishManifest(kManifest200);
    // The wide and the narrow layout each get a new harness around the same page, and a screenshot
    // named after the width, ending in 1280 or 480.
    for (const QSize size : {QSize(1280, 800), QSize(480, 800)}) {
        QmlScreenHarness screen(size);
        ASSERT_TRUE(
            screen.loadInline(kPageOnly, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
            << screen.errors().toStdString();
        page->_handleDrawerNavigation(QStringLiteral("ondersteuning"));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("update-check-button")); }, 15000));
        ASSERT_TRUE(screen.click(QStringLiteral("update-check-button")));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("update-result-text")); }));
        EXPECT_EQ(text(screen, QStringLiteral("update-result-text")),
                  QStringLiteral("✔ De demonstratiekassa zoekt niet naar updates."));
        EXPECT_FALSE(screen.isShown(QStringLiteral("update-available-title")));
        // The button must be usable again after the answer; if it stayed disabled, the card would
        // still count as busy checking.
        EXPECT_TRUE(screen.property(QStringLiteral("update-check-button"), "enabled").toBool());
        screen.saveScreenshot(QStringLiteral("update-card-demonstration-%1").arg(size.width()));
        QTest::qWait(200);
        // The server offers 2.0.0 the whole time, so an empty request list shows that the message
        // was given without asking it. The list is never reset, so the second round covers both
        // sizes.
        EXPECT_TRUE(server.requests().empty());
    }
}

} // namespace update_screen_test
