// The side drawer and its maintenance tools on the demonstration register, driven through the real QML by
// objectName: the entries and support details, the support code sheet (12 digits, wrong code audited,
// the right one unlocks, closing the drawer locks), the checkpoint export, the installation reset sheet
// with its progress dialog, the empty-table list, and a restore (restart stand-in) and a complete reset
// with an injected fault that leave the register database in place.

#include "app/sales/sales_page_fixture.h"

#include "app/network/lan_register_fixture.h"

#include "app/navigation/drawer_support_admin_intents.h"
#include "app/navigation/venquil_app_drawer_model.h"
#include "app/navigation/venquil_drawer_menu.h"
#include "app/pos_shell/session/support_owner_admin_service.h"
#include "app/sales/page/pos_page_dialogs.h"
#include "app/theme/venquil_theme.h"
#include "core/environment/venquil_environment.h"
#include "core/export/checkpoint_guard.h"
#include "core/export/checkpoint_restore.h"
#include "core/export/checkpoint_zip.h"
#include "core/export/runtime_database_paths.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/support_code_setting.h"
#include "support/generic_rows.h"
#include "support/qml_screen_harness.h"
#include "support/temp_database.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFuture>
#include <QProcess>
#include <QPromise>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QUrl>

namespace drawer_maintenance_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// SetUp stores this as the register's support code and unlock() types it. The child process
// unlocks with it as well, which works because it opens the folder where the parent's SetUp stored
// it.
constexpr const char* kCode = "4321";
// What the restart stand-in of the child process writes, and the variables that make a run the child.
constexpr const char* kChildRestartLine = "[herstel-kind] herstart aangevraagd";
// The child test runs when both variables are set and not empty. If either is missing it skips
// itself, so a plain run of the whole binary does not start a restore.
constexpr const char* kChildFolderVariable = "VENQUIL_TEST_RESTORE_FOLDER";
constexpr const char* kChildZipVariable = "VENQUIL_TEST_RESTORE_ZIP";
// Tall enough that the whole drawer, support details and tools included, is on screen.
constexpr QSize kTall{1280, 1500};

// Answers a file pick at once with one fixed path, as often as it is asked, so a restore runs
// without a file dialog.
class FixedPicker final : public BackupFilePicker {
public:
    explicit FixedPicker(QString path) : _path(std::move(path)) {}
    // A copy is returned: QCoro's promise moves from a non-const lvalue of another type named in
    // `co_return` (here QString for std::optional<QString>), which would empty the path for the next pick.
    QCoro::Task<std::optional<QString>> pickBackupFile() override {
        std::optional<QString> chosen(_path);
        co_return chosen;
    }

private:
    QString _path;
};

// A file pick that the test answers when it chooses (the operator still choosing).
class LatchedPicker final : public BackupFilePicker {
public:
    explicit LatchedPicker(QFuture<QString> answer) : _answer(std::move(answer)) {}
    QCoro::Task<std::optional<QString>> pickBackupFile() override {
        // The local copy lives in the coroutine's frame and shares its state with the member.
        // After the wait nothing reads `_answer`, so the pick can still resume when the picker
        // went together with its page.
        QFuture<QString> answer = _answer;
        const QString path = co_await answer;
        std::optional<QString> chosen(path);
        co_return chosen;
    }

private:
    QFuture<QString> _answer;
};

// Gives each test its own register with a stored support code, a signed-in user and one page. The
// helpers drive the drawer by objectName through a QmlScreenHarness that the test itself creates,
// while `intents()` and `page` reach the state behind that screen. Helpers that use ASSERT return
// only from themselves on a failure, so a test goes on after them unless it checks the result.
class DrawerMaintenanceScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here also skips the test body, so `reg` and `page` stay null and nothing may use
        // them.
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        reg = std::make_unique<SalesRegister>();
        // Every test of this fixture starts with a support code. The test about setting a first
        // code removes it again.
        reg->db.run([](AppDatabase& d) {
            PosLocalKvRepository kv(d);
            SupportCodeSetting(kv).store(QString::fromLatin1(kCode));
        });
        reg->signIn();
        reg->initialize();
        page = std::make_unique<PosShellPageState>(*reg->session, false);
        // Replaces the stored registration by a fixed one. The spaces around the name are
        // deliberate input: the badge must read "#3 Bar" and the support details "Naam kassa:
        // Bar", both trimmed.
        reg->deps->readRegistration = [] {
            return StoredDeviceRegistration{3, QStringLiteral("  Bar "), QStringLiteral("KX-42"),
                                            QStringLiteral("Café De Brug"), QStringLiteral("Centrum")};
        };
        // Goes to the intents of the page made above. A test that makes another page gets the
        // intents through that page, so what was set here is not repeated for it.
        intents().setSettleDelayMs(0);
    }

    // Looks the intents up from the current page on every call. It needs a live page, so it may
    // not be called between `page.reset()` and the next page.
    DrawerSupportAdminIntents& intents() { return DrawerSupportAdminIntents::of(*page); }

    bool load(QmlScreenHarness& screen) {
        // Later siblings are drawn above earlier ones in QML, so the maintenance sheets lie over
        // the drawer and the page questions over both. The page goes in as a plain pointer, so the
        // screen has to go before the page does.
        return screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    VenquilAppDrawer { page: thePage; anchors.fill: parent }
    DrawerMaintenanceLayer { page: thePage; anchors.fill: parent }
    PosDialogsLayer { page: thePage; anchors.fill: parent }
})",
                                 {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}});
    }
    void openDrawer(QmlScreenHarness& screen) {
        page->setDrawerOpen(true);
        // The sheet slides in, and x 0 means it has arrived. A click sent earlier would aim at an
        // item that is still moving.
        ASSERT_TRUE(screen.waitFor([&] {
            auto* sheet = screen.find(QStringLiteral("pos-app-drawer-sheet"));
            return sheet && sheet->x() == 0;
        }));
    }
    void typeCode(QmlScreenHarness& screen, const QString& digits) {
        // One click per character, each on the key whose objectName ends in that digit: '4' goes
        // to "drawer-admin-key-4". A character without a key fails and is named in the message.
        for (const QChar digit : digits)
            ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-key-") + digit)) << digit.toLatin1();
    }
    void unlock(QmlScreenHarness& screen) {
        // Takes the operator's whole route: drawer, support details, "Admin toegang", code,
        // submit. The details button is a toggle, so the details must be folded when this is
        // called, otherwise the click would hide the access button.
        openDrawer(screen);
        ASSERT_TRUE(screen.click(QStringLiteral("drawer-support-details-toggle")));
        ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-access-button")));
        typeCode(screen, QString::fromLatin1(kCode));
        ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-code-submit")));
        // The export button belongs to the unlocked tools, so seeing it means the code was
        // accepted and the drawer has followed.
        ASSERT_TRUE(screen.waitFor(
            [&] { return screen.isShown(QStringLiteral("drawer-export-checkpoint-button")); }));
    }
    // Answers the open page question with the given key.
    bool answer(const QString& key, bool yes) {
        auto& dialogs = page->pageDialogs();
        // Waiting for the key, and not just for an open question, keeps a leftover or unexpected
        // dialog from being answered by mistake. When the wait runs out, the failure names the
        // question that is open and the page's notice, which usually carries the reason.
        if (!reg->waitUntil([&] { return dialogs.questionOpen() && dialogs.questionKey() == key; })) {
            ADD_FAILURE() << "waiting for " << key.toStdString() << ", open: "
                          << (dialogs.questionOpen() ? dialogs.questionKey().toStdString() : "none") << " ("
                          << dialogs.questionText().toStdString()
                          << "), notice: " << page->noticeText().toStdString();
            return false;
        }
        dialogs.answerQuestion(yes);
        return true;
    }
    // Reads the table itself instead of what the page shows. It also needs an open database, so
    // after a failed restore or reset it proves that the register opened its file again.
    qint64 count(const char* table) {
        return reg->db.run(
            [table](AppDatabase& d) { return venquil::testing::rowCount(d, QString::fromLatin1(table)); });
    }
    QString checkpoints() { return RuntimeDatabasePaths::checkpointsDirectory(reg->db.database()); }
    // Waits for the drawer's checkpoint export to end, saved or failed, and tells which: a failed export
    // shows at once with its notice instead of as a wait that runs out.
    bool checkpointSaved() {
        // Both endings stop the wait and the prefix then tells them apart. The notice is read as
        // it stands, so a notice left by an earlier export would end the wait at once: use this
        // for the first export of a page.
        const auto ended = [&] {
            const QString text = page->noticeText();
            return text.startsWith(QStringLiteral("Checkpoint opgeslagen: venquil-checkpoint-")) ||
                   text.startsWith(QStringLiteral("Checkpoint-export mislukt"));
        };
        if (!reg->waitUntil(ended, 20000)) {
            ADD_FAILURE() << "the checkpoint export did not end; notice: "
                          << page->noticeText().toStdString();
            return false;
        }
        const bool saved = page->noticeText().startsWith(QStringLiteral("Checkpoint opgeslagen"));
        EXPECT_TRUE(saved) << page->noticeText().toStdString();
        return saved;
    }
    // A checkpoint of the register with sale "s1" through the drawer; then "s2" is sold. `zip`: its file.
    void checkpointOfOneSaleThenASecond(QmlScreenHarness& screen, QString& zip) {
        // "s1" is sold before the export and "s2" after it. The count of sales then tells which
        // database is in place: 2 for the register's own, 1 for the restored checkpoint.
        reg->db.run([](AppDatabase& d) {
            venquil::testing::insertGenericRow(d, QStringLiteral("sales"), QStringLiteral("s1"));
        });
        unlock(screen);
        ASSERT_TRUE(screen.click(QStringLiteral("drawer-export-checkpoint-button")));
        // A failure from here on returns with `zip` still empty, and the callers stop on that with
        // their own ASSERT.
        ASSERT_TRUE(checkpointSaved());
        // The file name comes from the manifest that the guard finds for this device, so the test
        // does not have to build the name from the time of the export.
        const auto manifest = CheckpointGuard::findValidCheckpoint(checkpoints(), QStringLiteral("device-1"));
        ASSERT_TRUE(manifest);
        zip = QDir(checkpoints()).filePath(manifest->exportFileName);
        reg->db.run([](AppDatabase& d) {
            venquil::testing::insertGenericRow(d, QStringLiteral("sales"), QStringLiteral("s2"));
        });
    }

    // The order matters: members are destroyed in reverse, so the page goes before the register
    // whose session it refers to.
    std::unique_ptr<SalesRegister> reg;
    std::unique_ptr<PosShellPageState> page;
};

// The main register of a business without a portal (its hub listens on the LAN): the support details
// name it as the top bar does, not as a lone register.
TEST(DrawerSupportDetailsMainRegisterTest, TheMainRegisterWithoutAPortalIsCalledSo) {
    // This test does not use the fixture, so it has to make the check for a GUI itself.
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "screen tests need a QGuiApplication";
    venquil::testing::LanRegister hub(QStringLiteral("device-1"), QStringLiteral("loc-1"),
                                      QStringLiteral("lokaal-cafe"));
    PosShellSessionOptions options;
    options.priceListsFile = QString();
    // Session and page are held by pointer so that the end of the test can take them down in a
    // chosen order.
    auto session = std::make_unique<PosShellSession>(*hub.deps, options);
    auto page = std::make_unique<PosShellPageState>(*session, false);
    // Opens a new window of the given size on the same page, reads the sync line in the support
    // details and closes the drawer again. It returns a value, so it uses EXPECT: the ASSERT
    // macros need a function that returns nothing.
    const auto drawerLine = [&](const QSize& size, const QString& shot) {
        QmlScreenHarness screen(size);
        EXPECT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    VenquilAppDrawer { page: thePage; anchors.fill: parent }
})",
                                      {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
            << screen.errors().toStdString();
        page->setDrawerOpen(true);
        EXPECT_TRUE(screen.waitFor([&] {
            auto* sheet = screen.find(QStringLiteral("pos-app-drawer-sheet"));
            return sheet && sheet->x() == 0;
        }));
        EXPECT_TRUE(screen.click(QStringLiteral("drawer-support-details-toggle")));
        EXPECT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("drawer-sync-line")); }));
        screen.settle();
        if (!shot.isEmpty())
            screen.saveScreenshot(shot);
        const QString line = screen.property(QStringLiteral("drawer-sync-line"), "text").toString();
        // Closes the drawer while its window is still there, so the next call starts from a closed
        // drawer.
        page->_maybeCloseDrawer();
        return line;
    };
    // Before its hub runs it is a register on its own.
    EXPECT_EQ(drawerLine(QSize(1280, 720), QString()),
              QStringLiteral("Lokale kassa, niet gekoppeld aan een portal"));
    // Session and page are the ones from before, so the line has to follow the hub's state and may
    // not keep the wording it had when the session was made.
    hub.startAsHub();
    ASSERT_TRUE(hub.notifier().servesAsMainRegister());
    for (const auto& [size, name] :
         {std::pair{QSize(1280, 720), "1280"}, std::pair{QSize(699, 720), "699"}}) {
        // The window size also names the screenshot, as in "drawer-support-main-register-699".
        EXPECT_EQ(drawerLine(size, QStringLiteral("drawer-support-main-register-") + QLatin1String(name)),
                  QStringLiteral("Hoofdkassa, niet gekoppeld aan een portal"))
            << name;
    }
    // The page refers to the session and the session was built on the hub's dependencies, so they
    // go in that order: page, session and at the end of the scope the hub.
    page.reset();
    venquil::testing::lanSpin(100);
    session.reset();
}

// One long walk in which the order counts: exactly one wrong code is submitted before the right
// one, because the audit count further down expects a single failure.
TEST_F(DrawerMaintenanceScreenTest, EntriesSupportDetailsAndTheCodeSheet) {
    QmlScreenHarness screen(kTall);
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    openDrawer(screen);
    // EXPECT keeps the loop going, so one run names every entry that is missing.
    for (const char* key :
         {"drawer-main-scroll", "menu-item-kassa", "menu-item-rapportage", "menu-item-gebruikers",
          "menu-item-artikel-beheer", "menu-item-printers-apparaten", "menu-item-ondersteuning",
          "menu-item-afsluiten", "drawer-device-badge", "drawer-receipt-toggle", "drawer-theme-toggle"})
        EXPECT_TRUE(screen.isShown(QString::fromLatin1(key))) << key;
    // Built from number 3 and the name "  Bar " of the registration in SetUp, with the spaces
    // taken off.
    EXPECT_EQ(screen.property(QStringLiteral("drawer-device-badge-text"), "text").toString(),
              QStringLiteral("#3 Bar"));
    EXPECT_FALSE(screen.isShown(QStringLiteral("drawer-reports-note")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("drawer-support-details-body")));

    // The receipt switch twice comes back to where it was.
    const bool receipt = reg->session->settings().autoReceiptPrint();
    ASSERT_TRUE(screen.click(QStringLiteral("drawer-receipt-toggle")));
    // Compared with the value at the start and not with true or false, so the test does not depend
    // on the default. The setting is read from the session, which shows that the switch changed
    // more than its own picture.
    ASSERT_TRUE(reg->waitUntil([&] { return reg->session->settings().autoReceiptPrint() != receipt; }));
    ASSERT_TRUE(screen.click(QStringLiteral("drawer-receipt-toggle")));
    ASSERT_TRUE(reg->waitUntil([&] { return reg->session->settings().autoReceiptPrint() == receipt; }));

    ASSERT_TRUE(screen.click(QStringLiteral("drawer-support-details-toggle")));
    // Either of the two items counts as unfolded; the texts below are read after one of them is on
    // screen.
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.isShown(QStringLiteral("drawer-support-body-probe")) ||
               screen.isShown(QStringLiteral("drawer-support-details-body"));
    }));
    // Just the start is checked, as the rest depends on the role of the signed-in user.
    EXPECT_TRUE(screen.property(QStringLiteral("drawer-support-role"), "text")
                    .toString()
                    .startsWith(QStringLiteral("Rol: ")));
    EXPECT_EQ(screen.property(QStringLiteral("drawer-support-organisation"), "text").toString(),
              QStringLiteral("Klantorganisatie: Café De Brug"));
    EXPECT_EQ(screen.property(QStringLiteral("drawer-support-location"), "text").toString(),
              QStringLiteral("Locatie (filiaal): Centrum"));
    EXPECT_EQ(screen.property(QStringLiteral("drawer-support-device-name"), "text").toString(),
              QStringLiteral("Naam kassa: Bar"));
    // The same device id by which the other tests look up checkpoints.
    EXPECT_EQ(screen.property(QStringLiteral("drawer-support-id"), "text").toString(),
              QStringLiteral("Support-ID: device-1"));
    EXPECT_EQ(screen.property(QStringLiteral("drawer-support-code"), "text").toString(),
              QStringLiteral("Code: KX-42"));
    // A register without a portal names no portal; the sync line says what it is.
    EXPECT_FALSE(screen.isShown(QStringLiteral("drawer-support-portal-sync")));
    EXPECT_FALSE(screen.property(QStringLiteral("drawer-sync-line"), "text").toString().isEmpty());
    EXPECT_TRUE(screen.isShown(QStringLiteral("drawer-admin-access-button")));
    screen.saveScreenshot(QStringLiteral("drawer-support-locked"));

    // The code sheet: no digits, four dots and no submit; 14 digits keep 12.
    ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-access-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("drawer-admin-code-sheet")); }));
    // The character is a bullet, U+2022. With nothing entered the mask shows four of them, so its
    // length tells the number of digits only once more than four are typed.
    EXPECT_EQ(screen.property(QStringLiteral("drawer-admin-code-mask"), "text").toString(),
              QString(4, QChar(0x2022)));
    EXPECT_FALSE(screen.property(QStringLiteral("drawer-admin-code-submit"), "enabled").toBool());
    typeCode(screen, QStringLiteral("12345678901234"));
    EXPECT_EQ(screen.property(QStringLiteral("drawer-admin-code-mask"), "text").toString(),
              QString(12, QChar(0x2022)));
    screen.saveScreenshot(QStringLiteral("drawer-code-sheet"));
    // This is the one wrong attempt that must end up in the audit table.
    ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-code-submit")));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("drawer-admin-code-error"), "text",
                                       QStringLiteral("Onjuiste code")));
    // Asked of the session, because hidden buttons alone would not prove that the tools are still
    // locked.
    EXPECT_FALSE(reg->session->supportOwnerAdmin().adminToolsUnlocked());
    // The next key clears the error.
    ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-key-clear")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("drawer-admin-code-error")));
    // The right code on the physical keyboard, ended with Enter.
    screen.typeKeys(QString::fromLatin1(kCode));
    // Enter has to do what the submit button does. The code can match only if the wrong digits
    // typed before are gone from the entry, so this also checks what the clear key did.
    QTest::keyClick(&screen.view(), Qt::Key_Return);
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("drawer-admin-unlocked-notice")); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("drawer-admin-code-sheet")));
    // `find` asks whether the item exists and not whether it is in view, so a tool further down
    // the drawer counts too.
    for (const char* key : {"drawer-export-checkpoint-button", "drawer-backup-maken-button",
                            "drawer-backup-terugzetten-button", "drawer-lege-tafel-vrijgeven-button",
                            "drawer-installation-reset-button", "drawer-complete-reset-button"})
        EXPECT_TRUE(screen.find(QString::fromLatin1(key))) << key;
    screen.saveScreenshot(QStringLiteral("drawer-support-unlocked"));
    // Read straight from the table: the wrong code gives one row of this type and the right one
    // gives none, so the count is 1.
    const qint64 failures = reg->db.run([](AppDatabase& d) {
        return d.connection()
            .queryScalar<qint64>(
                "SELECT COUNT(*) FROM audit_events WHERE type = 'support.admin_tools_unlock_failed'")
            .value_or(0);
    });
    EXPECT_EQ(failures, 1);

    // Closing the drawer locks again.
    page->_maybeCloseDrawer();
    // Checked without a wait: the lock must fall within the close call itself, not some events
    // later.
    EXPECT_FALSE(reg->session->supportOwnerAdmin().adminToolsUnlocked());
    openDrawer(screen);
    ASSERT_TRUE(screen.click(QStringLiteral("drawer-support-details-toggle")));
    // After reopening, the access button is back, so the code has to be entered again.
    EXPECT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("drawer-admin-access-button")); }));
    page->_maybeCloseDrawer();

    // A narrow register: the sheet takes most of the width.
    QmlScreenHarness narrow(QSize(400, 1500));
    // The wide window still exists and shows the same page, so both windows follow the same drawer
    // state.
    ASSERT_TRUE(load(narrow)) << narrow.errors().toStdString();
    openDrawer(narrow);
    ASSERT_TRUE(narrow.click(QStringLiteral("drawer-support-details-toggle")));
    ASSERT_TRUE(narrow.waitFor([&] { return narrow.isShown(QStringLiteral("drawer-admin-access-button")); }));
    narrow.saveScreenshot(QStringLiteral("drawer-support-narrow"));
    ASSERT_TRUE(narrow.click(QStringLiteral("drawer-admin-access-button")));
    ASSERT_TRUE(narrow.waitFor([&] { return narrow.isShown(QStringLiteral("drawer-admin-code-sheet")); }));
    narrow.saveScreenshot(QStringLiteral("drawer-code-sheet-narrow"));
    // Both buttons share the row and lie inside the window.
    auto* cancel = narrow.find(QStringLiteral("drawer-admin-code-cancel"));
    auto* submit = narrow.find(QStringLiteral("drawer-admin-code-submit"));
    // Stops the test when either button is missing, because the lines below dereference both.
    ASSERT_TRUE(cancel && submit);
    EXPECT_EQ(cancel->width(), submit->width());
    // Maps the button's own top right corner to window coordinates. In a window 400 wide the value
    // may be at most 400, otherwise the button is cut off.
    EXPECT_LE(submit->mapToScene(QPointF(submit->width(), 0)).x(), 400.0);
}

// The wide pass sets a code from start to end. The narrow pass then looks at the same sheet and
// stops after a refused PIN, so the audit must hold one change. After that the cashier and the
// owner login are tried against the code set in the wide pass.
TEST_F(DrawerMaintenanceScreenTest, TheSignedInManagerSetsTheCodeWithTheirPinAndThenReachesTheBackup) {
    // A new register: no support code yet.
    reg->db.run([](AppDatabase& d) {
        // Storing no value takes away the code that SetUp put there, which leaves the register as
        // one that never had a support code.
        PosLocalKvRepository(d).setString(QString::fromLatin1(SupportCodeSetting::kKey), std::nullopt);
    });
    // Takes the screen as an argument, since the loop makes a window per size and the part after
    // it makes another.
    const auto text = [](QmlScreenHarness& s, const char* name) {
        return s.property(QString::fromLatin1(name), "text").toString();
    };
    for (const QSize size : {kTall, QSize(400, 1500)}) {
        SCOPED_TRACE(size.width());
        // With the two sizes used here, 1280 gives the wide pass and 400 the narrow one. The wide
        // pass must come first, while no code is set.
        const bool narrow = size.width() < 760;
        QmlScreenHarness screen(size);
        ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
        openDrawer(screen);
        ASSERT_TRUE(screen.click(QStringLiteral("drawer-support-details-toggle")));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("drawer-support-code-set-button")); }));
        if (!narrow) {
            // "Admin toegang" says there is no code and where to set one.
            ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-access-button")));
            // Without a stored code no digits can be right, so these four lead to the message
            // about the missing code and not to "Onjuiste code".
            typeCode(screen, QStringLiteral("1234"));
            ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-code-submit")));
            ASSERT_TRUE(screen.waitForProperty(
                QStringLiteral("drawer-admin-code-error"), "text",
                QStringLiteral(
                    "Geen supportcode ingesteld op deze kassa. Stel er een in met \u201CSupportcode "
                    "instellen\u201D.")));
            ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-code-cancel")));
        }

        // First the manager's own PIN; a wrong one is refused.
        ASSERT_TRUE(screen.click(QStringLiteral("drawer-support-code-set-button")));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("drawer-admin-code-sheet")); }));
        EXPECT_EQ(text(screen, "drawer-admin-code-title"), "Supportcode instellen");
        EXPECT_EQ(
            text(screen, "drawer-admin-code-explanation"),
            "Bevestig met je eigen PIN. Met de supportcode open je daarna onderhoud, zoals backup maken "
            "en terugzetten.");
        // The cashier's PIN is valid on this register but belongs to someone else. It must be
        // refused, because the sheet asks for the PIN of the user who is signed in.
        typeCode(screen, QString::fromLatin1(sales_page_fixture::kCashierPin));
        screen.saveScreenshot(narrow ? QStringLiteral("drawer-code-set-pin-narrow")
                                     : QStringLiteral("drawer-code-set-pin-wide"));
        ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-code-submit")));
        ASSERT_TRUE(screen.waitForProperty(QStringLiteral("drawer-admin-code-error"), "text",
                                           QStringLiteral("Onjuiste PIN")));
        // The narrow pass ends here without changing anything, so the code of the wide pass stays
        // and no second change is audited.
        if (narrow) {
            ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-code-cancel")));
            break;
        }
        ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-key-clear")));
        typeCode(screen, QString::fromLatin1(sales_page_fixture::kManagerPin));
        ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-code-submit")));
        // The right PIN does not close the sheet: the same sheet and keys go on to the next step,
        // and its explanation is the sign that the step has changed.
        ASSERT_TRUE(screen.waitForProperty(QStringLiteral("drawer-admin-code-explanation"), "text",
                                           QStringLiteral("Kies een nieuwe supportcode van vier cijfers.")));
        // Then the code twice.
        typeCode(screen, QStringLiteral("8642"));
        ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-code-submit")));
        // Waiting for the new title matters, as digits typed earlier could still land in the first
        // entry instead of the repeat.
        ASSERT_TRUE(screen.waitForProperty(QStringLiteral("drawer-admin-code-title"), "text",
                                           QStringLiteral("Supportcode herhalen")));
        typeCode(screen, QStringLiteral("8642"));
        ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-code-submit")));
        ASSERT_TRUE(reg->waitUntil([&] { return page->noticeText() == "Supportcode opgeslagen."; }));
        // The notice comes when the code is stored, and by then the sheet must be closed.
        EXPECT_FALSE(screen.isShown(QStringLiteral("drawer-admin-code-sheet")));

        // The code now opens the maintenance tools, backup and restore among them.
        ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-access-button")));
        // Entering the new code proves that it was stored in a form that unlocks, which the notice
        // alone does not.
        typeCode(screen, QStringLiteral("8642"));
        ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-code-submit")));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("drawer-backup-maken-button")); }));
        EXPECT_TRUE(screen.isShown(QStringLiteral("drawer-backup-terugzetten-button")));
        page->_maybeCloseDrawer();
    }
    const qint64 changes = reg->db.run([](AppDatabase& d) {
        return d.connection()
            .queryScalar<qint64>("SELECT COUNT(*) FROM audit_events WHERE type = 'support.code_changed'")
            .value_or(0);
    });
    // One change, from the wide pass. Refused PINs and the cancelled narrow pass leave no row of
    // this type.
    EXPECT_EQ(changes, 1);

    // A cashier gets no such entry.
    reg->signIn(sales_page_fixture::kCashierPin);
    // Waits until the session has taken over the cashier's rights. Without this the drawer could
    // still be showing what the manager may do.
    ASSERT_TRUE(reg->waitUntil([&] { return !reg->session->supportOwnerAdmin().mayChangeSupportCode(); }));
    QmlScreenHarness screen(kTall);
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    openDrawer(screen);
    ASSERT_TRUE(screen.click(QStringLiteral("drawer-support-details-toggle")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("drawer-admin-access-button")); }));
    // The access button was waited for first, so the details are drawn by now and the missing
    // entry is not just late.
    EXPECT_FALSE(screen.isShown(QStringLiteral("drawer-support-code-set-button")));
    page->_maybeCloseDrawer();

    // The owner login (the code at the PIN prompt) asks no PIN, and a user's PIN is no support code.
    reg->signIn("8642");
    // The rest depends on this: the same digits typed as a PIN must have signed in the system
    // owner and not an ordinary user.
    ASSERT_TRUE(reg->session->settings().userContext().isSystemOwner);
    openDrawer(screen);
    ASSERT_TRUE(screen.click(QStringLiteral("drawer-support-details-toggle")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("drawer-support-code-set-button")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("drawer-support-code-set-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("drawer-admin-code-sheet")); }));
    EXPECT_EQ(text(screen, "drawer-admin-code-explanation"), "Kies een nieuwe supportcode van vier cijfers.");
    // The first round enters the PIN as the new code and the second as its repeat; the refusal is
    // looked for after both.
    for (int round = 0; round < 2; ++round) {
        typeCode(screen, QString::fromLatin1(sales_page_fixture::kCashierPin));
        ASSERT_TRUE(screen.click(QStringLiteral("drawer-admin-code-submit")));
    }
    ASSERT_TRUE(screen.waitForProperty(
        QStringLiteral("drawer-admin-code-error"), "text",
        QStringLiteral("Deze code is de PIN van een gebruiker. Kies een andere supportcode.")));
    // A refused code leaves the sheet open, so another one can be chosen.
    EXPECT_TRUE(screen.isShown(QStringLiteral("drawer-admin-code-sheet")));
}

// Runs from a register without a checkpoint to a finished reset: the dialog that makes a
// checkpoint, the two steps of the sheet, the typed confirmation and what is left in the tables.
TEST_F(DrawerMaintenanceScreenTest, CheckpointThenInstallationResetThroughTheSheet) {
    QmlScreenHarness screen(kTall);
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    // One row that the reset must delete and one that it must keep: a sale goes, a gift card
    // stays.
    reg->db.run([](AppDatabase& d) {
        venquil::testing::insertGenericRow(d, QStringLiteral("sales"), QStringLiteral("s1"));
        venquil::testing::insertGenericRow(d, QStringLiteral("gift_cards"), QStringLiteral("g1"));
    });
    unlock(screen);

    // Without a recent checkpoint: the dialog, whose button makes one.
    ASSERT_TRUE(screen.click(QStringLiteral("drawer-installation-reset-button")));
    ASSERT_TRUE(answer(QStringLiteral("drawer-no-checkpoint-dialog"), true));
    ASSERT_TRUE(checkpointSaved());
    EXPECT_TRUE(CheckpointGuard::findValidCheckpoint(checkpoints(), QStringLiteral("device-1")));

    // Making the checkpoint does not carry on into the reset, so the button has to be pressed
    // again, and this time the sheet opens.
    ASSERT_TRUE(screen.click(QStringLiteral("drawer-installation-reset-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("installation-reset-sheet")); }));
    screen.saveScreenshot(QStringLiteral("installation-reset-step1"));
    ASSERT_TRUE(screen.click(QStringLiteral("installation-reset-next-step")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("installation-reset-confirm-field")); }));
    // The text is set in the state behind the field instead of being typed. Lower case keeps the
    // button off, while " RESET " with spaces is accepted: capitals count here, outer spaces do
    // not.
    intents().setResetConfirmText(QStringLiteral("reset"));
    EXPECT_FALSE(screen.property(QStringLiteral("installation-reset-confirm-button"), "enabled").toBool());
    intents().setResetConfirmText(QStringLiteral(" RESET "));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("installation-reset-confirm-button"), "enabled", true));
    screen.saveScreenshot(QStringLiteral("installation-reset-step2"));
    // Back and forth asks for RESET again.
    ASSERT_TRUE(screen.click(QStringLiteral("installation-reset-back-step")));
    ASSERT_TRUE(screen.click(QStringLiteral("installation-reset-next-step")));
    // The accepted text from before must be gone after going back, or the reset could be confirmed
    // without typing the word again.
    EXPECT_FALSE(screen.property(QStringLiteral("installation-reset-confirm-button"), "enabled").toBool());
    intents().setResetConfirmText(QStringLiteral("RESET"));
    bool sawProgress = false;
    // The progress dialog may be open for a short time only, and a wait that polls could miss it.
    // The handler sees each change and keeps the first moment it is open. The flag is set before
    // the screenshot, so later signals do not take another one.
    QObject::connect(&intents(), &DrawerSupportAdminIntents::progressChanged, &screen.view(), [&] {
        if (intents().progressOpen() && !sawProgress) {
            sawProgress = true;
            screen.saveScreenshot(QStringLiteral("backup-voortgang-dialog"));
        }
    });
    ASSERT_TRUE(screen.click(QStringLiteral("installation-reset-confirm-button")));
    ASSERT_TRUE(reg->waitUntil(
        [&] { return page->noticeText().startsWith(QStringLiteral("Installatie reset voltooid")); }, 20000))
        << page->noticeText().toStdString();
    EXPECT_TRUE(sawProgress);
    // With one row in each table at the start, 0 and 1 show that the reset picks its tables and
    // does not empty the whole database.
    EXPECT_EQ(count("sales"), 0);
    EXPECT_EQ(count("gift_cards"), 1);
    // The reset used the fresh checkpoint made right before it.
    const auto guard = CheckpointGuard::findValidCheckpoint(checkpoints(), QStringLiteral("device-1"));
    ASSERT_TRUE(guard);
    // The checkpoint made through the dialog lies in the same folder; the reason tells the two
    // apart and shows that the reset made its own.
    EXPECT_EQ(guard->reason, QStringLiteral("pre_installation_reset"));
}

// Every sign the drawer and its tools draw is in the screens' font, so none shows as an empty box.
TEST_F(DrawerMaintenanceScreenTest, EveryGlyphIsInTheScreensFont) {
    const VenquilTheme theme;
    // The metrics are those of the theme's font family, so the answers below concern the font that
    // the theme hands to the screens.
    const QFontMetrics metrics{QFont(theme.fontFamily())};
    QStringList texts;
    for (const QVariant& value : VenquilAppDrawerModel::texts())
        texts.append(value.toString());
    for (const QVariant& value : DrawerSupportAdminIntents::texts())
        texts.append(value.toString());
    // A model without a page is enough here, as only its icons and signs are read.
    VenquilAppDrawerModel model;
    for (const QVariant& tool : model.toolEntries())
        texts.append(tool.toMap().value(QStringLiteral("icon")).toString());
    for (const VenquilMenuItem& item : drawerMenuItems())
        texts.append(item.icon);
    texts << model.themeGlyph() << model.supportChevron();
    for (const QString& text : texts) {
        // A QString stores a sign above U+FFFF as two units. Going through UCS-4 gives it back as
        // one code point, so such an icon is looked up whole and not in halves.
        for (const char32_t codePoint : text.toUcs4()) {
            // Plain ASCII is left out: 'A' (0x41) is passed over, a bullet (0x2022) is looked up.
            if (codePoint > 0x7F) {
                EXPECT_TRUE(metrics.inFontUcs4(codePoint))
                    << "U+" << QString::number(codePoint, 16).toUpper().toStdString() << " in "
                    << text.toStdString();
            }
        }
    }
}

// With no table in use the list still opens and says that it is empty, so the button does not seem
// to do nothing.
TEST_F(DrawerMaintenanceScreenTest, EmptyTableListWithNothingOccupied) {
    QmlScreenHarness screen(kTall);
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    unlock(screen);
    ASSERT_TRUE(screen.click(QStringLiteral("drawer-lege-tafel-vrijgeven-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("support-lege-tafel-lijst")); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("support-lege-tafel-leeg")));
    ASSERT_TRUE(screen.click(QStringLiteral("support-lege-tafel-sluiten")));
    EXPECT_FALSE(intents().tafelListOpen());
}

// Table 3 with two empty bills is released (with its reason); table 5 with a line stays, its row disabled.
TEST_F(DrawerMaintenanceScreenTest, EmptyTableReleaseFreesTwoEmptyBillsAndRefusesATableWithALine) {
    // The bills are made through the controller, as on the sales page. Table 5 gets a product and
    // is suspended, which leaves one bill with one line; table 3 is opened and gets a second
    // order, which leaves two bills without lines.
    PosShellController& c = reg->controller();
    QCoro::waitFor(c.openTable(QStringLiteral("table-05")));
    QCoro::waitFor(c.addProduct(c.state().products().first()));
    QCoro::waitFor(c.suspendActiveTableOrder());
    QCoro::waitFor(c.openTable(QStringLiteral("table-03")));
    QCoro::waitFor(c.addOrderToTable(QStringLiteral("table-03")));
    // Puts each occupied table in one string, table:bills/lines, so "table-03:2/0" is table 3 with
    // two bills and no lines. Comparing the list checks the order too: table 3 comes first
    // although table 5 was opened earlier.
    const auto occupied = [&] {
        QStringList ids;
        for (const PosBezetteTafelSupport& tafel : QCoro::waitFor(c.bezetteTafelsVoorSupport()))
            ids.append(tafel.tableId + QLatin1Char(':') + QString::number(tafel.bonnen) + QLatin1Char('/') +
                       QString::number(tafel.regels));
        return ids;
    };
    ASSERT_EQ(occupied(), (QStringList{QStringLiteral("table-03:2/0"), QStringLiteral("table-05:1/1")}));

    QStringList reasonTitles;
    // Stands in for the text question and gives a fixed reason at once. The titles are kept to
    // check that the reason was asked once and for the right table.
    intents().setTextAsker(
        [&reasonTitles](QString title, QString, QString) -> QCoro::Task<std::optional<QString>> {
            reasonTitles.append(title);
            co_return QStringLiteral("bon bleef hangen");
        });
    QmlScreenHarness screen(kTall);
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    unlock(screen);
    ASSERT_TRUE(screen.click(QStringLiteral("drawer-lege-tafel-vrijgeven-button")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("support-lege-tafel-table-03")); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("support-lege-tafel-leeg")));
    const QVariantList rows = intents().tafelRows();
    ASSERT_EQ(rows.size(), 2);
    // The two rows also cover the wording of numbers: "2 bonnen" in the plural and "1 artikel" in
    // the singular.
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("subtitle")).toString(),
              QStringLiteral("2 bonnen zonder artikelen"));
    EXPECT_EQ(rows[1].toMap().value(QStringLiteral("subtitle")).toString(),
              QStringLiteral("Nog 1 artikel: eerst afrekenen of weghalen"));
    screen.saveScreenshot(QStringLiteral("drawer-lege-tafel-lijst"));

    // The table with a line cannot be chosen.
    EXPECT_FALSE(screen.click(QStringLiteral("support-lege-tafel-table-05")));
    // Goes around the disabled row and asks the intents directly, so they have to refuse the table
    // themselves. The list staying open shows that the choice was not taken.
    intents().chooseTafel(QStringLiteral("table-05"));
    EXPECT_TRUE(intents().tafelListOpen());

    ASSERT_TRUE(screen.click(QStringLiteral("support-lege-tafel-table-03")));
    ASSERT_TRUE(answer(QStringLiteral("support-lege-tafel-vraag"), true));
    // One title, for table 3: the refused choice of table 5 never came as far as asking for a
    // reason.
    EXPECT_EQ(reasonTitles, QStringList{QStringLiteral("Waarom geef je Tafel 3 vrij?")});
    auto& dialogs = page->pageDialogs();
    // Waits here instead of through answer(), because the title has to be read while the result is
    // still open.
    ASSERT_TRUE(reg->waitUntil([&] {
        return dialogs.questionOpen() &&
               dialogs.questionKey() == QLatin1String("support-lege-tafel-resultaat");
    }));
    EXPECT_EQ(dialogs.questionTitle(), QStringLiteral("Vrijgegeven"));
    dialogs.answerQuestion(false);
    EXPECT_EQ(occupied(), QStringList{QStringLiteral("table-05:1/1")});

    // Released through the controller, the table with a line is refused with its message.
    const PosLegeTafelVrijgave refused =
        QCoro::waitFor(c.geefLegeTafelVrij(QStringLiteral("table-05"), QStringLiteral("reden")));
    // The controller checks the lines itself, so a table that gets an article after the list was
    // drawn is not released on the strength of an old row.
    EXPECT_FALSE(refused.gelukt);
    EXPECT_EQ(refused.melding, QStringLiteral("Op deze tafel staan nog artikelen. Reken af, of haal ze eerst "
                                              "weg en geef hem dan vrij."));
    EXPECT_EQ(occupied(), QStringList{QStringLiteral("table-05:1/1")});
}

// The page goes while a maintenance action waits: the table release while the occupied tables are read on
// the busy worker, the restore while the operator still picks the file. Both end quietly (nothing restored,
// no restart), and the next page's actions work.
TEST_F(DrawerMaintenanceScreenTest, ActionsWhosePageGoesWhileTheyWaitEndQuietly) {
    {
        // While the hold lasts the database worker is busy, so the action is still waiting for its
        // read when the page goes. The hold ends at the closing brace, and the read then finishes
        // for a page that no longer exists.
        venquil::testing::WorkerHold busy(reg->deps->database);
        intents().run(QStringLiteral("lege-tafel-vrijgeven"));
        page.reset();
    }
    // The empty job returns after the work queued before it, and processing events then delivers
    // the results to this thread. A delivered result can start another step, hence several rounds.
    const auto settle = [&] {
        for (int round = 0; round < 3; ++round) {
            reg->db.run([](AppDatabase&) {});
            QCoreApplication::processEvents();
        }
    };
    settle();

    page = std::make_unique<PosShellPageState>(*reg->session, false);
    // No drawer is loaded in this test, so the session is unlocked directly. The restore below
    // belongs to the tools behind the support code.
    ASSERT_TRUE(QCoro::waitFor(reg->session->supportOwnerAdmin().unlockSupportDetailsAdminTools(
                                   QString::fromLatin1(kCode)))
                    .unlocked);
    const qint64 sales = count("sales");
    QPromise<QString> picked;
    // A started promise without a result keeps its future open, so the restore stays waiting at
    // the pick until the test answers.
    picked.start();
    int restarts = 0;
    bool closed = false;
    intents().setFilePicker(std::make_shared<LatchedPicker>(picked.future()));
    intents().setRestart([&restarts](QString*) { return ++restarts > 0; });
    intents().setAfterCloseHook([&closed] { closed = true; });
    intents().run(QStringLiteral("backup-terugzetten"));
    page.reset();
    // The answer comes only now, after the page has gone. The coroutine resumes with a path, but
    // there is no page left to carry on the restore for.
    picked.addResult(QDir(checkpoints()).filePath(QStringLiteral("venquil-checkpoint-gekozen.zip")));
    picked.finish();
    settle();
    EXPECT_EQ(restarts, 0);
    // The hook was never reached, so the register database was not even closed for the abandoned
    // restore.
    EXPECT_FALSE(closed);
    EXPECT_EQ(count("sales"), sales);

    page = std::make_unique<PosShellPageState>(*reg->session, false);
    intents().run(QStringLiteral("lege-tafel-vrijgeven"));
    EXPECT_TRUE(reg->waitUntil([&] { return intents().tafelListOpen(); }));
}

// Restores the same ZIP twice: first with a fault thrown after the database has closed, then
// without it. The number of sales, 2 or 1, tells which database is in place each time.
TEST_F(DrawerMaintenanceScreenTest, RestoreBringsTheCheckpointBackAndAFaultKeepsTheDatabase) {
    QmlScreenHarness screen(kTall);
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    QString zip;
    checkpointOfOneSaleThenASecond(screen, zip);
    ASSERT_FALSE(zip.isEmpty());
    // The restore's file dialog speaks Dutch and opens in the checkpoint folder.
    QObject* fileDialog = nullptr;
    // The dialog is looked up by its class name among the objects of the loaded screen.
    for (QObject* object : screen.view().rootObject()->findChildren<QObject*>())
        if (QString::fromLatin1(object->metaObject()->className()).contains(QLatin1String("FileDialog")))
            fileDialog = object;
    ASSERT_NE(fileDialog, nullptr);
    EXPECT_EQ(fileDialog->property("acceptLabel").toString(), QStringLiteral("Openen"));
    EXPECT_EQ(fileDialog->property("rejectLabel").toString(), QStringLiteral("Annuleren"));
    EXPECT_EQ(fileDialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(checkpoints()));
    intents().setFilePicker(std::make_shared<FixedPicker>(zip));

    // A fault after the close: the old database stays and opens again.
    int restarts = 0;
    intents().setRestart([&](QString*) { return ++restarts > 0; });
    // The hook runs when the database is closed and the restore is about to go on, the moment at
    // which a full disk would hurt most. The exception has to lead to the failed dialog and a
    // reopened register.
    intents().setAfterCloseHook([] { throw std::runtime_error("schijf vol"); });
    intents().run(QStringLiteral("backup-terugzetten"));
    ASSERT_TRUE(answer(QStringLiteral("drawer-restore-confirm-dialog"), true));
    ASSERT_TRUE(answer(QStringLiteral("drawer-restore-failed-dialog"), false));
    EXPECT_EQ(restarts, 0);
    // Both sales are there, and since the count runs on the register's own database, it is open
    // again too.
    EXPECT_EQ(count("sales"), 2);
    // The safety checkpoint sits beside the chosen one, which still describes its own ZIP.
    EXPECT_EQ(QDir(checkpoints()).entryList({QStringLiteral("*.manifest.json")}, QDir::Files).size(), 2);
    // The safety checkpoint must not overwrite the manifest of the chosen ZIP. The reason is still
    // the one of an export through the drawer.
    EXPECT_EQ(CheckpointRestore::readAndCheck(zip).reason, QStringLiteral("manual_support"));

    // Without the fault the checkpoint comes back, then the restart stand-in is called.
    intents().setAfterCloseHook({});
    unlock(screen);
    intents().run(QStringLiteral("backup-terugzetten"));
    // The confirmation names the version of the program that made the checkpoint.
    auto& dialogs = page->pageDialogs();
    // Waits without answering, since the text has to be read first. The answer() below then finds
    // the same question still open.
    ASSERT_TRUE(reg->waitUntil([&] {
        return dialogs.questionOpen() &&
               dialogs.questionKey() == QLatin1String("drawer-restore-confirm-dialog");
    }));
    EXPECT_TRUE(
        dialogs.questionText().contains(QStringLiteral("App versie: ") + VenquilEnvironment::appVersion()))
        << dialogs.questionText().toStdString();
    EXPECT_FALSE(dialogs.questionText().contains(QStringLiteral("unknown")));
    ASSERT_TRUE(answer(QStringLiteral("drawer-restore-confirm-dialog"), true));
    ASSERT_TRUE(reg->waitUntil([&] { return restarts == 1; }, 20000));
    // "s1" alone is left: "s2" was sold after the checkpoint and goes with the replaced database.
    EXPECT_EQ(count("sales"), 1);
}

TEST_F(DrawerMaintenanceScreenTest, RestoreRefusesANewerSchemaAndCompleteResetKeepsTheDatabaseOnAFault) {
    QmlScreenHarness screen(kTall);
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    unlock(screen);
    // A checkpoint whose manifest names a schema newer than this build's.
    QTemporaryDir dir;
    // The manifest goes into a single top folder that is then packed, a layout in which the check
    // finds it.
    const QString folder = dir.filePath(QStringLiteral("top"));
    QDir().mkpath(folder);
    ExportCheckpointManifest m;
    m.exportType = QStringLiteral("runtime_checkpoint_v1");
    m.exportedAtUtc = QDateTime::currentDateTimeUtc();
    // One above the current version is the smallest schema that is too new, and it moves along
    // when the version is raised.
    m.databaseSchemaVersion = AppDatabase::kSchemaVersion + 1;
    // Tenant and location are the register's own, so the schema is the reason for the refusal. The
    // ZIP has no database either, which would give the invalid dialog; getting the incompatible
    // one shows that the schema is judged first.
    m.tenantId = reg->deps->tenantId;
    m.locationId = reg->deps->locationId;
    {
        QFile file(QDir(folder).filePath(QStringLiteral("manifest.json")));
        // The inner block closes the file before the folder is packed, so the manifest is complete
        // on disk by then.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(m.toJson().dump()));
    }
    const QString zip = dir.filePath(QStringLiteral("newer.zip"));
    packFolderAndHash(folder, zip);
    intents().setFilePicker(std::make_shared<FixedPicker>(zip));
    intents().run(QStringLiteral("backup-terugzetten"));
    ASSERT_TRUE(answer(QStringLiteral("drawer-restore-incompatible-dialog"), false));

    // Complete reset with a file that cannot be deleted: "Reset mislukt", the database opens again.
    reg->db.run([](AppDatabase& d) {
        venquil::testing::insertGenericRow(d, QStringLiteral("sales"), QStringLiteral("s1"));
    });
    int restarts = 0;
    intents().setRestart([&](QString*) { return ++restarts > 0; });
    // Thrown after the close, in place of a file that the system will not delete.
    intents().setAfterCloseHook([] { throw std::runtime_error("bestand in gebruik"); });
    intents().run(QStringLiteral("complete-reset"));
    ASSERT_TRUE(answer(QStringLiteral("drawer-complete-reset-dialog"), true));
    ASSERT_TRUE(reg->waitUntil([&] { return intents().completeResetTypingOpen(); }));
    // Lower case is enough for the complete reset, unlike the installation reset, which asks for
    // capitals.
    intents().setCompleteResetText(QStringLiteral("reset"));
    intents().answerCompleteReset(true);
    ASSERT_TRUE(answer(QStringLiteral("drawer-complete-reset-failed-dialog"), false));
    EXPECT_EQ(restarts, 0);
    // The sale is still there and can be read, so the file was neither removed nor left closed.
    EXPECT_EQ(count("sales"), 1);
}

// What this process holds open of `path` (its file descriptors that name it).
int openDescriptorsOf(const QString& path) {
    // The canonical path has its symbolic links resolved, as the targets under /proc/self/fd have.
    // It is empty for a file that does not exist, and then nothing is counted.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    int open = 0;
    // Each entry is a link to what that descriptor has open. Two connections to the same file
    // count as two, since each has its own descriptor.
    for (const QFileInfo& fd :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        if (!wanted.isEmpty() && fd.symLinkTarget() == wanted)
            ++open;
    return open;
}

// The sales page's read-only connection is closed before the file goes, so nothing holds it open then
// (Windows would refuse to remove it).
TEST_F(DrawerMaintenanceScreenTest, ACompleteResetHoldsTheFileOpenNowhereWhenItRemovesIt) {
    QmlScreenHarness screen(kTall);
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    unlock(screen);
    ASSERT_NE(reg->deps->listReader, nullptr);
    // Sends an empty job through the list reader first, so that its connection has been in use and
    // there is something for the reset to close.
    reg->deps->listReader->run([](AppDatabase&) {}).waitForFinished();
    const QString file = reg->db.database().filePath();
    // Shows that the count works here before the 0 below is believed. On a system without /proc
    // the result would be 0 from the start and the test would stop at this point.
    ASSERT_GT(openDescriptorsOf(file), 0);
    // Starts at -1, so a hook that never ran cannot pass for "nothing open".
    int openAtRemoval = -1;
    // The path is copied into the hook, which counts between the close and the removal. Counting
    // after the removal would prove nothing, as the path no longer resolves then.
    intents().setAfterCloseHook([&openAtRemoval, file] { openAtRemoval = openDescriptorsOf(file); });
    int restarts = 0;
    intents().setRestart([&](QString*) { return ++restarts > 0; });
    intents().run(QStringLiteral("complete-reset"));
    ASSERT_TRUE(answer(QStringLiteral("drawer-complete-reset-dialog"), true));
    ASSERT_TRUE(reg->waitUntil([&] { return intents().completeResetTypingOpen(); }));
    intents().setCompleteResetText(QStringLiteral("reset"));
    intents().answerCompleteReset(true);
    ASSERT_TRUE(reg->waitUntil([&] { return restarts == 1; }, 20000));
    EXPECT_EQ(openAtRemoval, 0);
    EXPECT_FALSE(QFileInfo::exists(file));
}

// Builds a small ZIP for each case and checks that the restore names the reason it was refused
// for, without reaching a confirmation.
TEST_F(DrawerMaintenanceScreenTest, ARefusedBackupShowsTheReasonOfItsCheck) {
    QmlScreenHarness screen(kTall);
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    unlock(screen);
    // How the ZIP is made: the manifest too deep to be found, a plain layout, or a plain layout
    // with a manifest beside the ZIP that does not match it.
    enum class Shape { manifestTwoFoldersDeep, asIs, sidecarOfAnotherFile };
    struct Case {
        const char* name;
        Shape shape;
        QString exportType;
        bool otherLocation;
        QString reason;
    };
    const QString known = QString::fromLatin1(ExportCheckpointManifest::kExportType);
    // None of these ZIPs holds a database, so the fourth case is the plain one. The others must
    // report their own fault before the missing database is noticed, which fixes the order of the
    // checks as well as the texts.
    const Case cases[] = {
        {"manifest two folders deep", Shape::manifestTwoFoldersDeep, known, false,
         QStringLiteral("manifest.json niet gevonden in het ZIP-bestand")},
        {"unknown export type", Shape::asIs, QStringLiteral("x"), false,
         QStringLiteral("Onbekend exporttype: x")},
        {"another location", Shape::asIs, known, true,
         QStringLiteral("Deze backup hoort bij een andere organisatie of vestiging.")},
        {"no database folder", Shape::asIs, known, false,
         QStringLiteral("venquil.sqlite niet gevonden in de backup (database/ map ontbreekt).")},
        {"sidecar with another SHA-256", Shape::sidecarOfAnotherFile, known, false,
         QStringLiteral("het bestand komt niet overeen met zijn manifest (grootte of SHA-256).")},
    };
    auto& dialogs = page->pageDialogs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("top"));
        // For the deep case this gives top/a/b/manifest.json; the other cases have it directly in
        // top.
        const QString manifestFolder =
            c.shape == Shape::manifestTwoFoldersDeep ? folder + QStringLiteral("/a/b") : folder;
        QDir().mkpath(manifestFolder);
        ExportCheckpointManifest m;
        m.exportType = c.exportType;
        m.exportedAtUtc = QDateTime::currentDateTimeUtc();
        m.databaseSchemaVersion = AppDatabase::kSchemaVersion;
        m.databaseFileName = QStringLiteral("venquil.sqlite");
        // The register's own tenant and, except in the case about the location, its own location,
        // so that a ZIP is not refused for belonging elsewhere.
        m.tenantId = reg->deps->tenantId;
        m.locationId = c.otherLocation ? QStringLiteral("elders") : reg->deps->locationId;
        {
            QFile file(QDir(manifestFolder).filePath(QStringLiteral("manifest.json")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(m.toJson().dump()));
        }
        const QString zip = dir.filePath(QStringLiteral("backup.zip"));
        packFolderAndHash(folder, zip);
        if (c.shape == Shape::sidecarOfAnotherFile) {
            ExportCheckpointManifest sidecar = m;
            // The size is right and the hash is not, so the comparison of the hash alone has to
            // refuse the file. 32 times two digits gives 64, the length of a SHA-256 in
            // hexadecimal.
            sidecar.zipBytes = QFileInfo(zip).size();
            sidecar.zipSha256 = QStringLiteral("00").repeated(32);
            // The sidecar is named after the whole ZIP, "backup.zip.manifest.json". The other
            // cases have none, so a missing sidecar is no reason for refusal in itself.
            QFile file(zip + QStringLiteral(".manifest.json"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(sidecar.toJson().dump()));
        }
        intents().setFilePicker(std::make_shared<FixedPicker>(zip));
        intents().run(QStringLiteral("backup-terugzetten"));
        ASSERT_TRUE(reg->waitUntil([&] {
            return dialogs.questionOpen() &&
                   dialogs.questionKey() == QLatin1String("drawer-restore-invalid-dialog");
        })) << (dialogs.questionOpen() ? dialogs.questionKey().toStdString() : "no question");
        EXPECT_EQ(dialogs.questionText(),
                  QStringLiteral("Dit is geen geldig Venquil-backupbestand.\n\nFout: ") + c.reason);
        // Every case opens a question with the same key. Left open, this one would satisfy the
        // wait of the next case and show the wrong reason.
        dialogs.answerQuestion(false);
    }
}

// Here the restore runs in a process of its own on the register's real folder, and the result is
// judged from outside: exit code, output and the file as a new connection finds it.
TEST_F(DrawerMaintenanceScreenTest, ARestoreInAChildProcessBringsTheCheckpointBack) {
    QmlScreenHarness screen(kTall);
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    QString zip;
    checkpointOfOneSaleThenASecond(screen, zip);
    ASSERT_FALSE(zip.isEmpty());
    // This process lets go of the register file; a child copy of this test binary runs the register on it,
    // restores the checkpoint and asks for its restart.
    reg->db.database().close().waitForFinished();
    QProcess child;
    // The child gets the parent's whole environment with the two variables added, so it runs under
    // the same display and library settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildFolderVariable), reg->db.folder());
    environment.insert(QString::fromLatin1(kChildZipVariable), zip);
    child.setProcessEnvironment(environment);
    // The filter limits the child to its own test; without it the child would run this test too
    // and start another child.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DrawerRestoreChild.*")});
    // Waits at most two minutes. A child still running after that fails the test and is killed
    // when the QProcess goes.
    ASSERT_TRUE(child.waitForFinished(120000)) << child.readAllStandardOutput().toStdString();
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 is not enough, since a skipped test ends with it as well. The restart line shows
    // that the restore came to its end, and the check below that nothing was skipped.
    EXPECT_TRUE(output.contains(kChildRestartLine)) << output.toStdString();
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
    // Opened afresh, the register file holds the checkpoint's sales.
    venquil::testing::TempAppDatabase after(reg->db.folder());
    // The register held two sales when the child started, so 1 can only come from the checkpoint.
    EXPECT_EQ(
        after.run([](AppDatabase& d) { return venquil::testing::rowCount(d, QStringLiteral("sales")); }), 1);
}

// The child process of the test above: the register on the given file, unlocked with the support code,
// restores the given checkpoint through the drawer's restore and reports its restart. Skipped in a plain run.
TEST(DrawerRestoreChild, RestoresTheGivenCheckpointAndAsksForARestart) {
    const QString folder = qEnvironmentVariable(kChildFolderVariable);
    const QString zip = qEnvironmentVariable(kChildZipVariable);
    if (folder.isEmpty() || zip.isEmpty() || !QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "runs as the child process of ARestoreInAChildProcessBringsTheCheckpointBack";
    // Opens the register in the folder of the parent, which closed its database before starting
    // this process.
    SalesRegister reg(SalesRegister::ExistingFolder{folder});
    reg.signIn();
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    // The code is the one the parent's SetUp stored in this database. No screen is loaded here, so
    // the session is unlocked directly and the restore is started through the intents.
    const SupportUnlockOutcome unlocked = QCoro::waitFor(
        reg.session->supportOwnerAdmin().unlockSupportDetailsAdminTools(QString::fromLatin1(kCode)));
    ASSERT_TRUE(unlocked.unlocked);
    DrawerSupportAdminIntents& intents = DrawerSupportAdminIntents::of(page);
    intents.setSettleDelayMs(0);
    intents.setFilePicker(std::make_shared<FixedPicker>(zip));
    bool restarted = false;
    // The parent looks for this line in the output. Output to a pipe is buffered, so the flush
    // sends it out at once instead of leaving it to the end of the process.
    intents.setRestart([&restarted](QString*) {
        restarted = true;
        std::fprintf(stdout, "%s\n", kChildRestartLine);
        std::fflush(stdout);
        return true;
    });
    intents.run(QStringLiteral("backup-terugzetten"));
    PosPageDialogs& dialogs = page.pageDialogs();
    // This wait and the one for the restart allow 30000 and 60000, together 90000, below the
    // 120000 the parent waits. A restore that hangs therefore fails here, with the notice in its
    // message, before the parent gives up.
    ASSERT_TRUE(reg.waitUntil(
        [&] {
            return dialogs.questionOpen() &&
                   dialogs.questionKey() == QLatin1String("drawer-restore-confirm-dialog");
        },
        30000))
        << page.noticeText().toStdString();
    dialogs.answerQuestion(true);
    ASSERT_TRUE(reg.waitUntil([&] { return restarted; }, 60000)) << page.noticeText().toStdString();
}

} // namespace drawer_maintenance_screen_test
