// The kitchen display page offscreen over a real kitchen display service on a temporary register database,
// listening on 127.0.0.1: start-up into the connection instructions, tickets from the engine in the header
// and the grid, the archive button and its sheet, the language switch, the start error and a blocked port.

#include "app/kds/kds_archive_model.h"
#include "app/kds/kds_page_rules.h"
#include "app/pos_shell/session/location_info.h"
#include "core/database/sql/connection.h"
#include "core/kitchen/kds_screen_controller.h"
#include "core/kitchen/kitchen_engine.h"
#include "kds_page_rig.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QTcpServer>

#include <vector>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_page_screen_test {

using namespace venquil::kds_page_rig;
using namespace venquil::kds_test_orders;
using venquil::testing::QmlScreenHarness;

struct PageScreen {
    explicit PageScreen(quint16 listenPort = 0, QSize size = QSize(1280, 720))
        : device(listenPort), screen(size) {}
    // The cards' colour and border animations end while their screen still exists.
    ~PageScreen() { QTest::qWait(500); }

    bool load() { return loadKdsPage(screen, device); }
    KdsShellPageState* page() { return kdsPageState(screen); }
    QString text(const char* objectName) {
        return screen.property(QString::fromLatin1(objectName), "text").toString();
    }
    bool shown(const char* objectName) { return screen.isShown(QString::fromLatin1(objectName)); }
    bool waitReady() {
        return screen.waitFor([&] { return page() && (page()->isReady() || page()->startError()); }, 10000);
    }

    KdsDevice device;
    QmlScreenHarness screen;
};

// Whether the item is shown and lies whole inside the window.
bool wholeOnScreen(QmlScreenHarness& screen, const char* objectName) {
    QQuickItem* item = screen.find(QString::fromLatin1(objectName));
    if (!item || !screen.isShown(QString::fromLatin1(objectName)) || item->width() <= 0)
        return false;
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRectF window(0, 0, screen.view().width(), screen.view().height());
    return window.contains(box.adjusted(0.5, 0.5, -0.5, -0.5));
}

TEST(KdsPageScreen, StartsIntoTheInstructionsThenShowsTicketsAndTheArchive) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    PageScreen kds;
    ASSERT_TRUE(kds.load()) << kds.screen.errors().toStdString();
    ASSERT_TRUE(kds.waitReady());
    KdsShellPageState& page = *kds.page();
    ASSERT_EQ(page.startError(), std::nullopt);
    ASSERT_TRUE(kds.device.service().isListening());
    const int port = kds.device.service().listeningPort();
    kds.screen.settle();

    // A fresh main screen: the connection instructions, one line per local address.
    EXPECT_EQ(page.body(), "empty");
    EXPECT_TRUE(kds.shown("kds-connect-instructions"));
    EXPECT_FALSE(kds.shown("kds-idle-clock"));
    EXPECT_FALSE(kds.shown("kds-spinner"));
    const QStringList addresses = KdsService::localIpAddresses();
    EXPECT_EQ(kds.shown("kds-connect-box"), !addresses.isEmpty());
    for (int i = 0; i < addresses.size(); ++i)
        EXPECT_EQ(kds.text(QStringLiteral("kds-connect-address-%1").arg(i).toLatin1().constData()),
                  addresses[i] + QStringLiteral("  ·  poort ") + QString::number(port));
    EXPECT_EQ(kds.text("kds-schermnaam"), "Keuken");
    EXPECT_EQ(kds.text("kds-open-chip-text"), "0 open");
    EXPECT_FALSE(kds.shown("kds-avg-chip"));
    EXPECT_FALSE(kds.screen.property(QStringLiteral("kds-archive-button"), "enabled").toBool());
    EXPECT_FALSE(kds.shown("kds-archive-badge"));
    EXPECT_EQ(kds.text("kds-verbinding-pil-text"),
              (addresses.isEmpty() ? QStringLiteral("…") : addresses.first()) + QLatin1Char(':') +
                  QString::number(port));
    EXPECT_FALSE(kds.shown("kds-hoofdkassa-pil"));
    kds.screen.saveScreenshot(QStringLiteral("kds_page_empty_nl"));

    // A ticket over the listener: activity, so the empty body turns to the idle clock.
    ASSERT_TRUE(kdsSendPayload(static_cast<quint16>(port), "x"));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown("kds-idle-clock"); }));
    EXPECT_EQ(kds.text("kds-idle-clock-time"), "12:00");

    // Two tickets fed into the engine: 125 s and 185 s old.
    KitchenEngine& engine = kds.device.service().engine();
    kdsFeed(engine,
            {kdsTableOrder(QStringLiteral("ko-a"), QStringLiteral("12"), QStringLiteral("7"), 185),
             kdsCounterOrder(QStringLiteral("ko-b"), QStringLiteral("31"), QStringLiteral("Jansen"), 65)});
    ASSERT_TRUE(kds.screen.waitFor([&] { return page.visibleOrders().size() == 2; }));
    kds.screen.settle();
    EXPECT_EQ(page.body(), "grid");
    EXPECT_TRUE(page.isFlashing(QStringLiteral("ko-a")));
    EXPECT_EQ(kds.text("kds-open-chip-text"), "2 open");
    EXPECT_TRUE(kds.shown("kds-avg-chip"));
    EXPECT_EQ(kds.text("kds-avg-chip-text"), "gem. 2:05");
    EXPECT_TRUE(kds.shown("kds-order-grid"));
    EXPECT_FALSE(kds.shown("kds-empty-state"));
    QTest::qWait(400);
    kds.screen.saveScreenshot(QStringLiteral("kds_page_tickets_nl"));

    // One finished order: the archive button and its badge.
    kds.device.service().controller().readyAllLines(QStringLiteral("ko-a"));
    ASSERT_TRUE(kds.screen.waitFor([&] { return page.finishedOrders().size() == 1; }));
    EXPECT_EQ(page.visibleOrders().size(), 1u);
    EXPECT_TRUE(kds.screen.property(QStringLiteral("kds-archive-button"), "enabled").toBool());
    EXPECT_TRUE(kds.shown("kds-archive-badge"));
    EXPECT_EQ(kds.text("kds-archive-badge-text"), "1");
    EXPECT_EQ(kds.text("kds-avg-chip-text"), "gem. 1:05");

    // The sheet lists it; "Terug in bereiding" brings it back onto the grid and closes the sheet.
    ASSERT_TRUE(kds.screen.click(QStringLiteral("kds-archive-button")));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown("kds-archive-row-ko-a"); }));
    EXPECT_EQ(kds.text("kds-archive-title"), "Afgeronde bonnen");
    EXPECT_EQ(kds.text("kds-archive-number-ko-a"), "ORDER: 7");
    EXPECT_EQ(kds.text("kds-archive-subtitle-ko-a"), "Klaar voor uitgifte sinds 12:00");
    kds.screen.saveScreenshot(QStringLiteral("kds_page_archive_nl"));
    ASSERT_TRUE(kds.screen.click(QStringLiteral("kds-archive-back-ko-a")));
    ASSERT_TRUE(kds.screen.waitFor([&] { return !kds.shown("kds-archive-sheet"); }));
    ASSERT_TRUE(kds.screen.waitFor([&] { return page.visibleOrders().size() == 2; }));
    EXPECT_FALSE(kds.screen.property(QStringLiteral("kds-archive-button"), "enabled").toBool());

    // A served order is recalled from the sheet.
    kds.device.service().controller().readyAllLines(QStringLiteral("ko-b"));
    kds.device.service().controller().serveOrder(QStringLiteral("ko-b"));
    ASSERT_TRUE(kds.screen.waitFor([&] { return page.finishedOrders().size() == 1; }));
    ASSERT_TRUE(kds.screen.click(QStringLiteral("kds-archive-button")));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown("kds-archive-back-ko-b"); }));
    EXPECT_EQ(kds.text("kds-archive-subtitle-ko-b"), "Uitgegeven 12:00");
    EXPECT_FALSE(kds.shown("kds-archive-serve-ko-b"));
    ASSERT_TRUE(kds.screen.click(QStringLiteral("kds-archive-back-ko-b")));
    ASSERT_TRUE(kds.screen.waitFor([&] {
        return kds.device.service().engine().order(QStringLiteral("ko-b"))->status !=
               KitchenOrderStatus::served;
    }));
    EXPECT_EQ(kds.device.service().engine().order(QStringLiteral("ko-b"))->servedAt, std::nullopt);
    EXPECT_TRUE(kds.screen.errors().isEmpty()) << kds.screen.errors().toStdString();
}

TEST(KdsPageScreen, TheLanguageSwitchStoresTheLanguageAndTheHeaderFollows) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    PageScreen kds;
    ASSERT_TRUE(kds.load()) << kds.screen.errors().toStdString();
    ASSERT_TRUE(kds.waitReady());
    EXPECT_EQ(kds.text("kds-language-button"), "NL");

    ASSERT_TRUE(kds.screen.click(QStringLiteral("kds-language-button")));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.text("kds-language-button") == "EN"; }));
    EXPECT_EQ(kds.device.storedSettings().uiLanguage, "en");
    EXPECT_EQ(kds.text("kds-schermnaam"), "Kitchen");
    EXPECT_EQ(kds.page()->header().value(QStringLiteral("archiveTooltip")).toString(), "Completed tickets");
    EXPECT_EQ(kds.page()->header().value(QStringLiteral("settingsTooltip")).toString(), "Settings");
    kds.screen.settle();
    kds.screen.saveScreenshot(QStringLiteral("kds_page_empty_en"));
    kdsFeed(kds.device.service().engine(),
            {kdsTableOrder(QStringLiteral("ko-e"), QStringLiteral("3"), QStringLiteral("2"), 125)});
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.page()->visibleOrders().size() == 1; }));
    EXPECT_EQ(kds.text("kds-avg-chip-text"), "avg 2:05");
    QTest::qWait(400);
    kds.screen.saveScreenshot(QStringLiteral("kds_page_tickets_en"));

    ASSERT_TRUE(kds.screen.click(QStringLiteral("kds-language-button")));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.text("kds-language-button") == "NL"; }));
    EXPECT_EQ(kds.device.storedSettings().uiLanguage, "nl");
    EXPECT_EQ(kds.text("kds-schermnaam"), "Keuken");
    EXPECT_EQ(kds.text("kds-avg-chip-text"), "gem. 2:05");
}

// Every header item stays on the screen, whole, at every window size the program runs at (sizes above 200);
// the settings button, the only way out of kitchen mode, opens the settings at each.
TEST(KdsPageScreen, EveryHeaderItemStaysOnTheScreenAtEverySize) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    struct Case {
        QSize size;
        const char* name;
        bool switchesInMenu;
    };
    const Case cases[] = {
        {QSize(1280, 720), "kds_header_1280", false}, {QSize(699, 720), "kds_header_699", false},
        {QSize(420, 720), "kds_header_420", false},   {QSize(320, 480), "kds_header_320", true},
        {QSize(201, 400), "kds_header_201", true},
    };
    // The register's business and location, as its start-up makes them known (the holder is the process's).
    struct KnownNames {
        LocationInfo before = locationInfoProvider().value();
        KnownNames() {
            locationInfoProvider().setValue(
                LocationInfo{QStringLiteral("Eetcafé De Linde"), QStringLiteral("Centrum")});
        }
        ~KnownNames() { locationInfoProvider().setValue(before); }
    } names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageScreen kds(0, c.size);
        ASSERT_TRUE(kds.load()) << kds.screen.errors().toStdString();
        ASSERT_TRUE(kds.waitReady());
        // A busy header: two tickets (the average chip) and a long screen name.
        KitchenEngine& engine = kds.device.service().engine();
        kdsFeed(
            engine,
            {kdsTableOrder(QStringLiteral("ko-a"), QStringLiteral("12"), QStringLiteral("7"), 185),
             kdsCounterOrder(QStringLiteral("ko-b"), QStringLiteral("31"), QStringLiteral("Jansen"), 65)});
        ASSERT_TRUE(kds.screen.waitFor([&] { return kds.page()->visibleOrders().size() == 2; }));
        kds.screen.settle();
        QTest::qWait(400);
        kds.screen.saveScreenshot(QString::fromLatin1(c.name));

        for (const char* item :
             {"kds-schermnaam", "kds-open-chip", "kds-avg-chip", "kds-verbinding-pil", "kds-settings-button"})
            EXPECT_TRUE(wholeOnScreen(kds.screen, item)) << item;
        EXPECT_GT(kds.screen.find(QStringLiteral("kds-schermnaam"))->width(), 10);
        // Under the title: the business and the location, whole where the header has the room.
        EXPECT_EQ(kds.text("kds-zaak"), QStringLiteral("Eetcafé De Linde \u00B7 Centrum"));
        EXPECT_TRUE(wholeOnScreen(kds.screen, "kds-zaak"));
        if (c.size.width() >= 699) {
            EXPECT_GE(kds.screen.find(QStringLiteral("kds-zaak"))->width(),
                      kds.screen.find(QStringLiteral("kds-zaak"))->implicitWidth());
        }
        // The four switches are on the screen, or (only when they cannot be) the button that holds them.
        const bool inMenu = kds.shown("kds-more-button");
        if (c.switchesInMenu) {
            EXPECT_TRUE(inMenu);
        }
        EXPECT_EQ(wholeOnScreen(kds.screen, "kds-more-button"), inMenu);
        const char* switches[] = {"kds-totals-button", "kds-archive-button", "kds-language-button",
                                  "kds-theme-button"};
        for (const char* item : switches)
            EXPECT_EQ(wholeOnScreen(kds.screen, item), !inMenu) << item;
        if (inMenu) {
            // The switches behind "more" work: the theme switches from the menu.
            const bool dark = kds.page()->darkTheme();
            ASSERT_TRUE(kds.screen.click(QStringLiteral("kds-more-button")));
            ASSERT_TRUE(
                kds.screen.waitFor([&] { return kds.screen.isShown(QStringLiteral("kds-more-theme")); }));
            kds.screen.saveScreenshot(QString::fromLatin1(c.name) + QStringLiteral("_menu"));
            ASSERT_TRUE(kds.screen.click(QStringLiteral("kds-more-theme")));
            EXPECT_TRUE(kds.screen.waitFor([&] { return kds.page()->darkTheme() != dark; }));
        }
        ASSERT_TRUE(kds.screen.click(QStringLiteral("kds-settings-button")));
        EXPECT_TRUE(
            kds.screen.waitFor([&] { return kds.screen.isShown(QStringLiteral("kds-settings-sheet")); }));
        EXPECT_TRUE(kds.screen.errors().isEmpty()) << kds.screen.errors().toStdString();
    }
}

// The archive sheet at the smallest window and the register's: every row's buttons lie whole on the screen
// ("⋮" → "Afgeronde bonnen" at 201 px), and "Uitgeven" and "Terug in bereiding" act from there.
TEST(KdsPageScreen, TheArchiveSheetsButtonsCanBeTappedAtEveryWidth) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    for (const QSize size : {QSize(201, 720), QSize(1280, 720)}) {
        SCOPED_TRACE(size.width());
        PageScreen kds(0, size);
        ASSERT_TRUE(kds.load()) << kds.screen.errors().toStdString();
        ASSERT_TRUE(kds.waitReady());
        KitchenEngine& engine = kds.device.service().engine();
        KitchenOrder customer = kdsCounterOrder(QStringLiteral("ko-c"), QStringLiteral("4471"),
                                                QStringLiteral("Fam. de Vries-Hendriksen"), 300);
        kdsFeed(engine,
                {kdsTableOrder(QStringLiteral("ko-a"), QStringLiteral("12"), QStringLiteral("7"), 185),
                 kdsCounterOrder(QStringLiteral("ko-b"), QStringLiteral("31"), QStringLiteral("Jansen"), 65),
                 customer});
        ASSERT_TRUE(kds.screen.waitFor([&] { return kds.page()->visibleOrders().size() == 3; }));
        for (const char* id : {"ko-a", "ko-b", "ko-c"})
            kds.device.service().controller().readyAllLines(QString::fromLatin1(id));
        ASSERT_TRUE(kds.screen.waitFor([&] { return kds.page()->finishedOrders().size() == 3; }));
        kds.screen.settle();

        const auto openArchive = [&] {
            if (kds.shown("kds-more-button")) {
                if (!kds.screen.click(QStringLiteral("kds-more-button")) ||
                    !kds.screen.waitFor([&] { return kds.shown("kds-more-archive"); }))
                    return false;
                if (!kds.screen.click(QStringLiteral("kds-more-archive")))
                    return false;
            } else if (!kds.screen.click(QStringLiteral("kds-archive-button"))) {
                return false;
            }
            return kds.screen.waitFor([&] { return kds.shown("kds-archive-row-ko-a"); });
        };
        ASSERT_TRUE(openArchive());
        QTest::qWait(300);
        kds.screen.settle();
        for (const char* item :
             {"kds-archive-serve-ko-a", "kds-archive-back-ko-a", "kds-archive-serve-ko-b",
              "kds-archive-back-ko-b", "kds-archive-subtitle-ko-a", "kds-archive-number-ko-a"})
            EXPECT_TRUE(wholeOnScreen(kds.screen, item)) << item;
        // The last row: a drag of the list brings it into view.
        for (const char* item : {"kds-archive-back-ko-c", "kds-archive-serve-ko-c"}) {
            EXPECT_TRUE(kds.screen.swipeIntoView(QString::fromLatin1(item))) << item;
            EXPECT_TRUE(wholeOnScreen(kds.screen, item)) << item;
        }
        kds.screen.saveScreenshot(QStringLiteral("kds_archive_%1_scrolled").arg(size.width()));
        kds.screen.find(QStringLiteral("kds-archive-list"))->setProperty("contentY", 0);
        kds.screen.settle();
        // Labels whole inside their buttons; the buttons of a row do not overlap its text.
        for (const char* item : {"kds-archive-serve-ko-a", "kds-archive-back-ko-a"}) {
            QQuickItem* button = kds.screen.find(QString::fromLatin1(item));
            QQuickItem* label = button->property("contentItem").value<QQuickItem*>();
            ASSERT_NE(label, nullptr);
            EXPECT_FALSE(label->property("truncated").toBool()) << item;
            EXPECT_LE(label->property("lineCount").toInt(), 2) << item;
            const QRectF box = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            QQuickItem* subtitle = kds.screen.find(QStringLiteral("kds-archive-subtitle-ko-a"));
            const QRectF text = subtitle->mapRectToScene(QRectF(0, 0, subtitle->width(), subtitle->height()));
            EXPECT_FALSE(box.intersects(text)) << item;
        }
        kds.screen.saveScreenshot(QStringLiteral("kds_archive_%1").arg(size.width()));

        // "Uitgeven" serves its order; "Terug in bereiding" brings another back onto the grid.
        ASSERT_TRUE(kds.screen.click(QStringLiteral("kds-archive-serve-ko-b")));
        ASSERT_TRUE(kds.screen.waitFor(
            [&] { return engine.order(QStringLiteral("ko-b"))->status == KitchenOrderStatus::served; }));
        ASSERT_TRUE(kds.screen.waitFor([&] { return !kds.shown("kds-archive-sheet"); }));
        ASSERT_TRUE(openArchive());
        kds.screen.settle();
        ASSERT_TRUE(kds.screen.click(QStringLiteral("kds-archive-back-ko-a")));
        ASSERT_TRUE(kds.screen.waitFor([&] { return kds.page()->visibleOrders().size() == 1; }));
        EXPECT_TRUE(kds.screen.errors().isEmpty()) << kds.screen.errors().toStdString();
    }
}

// The first card's button, where a finger taps it (none when the first card is not built).
QPoint firstCardButton(PageScreen& kds) {
    const KitchenOrderList& visible = kds.page()->visibleOrders();
    if (visible.empty())
        return {-1, -1};
    QQuickItem* card = kds.screen.find(QStringLiteral("kds-order-card-") + visible.front().kitchenOrderId);
    if (!card)
        return {-1, -1};
    for (QQuickItem* item : card->findChildren<QQuickItem*>())
        if (item->objectName() == QLatin1String("kds-kaart-knop"))
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    return {-1, -1};
}

// Quick taps on the first card's button of the real page: a tap that comes before the redraw of the last
// one (the page draws a change of the orders once the turn is done, at most ten times a second) is not lost
// but acts after it, on the card that then stands first. In "served" mode the second tap on a card that
// stays takes its next button ("UITGEVEN").
TEST(KdsPageScreen, QuickTapsDuringABumpAreNotLost) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    for (const char* mode : {"ready", "served"}) {
        SCOPED_TRACE(mode);
        PageScreen kds;
        KdsSettingsUpdate update;
        update.bumpMode = QString::fromLatin1(mode);
        kds.device.saveSettings(update);
        ASSERT_TRUE(kds.load()) << kds.screen.errors().toStdString();
        ASSERT_TRUE(kds.waitReady());
        KitchenEngine& engine = kds.device.service().engine();
        std::vector<KitchenOrder> orders;
        for (int i = 0; i < 12; ++i) {
            const QString id = QStringLiteral("q%1").arg(i, 2, 10, QLatin1Char('0'));
            orders.push_back(kdsOrder(id, 1200 - 10 * i, QStringLiteral("Q%1").arg(i)));
        }
        kdsFeed(engine, orders);
        ASSERT_TRUE(kds.screen.waitFor([&] { return kds.page()->visibleOrders().size() == 12; }));
        QTest::qWait(400);
        kds.screen.settle();
        const bool served = QByteArray(mode) == "served";
        // Three taps as fast as a hand makes them, no event handled in between: each lands on the card
        // that still stands first.
        const QPoint at = firstCardButton(kds);
        ASSERT_NE(at, QPoint(-1, -1));
        const int taps = served ? 2 : 3;
        for (int tap = 0; tap < taps; ++tap)
            QTest::mouseClick(&kds.screen.view(), Qt::LeftButton, Qt::NoModifier, at);
        const std::size_t expected = served ? 11u : 9u;
        ASSERT_TRUE(kds.screen.waitFor([&] { return kds.page()->visibleOrders().size() == expected; }))
            << kds.page()->visibleOrders().size();
        QTest::qWait(300);
        kds.screen.settle();
        EXPECT_EQ(kds.page()->visibleOrders().size(), expected);
        EXPECT_EQ(kds.page()->visibleOrders().front().kitchenOrderId, served ? "q01" : "q03");
        if (served) {
            EXPECT_EQ(engine.order(QStringLiteral("q00"))->status, KitchenOrderStatus::served);
        }
        EXPECT_TRUE(kds.screen.errors().isEmpty()) << kds.screen.errors().toStdString();
    }
}

TEST(KdsPageScreen, AFailingStartShowsTheStartErrorAndNoSpinner) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    PageScreen kds;
    // The kitchen settings cannot be read.
    kds.device.db.run([](AppDatabase& d) { d.connection().execute("DROP TABLE kds_local_settings"); });
    ASSERT_TRUE(kds.load()) << kds.screen.errors().toStdString();
    ASSERT_TRUE(kds.waitReady());
    ASSERT_TRUE(kds.page()->startError().has_value());
    kds.screen.settle();
    EXPECT_EQ(kds.page()->body(), "startError");
    EXPECT_TRUE(kds.shown("kds-start-error"));
    EXPECT_TRUE(kds.text("kds-start-error").startsWith("KDS kon niet starten:\n"));
    EXPECT_TRUE(kds.text("kds-start-error").contains("kds_local_settings"));
    EXPECT_FALSE(kds.shown("kds-spinner"));
    EXPECT_FALSE(kds.page()->isReady());
    // The header stays: title and switches.
    EXPECT_EQ(kds.text("kds-schermnaam"), "Keuken");
    EXPECT_TRUE(kds.shown("kds-settings-button"));
    kds.screen.saveScreenshot(QStringLiteral("kds_page_start_error"));
}

TEST(KdsPageScreen, ABlockedPortShowsInThePillAndTheEmptyBody) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    PageScreen kds(taken.serverPort());
    KdsSettingsUpdate update;
    update.listenPort = taken.serverPort();
    kds.device.saveSettings(update);
    ASSERT_TRUE(kds.load()) << kds.screen.errors().toStdString();
    ASSERT_TRUE(kds.waitReady());
    ASSERT_EQ(kds.page()->startError(), std::nullopt);
    kds.screen.settle();
    const QString port = QString::number(taken.serverPort());
    EXPECT_EQ(kds.text("kds-verbinding-pil-text"), "Poort " + port + " geblokkeerd");
    EXPECT_EQ(kds.screen.property(QStringLiteral("kds-verbinding-pil-dot"), "color").value<QColor>(),
              QColor(0xC6, 0x28, 0x28));
    EXPECT_TRUE(kds.shown("kds-port-error"));
    EXPECT_FALSE(kds.shown("kds-connect-box"));
    EXPECT_TRUE(kds.text("kds-port-error-text").startsWith("De ontvangstpoort " + port));
    // The system's own words go to the log, the screen says it in Dutch.
    EXPECT_TRUE(kds.text("kds-port-error-text").endsWith("\n\nDe poort is al in gebruik."))
        << kds.text("kds-port-error-text").toStdString();
    ASSERT_TRUE(kds.device.service().listenerError());
    EXPECT_FALSE(kds.text("kds-port-error-text").contains(*kds.device.service().listenerError()));

    // Also after tickets came in (through the main register).
    kdsFeed(kds.device.service().engine(), {kdsOrder(QStringLiteral("ko-1"), 30)});
    kds.device.service().controller().readyAllLines(QStringLiteral("ko-1"));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.page()->finishedOrders().size() == 1; }));
    EXPECT_TRUE(kds.shown("kds-port-error"));
    kds.screen.saveScreenshot(QStringLiteral("kds_page_port_blocked"));
    kds.screen.view().resize(QSize(420, 720));
    kds.screen.settle();
    kds.screen.saveScreenshot(QStringLiteral("kds_page_port_blocked_narrow"));
}

} // namespace kds_page_screen_test
