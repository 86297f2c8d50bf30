/*
 * Shows the sales page in a window over a seeded shop and checks what staff see and which of their
 * taps count, at several widths. A case builds a `PageScreen`, then a window, loads the page into
 * it and waits for a named item before it acts. Input goes in through the window, the controller
 * or the page state, and the outcome is read from the drawn items as well as the state. Commands
 * and redraws run on the event loop, hence bounded waits where a plain read would come too early.
 * The window is declared after the shop, so it is destroyed first and never outlives the page
 * state it shows.
 */
#include "app/sales/sales_page_fixture.h"
#include "app/sales/sales_receipt_printer.h"

#include "app/kds/kds_bel.h"
#include "app/kds/kds_service_provider.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_auth_service.h"
#include "app/sales/page/hub_event_reactions.h"
#include "app/sales/tables/pos_tables_sheet_model.h"
#include "core/database/app_database.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/printing/printer_setup_command.h"
#include "platform/secure_key_store.h"
#include "services/kds/kds_service.h"
#include "support/fake_escpos_printer.h"
#include "support/qml_screen_harness.h"
#include "support/sales_fixtures.h"

#include <QColor>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <future>
#include <memory>

namespace pos_shell_page_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// The wrapper does not make a page state itself: the property is required and creation fails
// unless `load` hands one over as `thePage`.
const QByteArray kPageSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                               "    required property PosShellPageState thePage\n"
                               "    PosShellPage { page: thePage; anchors.fill: parent }\n}\n";

// The example shop, signed in or not, with a page state whose start-up chain does not run.
struct PageScreen {
    // The order counts: the device type and the sign-in come before `initialize`, so the shop
    // starts with both known, and the page state is built last on the finished session. The device
    // type is written only when it differs from `pos`; otherwise the shop's own setting stays.
    explicit PageScreen(bool signedIn = true, const QString& deviceType = QStringLiteral("pos")) {
        if (deviceType != QLatin1String("pos"))
            reg.session->settings().setLocalDeviceSettings(DeviceSettingsPatch{}.copyWith(deviceType));
        if (signedIn)
            reg.signIn();
        reg.initialize();
        page = std::make_unique<PosShellPageState>(*reg.session, false);
    }

    // The QML receives a bare pointer. `page` keeps the ownership, so a `PageScreen` has to live
    // longer than the window it is loaded into.
    bool load(QmlScreenHarness& screen) {
        return screen.loadInline(kPageSource, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}});
    }

    bool waitUntilShown(QmlScreenHarness& screen, const char* objectName) {
        return reg.waitUntilPageShows(screen, objectName);
    }

    QString text(QmlScreenHarness& screen, const char* objectName) {
        return screen.property(QString::fromLatin1(objectName), "text").toString();
    }

    // A product sold by the piece at a fixed price (none: an empty view).
    PosProductView plainProduct() {
        // Takes the first product in list order that is neither weight-based nor open-priced and
        // costs more than 0, so one `addProduct` gives a line with an amount. From a weighed
        // cheese, an open-priced item and a coffee of 280 cents it returns the coffee. An empty
        // `id` tells the caller that nothing fitted.
        for (const PosProductView& candidate : reg.controller().state().products())
            if (!candidate.isWeightBased && !candidate.allowOpenPrice && candidate.priceCents > 0)
                return candidate;
        return {};
    }

    // Comes before `page` so that it is destroyed later: the page state works on this register's
    // session and must go first.
    SalesRegister reg;
    std::unique_ptr<PosShellPageState> page;
};

TEST(PosShellPageScreen, TheTillShowsTheTopBarAndTheSalesLayout) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    PageScreen shop;
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
    ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
    screen.settle();

    // The key is added to the failure text, because one expectation serves the whole list and its
    // line would not say which item was missing.
    for (const char* key : {"pos-top-bar", "topbar-menu-button", "topbar-user-chip", "product-search-field",
                            "topbar-status-chip", "topbar-brand-logo", "pos-klok"})
        EXPECT_TRUE(screen.isShown(QString::fromLatin1(key))) << key;
    // Compared with the session's own user, not with a fixed name, so another seeded user does not
    // break the case.
    EXPECT_EQ(shop.text(screen, "topbar-user-name"), shop.reg.session->settings().userContext().displayName);
    EXPECT_FALSE(shop.text(screen, "topbar-user-context").isEmpty());
    // 1280 wide: the status label shows (from 1240); the price pill needs a half of 560 (here 465).
    EXPECT_TRUE(screen.isShown(QStringLiteral("topbar-status-label")));
    EXPECT_FALSE(shop.text(screen, "topbar-status-label").isEmpty());
    // From here the absent items: one for lack of room, the others because they belong to a
    // compact screen, a running command and a signed-out register.
    EXPECT_FALSE(screen.isShown(QStringLiteral("topbar-price-pill")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("compact-bottom-bar")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("command-loading")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("pos-login-gate")));
    EXPECT_EQ(screen.property(QStringLiteral("product-search-field"), "placeholderText").toString(),
              QStringLiteral("Zoek artikel..."));
    screen.saveScreenshot(QStringLiteral("pos_shell_page_1280x720"));
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();

    // The user chip opens the user menu; a tap beside it closes it again.
    ASSERT_TRUE(screen.click(QStringLiteral("topbar-user-chip")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("user-menu-overlay")); }));
    screen.saveScreenshot(QStringLiteral("pos_shell_page_user_menu"));
    // The layer around the menu is an item of its own, so a click on it stands for a tap beside
    // the menu.
    ASSERT_TRUE(screen.click(QStringLiteral("user-menu-dismiss-layer")));
    EXPECT_TRUE(screen.waitFor([&] { return !shop.page->userMenuOpen(); }));
    // Closing the menu must leave the operator signed in.
    EXPECT_TRUE(shop.page->operatorPresent());
}

// The printer state's symbol is drawn (no font has a printer sign), in the fault colour when a print failed;
// a spooler printer is named by its system printer.
TEST(PosShellPageScreen, ThePrinterStateShowsItsSymbolAndNamesTheSystemPrinter) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    PageScreen shop;
    shop.reg.db.run([](AppDatabase& d) {
        // One fixed instant for the target and the document, so the rows do not depend on the
        // machine's clock.
        const QDateTime at = QDateTime::fromSecsSinceEpoch(1'800'000'000);
        PrintTargetRepository(d).upsert({"bon-cups", "receipt", "", 0, QStringLiteral("Bon_CUPS"), at});
        SequenceIdSource ids{QStringLiteral("screen-doc")};
        const QString id = enqueuePrintDocument(d, ids, {"receipt", "ref-1", "{}", at});
        // Enqueuing makes the journal row, so the lookup straight after it finds one. The copy is
        // marked failed, given its error and written back, which puts the register in the state
        // after a failed print without printing anything.
        PrintJournalEntry row = *PrintJournalRepository(d).findByDocumentId(id);
        row.status = QStringLiteral("failed");
        row.lastError =
            QStringLiteral("print.spooler_timeout: De printerwachtrij van \"Bon_CUPS\" reageert niet.");
        PrintJournalRepository(d).upsert(row);
    });
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
    ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
    // The rows went into the database after the controller had been initialized, so it has to read
    // the print state again before the bar can show the fault.
    auto refreshing = shop.reg.controller().refreshPrintManagement();
    QCoro::waitFor(std::move(refreshing));
    // The same window is resized, so the fault must survive the change of layout. 699 is just
    // under the 700 at which these cases expect the compact bar.
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        SCOPED_TRACE(size.width());
        screen.view().resize(size);
        screen.settle();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("printer-state-icon")); }));
        // The fault colour, a red.
        const QColor fill = screen.property(QStringLiteral("printer-state-icon"), "fill").value<QColor>();
        // Fixes the hue and not the exact shade: red has to exceed green by more than 60. A fill
        // of (200, 40, 40) passes; a grey of (120, 120, 120) or an orange of (230, 180, 0) does
        // not.
        EXPECT_GT(fill.red(), fill.green() + 60);
        // The tip joins the target's id, `bon-cups`, with the system printer's name in brackets,
        // so staff can find the queue that failed.
        EXPECT_EQ(screen.property(QStringLiteral("open-print-management-button"), "tip").toString(),
                  "Printerfout: bon-cups (Bon_CUPS)");
        screen.saveScreenshot(QStringLiteral("pos_shell_page_printer_fault_") +
                              QString::number(size.width()));
    }
}

// The signed-in user's name is on the bar at every width a register has: in the chip on the wide bar, beside
// the person icon on the compact one (a touch screen shows no tooltip); on a phone the icon alone.
TEST(PosShellPageScreen, TheSignedInUserIsNamedOnTheWideAndTheNarrowBar) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    PageScreen shop;
    const QString name = shop.reg.session->settings().userContext().displayName;
    ASSERT_FALSE(name.isEmpty());
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
    ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
    // A null `nameKey` marks the width at which no name is expected; the loop then looks for the
    // icon and checks that the compact name is absent.
    const struct {
        QSize size;
        const char* nameKey;
    } widths[] = {{QSize(1280, 720), "topbar-user-name"},
                  {QSize(699, 720), "topbar-user-name-compact"},
                  {QSize(400, 800), nullptr}};
    for (const auto& w : widths) {
        SCOPED_TRACE(w.size.width());
        screen.view().resize(w.size);
        screen.settle();
        if (w.nameKey) {
            ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QString::fromLatin1(w.nameKey)); }));
            EXPECT_EQ(shop.text(screen, w.nameKey), name);
        } else {
            ASSERT_TRUE(
                screen.waitFor([&] { return screen.isShown(QStringLiteral("topbar-user-button-compact")); }));
            EXPECT_FALSE(screen.isShown(QStringLiteral("topbar-user-name-compact")));
        }
        // Whatever it shows, the bar fits the screen and leaves the search field its room.
        const QQuickItem* status = screen.find(
            QString::fromLatin1(w.size.width() < 700 ? "topbar-status-chip-compact" : "topbar-status-chip"));
        ASSERT_NE(status, nullptr);
        // The point at the chip's own width is its right edge, mapped to window coordinates. On a
        // bar 699 wide, a chip 90 wide that starts at 600 ends at 690 and fits; one that starts at
        // 620 ends at 710 and fails.
        EXPECT_LE(status->mapToScene(QPointF(status->width(), 0)).x(), w.size.width());
        const QQuickItem* search = screen.find(QStringLiteral("product-search-field"));
        ASSERT_NE(search, nullptr);
        // A long name takes its room from the same bar, so the search field has a lower bound
        // here.
        EXPECT_GE(search->width(), 48);
        screen.saveScreenshot(
            QStringLiteral("pos_shell_page_user_name_%1x%2").arg(w.size.width()).arg(w.size.height()));
    }
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

TEST(PosShellPageScreen, ACompactScreenHasTheBottomBar) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    PageScreen shop;
    QmlScreenHarness screen(QSize(400, 800));
    ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
    // The bottom bar depends on the layout mode, so a failure prints the mode the controller was
    // left in.
    ASSERT_TRUE(shop.waitUntilShown(screen, "compact-bottom-bar"))
        << "layout mode stayed " << valueName(shop.reg.controller().state().layoutMode()).toStdString();
    screen.settle();

    for (const char* key :
         {"bottom-journal-button", "bottom-tables-button", "bottom-actions-button", "bottom-checkout-button",
          "topbar-user-button-compact", "topbar-status-chip-compact", "topbar-brand-logo-compact"})
        EXPECT_TRUE(screen.isShown(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(screen.isShown(QStringLiteral("topbar-user-chip")));
    EXPECT_EQ(screen.property(QStringLiteral("product-search-field"), "placeholderText").toString(),
              QStringLiteral("Zoek"));
    // An empty bill cannot be checked out; the other three can be used.
    EXPECT_FALSE(screen.property(QStringLiteral("bottom-checkout-button"), "enabled").toBool());
    // Shows that the disabled checkout comes from the empty bill and not from a bar that is
    // disabled as a whole.
    EXPECT_TRUE(screen.property(QStringLiteral("bottom-actions-button"), "enabled").toBool());
    // The four buttons share the width equally.
    const QQuickItem* journal = screen.find(QStringLiteral("bottom-journal-button"));
    const QQuickItem* checkout = screen.find(QStringLiteral("bottom-checkout-button"));
    ASSERT_TRUE(journal && checkout);
    // Two of the four buttons are compared, with one pixel of play for a width that does not
    // divide evenly.
    EXPECT_NEAR(journal->width(), checkout->width(), 1.0);
    // The compact bar fits the screen.
    const QQuickItem* status = screen.find(QStringLiteral("topbar-status-chip-compact"));
    ASSERT_NE(status, nullptr);
    EXPECT_LE(status->mapToScene(QPointF(status->width(), 0)).x(), 400);
    screen.saveScreenshot(QStringLiteral("pos_shell_page_400x800"));

    // A back-office target has no bottom bar.
    shop.page->setNavigationTarget(VenquilNavigationTarget::rapportage);
    EXPECT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("compact-bottom-bar")); }));
}

// The kitchen display service the page starts listens on loopback at a free port, keeps its link key and
// captures in temporary folders and rings a silent bell.
struct LoopbackKitchenService {
    // The coroutine returns without playing anything, so an order arriving during a case makes no
    // sound.
    struct SilentBell final : KdsBelSpeler {
        QCoro::Task<void> speel(QByteArray, int) override { co_return; }
    };
    // Comes before `keys`, whose initialiser reads this path, and is destroyed after it, so the
    // folder exists for as long as the key store does.
    QTemporaryDir folder;
    platform::FileSecureKeyStore keys{folder.path()};

    // The provider and the bell are reached through free functions and not handed to the page, so
    // this object has to exist before a page starts the service. The reset comes first, so that a
    // service made with earlier options is not kept.
    LoopbackKitchenService() {
        KdsServiceOptions options;
        options.listenAddress = QHostAddress(QHostAddress::LocalHost);
        // Port 0 leaves the choice to the system, so two test runs at the same time do not compete
        // for one port.
        options.listenPortOverride = 0;
        options.captureFolder = QDir(folder.path()).filePath(QStringLiteral("kds_captures"));
        // The options hold a bare pointer to a member of this object; the destructor takes it
        // back.
        options.linkKeyStore = &keys;
        kdsServiceProvider().reset();
        kdsServiceProvider().setOptions(options);
        kdsBel().setSpeler(std::make_shared<SilentBell>());
    }
    // Members are destroyed only after this body has run, so the service is reset while `keys` and
    // `folder` still exist. The empty options then drop the pointer to `keys`, and the bell lets
    // go of its silent player.
    ~LoopbackKitchenService() {
        kdsServiceProvider().reset();
        kdsServiceProvider().setOptions({});
        kdsBel().setSpeler(nullptr);
    }
};

TEST(PosShellPageScreen, AKitchenDisplayDeviceShowsOnlyItsPage) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // Built before the shop, so the loopback options are set when the page starts the service, and
    // destroyed after the page has gone.
    LoopbackKitchenService kitchen;
    PageScreen shop(false, QStringLiteral("kds"));
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
    EXPECT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kds-shell-page")); }));
    // Uses `find` and not `isShown`: on a kitchen display these items must not exist at all, which
    // is stricter than being hidden.
    for (const char* key : {"pos-top-bar", "pos-login-gate", "pos-app-drawer", "hub-network-status-banner"})
        EXPECT_EQ(screen.find(QString::fromLatin1(key)), nullptr) << key;
    screen.saveScreenshot(QStringLiteral("pos_shell_page_kds"));
}

TEST(PosShellPageScreen, AKioskKeepsTheGateOverItsPage) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    PageScreen shop(true, QStringLiteral("kiosk"));
    // The register's kiosk user is switched off, so the automatic kiosk sign-in fails and the gate stays.
    shop.reg.db.run([](AppDatabase& d) {
        // Goes in before the page is loaded, so the sign-in that the page tries already meets a
        // switched-off user.
        schema::LocalUser kiosk;
        kiosk.id = QStringLiteral("kiosk-device-1");
        kiosk.tenantId = QStringLiteral("tenant-1");
        kiosk.displayName = QStringLiteral("Kiosk");
        kiosk.loginCode = kiosk.id;
        kiosk.role = QStringLiteral("cashier");
        kiosk.isActive = false;
        kiosk.createdAt = QDateTime::currentDateTimeUtc();
        kiosk.updatedAt = kiosk.createdAt;
        LocalUserRepository(d).insertOrIgnore(kiosk);
    });
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
    ASSERT_TRUE(shop.waitUntilShown(screen, "kiosk-sales-layout"));
    EXPECT_FALSE(screen.isShown(QStringLiteral("pos-top-bar")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("compact-bottom-bar")));

    // The shop started signed in, which let the ordering page appear without the gate; signing out
    // now has to lay the gate over it.
    shop.reg.signOut();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-login-gate")); }));
    EXPECT_EQ(shop.text(screen, "pos-login-heading"), QStringLiteral("Bestelzuil starten"));
    screen.saveScreenshot(QStringLiteral("pos_shell_page_kiosk_gate"));

    // The back office replaces the ordering page for staff, and the till brings it back.
    shop.page->setNavigationTarget(VenquilNavigationTarget::rapportage);
    // A kiosk has no top bar to navigate with, so the target is set on the page state, and the
    // page has to follow it both ways.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-backoffice-page")); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("kiosk-sales-layout")));
    shop.page->setNavigationTarget(VenquilNavigationTarget::kassa);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kiosk-sales-layout")); }));

    // Without a signed-in staff member the gate's exit only shows the operator notice.
    ASSERT_TRUE(screen.click(QStringLiteral("pos-login-exit-app-button")));
    // Read straight after the click, when a refused exit and a lost click look the same. The
    // notice awaited next shows that the click did arrive.
    EXPECT_FALSE(shop.page->exitDialogOpen());
    EXPECT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("page-notice")); }));
    EXPECT_EQ(shop.text(screen, "page-notice-text"),
              QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."));
}

TEST(PosShellPageScreen, TheExitDialogCancelsOrEnds) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // Nobody is signed in here either, yet the exit opens its dialog: this is a till, and the
    // refusal in the kiosk case does not apply to it.
    PageScreen shop(false);
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
    // Attached before the first click, so a request sent too early, by opening or by cancelling,
    // would be counted too.
    QSignalSpy exits(shop.page.get(), &PosShellPageState::exitRequested);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-login-exit-app-button")); }));

    ASSERT_TRUE(screen.click(QStringLiteral("pos-login-exit-app-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("exit-cancel-button")); }));
    EXPECT_EQ(shop.text(screen, "exit-dialog-title"), QStringLiteral("Venquil afsluiten"));
    EXPECT_EQ(shop.text(screen, "exit-dialog-text"),
              QStringLiteral("Weet u zeker dat u Venquil wilt afsluiten?"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("exit-confirm-button")));
    screen.saveScreenshot(QStringLiteral("pos_shell_page_exit_dialog"));
    ASSERT_TRUE(screen.click(QStringLiteral("exit-cancel-button")));
    EXPECT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("exit-cancel-button")); }));
    EXPECT_EQ(exits.count(), 0);
    // Opening the dialog took a modal level; cancelling has to give it back, or the page would go
    // on as if something still lay over it.
    EXPECT_EQ(shop.page->modalDepth(), 0);

    // A second round in the same window: after a cancel the dialog has to open again, and the
    // count of 1 at the end is the confirm's alone.
    ASSERT_TRUE(screen.click(QStringLiteral("pos-login-exit-app-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("exit-confirm-button")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("exit-confirm-button")));
    EXPECT_EQ(exits.count(), 1);
}

TEST(PosShellPageScreen, ARunningCommandShowsTheLoadingBarAndItsFeedbackAfterwards) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    PageScreen shop;
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
    ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
    screen.settle();
    const PosProductView product = shop.plainProduct();
    ASSERT_FALSE(product.id.isEmpty());
    QCoro::waitFor(shop.reg.controller().addProduct(product));

    // A QCoro task runs at once up to its first suspension. Kept here and awaited only below, it
    // leaves the command half done, so the busy flag and the loading bar can be read in between
    // without a wait.
    auto parking = shop.reg.controller().parkCurrentOrder();
    EXPECT_TRUE(shop.reg.controller().state().isBusy());
    EXPECT_TRUE(screen.isShown(QStringLiteral("command-loading")));
    QCoro::waitFor(parking);
    EXPECT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("command-loading")); }));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("page-notice")); }));
    EXPECT_EQ(shop.text(screen, "page-notice-text"), QStringLiteral("Bon geparkeerd."));
    screen.saveScreenshot(QStringLiteral("pos_shell_page_notice"));
}

// The controller's pauses of a case: short ones pass at once; the result's own end waits until the case
// releases it (or a minute), so it never ends under the case's presses and no pause outlives the case.
struct HeldPauses {
    // Pauses that have begun and not yet ended; the case waits for 0 before it lets its shop go.
    int pending = 0;
    // Set by the case at its end; a long pause looks at it after each 20 ms slice.
    bool released = false;
};

// Waits in slices of 20 ms. Under 5 s one slice is enough whatever the length, so 800 ms takes
// about 20 ms; from 5 s up it goes round until `released` is set or 60 s have passed. `pauses` is
// a shared pointer taken by value, so the suspended coroutine keeps the counters alive by itself.
QCoro::Task<void> pauseUntilReleased(std::chrono::milliseconds duration, std::shared_ptr<HeldPauses> pauses) {
    ++pauses->pending;
    QElapsedTimer waited;
    waited.start();
    // The test stands at the end of the loop, so even the shortest pause goes through the event
    // loop once and never finishes inside the call.
    do {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(20);
        auto pausing = qCoro(timer).waitForTimeout();
        co_await pausing;
    } while (duration >= std::chrono::seconds(5) && !pauses->released && waited.elapsed() < 60'000);
    --pauses->pending;
}

// The receipt printer is a system printer. Its queue holds the job: "Print bon" on the result says the
// receipt waits in the printer's queue. The queue refuses it: the error dialog names the printer and its
// system printer. Both widths.
TEST(PosShellPageScreen, ASystemPrintersQueueHoldingOrRefusingTheReceiptIsSaidAsItIs) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // Shop, window and spooler state are made anew for each width; otherwise the first round's job
    // would spoil the count of exactly one below.
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        SCOPED_TRACE(size.width());
        PageScreen shop;
        venquil::sales_receipt_printer::useSpoolerReceiptPrinter(shop.reg.db, QStringLiteral("Bon_CUPS"));
        // The result stays long enough to press its buttons, until the case ends.
        const auto pauses = std::make_shared<HeldPauses>();
        // The lambda holds its own share of `pauses`, because the controller keeps it and calls it
        // whenever it needs to wait.
        shop.reg.controller().setSleep(
            [pauses](std::chrono::milliseconds duration) { return pauseUntilReleased(duration, pauses); });
        QmlScreenHarness screen(size);
        ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
        ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
        const PosProductView product = shop.plainProduct();
        ASSERT_FALSE(product.id.isEmpty());
        QCoro::waitFor(shop.reg.controller().addProduct(product));
        shop.page->_guardedOpenCheckout();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-method-cash")); }));
        // A click goes to a place on the screen, so the cash button is first moved to where it can
        // be hit; on the narrow page it may lie outside the visible part.
        ASSERT_TRUE(screen.swipeIntoView(QStringLiteral("checkout-method-cash")));
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-method-cash")));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-result")); }));
        // The result can be on screen before its buttons work, and a click on a disabled button
        // would be lost.
        ASSERT_TRUE(screen.waitForProperty(QStringLiteral("checkout-result-print"), "enabled", true));

        shop.reg.spooler->holdJobs(true);
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-result-print")));
        // Waits for the opening words only and compares the full sentence afterwards, so a change
        // further on in the wording fails with both texts printed and not as a timeout.
        ASSERT_TRUE(screen.waitFor([&] {
            return screen.isShown(QStringLiteral("page-notice")) &&
                   shop.text(screen, "page-notice-text")
                       .startsWith(QStringLiteral("Bon staat in de wachtrij"));
        })) << shop.text(screen, "page-notice-text").toStdString();
        // The queue took the job although nothing came out on paper: one job, so a held receipt is
        // not sent a second time.
        EXPECT_EQ(shop.reg.spooler->sentCount(), 1u);
        EXPECT_EQ(
            shop.text(screen, "page-notice-text"),
            QStringLiteral("Bon staat in de wachtrij van de printer: de printer drukt hem af zodra zijn "
                           "wachtrij weer loopt."));
        screen.saveScreenshot(QStringLiteral("pos_shell_page_receipt_in_queue_") +
                              QString::number(size.width()));

        // The same result is printed from again, which is possible because `pauseUntilReleased`
        // keeps it on screen. Only the queue's answer differs from the first press.
        shop.reg.spooler->refuseJobs(QStringLiteral("print.spooler_refused: De printerwachtrij weigert de "
                                                    "opdracht voor \"Bon_CUPS\": not accepting jobs"));
        // The first print has to be over, or the second press would meet a busy controller.
        ASSERT_TRUE(screen.waitFor([&] { return !shop.reg.controller().state().isBusy(); }));
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-result-print")));
        ASSERT_TRUE(screen.waitFor([&] {
            return screen.isShown(QStringLiteral("printer-error-dialog-close"));
        })) << shop.reg.controller().state().feedbackMessage().value_or(QString()).toStdString();
        EXPECT_EQ(shop.text(screen, "printer-error-dialog-title"),
                  QStringLiteral("Printerfout — Bon (Bon_CUPS)"));
        screen.settle();
        screen.saveScreenshot(QStringLiteral("pos_shell_page_receipt_refused_") +
                              QString::number(size.width()));
        // No pause outlives the case.
        pauses->released = true;
        // Done inside the loop, because the shop ends with each round: a pause still suspended
        // then would resume into a controller that no longer exists.
        ASSERT_TRUE(screen.waitFor([&] { return pauses->pending == 0; }));
    }
}

// A counter sale rung up, then "Nummer" on the tables sheet: the table found by its number gets the sale as
// a tap on its tile would book it, so the sale never stays open out of sight.
TEST(PosShellPageScreen, OpeningATableByNumberBooksTheOpenCounterSaleOntoIt) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    PageScreen shop;
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
    ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
    // A reference, so the waits below see the state as it changes; values to compare later, such
    // as `counterSale`, are copies.
    const PosShellState& state = shop.reg.controller().state();
    const PosProductView product = shop.plainProduct();
    ASSERT_FALSE(product.id.isEmpty());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("add-product-") + product.id); }));
    ASSERT_TRUE(screen.click(QStringLiteral("add-product-") + product.id));
    ASSERT_TRUE(shop.reg.waitUntil([&] { return state.receiptLines().size() == 1 && !state.isBusy(); }));
    // Kept to show afterwards that this very order moved to the table and that no second one was
    // opened beside it.
    const std::optional<QString> counterSale = state.activeOrderId();
    ASSERT_TRUE(counterSale);
    ASSERT_NE(state.activeOrderType(), QStringLiteral("table"));
    // Stands in for the input dialog and answers at once with `Tafel 3`. The page therefore has to
    // find `table-03` from a text with a word before the number.
    shop.page->setBillInputAsker([](QString, QVariantMap, QPointer<QObject>) -> QCoro::Task<QVariant> {
        co_return QVariant(QStringLiteral("Tafel 3"));
    });
    ASSERT_TRUE(screen.click(QStringLiteral("open-tables-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("tables-number-button")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("tables-number-button")));
    ASSERT_TRUE(shop.reg.waitUntil([&] {
        return state.activeTableId() == std::optional<QString>(QStringLiteral("table-03")) && !state.isBusy();
    }));
    // Same order, other type: the sale was booked onto the table with its one line, and the sheet
    // closed by itself.
    EXPECT_EQ(state.activeOrderId(), counterSale);
    EXPECT_EQ(state.activeOrderType(), QStringLiteral("table"));
    EXPECT_EQ(state.receiptLines().size(), 1);
    EXPECT_FALSE(screen.isShown(QStringLiteral("tables-sheet")));
}

// At 699 wide, "Tafels" tapped right after "Bewaar", while the save is still out: the bar stays usable and
// the tap is kept, so the tables sheet opens once the save has ended.
TEST(PosShellPageScreen, ATafelsTapWhileTheSaveGoesOutOpensTheSheetAfterIt) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    PageScreen shop;
    QmlScreenHarness screen(QSize(699, 720));
    ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
    ASSERT_TRUE(shop.waitUntilShown(screen, "compact-bottom-bar"));
    const PosShellState& state = shop.reg.controller().state();
    // The table and its product go in through the controller; the taps under test start with the
    // save.
    QCoro::waitFor(shop.reg.controller().openTable(QStringLiteral("table-01")));
    ASSERT_EQ(state.activeTableId(), std::optional<QString>(QStringLiteral("table-01")));
    QCoro::waitFor(shop.reg.controller().addProduct(shop.plainProduct()));
    ASSERT_TRUE(shop.reg.waitUntil([&] { return state.receiptLines().size() == 1 && !state.isBusy(); }));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("compacte-tafelbalk-bewaren")); }));

    // Once the save is busy, the register's database worker is held: its next steps stay out until let go.
    const auto release = std::make_shared<std::promise<void>>();
    // A promise can be fulfilled only once and a second `set_value` throws. This flag keeps the
    // guard from doing so when the case has already let the worker go.
    bool released = false;
    // Let go also when a step below fails, so the register can close.
    const auto letGo = qScopeGuard([&] {
        if (!released)
            release->set_value();
    });
    AppDatabase& database = shop.reg.session->dependencies().database;
    bool held = false;
    const QMetaObject::Connection holding =
        QObject::connect(&shop.reg.controller(), &PosShellController::stateChanged, [&] {
            // Acts on the first change that finds the controller busy and ignores the later ones:
            // `get_future` may be called only once on a promise.
            if (held || !state.isBusy())
                return;
            // Set before the job is queued, so a further state change cannot enter this part
            // again.
            held = true;
            // The job blocks the database worker at `wait`, so the save's next steps queue up
            // behind it. Its result is deliberately not awaited: that would block the case, which
            // has to go on to release it.
            [[maybe_unused]] auto waiting =
                database.run([until = release->get_future().share()](AppDatabase&) { until.wait(); });
        });
    ASSERT_TRUE(screen.click(QStringLiteral("compacte-tafelbalk-bewaren")));
    ASSERT_TRUE(shop.reg.waitUntil([&] { return held; }));
    // The lambda refers to locals of this case and has done its work, so the connection is cut
    // before the later state changes.
    QObject::disconnect(holding);
    ASSERT_TRUE(state.isBusy());
    EXPECT_TRUE(screen.property(QStringLiteral("bottom-tables-button"), "enabled").toBool());
    ASSERT_TRUE(screen.click(QStringLiteral("bottom-tables-button")));
    screen.settle();
    // With the worker still held the save cannot have ended, so a sheet on screen here would mean
    // that the tap had not waited for it.
    EXPECT_FALSE(screen.isShown(QStringLiteral("tables-sheet")));
    release->set_value();
    released = true;
    // The save has ended once no table is active and the controller is idle; only then is the kept
    // tap due.
    ASSERT_TRUE(shop.reg.waitUntil([&] { return state.activeTableId() == std::nullopt && !state.isBusy(); }));
    EXPECT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("tables-sheet")); }));
}

// Through "Tafels": a table opened and left empty for another is free again on the sheet at once; the
// table kept with a dish says where the order went when this register has no kitchen screen. Both widths.
TEST(PosShellPageScreen, AnEmptyTableLeftIsFreeAndTheKeepSaysWhereTheOrderWent) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        SCOPED_TRACE(size.width());
        PageScreen shop;
        QmlScreenHarness screen(size);
        ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
        ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
        screen.settle();
        const QString suffix = QStringLiteral("_%1x720").arg(size.width());
        // Takes whichever tables button the current width shows, so the steps below read the same
        // for both widths.
        const auto openSheet = [&] {
            const QString button = screen.isShown(QStringLiteral("open-tables-button"))
                                       ? QStringLiteral("open-tables-button")
                                       : QStringLiteral("bottom-tables-button");
            return screen.click(button) &&
                   screen.waitFor([&] { return screen.isShown(QStringLiteral("tables-sheet")); });
        };
        // True only when the tile was there to tap, the sheet closed, the table became the active
        // one and the controller came to rest. The chain stops at the first step that fails.
        const auto tapTable = [&](const QString& id) {
            const QString tile = QStringLiteral("tables-tile-") + id;
            return screen.waitFor([&] { return screen.isShown(tile); }) && screen.click(tile) &&
                   screen.waitFor([&] { return !screen.isShown(QStringLiteral("tables-sheet")); }) &&
                   shop.reg.waitUntil([&] {
                       return shop.reg.controller().state().activeTableId() == std::optional<QString>(id) &&
                              !shop.reg.controller().state().isBusy();
                   });
        };
        // Reads the badge from the sheet's model, so the sheet must be open: there is no model
        // without it. An unknown id gives an empty map and thus an empty badge text, which fails
        // the comparison.
        const auto tile = [&](const QString& id) {
            for (const QVariant& entry : shop.page->tablesSheet()->tiles())
                if (entry.toMap().value(QStringLiteral("id")).toString() == id)
                    return entry.toMap();
            return QVariantMap();
        };

        ASSERT_TRUE(openSheet());
        ASSERT_TRUE(tapTable(QStringLiteral("table-01")));
        ASSERT_TRUE(openSheet());
        screen.settle();
        // Table 01 has no lines yet and still counts as taken, merely because it is open here.
        EXPECT_EQ(tile(QStringLiteral("table-01")).value(QStringLiteral("badgeText")).toString(),
                  QStringLiteral("Bezet"));
        ASSERT_TRUE(tapTable(QStringLiteral("table-02")));
        ASSERT_TRUE(shop.reg.waitUntil([&] {
            for (const PosTableView& table : shop.reg.controller().state().tables())
                if (table.id == QLatin1String("table-01"))
                    return table.status != QLatin1String("occupied");
            // A list without table 01 counts as not free yet, so the wait goes on and does not
            // pass on a list still being filled.
            return false;
        }));
        ASSERT_TRUE(openSheet());
        screen.settle();
        EXPECT_EQ(tile(QStringLiteral("table-01")).value(QStringLiteral("badgeText")).toString(),
                  QStringLiteral("Vrij"));
        screen.saveScreenshot(QStringLiteral("pos_shell_page_empty_table_left") + suffix);
        shop.page->_closeTablesSheet();
        screen.settle();

        PosProductView tosti;
        for (const PosProductView& candidate : shop.reg.controller().state().products())
            if (candidate.id == QLatin1String("prod-tosti"))
                tosti = candidate;
        ASSERT_FALSE(tosti.id.isEmpty());
        // The dish's group prints on a kitchen printer through its print category; no kitchen screen set.
        venquil::testing::FakeEscPosPrinter kitchen;
        shop.reg.db.run([port = kitchen.port()](AppDatabase& d) {
            const QDateTime at = venquil::testing::salesCommandTime();
            NetworkPrinterRoutingConfigV2 routing;
            NetworkPrinterSlotV1 slot;
            slot.id = QStringLiteral("keuken");
            slot.label = QStringLiteral("Keuken");
            slot.host = QStringLiteral("127.0.0.1");
            slot.port = port;
            routing.printers.push_back(slot);
            PrintRoutingSettingEntry row;
            row.id = QStringLiteral("default");
            row.printOrderTicketsOnTableBooking = true;
            row.revenueGroupTargetMapping = Json::object();
            row.extendedRoutingJson = routing.encode();
            // The route has several links: group `rev-food` leads to category `cat-keuken`, and
            // that category, stored below, names the printer role `p1`. The slot above points at
            // this case's own fake printer on loopback.
            row.revenueGroupPrintCategoryJson = QStringLiteral(R"({"rev-food":"cat-keuken"})");
            row.orderTicketArticleStyle = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
            row.orderTicketHighlightStyle = QStringLiteral("geen");
            row.updatedAt = at;
            PrintRoutingSettingsRepository(d).upsert(row);
            // The print targets a save of the printer derives; the retry pump's print reads them.
            for (const PrintTargetEntry& target : ApparaatPrintroutes::afleiden(routing, at))
                PrintTargetRepository(d).upsert(target);
            PrintCategoryRepository(d).upsert({.id = "cat-keuken",
                                               .tenantId = venquil::testing::kSalesTenant,
                                               .name = "Keuken",
                                               .printEnabled = true,
                                               .withinCategorySort = "tap_order",
                                               .createdAt = at,
                                               .updatedAt = at,
                                               .printerRoleKeys = {"p1"}});
        });
        // Table 02 is still the active one after the sheet was closed, so the tosti is booked
        // there and the keep sends its ticket.
        QCoro::waitFor(shop.reg.controller().addProduct(tosti));
        QCoro::waitFor(shop.reg.controller().suspendActiveTableOrder());
        const QString kept =
            QStringLiteral("Tafel bewaard. Bestelling naar de printer gestuurd, niet naar een "
                           "keukenscherm: op deze kassa is geen keukenscherm ingesteld "
                           "(Instellingen).");
        EXPECT_TRUE(screen.waitFor([&] {
            return screen.isShown(QStringLiteral("page-notice")) &&
                   shop.text(screen, "page-notice-text") == kept;
        })) << shop.text(screen, "page-notice-text").toStdString();
        screen.settle();
        screen.saveScreenshot(QStringLiteral("pos_shell_page_kept_printer_only") + suffix);

        // The kitchen printer refuses the next ticket: the notice says it did not print.
        kitchen.setMode(venquil::testing::FakeEscPosPrinter::Mode::refuse);
        // Goes to table 01, left free above, so the refused ticket belongs to another order than
        // the one that has just been sent.
        ASSERT_TRUE(openSheet());
        ASSERT_TRUE(tapTable(QStringLiteral("table-01")));
        QCoro::waitFor(shop.reg.controller().addProduct(tosti));
        QCoro::waitFor(shop.reg.controller().suspendActiveTableOrder());
        const QString failed =
            QStringLiteral("Keukenbon niet afgedrukt: de printer gaf een fout. De bon staat in "
                           "Printbeheer voor een nieuwe poging.");
        // The failure is known only after a print attempt has run its course, hence 30 s and not
        // the usual limit.
        EXPECT_TRUE(screen.waitFor(
            [&] {
                return screen.isShown(QStringLiteral("page-notice")) &&
                       shop.text(screen, "page-notice-text") == failed;
            },
            30000))
            << shop.text(screen, "page-notice-text").toStdString();
        screen.settle();
        // The failure has to replace the message that the order was sent; the two together would
        // contradict each other.
        EXPECT_FALSE(
            shop.text(screen, "page-notice-text").contains(QStringLiteral("naar de printer gestuurd")));
        screen.saveScreenshot(QStringLiteral("pos_shell_page_kitchen_ticket_failed") + suffix);
    }
}

// Escape on a physical keyboard closes the drawer, the tables sheet and the return sheet, as a tap beside
// them would; over the checkout it does nothing.
TEST(PosShellPageScreen, EscapeClosesTheDrawerAndTheSheetsButNotTheCheckout) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        SCOPED_TRACE(size.width());
        PageScreen shop;
        QmlScreenHarness screen(size);
        ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
        ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
        screen.settle();
        // The key goes to the window and not to one item, so the page itself has to decide what
        // Escape closes.
        const auto escape = [&] { QTest::keyClick(&screen.view(), Qt::Key_Escape); };

        shop.page->_openFullMenu();
        ASSERT_TRUE(shop.page->drawerOpen());
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("menu-item-afsluiten")); }));
        escape();
        // No wait here: the key click is delivered before `escape` returns and the drawer's flag
        // has to change with it. The sheets below get a wait, as they may still have an ending to
        // run.
        EXPECT_FALSE(shop.page->drawerOpen());

        shop.page->_openTables();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("tables-sheet")); }));
        escape();
        EXPECT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("tables-sheet")); }));
        // The sheet's model has to go too, not just its drawing; the next opening starts with a
        // fresh one.
        EXPECT_EQ(shop.page->tablesSheet(), nullptr);

        shop.page->_openLinkedRetourModal();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("retour-bonnummer")); }));
        escape();
        EXPECT_TRUE(shop.reg.waitUntil([&] { return shop.page->linkedRetourSheet() == nullptr; }));
        // The drawer and both sheets have given back their modal levels, so the checkout that
        // follows opens over a clear page.
        EXPECT_TRUE(shop.reg.waitUntil([&] { return shop.page->modalDepth() == 0; }));

        // Over the checkout Escape is no way out: it stays open.
        QCoro::waitFor(shop.reg.controller().addProduct(shop.plainProduct()));
        shop.page->_guardedOpenCheckout();
        ASSERT_TRUE(shop.reg.waitUntil([&] { return shop.page->checkoutPanelOpen(); }));
        escape();
        // The condition is never true, so this just runs the event loop for 100 ms. A checkout
        // that closed a moment late would otherwise go unnoticed by the next check.
        shop.reg.waitUntil([] { return false; }, 100);
        EXPECT_TRUE(shop.page->checkoutPanelOpen());
        EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
    }
}

// "Print bon" holds the result until "Sluiten"; a tap on a product beside the panel meanwhile ends the result
// and rings the product up on a new bill, instead of being swallowed.
TEST(PosShellPageScreen, AProductTappedBesideAHeldResultEndsItAndCounts) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    PageScreen shop;
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
    ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
    screen.settle();
    PosShellController& c = shop.reg.controller();
    // The result's own time, 3 s here; the controller's other waits short.
    c.setSleep([](std::chrono::milliseconds duration) -> QCoro::Task<void> {
        QTimer timer;
        timer.setSingleShot(true);
        // Waits of 5 s and more become 3 s and the shorter ones 20 ms. Unlike in
        // `pauseUntilReleased`, nothing here keeps a long wait open, so the result would end by
        // itself if the print did not hold it.
        timer.start(duration >= std::chrono::seconds(5) ? 3000 : 20);
        auto pausing = qCoro(timer).waitForTimeout();
        co_await pausing;
    });
    const PosProductView product = shop.plainProduct();
    QCoro::waitFor(c.addProduct(product));
    ASSERT_TRUE(
        shop.reg.waitUntil([&] { return c.state().receiptLines().size() == 1 && !c.state().isBusy(); }));
    // The paid order's id, copied now, because the tap at the end should start another order.
    const std::optional<QString> paidOrder = c.state().activeOrderId();
    shop.page->_guardedOpenCheckout();
    ASSERT_TRUE(shop.reg.waitUntil([&] { return shop.page->checkoutPanelOpen() && !c.state().isBusy(); }));
    c.applyQuickCashAmount();
    QCoro::waitFor(c.selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                    QStringLiteral("manual")));
    // The result can stay away for several reasons, so a failure prints whether the state has it,
    // the last error and whether the panel is open.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-result-print")); }))
        << c.state().checkoutResultVisible() << " "
        << c.state().errorMessage().value_or(QString()).toStdString() << " "
        << shop.page->checkoutPanelOpen();
    ASSERT_TRUE(screen.click(QStringLiteral("checkout-result-print")));
    ASSERT_TRUE(shop.reg.waitUntil([&] { return !c.state().isBusy(); }));
    // This register has no printer: its error is closed first.
    if (screen.waitFor([&] { return screen.isShown(QStringLiteral("printer-error-dialog-close")); }, 2000)) {
        ASSERT_TRUE(screen.click(QStringLiteral("printer-error-dialog-close")));
    }
    // Waited for whether or not the dialog came: left on screen, it would take the click meant for
    // the product.
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("printer-error-dialog")); }));
    EXPECT_TRUE(c.state().checkoutResultVisible());

    // A product tile the panel leaves uncovered.
    const QQuickItem* frame = screen.find(QStringLiteral("checkout-frame"));
    ASSERT_NE(frame, nullptr);
    // The panel's rectangle in window coordinates, the same ones the tile centres are mapped to
    // below.
    const QRectF covered = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
    std::optional<PosProductView> beside;
    QPointF centre;
    for (const PosProductView& candidate : c.state().products()) {
        QQuickItem* tile = screen.find(QStringLiteral("add-product-") + candidate.id);
        // Skips tiles that were never built or are hidden, and products that one tap might not
        // ring up at a fixed price.
        if (!tile || !tile->isVisible() || candidate.isWeightBased || candidate.allowOpenPrice ||
            candidate.priceCents <= 0)
            continue;
        const QPointF at = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
        // The centre has to lie off the panel and inside the 1280 by 720 window, since a tile
        // scrolled out of view also has a position. With a panel covering x 800 to 1280 over the
        // full height, a tile centred at (300, 200) is taken and one at (900, 200) is not.
        if (!covered.contains(at) && at.x() > 0 && at.y() > 0 && at.x() < 1280 && at.y() < 720) {
            beside = candidate;
            centre = at;
            break;
        }
    }
    ASSERT_TRUE(beside) << "no product tile beside the panel";
    screen.saveScreenshot(QStringLiteral("checkout_result_held_1280x720"));
    // Clicks a point in the window, so whatever lies on top there receives it, as with a finger.
    // An invisible layer that swallowed the tap would make the case fail.
    QTest::mouseClick(&screen.view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());

    ASSERT_TRUE(shop.reg.waitUntil([&] {
        return !shop.page->checkoutPanelOpen() && c.state().receiptLines().size() == 1 && !c.state().isBusy();
    }));
    EXPECT_FALSE(c.state().checkoutResultVisible());
    // The paid bill had one line as well, so the line count alone could not tell the two apart;
    // the order id and the product name do.
    EXPECT_NE(c.state().activeOrderId(), paidOrder);
    EXPECT_EQ(c.state().receiptLines().front().name, beside->name);
    screen.settle();
    screen.saveScreenshot(QStringLiteral("checkout_result_ended_by_product_1280x720"));
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

// The operator's account signed in on another device: this register signs out and its sign-in screen says
// why until someone signs in here again.
TEST(PosShellPageScreen, ASessionTakenElsewhereIsSaidOnTheSignInScreen) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        SCOPED_TRACE(size.width());
        PageScreen shop;
        QmlScreenHarness screen(size);
        ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
        ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
        // `value` throws when nobody is signed in, so the case cannot go on with an empty id.
        const QString operatorId = shop.reg.session->settings().userContext().userId.value();
        // The id must be the operator's own: a revoke that names another user leaves the one at
        // the register signed in.
        shop.page->onSessionRevoked(operatorId, QStringLiteral("keukenscherm-1"), std::nullopt);
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-login-afgemeld")); }));
        // Expected from the same empty third value that the revoke carried, so the wording has one
        // source and is not repeated here.
        EXPECT_EQ(shop.text(screen, "pos-login-afgemeld"), hubAfgemeldMelding(std::nullopt));
        screen.settle();
        screen.saveScreenshot(QStringLiteral("login_gate_session_taken_elsewhere_%1x720").arg(size.width()));
        // Signed in again: the message is gone.
        shop.reg.signIn();
        // Signing in and out again the ordinary way brings the gate back without a reason to give.
        // Its heading is awaited first, since the missing message means nothing until the gate is
        // there.
        ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
        shop.reg.session->auth().logout();
        ASSERT_TRUE(screen.waitFor([&] {
            return screen.isShown(QStringLiteral("pos-login-heading")) ||
                   screen.isShown(QStringLiteral("pos-login-subheading"));
        }));
        EXPECT_FALSE(screen.isShown(QStringLiteral("pos-login-afgemeld")));
    }
}

// The operator's account deactivated (from the main register, or here): the register signs out by itself
// and its sign-in screen says why, as for a session taken elsewhere.
TEST(PosShellPageScreen, ADeactivatedOperatorIsToldWhyOnTheSignInScreen) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        SCOPED_TRACE(size.width());
        PageScreen shop;
        QmlScreenHarness screen(size);
        ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
        ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
        const QString operatorId = shop.reg.session->settings().userContext().userId.value();
        shop.reg.deps->database
            .run([operatorId](AppDatabase& d) {
                // The flag is changed by plain SQL, so `noteWrite` names the table afterwards to
                // let those who watch it hear of the change. Nothing is called on the page: the
                // register has to find out by itself.
                d.connection().execute("UPDATE local_users SET is_active = 0 WHERE id = ?", operatorId);
                d.connection().noteWrite(QStringLiteral("local_users"));
            })
            .waitForFinished();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-login-afgemeld")); }));
        EXPECT_EQ(shop.text(screen, "pos-login-afgemeld"),
                  QString::fromUtf8(PosShellSession::kAfgemeldAccountNietActief));
        // The message alone could be drawn over a session that goes on; the missing user id shows
        // that the operator is really signed out.
        EXPECT_FALSE(shop.reg.session->settings().userContext().userId);
        screen.settle();
        screen.saveScreenshot(QStringLiteral("login_gate_operator_deactivated_%1x720").arg(size.width()));
    }
}

// A table named by its number alone: the narrow register's bill strip reads "Tafel 8" where "Totaal" stands,
// not a bare figure.
TEST(PosShellPageScreen, TheNarrowBillStripNamesATableCalledByItsNumber) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    PageScreen shop;
    shop.reg.db.run([](AppDatabase& d) {
        TableRepository tables(d);
        std::optional<TableFoundationEntry> table = tables.findById(QStringLiteral("table-05"));
        ASSERT_TRUE(table);
        table->name = QStringLiteral("8");
        tables.update(*table);
    });
    PosShellController& c = shop.reg.controller();
    // The name was changed in the database only, so the controller reads its tables again before
    // it opens this one.
    QCoro::waitFor(c.refreshTables());
    QCoro::waitFor(c.openTable(QStringLiteral("table-05")));
    QCoro::waitFor(c.addProduct(shop.plainProduct()));
    ASSERT_TRUE(
        shop.reg.waitUntil([&] { return c.state().receiptLines().size() == 1 && !c.state().isBusy(); }));
    // The window comes after the bill is ready, so the strip has its table and its line from its
    // first drawing.
    QmlScreenHarness screen(QSize(699, 720));
    ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
    ASSERT_TRUE(shop.waitUntilShown(screen, "compacte-bonstrook-label"));
    EXPECT_EQ(shop.text(screen, "compacte-bonstrook-label"), QStringLiteral("Tafel 8"));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("compact_strip_table_by_number_699x720"));
}

// The screensaver over the till, wide and narrow: a wheel turn over the product grid and a tap on the top
// bar's menu button each only close it; the grid does not scroll and the drawer does not open.
TEST(PosShellPageScreen, AWheelTurnOrATapOnTheTopBarOnlyClosesTheScreensaver) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        SCOPED_TRACE(size.width());
        PageScreen shop;
        QmlScreenHarness screen(size);
        ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
        ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
        // Both ways run on one page, so the screensaver also has to come back after it was closed
        // once.
        for (const bool wheel : {true, false}) {
            SCOPED_TRACE(wheel ? "wheel" : "top bar");
            shop.page->setScreensaverVisible(true);
            ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kiosk-screensaver")); }));
            screen.settle();
            if (wheel)
                screen.saveScreenshot(QStringLiteral("screensaver_%1x720").arg(size.width()));
            QQuickItem* grid = screen.find(QStringLiteral("product-grid"));
            ASSERT_NE(grid, nullptr);
            // Compared for equality afterwards: even a small scroll would mean that the turn had
            // reached the grid beneath.
            const qreal gridAt = grid->property("contentY").toReal();
            if (wheel) {
                const QPointF at = grid->mapToScene(QPointF(grid->width() / 2, grid->height() / 2));
                // Qt counts 120 to a notch, so -360 is three notches down, enough to move a grid
                // that receives them. The turn is aimed at the middle of the grid.
                QWheelEvent turn(at, screen.view().mapToGlobal(at), QPoint(), QPoint(0, -360), Qt::NoButton,
                                 Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(&screen.view(), &turn);
            } else {
                ASSERT_TRUE(screen.click(QStringLiteral("topbar-menu-button")));
            }
            screen.settle();
            EXPECT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("kiosk-screensaver")); }));
            // A scroll or an opening drawer might start late; 300 ms gives it time to show before
            // the two checks.
            QTest::qWait(300);
            EXPECT_EQ(grid->property("contentY").toReal(), gridAt);
            EXPECT_FALSE(shop.page->drawerOpen());
        }
        // Without the screensaver the same tap acts again.
        ASSERT_TRUE(screen.click(QStringLiteral("topbar-menu-button")));
        // Shows that the screensaver had taken the earlier tap and that the menu button itself
        // does work.
        EXPECT_TRUE(screen.waitFor([&] { return shop.page->drawerOpen(); }));
    }
}

// A register left alone for hours draws (almost) nothing: the sales page, the sign-in screen and the kitchen
// display draw no frame at rest, and the screensaver only the steps of its pulse (ten a second), never a
// frame for every refresh of the screen.
TEST(PosShellPageScreen, AtRestItDrawsNoFrameItDoesNotNeed) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    struct Case {
        const char* name;
        bool signedIn;
        QString deviceType;
        bool screensaver;
        const char* shown;
        // Used twice: to tell when the page has come to rest and, times the seconds measured, as
        // the limit it is judged by.
        int maxFramesPerSecond;
    };
    const Case cases[] = {
        {"sales page", true, QStringLiteral("pos"), false, "pos-sales-layout", 1},
        {"sign-in", false, QStringLiteral("pos"), false, "pos-login-gate", 1},
        {"kitchen display", false, QStringLiteral("kds"), false, "kds-shell-page", 1},
        // Ten steps a second, with room for a slow machine's late frames; every-frame drawing gives 60.
        {"screensaver", true, QStringLiteral("pos"), true, "kiosk-screensaver", 14},
    };
    // Over three seconds a still page may draw 3 frames and the screensaver 42. Ten steps a second
    // make 30, while a frame for every refresh at 60 a second would make 180.
    constexpr int kSeconds = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made for the till cases as well, so the loop has one shape; it comes before the shop
        // because it has to outlive the page.
        LoopbackKitchenService kitchen;
        PageScreen shop(c.signedIn, c.deviceType);
        QmlScreenHarness screen(QSize(1280, 720));
        ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
        if (c.screensaver) {
            // The till has to be there first, so that the screensaver is measured over a loaded
            // page.
            ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
            shop.page->setScreensaverVisible(true);
        }
        ASSERT_TRUE(shop.waitUntilShown(screen, c.shown));
        // What the start-up still draws (fonts, a first image, late work on a busy machine) is no rest: the
        // count starts after a second as quiet as the bound, within ten (the screensaver's pulse never is).
        QTest::qWait(500);
        screen.settle();
        // Measures one second at a time and leaves at the first one within the bound, after ten at
        // the latest. Running out of tries is no failure in itself: the count that follows
        // decides.
        for (int waited = 0; !c.screensaver && waited < 10; ++waited)
            if (screen.framesDrawnDuring(1000) <= c.maxFramesPerSecond)
                break;
        const int frames = screen.framesDrawnDuring(kSeconds * 1000);
        EXPECT_LE(frames, kSeconds * c.maxFramesPerSecond) << frames << " frames in " << kSeconds << " s";
    }
}
} // namespace pos_shell_page_screen_test
