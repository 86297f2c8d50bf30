// The settings sheet through the kitchen display page over a real kitchen display service on a temporary
// register database: Save stores the clamped copy, applies the sources and the listen port to the running
// listener or restarts the service for a role change, the TouchPoint fetch against a loopback till, the
// idle photo, and the way back to the till mode. The screen tests open the real sheet from the header.

#include "app/controls/input/pos_input_dialog_text_model.h"
#include "app/kds/settings/kds_settings_photo_picker.h"
#include "app/kds/settings/kds_settings_sheet_model.h"
#include "core/database/sql/connection.h"
#include "core/kitchen/kds_screen_controller.h"
#include "core/kitchen/kitchen_engine.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "kds_page_rig.h"
#include "services/kds/kds_hub_inbound_source.h"
#include "services/kds/kds_tcp_inbound_source.h"
#include "services/settings/venquil_settings_providers.h"
#include "support/fake_touch_point_till.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QFile>
#include <QQuickItem>
#include <QTcpServer>

#include <algorithm>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_settings_sheet_flow_test {

using namespace venquil::kds_page_rig;
using namespace venquil::kds_test_orders;
using venquil::testing::FakeTouchPointTill;
using venquil::testing::QmlScreenHarness;

// A port that was free a moment ago.
quint16 freePort() {
    // Port 0 lets the operating system choose a port. The probe closes when the function returns,
    // so the caller can bind the same number, but nothing reserves it, and two calls may give the
    // same port.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The page's service listens on the stored port (not the rig's "any free port").
void listenOnStoredPort(KdsDevice& device, quint16 port) {
    // The options are read, changed in one field and written back, so the rig's other options stay
    // as they were. With the override gone the service takes its port from the settings row, so
    // this has to run before the page starts the service.
    KdsServiceOptions options = kdsServiceProvider().options();
    options.listenPortOverride.reset();
    kdsServiceProvider().setOptions(options);
    KdsSettingsUpdate update;
    update.listenPort = port;
    device.saveSettings(update);
}

// A page without a screen: the page state is driven directly, over a real device and database. The
// constructor takes the page through its start and leaves the outcome in ok, so a test checks ok
// before it touches the sheet or the service.
struct SheetPage {
    explicit SheetPage(const std::function<void(KdsDevice&)>& before = {}) {
        // Runs before the page exists, so whatever it stores is already in the settings row when
        // the service starts.
        if (before)
            before(device);
        page = std::make_unique<KdsShellPageState>();
        // The page needs its session before the first frame, because that call begins the start
        // which the next line waits for.
        page->setSessionObject(device.session.get());
        page->onFirstFrame();
        // The wait also ends on a start error, so a failed start does not use up the ten seconds.
        // The second isReady() then makes ok false for an error as well as for a timeout.
        ok = QTest::qWaitFor([&] { return page->isReady() || page->startError(); }, 10000) && page->isReady();
    }
    KdsSettingsSheetModel& sheet() { return page->settingsSheet(); }
    // Opening finishes later in the event loop, so this waits until the sheet is open and the page
    // is idle. A test that read the copy earlier could see it before it was filled.
    bool openSheet() {
        page->openSettings();
        return QTest::qWaitFor([&] { return sheet().isOpen() && !page->sheetBusy(); });
    }
    // True means that the sheet's work has ended, not that it succeeded. A refused or failed save
    // also settles, so tests look at the notice, the sheet and the stored row for the outcome.
    bool settle() {
        return QTest::qWaitFor([&] { return !page->sheetBusy(); }, 10000);
    }
    // Returns the result of settle(), so it is true for a save that stored nothing as well.
    bool save() {
        sheet().save();
        return settle();
    }

    // Declared before the page, so it is destroyed after it: the page works with the session and
    // the service of this device until its own end.
    KdsDevice device;
    std::unique_ptr<KdsShellPageState> page;
    bool ok = false;
};

// Follows values from the row into the sheet's copy and back. Some are out of range in the row,
// some are typed out of range, and some are not touched at all, so the test shows both where
// clamping happens and that Save writes the whole copy.
TEST(KdsSettingsSheetFlow, SaveStoresTheClampedCopyAndClosesTheSheet) {
    SheetPage kds([](KdsDevice& device) {
        KdsSettingsUpdate update;
        update.warnSeconds = 420;
        update.soundVolume = 5;
        update.cardScalePct = 110;
        device.saveSettings(update);
    });
    ASSERT_TRUE(kds.ok);
    ASSERT_TRUE(kds.openSheet());
    KdsSettingsSheetModel& sheet = kds.sheet();
    // The row holds seconds and the sheet works in minutes: 420 / 60 = 7.
    EXPECT_EQ(sheet.copy().warnMinutes, 7);
    // The stored volume of 5 is raised to 10 as soon as the copy is made, before anything is
    // saved.
    EXPECT_EQ(sheet.copy().soundVolume, 10);
    EXPECT_EQ(sheet.sheet().value(QStringLiteral("cardSizes")).toList().size(), 5);

    // A listen port typed as 80 is stored as 1024.
    static_cast<PosTextController*>(sheet.listenPortText())->setText(QStringLiteral("80"));
    // The setters take text, also for numbers: "20" minutes has to come back from the store as 20
    // * 60 = 1200 seconds, and "3" columns as the number 3.
    sheet.setScreenName(QStringLiteral("Grill"));
    sheet.setLateMinutes(QStringLiteral("20"));
    sheet.setBumpMode(QStringLiteral("served"));
    sheet.setColumns(QStringLiteral("3"));
    sheet.setGrouping(QStringLiteral("category"));
    sheet.setScreenPlace(QStringLiteral("k2"));
    ASSERT_TRUE(kds.save());
    EXPECT_FALSE(sheet.isOpen());

    const schema::KdsLocalSetting stored = kds.device.storedSettings();
    // Not touched in the sheet, so this checks the round trip: 420 seconds became 7 minutes and is
    // 420 seconds again.
    EXPECT_EQ(stored.warnSeconds, 420);
    // Nobody changed the volume in the sheet, yet the row now has 10 where it had 5, because Save
    // stores the copy with its clamped values.
    EXPECT_EQ(stored.soundVolume, 10);
    EXPECT_EQ(stored.cardScalePct, 110);
    EXPECT_EQ(stored.lateSeconds, 1200);
    EXPECT_EQ(stored.bumpMode, "served");
    EXPECT_EQ(stored.columnsOverride, 3);
    EXPECT_EQ(stored.lineGrouping, "category");
    EXPECT_EQ(stored.screenName, "Grill");
    EXPECT_EQ(stored.kdsScreenKey, "k2");
    EXPECT_EQ(stored.listenPort, 1024);
    // The sheet's POS system stayed "venquil", which is stored as this pair: the venquil source on
    // and the printer source off.
    EXPECT_TRUE(stored.sourceVenquilEnabled);
    EXPECT_FALSE(stored.sourcePrinterEnabled);
    // The page reads the new settings, and the relay source takes only screen 2's tickets at once.
    ASSERT_TRUE(kds.page->settingsView().has_value());
    EXPECT_EQ(kds.page->settingsView()->screenName, "Grill");
    EXPECT_EQ(kds.page->header().value(QStringLiteral("title")).toString(), "Grill");
    // Read from the running source and not from the row, so it shows that Save also passed the key
    // on to the service.
    EXPECT_EQ(kds.device.service().hubInboundSource()->kdsScreenKey(), "k2");
}

// The upper end of the port range, and the difference between the two port fields of an extra
// screen: the port of the main screen is stored and used, its own listen port is left alone.
TEST(KdsSettingsSheetFlow, TypedPortsAreClampedWhenStored) {
    SheetPage kds([](KdsDevice& device) {
        KdsSettingsUpdate update;
        update.screenRole = QStringLiteral("client");
        update.screenHost = QStringLiteral("127.0.0.1");
        update.screenHostPort = freePort();
        device.saveSettings(update);
    });
    ASSERT_TRUE(kds.ok);
    // A screen client exists when the service runs as an extra screen. Without this check the
    // later port comparison could pass through a null pointer.
    ASSERT_TRUE(kds.device.service().screenClient() != nullptr);
    ASSERT_TRUE(kds.openSheet());
    // An extra screen stays one: only the store takes the ports.
    static_cast<PosTextController*>(kds.sheet().listenPortText())->setText(QStringLiteral("80"));
    static_cast<PosTextController*>(kds.sheet().hostPortText())->setText(QStringLiteral("70000"));
    ASSERT_TRUE(kds.save());
    // The main screen's port changed, so the extra screen restarted towards port 65535.
    const schema::KdsLocalSetting stored = kds.device.storedSettings();
    // 70000 is above 65535, the highest TCP port number, so it is stored as 65535.
    EXPECT_EQ(stored.screenHostPort, 65535);
    EXPECT_EQ(stored.listenPort, 9100); // an extra screen does not store its listen port
    // The pointer is fetched again because the save restarted the service, which leaves the client
    // seen before the save out of use.
    ASSERT_TRUE(kds.device.service().screenClient() != nullptr);
    EXPECT_EQ(kds.device.service().screenClient()->port(), 65535);
}

// An extra screen cannot work without the address of its main screen, so Save is refused as a
// whole: the late time changed in the same copy is not stored either, and the user keeps what was
// typed.
TEST(KdsSettingsSheetFlow, AnExtraScreenWithoutAddressStoresNothingAndStaysOpen) {
    SheetPage kds;
    ASSERT_TRUE(kds.ok);
    ASSERT_TRUE(kds.openSheet());
    kds.sheet().setRole(QStringLiteral("client"));
    kds.sheet().setLateMinutes(QStringLiteral("30"));
    // The main screen sections go at once, before anything is saved.
    const QVariantMap drawn = kds.sheet().sheet();
    EXPECT_FALSE(drawn.value(QStringLiteral("showOrderColours")).toBool());
    EXPECT_FALSE(drawn.value(QStringLiteral("showPosSystem")).toBool());
    EXPECT_FALSE(drawn.value(QStringLiteral("showTouchPoint")).toBool());
    EXPECT_FALSE(drawn.value(QStringLiteral("showScreenPlace")).toBool());
    EXPECT_TRUE(drawn.value(QStringLiteral("showHostFields")).toBool());
    // This only says that the page is idle again. The refusal shows in the open sheet and the
    // notice below.
    ASSERT_TRUE(kds.save());
    EXPECT_TRUE(kds.sheet().isOpen());
    EXPECT_EQ(kds.page->notice(), "Vul eerst het adres van het hoofdscherm in.");
    EXPECT_EQ(kds.device.storedSettings().screenRole, "standalone");
    // The stored 720 seconds are 12 minutes. The 30 minutes of the copy would have been 1800.
    EXPECT_EQ(kds.device.storedSettings().lateSeconds, 720);
    EXPECT_EQ(kds.sheet().copy().lateMinutes, 30);
}

// A new listen port moves the listener without a restart of the service. A restart would also end
// on the new port, so the test keeps the engine and a ticket from before the save to tell the two
// apart.
TEST(KdsSettingsSheetFlow, AMainScreenWhosePortChangesKeepsRunningOnTheNewPort) {
    const quint16 first = freePort();
    SheetPage kds([first](KdsDevice& device) { listenOnStoredPort(device, first); });
    ASSERT_TRUE(kds.ok);
    KdsService& service = kds.device.service();
    // Confirms that the stored port is in use and not the rig's free one. Otherwise the change of
    // port below would prove nothing.
    ASSERT_EQ(service.listeningPort(), first);
    // Kept as an address, to compare with the engine after the save.
    KitchenEngine* engine = &service.engine();
    kdsFeed(*engine, {kdsOrder(QStringLiteral("ko-1"), 30)});

    // The system may hand out the first port again while the service is not bound to it on the
    // probed address. Equal ports would leave nothing to change, so the loop asks until they
    // differ.
    quint16 second = freePort();
    while (second == first)
        second = freePort();
    ASSERT_TRUE(kds.openSheet());
    static_cast<PosTextController*>(kds.sheet().listenPortText())->setText(QString::number(second));
    ASSERT_TRUE(kds.save());
    EXPECT_EQ(service.listeningPort(), second);
    EXPECT_TRUE(service.isListening());
    EXPECT_EQ(kds.device.storedSettings().listenPort, second);
    // No restart: the same engine with its ticket, and the page still hears new tickets.
    EXPECT_EQ(&service.engine(), engine);
    // The address alone could match by chance if a new engine were built in the same place. The
    // ticket fed before the save shows that it is still the old one.
    EXPECT_TRUE(service.engine().order(QStringLiteral("ko-1")).has_value());
    // Sends to the new port over a real connection, so the listener is checked by use and not just
    // by the number it reports.
    EXPECT_TRUE(kdsSendPayload(second, "x"));
    // The flash reaches the page through its subscription to new tickets, which therefore survived
    // the change of port.
    kdsFeed(service.engine(), {kdsOrder(QStringLiteral("ko-2"), 10)});
    EXPECT_TRUE(kds.page->isFlashing(QStringLiteral("ko-2")));
}

// The page closes while its save waits on the busy database worker: the running service still takes the
// new screen key and port, as stored.
TEST(KdsSettingsSheetFlow, APageThatClosesWhileItsSaveWaitsLeavesTheServiceOnWhatWasStored) {
    const quint16 first = freePort();
    SheetPage kds([first](KdsDevice& device) { listenOnStoredPort(device, first); });
    ASSERT_TRUE(kds.ok);
    // Taken from the device and not from the page, so the reference stays usable after the page is
    // gone. From the reset on, sheet(), settle() and save() of the rig may not be called, as they
    // go through the page.
    KdsService& service = kds.device.service();
    quint16 second = freePort();
    while (second == first)
        second = freePort();
    ASSERT_TRUE(kds.openSheet());
    static_cast<PosTextController*>(kds.sheet().listenPortText())->setText(QString::number(second));
    kds.sheet().setScreenPlace(QStringLiteral("k2"));
    {
        // Holds the database worker until the end of this block. The save is therefore still
        // waiting when the page is destroyed, and it can go on only after that.
        venquil::testing::WorkerHold busy(kds.device.deps->database);
        kds.sheet().save();
        kds.page.reset();
    }
    // settle() would read the destroyed page, so the wait looks at the service itself. The port
    // changes after the held save has been carried out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.listeningPort() == second; }, 10000));
    EXPECT_TRUE(service.isListening());
    EXPECT_EQ(service.hubInboundSource()->kdsScreenKey(), "k2");
    EXPECT_EQ(kds.device.storedSettings().listenPort, second);
    EXPECT_EQ(kds.device.storedSettings().kdsScreenKey, "k2");
}

// The opposite way from an extra screen to a main screen. The listen port typed in the same save
// has to be in the row before the restarted service reads it, or the service would listen on the
// old one.
TEST(KdsSettingsSheetFlow, AnExtraScreenTurnedMainScreenListensOnTheChosenPort) {
    SheetPage kds([](KdsDevice& device) {
        // Stores a first listen port that differs in purpose from the one typed later: if the
        // restart used the old row, listeningPort() would show this one.
        listenOnStoredPort(device, freePort());
        KdsSettingsUpdate update;
        update.screenRole = QStringLiteral("client");
        update.screenHost = QStringLiteral("127.0.0.1");
        update.screenHostPort = freePort();
        device.saveSettings(update);
    });
    ASSERT_TRUE(kds.ok);
    KdsService& service = kds.device.service();
    ASSERT_TRUE(service.screenClient() != nullptr);
    const quint16 port = freePort();
    ASSERT_TRUE(kds.openSheet());
    kds.sheet().setRole(QStringLiteral("standalone"));
    static_cast<PosTextController*>(kds.sheet().listenPortText())->setText(QString::number(port));
    ASSERT_TRUE(kds.save());
    // No client and an engine together mark a main screen. The engine is asserted, because the
    // port checked next belongs to a service in that role.
    EXPECT_EQ(service.screenClient(), nullptr);
    ASSERT_TRUE(service.hasEngine());
    EXPECT_EQ(service.listeningPort(), port);
    EXPECT_EQ(kds.device.storedSettings().listenPort, port);
    EXPECT_EQ(kds.device.storedSettings().screenRole, "standalone");
}

// Changing the POS system turns the two sources of the running listener on and off. The engine's
// address is compared before and after, so a restart would be noticed.
TEST(KdsSettingsSheetFlow, SwitchingToIcrTouchTurnsTheSourcesWithoutRestart) {
    SheetPage kds;
    ASSERT_TRUE(kds.ok);
    KdsService& service = kds.device.service();
    KitchenEngine* engine = &service.engine();
    // At the start both sources are on. The sheet nevertheless shows "venquil", so saving it
    // unchanged would also turn the printer source off.
    ASSERT_TRUE(service.tcpSource()->sourceVenquilEnabled());
    ASSERT_TRUE(service.tcpSource()->sourcePrinterEnabled());
    ASSERT_TRUE(kds.openSheet());
    EXPECT_EQ(kds.sheet().copy().posSystem, "venquil");
    kds.sheet().setPosSystem(QStringLiteral("icrtouch"));
    // The sections follow the choice in the copy at once, before Save.
    EXPECT_TRUE(kds.sheet().sheet().value(QStringLiteral("showTouchPoint")).toBool());
    EXPECT_FALSE(kds.sheet().sheet().value(QStringLiteral("showScreenPlace")).toBool());
    ASSERT_TRUE(kds.save());
    EXPECT_EQ(&service.engine(), engine);
    // The two flags swap meaning with the system: "icrtouch" is stored as the venquil source off
    // and the printer source on.
    EXPECT_FALSE(service.tcpSource()->sourceVenquilEnabled());
    EXPECT_TRUE(service.tcpSource()->sourcePrinterEnabled());
    const schema::KdsLocalSetting stored = kds.device.storedSettings();
    EXPECT_FALSE(stored.sourceVenquilEnabled);
    EXPECT_TRUE(stored.sourcePrinterEnabled);
    EXPECT_EQ(kds.page->settingsView()->posSystem, "icrtouch");
}

// A role change replaces the service's controller, so the page has to leave the old one and listen
// to the new one. The test goes from main screen to extra screen and back, and checks the
// subscription after both restarts.
TEST(KdsSettingsSheetFlow, ARoleChangeRestartsTheServiceAndThePageFollowsTheNewController) {
    SheetPage kds;
    ASSERT_TRUE(kds.ok);
    KdsService& service = kds.device.service();
    ASSERT_TRUE(service.hasEngine());
    ASSERT_TRUE(kds.openSheet());
    kds.sheet().setRole(QStringLiteral("client"));
    // The spaces are typed on purpose: the stored address and the one used by the client both come
    // out trimmed.
    static_cast<PosTextController*>(kds.sheet().hostAddressText())->setText(QStringLiteral(" 127.0.0.1 "));
    // The port is picked without a listener behind it. The checks concern where the client is
    // pointed, not whether it gets a connection.
    const quint16 mainPort = freePort();
    static_cast<PosTextController*>(kds.sheet().hostPortText())->setText(QString::number(mainPort));
    ASSERT_TRUE(kds.save());
    EXPECT_FALSE(kds.sheet().isOpen());
    EXPECT_EQ(kds.device.storedSettings().screenRole, "client");
    EXPECT_EQ(kds.device.storedSettings().screenHost, "127.0.0.1");
    ASSERT_TRUE(service.isStarted());
    // An extra screen has no engine of its own, so hasEngine() is asked here and engine() is not
    // used until the role is changed back.
    EXPECT_FALSE(service.hasEngine());
    ASSERT_TRUE(service.screenClient() != nullptr);
    EXPECT_EQ(service.screenClient()->host(), "127.0.0.1");
    EXPECT_EQ(service.screenClient()->port(), mainPort);
    EXPECT_EQ(kds.page->controller(), &service.controller());
    // Exactly one listener: with none the page would miss new tickets, and with two it would
    // handle the same ticket twice.
    EXPECT_EQ(service.controller().newOrderStream().listenerCount(), 1u);

    // And back: a main screen again.
    ASSERT_TRUE(kds.openSheet());
    kds.sheet().setRole(QStringLiteral("standalone"));
    ASSERT_TRUE(kds.save());
    EXPECT_TRUE(service.hasEngine());
    EXPECT_EQ(service.screenClient(), nullptr);
    EXPECT_TRUE(service.isListening());
    EXPECT_EQ(service.controller().newOrderStream().listenerCount(), 1u);
    // Checks the subscription by use: a ticket fed to the new engine has to flash on a page that
    // was made before both restarts.
    kdsFeed(service.engine(), {kdsOrder(QStringLiteral("ko-3"), 10)});
    EXPECT_TRUE(kds.page->isFlashing(QStringLiteral("ko-3")));
}

// The restart itself ends normally but leaves no controller. The page has to report that as a
// message and let go of its old controller.
TEST(KdsSettingsSheetFlow, ARestartWithoutControllerSaysSo) {
    SheetPage kds;
    ASSERT_TRUE(kds.ok);
    // The service cannot read its settings any more, so it starts without a controller.
    kds.device.db.run([](AppDatabase& d) { d.connection().execute("DROP TABLE kds_local_settings"); });
    // Two layers: the outer outcome tells whether the task ran to its end, the inner optional
    // carries the message for the user.
    const TaskOutcome<std::optional<QString>> restarted =
        venquil::testing::runToEnd(kds.page->restartService());
    ASSERT_TRUE(restarted);
    EXPECT_EQ(restarted.value(), "KdsService niet gestart");
    // The page may not keep the pointer to the controller from before the restart.
    EXPECT_EQ(kds.page->controller(), nullptr);
}

// A database error during Save must not cost the user the typed values: the sheet stays open with
// its copy and can be saved again, and the row keeps its old content.
TEST(KdsSettingsSheetFlow, AFailingStoreKeepsTheSheetOpenWithItsCopy) {
    SheetPage kds;
    ASSERT_TRUE(kds.ok);
    ASSERT_TRUE(kds.openSheet());
    kds.sheet().setLateMinutes(QStringLiteral("30"));
    kds.sheet().setStationFilter(QStringLiteral("st-weg"));
    // The store refuses every change of the settings row.
    kds.device.db.run([](AppDatabase& d) {
        // The trigger aborts the UPDATE statement, so the row stays unchanged. Reading still
        // works, so the test can compare the row afterwards, which a dropped table would not
        // allow.
        d.connection().execute("CREATE TRIGGER kds_block BEFORE UPDATE ON kds_local_settings BEGIN "
                               "SELECT RAISE(ABORT, 'schijf vol'); END");
    });
    // True although nothing was stored, because the page has finished its attempt.
    ASSERT_TRUE(kds.save());
    EXPECT_TRUE(kds.sheet().isOpen());
    // If the saving mark stayed on after the error, the open sheet would still look busy.
    EXPECT_FALSE(kds.sheet().isSaving());
    EXPECT_EQ(kds.sheet().copy().lateMinutes, 30);
    EXPECT_EQ(kds.page->notice(), "De instellingen zijn niet opgeslagen. Probeer het opnieuw.");
    kds.device.db.run([](AppDatabase& d) { d.connection().execute("DROP TRIGGER kds_block"); });
    // Still 720 seconds: the 30 minutes of the copy (1800 seconds) did not get through, and
    // neither did the station filter below.
    EXPECT_EQ(kds.device.storedSettings().lateSeconds, 720);
    EXPECT_EQ(kds.device.storedSettings().stationFilter, std::nullopt);
}

// Takes the fetch through its three outcomes in one sheet: refused for lack of an address,
// answered by a till, and no connection. The fetch stores the connection fields by itself, so no
// Save is needed in between.
TEST(KdsSettingsSheetFlow, TheTouchPointFetchStoresTheFieldsAndShowsWhatItGot) {
    SheetPage kds;
    ASSERT_TRUE(kds.ok);
    FakeTouchPointTill till("4711");
    // Two groups and two categories, so the counts and the names in the status text can both be
    // traced to these answers.
    till.productGroupsAnswer = QByteArray(
        R"(<PRODUCTGROUPS><PRODUCTGROUP number="1" name="Soep"/><PRODUCTGROUP number="2" name="Vlees"/></PRODUCTGROUPS>)");
    till.programDataAnswer = QByteArray("<PROGRAMDATA><DATA><RECORD>1</RECORD><TEXT>Warm</TEXT></DATA>"
                                        "<DATA><RECORD>2</RECORD><TEXT>Koud</TEXT></DATA></PROGRAMDATA>");
    ASSERT_TRUE(kds.openSheet());
    KdsSettingsSheetModel& sheet = kds.sheet();
    sheet.setPosSystem(QStringLiteral("icrtouch"));

    // Without an address: an error status, nothing asked of the till.
    sheet.fetchIcr();
    ASSERT_TRUE(kds.settle());
    EXPECT_EQ(sheet.copy().fetchStatus, kds.page->strings().icrNeedsHost());
    // The error mark is separate from the text, so the sheet can show a failure differently from a
    // result.
    EXPECT_TRUE(sheet.copy().fetchStatusIsError);

    static_cast<PosTextController*>(sheet.icrHostText())->setText(QStringLiteral(" 127.0.0.1 "));
    static_cast<PosTextController*>(sheet.icrPortText())->setText(QString::number(till.port()));
    // Typed with a space on both sides: the copy keeps them for now, and the stored code comes out
    // without them.
    sheet.setIcrCode(QStringLiteral(" 4711 "));
    // One bullet for each typed character: four digits and two spaces make 6.
    EXPECT_EQ(sheet.sheet().value(QStringLiteral("icrCodeMasked")).toString(), QString(6, QChar(0x2022)));
    sheet.fetchIcr();
    // Checked straight after the call and before the event loop runs again, so the fetching state
    // has to be set at once and not when the till answers.
    EXPECT_TRUE(sheet.copy().fetching);
    EXPECT_EQ(sheet.sheet().value(QStringLiteral("fetchLabel")).toString(),
              kds.page->strings().icrFetching());
    ASSERT_TRUE(kds.settle());
    EXPECT_FALSE(sheet.copy().fetching);
    EXPECT_FALSE(sheet.copy().fetchStatusIsError);
    // The whole text is compared, with its time. That works because the rig's time does not follow
    // the real clock.
    EXPECT_EQ(sheet.copy().fetchStatus,
              QString::fromUtf8("2 groepen en 2 KP-categorieën opgehaald (10-03 12:00)\n"
                                "KP-categorieën: Warm, Koud\nGroepen: Soep, Vlees"))
        << sheet.copy().fetchStatus.value_or(QString()).toStdString();
    EXPECT_TRUE(sheet.isOpen());
    // The row is read while the sheet is still open: the fetch stored the trimmed address, the
    // port and the trimmed code without a Save.
    const schema::KdsLocalSetting stored = kds.device.storedSettings();
    EXPECT_EQ(stored.icrHost, "127.0.0.1");
    EXPECT_EQ(stored.icrSocketPort, till.port());
    EXPECT_EQ(stored.icrSocketCode, "4711");
    EXPECT_TRUE(stored.icrGroupsFetchedAt.has_value());
    // The page's own view was refreshed too, and it holds the two categories, Warm and Koud.
    EXPECT_EQ(kds.page->settingsView()->icrKpCategories.size(), 2u);

    // Nothing listens on the port: "Geen verbinding met ..." and the fields are kept.
    const quint16 closed = freePort();
    static_cast<PosTextController*>(sheet.icrPortText())->setText(QString::number(closed));
    sheet.fetchIcr();
    ASSERT_TRUE(kds.settle());
    EXPECT_TRUE(sheet.copy().fetchStatusIsError);
    EXPECT_EQ(sheet.copy().fetchStatus,
              kds.page->strings().icrErrConnect(QStringLiteral("127.0.0.1:%1").arg(closed)));
    // The line above compares with the page's own strings, this one with the literal Dutch words,
    // so a changed text is noticed here.
    EXPECT_TRUE(
        sheet.copy().fetchStatus->startsWith(QStringLiteral("Geen verbinding met 127.0.0.1:%1").arg(closed)));
    // The new port is stored although the connection failed, so a user does not have to type it
    // again.
    EXPECT_EQ(kds.device.storedSettings().icrSocketPort, closed);
    EXPECT_FALSE(sheet.copy().fetching);
}

// The photo goes past the working copy: a choice or a removal is stored at once and closes the
// sheet, and other unsaved changes in the copy are dropped.
TEST(KdsSettingsSheetFlow, TheIdlePhotoIsStoredAtOnceAndRemoved) {
    SheetPage kds;
    ASSERT_TRUE(kds.ok);
    std::optional<QString> answer;
    int asked = 0;
    // Stands in for the file dialog. It captures by reference, so a value given to answer later is
    // what the next pick returns, and an empty answer is a cancelled choice.
    kds.page->setPhotoPicker([&](QPointer<QQuickItem>, KdsStrings) -> QCoro::Task<std::optional<QString>> {
        ++asked;
        co_return answer;
    });
    // A cancelled choice changes nothing and leaves the sheet open.
    ASSERT_TRUE(kds.openSheet());
    kds.sheet().pickIdlePhoto();
    ASSERT_TRUE(kds.settle());
    // Makes sure the picker was really asked. Otherwise the unchanged row would not show that a
    // cancel was handled.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(kds.sheet().isOpen());
    EXPECT_EQ(kds.device.storedSettings().idleBackgroundPath, std::nullopt);

    answer = QStringLiteral("/srv/foto/keuken.jpg");
    kds.sheet().setLateMinutes(QStringLiteral("30")); // not stored: only the photo is
    kds.sheet().pickIdlePhoto();
    ASSERT_TRUE(kds.settle());
    EXPECT_FALSE(kds.sheet().isOpen());
    EXPECT_EQ(kds.device.storedSettings().idleBackgroundPath, "/srv/foto/keuken.jpg");
    // The 30 minutes set before the pick are gone with the closed sheet: the row still has 720
    // seconds.
    EXPECT_EQ(kds.device.storedSettings().lateSeconds, 720);
    EXPECT_EQ(kds.page->settingsView()->idleBackgroundPath, "/srv/foto/keuken.jpg");

    ASSERT_TRUE(kds.openSheet());
    // The full path is stored, but the sheet shows just the file name.
    EXPECT_EQ(kds.sheet().sheet().value(QStringLiteral("photoSubtitle")).toString(), "keuken.jpg");
    EXPECT_TRUE(kds.sheet().sheet().value(QStringLiteral("photoRemovable")).toBool());
    kds.sheet().removeIdlePhoto();
    ASSERT_TRUE(kds.settle());
    EXPECT_FALSE(kds.sheet().isOpen());
    EXPECT_EQ(kds.device.storedSettings().idleBackgroundPath, std::nullopt);
    EXPECT_EQ(kds.page->settingsView()->idleBackgroundPath, std::nullopt);
}

// The filter has no use without stations, so the sheet hides it. The sheet takes the stations from
// the service, which is why the test closes it, reloads the service and opens it again.
TEST(KdsSettingsSheetFlow, TheStationFilterShowsOnlyWithStations) {
    SheetPage kds;
    ASSERT_TRUE(kds.ok);
    ASSERT_TRUE(kds.openSheet());
    EXPECT_FALSE(kds.sheet().sheet().value(QStringLiteral("showStationFilter")).toBool());
    EXPECT_TRUE(kds.sheet().sheet().value(QStringLiteral("stationEntries")).toList().isEmpty());
    kds.sheet().close();

    // Written straight into the database, so the running service does not know the station until
    // its routing configuration is reloaded below.
    kds.device.db.run([](AppDatabase& d) {
        KitchenRepository(d).upsertStation(
            KdsStationView{QStringLiteral("st-grill"), QStringLiteral("Grill"), 0, {}});
    });
    ASSERT_TRUE(venquil::testing::runToEnd(kds.device.service().reloadRoutingConfig()));
    ASSERT_TRUE(kds.openSheet());
    const QVariantMap drawn = kds.sheet().sheet();
    EXPECT_TRUE(drawn.value(QStringLiteral("showStationFilter")).toBool());
    // One station gives two entries, so the list holds one entry besides the stations themselves.
    EXPECT_EQ(drawn.value(QStringLiteral("stationEntries")).toList().size(), 2);
    // The station's name is offered as a screen name too.
    EXPECT_EQ(drawn.value(QStringLiteral("nameChips")).toList().last().toMap().value("label").toString(),
              "Grill");
    kds.sheet().setStationFilter(QStringLiteral("st-grill"));
    ASSERT_TRUE(kds.save());
    EXPECT_EQ(kds.device.storedSettings().stationFilter, "st-grill");
    // No screen name was set in this test, so the title "Grill" comes from the chosen station.
    EXPECT_EQ(kds.page->header().value(QStringLiteral("title")).toString(), "Grill");
}

// The masked mode of the text dialog is off unless it is asked for, and it changes how the text is
// shown, not what it is: the initial value and the answer stay readable text.
TEST(KdsSettingsSheetFlow, TheTextDialogTakesAMaskedModeAndKeepsItsPlainDefault) {
    PosTextInputModel plain;
    plain.begin({{QStringLiteral("title"), QStringLiteral("Naam")}});
    EXPECT_FALSE(plain.obscure());
    PosTextInputModel masked;
    masked.begin({{QStringLiteral("obscure"), true}, {QStringLiteral("initialValue"), QStringLiteral("12")}});
    EXPECT_TRUE(masked.obscure());
    EXPECT_EQ(masked.initialValue(), "12");
    QVariant result;
    // Connected before confirm(), because the answer is delivered through this signal and would be
    // missed afterwards.
    QObject::connect(&masked, &PosTextInputModel::finished, [&](const QVariant& value) { result = value; });
    // The surrounding spaces are removed from the answer.
    masked.confirm(QStringLiteral(" 9876 "));
    EXPECT_EQ(result.toString(), "9876");
}

// Two tiles that open something else treat the working copy differently: after the order colours
// the user returns to the same sheet with the changes, while the stations close the sheet and drop
// them.
TEST(KdsSettingsSheetFlow, TheStationsTileClosesTheSheetAndTheOrderButtonKeepsIt) {
    SheetPage kds;
    ASSERT_TRUE(kds.ok);
    ASSERT_TRUE(kds.openSheet());
    kds.sheet().setLateMinutes(QStringLiteral("30"));
    kds.sheet().openOrderColours();
    ASSERT_TRUE(kds.settle());
    EXPECT_TRUE(kds.sheet().isOpen());
    EXPECT_EQ(kds.sheet().copy().lateMinutes, 30);

    kds.sheet().openStations();
    ASSERT_TRUE(kds.settle());
    EXPECT_FALSE(kds.sheet().isOpen());
    // Nothing of the copy was stored.
    EXPECT_EQ(kds.device.storedSettings().lateSeconds, 720);
    // The page still has its settings after the sheet was closed without a save.
    ASSERT_TRUE(kds.page->settingsView().has_value());
}

// ---- through the screen ----

struct SheetScreen {
    // Set in the constructor, so the device type is in place before load() brings up the page.
    SheetScreen() {
        // The exit tests need a device that is a kitchen display.
        VenquilSettingsProviders& settings = device.session->settings();
        settings.setLocalDeviceSettings(settings.localDeviceSettings().copyWith(QStringLiteral("kds")));
    }
    // The body of a destructor runs before the members are destroyed, so work that is still queued
    // gets 300 ms to finish while the screen and the device exist.
    ~SheetScreen() { QTest::qWait(300); }

    bool load() { return loadKdsPage(screen, device); }
    KdsShellPageState* page() { return kdsPageState(screen); }
    // The page state may not be there yet while the screen loads, so the pointer is tested first.
    // As in SheetPage, a start error ends the wait too, and here it counts as true.
    bool waitReady() {
        return screen.waitFor([&] { return page() && (page()->isReady() || page()->startError()); }, 10000);
    }
    bool shown(const char* objectName) { return screen.isShown(QString::fromLatin1(objectName)); }
    QString text(const char* objectName) {
        return screen.property(QString::fromLatin1(objectName), "text").toString();
    }
    // Scrolls the sheet so that the item is in view, then clicks it.
    bool tap(const char* objectName) {
        // Items outside the sheet's scroll area, such as the buttons of the exit dialog, skip the
        // scrolling and are clicked where they are.
        const QString name = QString::fromLatin1(objectName);
        QQuickItem* item = screen.find(name);
        QQuickItem* flick = screen.find(QStringLiteral("kds-settings-scroll"));
        if (item && flick && flick->isAncestorOf(item)) {
            QQuickItem* content = flick->property("contentItem").value<QQuickItem*>();
            // Measured against the content and not the window, so the result does not depend on
            // how far the sheet is scrolled already.
            const double y = item->mapToItem(content, QPointF(0, 0)).y();
            // The furthest scroll position. It is 0 when the content is shorter than the view,
            // which also keeps the bounds of the clamp in order.
            const double most = std::max(0.0, flick->property("contentHeight").toDouble() - flick->height());
            // Leaves 120 px above the item where possible. With a content of 1500 and a view of
            // 700, most is 800: an item at 900 scrolls to 780, one at 50 to 0, and one at 1400 to
            // 800.
            flick->setProperty("contentY", std::clamp(y - 120.0, 0.0, most));
            // The new position has to be laid out first, or the click would go to where the item
            // was.
            screen.settle();
        }
        return screen.click(name);
    }
    bool openSheet() {
        return screen.click(QStringLiteral("kds-settings-button")) &&
               screen.waitFor([&] { return shown("kds-settings-sheet") && !page()->sheetBusy(); });
    }
    QString deviceType() { return device.session->settings().localDeviceSettings().deviceType; }
    // Reads the row and not the session, so it tells what the device will be at the next start,
    // while deviceType() tells what it is now.
    std::optional<QString> storedDeviceType() {
        return device.db.run([](AppDatabase& d) {
            return LocalPosPresentationPrefsRepository(d)
                .loadForLocation(QString::fromLatin1(kKdsLocation))
                .deviceType;
        });
    }

    // Declared before the screen, so the screen and its page are destroyed first and the session
    // and service they use outlive them.
    KdsDevice device;
    QmlScreenHarness screen{QSize(1280, 800)};
};

// Walks through the whole sheet of a main screen: which sections show, how chips and switches
// change the drawing before Save, the diagnostics, and then one Save whose result is read from the
// row and from the header.
TEST(KdsSettingsSheetScreen, TheHeaderOpensTheSheetOfAMainScreenAndSaveStoresTheChoices) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    SheetScreen kds;
    ASSERT_TRUE(kds.load()) << kds.screen.errors().toStdString();
    ASSERT_TRUE(kds.waitReady());
    ASSERT_TRUE(kds.openSheet());
    kds.screen.settle();
    EXPECT_EQ(kds.page()->notice(), "");
    EXPECT_EQ(kds.text("kds-settings-title"), "KDS-instellingen");
    EXPECT_TRUE(kds.shown("kds-schermnaam-veld"));
    EXPECT_TRUE(kds.shown("kds-bel-aan"));
    EXPECT_TRUE(kds.shown("kds-bel-volume"));
    EXPECT_TRUE(kds.shown("kds-bel-test"));
    EXPECT_TRUE(kds.shown("kds-volgorde-kleuren"));
    EXPECT_TRUE(kds.shown("kds-settings-listen-port"));
    EXPECT_FALSE(kds.shown("kds-settings-host-fields"));
    EXPECT_TRUE(kds.shown("kds-settings-screenplace"));
    EXPECT_FALSE(kds.shown("kds-settings-touchpoint"));
    EXPECT_FALSE(kds.shown("kds-settings-station"));
    EXPECT_EQ(kds.text("kds-settings-volume-text"), "70%");
    kds.screen.saveScreenshot(QStringLiteral("kds_settings_main_nl"));

    // The bell test rings at the working volume.
    const int rings = kds.device.bell->rings;
    ASSERT_TRUE(kds.tap("kds-bel-test"));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.device.bell->rings == rings + 1; }));
    // The volume of the working copy, the same 70 that the sheet shows as "70%".
    EXPECT_EQ(kds.device.bell->lastVolume, 70);

    // Chips: a name suggestion, a work mode, a card size, the columns.
    ASSERT_TRUE(kds.tap("kds-settings-name-chip-Bar"));
    // The hint text follows the chosen mode, so it shows that the tap reached the copy.
    ASSERT_TRUE(kds.tap("kds-settings-workmode-expedite"));
    EXPECT_EQ(kds.text("kds-settings-workmode-hint"), kds.page()->strings().workModeExpediteHint());
    ASSERT_TRUE(kds.tap("kds-settings-cardsize-140"));
    ASSERT_TRUE(kds.tap("kds-settings-columns-4"));
    EXPECT_EQ(kds.text("kds-settings-columns-hint"), kds.page()->strings().columnsFixedHint(4));
    // The bell switched off hides the volume row.
    ASSERT_TRUE(kds.tap("kds-bel-aan"));
    ASSERT_TRUE(kds.screen.waitFor([&] { return !kds.shown("kds-bel-volume"); }));
    // The extra screen role hides the main screen's sections at once.
    ASSERT_TRUE(kds.tap("kds-settings-role-client"));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown("kds-settings-host-fields"); }));
    EXPECT_FALSE(kds.shown("kds-volgorde-kleuren"));
    EXPECT_FALSE(kds.shown("kds-settings-possystem"));
    EXPECT_FALSE(kds.shown("kds-settings-screenplace"));
    EXPECT_FALSE(kds.shown("kds-settings-listen-port"));
    kds.screen.settle();
    kds.screen.saveScreenshot(QStringLiteral("kds_settings_extra_nl"));
    // Back to a main screen, because Save would refuse an extra screen without an address. The
    // role therefore ends as it began, and the other choices made in between are kept.
    ASSERT_TRUE(kds.tap("kds-settings-role-standalone"));

    // Diagnostics: folded until opened, then the service's log, newest first.
    EXPECT_FALSE(kds.shown("kds-settings-log"));
    ASSERT_TRUE(kds.tap("kds-settings-diagnostics"));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown("kds-settings-log"); }));
    EXPECT_EQ(kds.text("kds-settings-log-text"),
              kdsSheetLogLines(kds.device.service().logLines()).join(QLatin1Char('\n')));
    // Both sides of the comparison above would also match if they were empty, so the log must have
    // content.
    EXPECT_FALSE(kds.text("kds-settings-log-text").isEmpty());
    if (QQuickItem* flick = kds.screen.find(QStringLiteral("kds-settings-scroll")))
        flick->setProperty("contentY", flick->property("contentHeight").toDouble() - flick->height());
    kds.screen.settle();
    kds.screen.saveScreenshot(QStringLiteral("kds_settings_bottom_nl"));

    ASSERT_TRUE(kds.tap("kds-settings-save"));
    ASSERT_TRUE(
        kds.screen.waitFor([&] { return !kds.shown("kds-settings-sheet") && !kds.page()->sheetBusy(); }));
    const schema::KdsLocalSetting stored = kds.device.storedSettings();
    EXPECT_EQ(stored.screenName, "Bar");
    EXPECT_EQ(stored.bumpMode, "expedite");
    EXPECT_EQ(stored.cardScalePct, 140);
    EXPECT_EQ(stored.columnsOverride, 4);
    // The tap on the bell switch was stored; the hidden volume row was just the drawing of it.
    EXPECT_FALSE(stored.soundEnabled);
    EXPECT_EQ(stored.screenRole, "standalone");
    EXPECT_EQ(kds.text("kds-schermnaam"), "Bar");
    EXPECT_TRUE(kds.screen.errors().isEmpty()) << kds.screen.errors().toStdString();
}

// The same fetch as in the page test, now through the drawn sheet, together with the masked code
// field and its dialog.
TEST(KdsSettingsSheetScreen, AnIcrTouchScreenShowsItsFetchStatus) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    SheetScreen kds;
    FakeTouchPointTill till("1234");
    till.productGroupsAnswer =
        QByteArray(R"(<PRODUCTGROUPS><PRODUCTGROUP number="1" name="Soep"/></PRODUCTGROUPS>)");
    till.programDataAnswer =
        QByteArray("<PROGRAMDATA><DATA><RECORD>1</RECORD><TEXT>Warm</TEXT></DATA></PROGRAMDATA>");
    // Stored before the page loads, so the sheet opens as that of an ICRTouch screen. Turning the
    // venquil source off is what makes it one.
    KdsSettingsUpdate update;
    update.sourceVenquilEnabled = false;
    update.icrHost = QStringLiteral("127.0.0.1");
    update.icrSocketPort = till.port();
    update.icrSocketCode = QStringLiteral("1234");
    kds.device.saveSettings(update);
    ASSERT_TRUE(kds.load()) << kds.screen.errors().toStdString();
    ASSERT_TRUE(kds.waitReady());
    ASSERT_TRUE(kds.openSheet());
    EXPECT_TRUE(kds.shown("kds-settings-touchpoint"));
    EXPECT_FALSE(kds.shown("kds-settings-screenplace"));
    // Four characters, four bullets; the code itself is not drawn.
    EXPECT_EQ(kds.text("kds-settings-icr-code-value"), QString(4, QChar(0x2022)));
    EXPECT_FALSE(kds.shown("kds-settings-icr-status"));
    // The code is typed masked too; a cancel keeps it.
    ASSERT_TRUE(kds.tap("kds-settings-icr-code"));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown("text-input-field"); }));
    EXPECT_EQ(kds.screen.property(QStringLiteral("text-input-field"), "echoMode").toInt(), 2); // password
    // The field holds the readable code and masks it only in the drawing, through its echo mode.
    EXPECT_EQ(kds.text("text-input-field"), "1234");
    ASSERT_TRUE(kds.screen.click(QStringLiteral("text-input-cancel")));
    ASSERT_TRUE(kds.screen.waitFor([&] { return !kds.shown("text-input-field"); }));
    // Cancel leaves the copy's code as it was, so the fetch below still uses it.
    EXPECT_EQ(kds.page()->settingsSheet().copy().icrSocketCode, "1234");
    ASSERT_TRUE(kds.tap("kds-settings-icr-fetch"));
    ASSERT_TRUE(kds.screen.waitFor(
        [&] { return kds.shown("kds-settings-icr-status") && !kds.page()->sheetBusy(); }, 10000));
    // Compared from the start only, since the time and the names follow the counts.
    EXPECT_TRUE(
        kds.text("kds-settings-icr-status").startsWith(QString::fromUtf8("1 groepen en 1 KP-categorieën")));
    // The sheet scrolled to its end shows the TouchPoint section and the tiles.
    kds.screen.settle();
    kds.screen.saveScreenshot(QStringLiteral("kds_settings_icrtouch_nl"));
    EXPECT_TRUE(kds.screen.errors().isEmpty()) << kds.screen.errors().toStdString();
}

// Tests the real file picker without the platform's window: the helper finds the dialog object,
// gives it an answer and reports it closed.
TEST(KdsSettingsSheetScreen, ThePlatformPickerAnswersTheChosenFileOrNothing) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    SheetScreen kds;
    ASSERT_TRUE(kds.load()) << kds.screen.errors().toStdString();
    ASSERT_TRUE(kds.waitReady());
    const auto pick = [&](const std::optional<QUrl>& chosen) {
        // The outer optional tells that the picker has answered, the inner one holds the path or
        // nothing for a cancelled choice. One layer could not tell a cancel from a dialog that is
        // still open.
        std::optional<std::optional<QString>> result;
        // The coroutine reaches its captures through this lambda object, so the lambda has a name
        // and lives until the result is in.
        auto driver = [&]() -> QCoro::Task<void> {
            auto picking = kdsPickPhotoFile(kds.page()->dialogHost(), KdsStrings());
            result = co_await picking;
        };
        auto running = driver();
        EXPECT_TRUE(
            kds.screen.waitFor([&] { return kds.screen.find(QStringLiteral("kds-settings-photo-dialog")); }));
        QQuickItem* dialog = kds.screen.find(QStringLiteral("kds-settings-photo-dialog"));
        // A text that neither expectation below accepts, so a dialog that does not appear fails
        // the test and is not used as a null pointer.
        if (!dialog)
            return std::optional<QString>(QStringLiteral("geen dialoog"));
        if (chosen) {
            // setProperty() returns false for a property the dialog does not declare, so a renamed
            // one is noticed here.
            EXPECT_TRUE(dialog->setProperty("answer", *chosen));
        }
        // Calls what the dialog reports when it closes. Without an answer set before, that is a
        // cancelled choice.
        QMetaObject::invokeMethod(dialog, "closed");
        EXPECT_TRUE(kds.screen.waitFor([&] { return result.has_value(); }));
        // Waits until the dialog is gone, so the next pick cannot find this one under the same
        // name.
        EXPECT_TRUE(kds.screen.waitFor(
            [&] { return !kds.screen.find(QStringLiteral("kds-settings-photo-dialog")); }));
        return result.value_or(std::nullopt);
    };
    // The dialog answers with a file URL, and the picker returns the plain local path.
    EXPECT_EQ(pick(QUrl::fromLocalFile(QStringLiteral("/srv/foto/keuken.png"))), "/srv/foto/keuken.png");
    EXPECT_EQ(pick(std::nullopt), std::nullopt);
    EXPECT_TRUE(kds.screen.errors().isEmpty()) << kds.screen.errors().toStdString();
}

// Goes through the question twice, first with no and then with yes. The service, the device type
// of the session and the stored type are checked, since leaving has to change them together.
TEST(KdsSettingsSheetScreen, LeavingTheKitchenModeAsksFirst) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    SheetScreen kds;
    ASSERT_TRUE(kds.load()) << kds.screen.errors().toStdString();
    ASSERT_TRUE(kds.waitReady());

    // No: the kitchen display runs on; the sheet is already closed.
    ASSERT_TRUE(kds.openSheet());
    ASSERT_TRUE(kds.tap("kds-settings-back-to-pos"));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown("kds-exit-dialog"); }));
    EXPECT_FALSE(kds.shown("kds-settings-sheet"));
    EXPECT_EQ(kds.text("kds-exit-title"), "Terug naar kassamodus?");
    EXPECT_EQ(kds.text("kds-exit-yes"), "Ja, terug naar kassa");
    kds.screen.saveScreenshot(QStringLiteral("kds_settings_exit_question_nl"));
    ASSERT_TRUE(kds.tap("kds-exit-cancel"));
    ASSERT_TRUE(kds.screen.waitFor([&] { return !kds.page()->sheetBusy(); }));
    // The question alone has not stopped anything: the service runs and the device type is
    // unchanged.
    EXPECT_TRUE(kds.device.service().isStarted());
    EXPECT_EQ(kds.deviceType(), "kds");

    // Yes: the service stops, the device is a till again, now and at the next start.
    ASSERT_TRUE(kds.openSheet());
    ASSERT_TRUE(kds.tap("kds-settings-back-to-pos"));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown("kds-exit-dialog"); }));
    ASSERT_TRUE(kds.tap("kds-exit-yes"));
    // The device type changes at the end of a series of steps in the event loop, so the test waits
    // for it before it looks at the service and the row.
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.deviceType() == "pos"; }));
    EXPECT_FALSE(kds.device.service().isStarted());
    EXPECT_EQ(kds.storedDeviceType(), "pos");
}

// The choice has to be stored for the next start, so when that fails the device stays a kitchen
// display completely: same type, running service, open listener and a controller for the page.
TEST(KdsSettingsSheetScreen, ATillModeThatCannotBeStoredIsShownAndTheKitchenRunsOn) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    SheetScreen kds;
    ASSERT_TRUE(kds.load()) << kds.screen.errors().toStdString();
    ASSERT_TRUE(kds.waitReady());
    // Dropped after the page is ready, so the start still finds its table and the failure falls on
    // storing the new type.
    kds.device.db.run(
        [](AppDatabase& d) { d.connection().execute("DROP TABLE local_pos_presentation_prefs"); });
    ASSERT_TRUE(kds.openSheet());
    ASSERT_TRUE(kds.tap("kds-settings-back-to-pos"));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown("kds-exit-dialog"); }));
    ASSERT_TRUE(kds.tap("kds-exit-yes"));
    // Waits for both: the notice shows that the failure was reported, and an idle page shows that
    // the attempt is over and the service can be checked.
    ASSERT_TRUE(
        kds.screen.waitFor([&] { return !kds.page()->sheetBusy() && kds.page()->notice() != ""; }, 10000));
    EXPECT_EQ(kds.page()->notice(), "Terug naar kassamodus is mislukt: de keuze kon niet worden opgeslagen. "
                                    "Dit apparaat blijft keukenscherm; probeer het opnieuw.");
    EXPECT_EQ(kds.deviceType(), "kds");
    EXPECT_TRUE(kds.device.service().isStarted());
    EXPECT_TRUE(kds.device.service().isListening());
    ASSERT_TRUE(kds.page()->controller() != nullptr);
    kds.screen.settle();
    kds.screen.saveScreenshot(QStringLiteral("kds_settings_exit_failed_nl"));
}

// The bytes of a real till's kitchen ticket.
QByteArray tillTicket(const char* name) {
    QFile file(QStringLiteral(VENQUIL_TEST_FIXTURES_DIR "/kds_tills/") + QString::fromLatin1(name));
    // A file that does not open fails the test with its name, and the function goes on to return
    // empty bytes. The ASSERT macros cannot be used here because the function returns a value.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// A fresh main screen takes a plain ESC/POS ticket of another till. Before Save the sheet says that its
// POS system ("Venquil") takes only this system's registers and cuts that till off; after Save the next
// ticket of that till is dropped and the display says who sent it and why, at most once a minute.
TEST(KdsSettingsSheetScreen, TheSheetSaysWhichTillsItCutsOffAndTheDisplayTellsADroppedTicket) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    SheetScreen kds;
    ASSERT_TRUE(kds.load()) << kds.screen.errors().toStdString();
    ASSERT_TRUE(kds.waitReady());
    // The rig lets the service take a free port, so the number is asked from the running service.
    const quint16 port = static_cast<quint16>(kds.device.service().listeningPort());
    const QByteArray ticket = tillTicket("npm_bold_cp858.bin");
    ASSERT_TRUE(kdsSendPayload(port, ticket));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.page()->visibleOrders().size() == 1; }));
    const KdsStrings t = kds.page()->strings();
    // The sender text is made once, because the warning and the later reassurance both contain it:
    // one ticket from 127.0.0.1.
    const QString oneFromHere = t.intakeSenderCount(1, QStringLiteral("127.0.0.1"));

    ASSERT_TRUE(kds.openSheet());
    kds.screen.settle();
    EXPECT_EQ(kds.text("kds-settings-intake-takes"), t.intakeTakesVenquil());
    EXPECT_EQ(kds.text("kds-settings-intake-drops"), t.intakeDropsPrinter());
    EXPECT_TRUE(kds.shown("kds-settings-intake-cut-off"));
    EXPECT_EQ(kds.text("kds-settings-intake-cut-off"), t.intakeCutOffSenders(oneFromHere));
    EXPECT_EQ(kds.text("kds-settings-intake-cut-off"),
              "Let op: de afgelopen 24 uur kwamen er zulke bonnen binnen (1 bon van 127.0.0.1). Die kassa’s "
              "komen na Opslaan niet meer op dit scherm.");
    EXPECT_FALSE(kds.shown("kds-settings-intake-kept"));
    ASSERT_TRUE(kds.tap("kds-settings-intake-cut-off")); // scrolls it into view for the screenshot
    kds.screen.saveScreenshot(QStringLiteral("kds_settings_intake_cut_off_1280"));

    // ICRTouch takes that till's tickets (and this system's through the main register).
    ASSERT_TRUE(kds.tap("kds-settings-possystem-icrtouch"));
    ASSERT_TRUE(kds.screen.waitFor([&] { return !kds.shown("kds-settings-intake-cut-off"); }));
    EXPECT_EQ(kds.text("kds-settings-intake-takes"), t.intakeTakesPrinter());
    EXPECT_EQ(kds.text("kds-settings-intake-drops"), t.intakeDropsVenquil());
    EXPECT_EQ(kds.text("kds-settings-intake-kept"), t.intakeKeptSenders(oneFromHere));

    // Venquil saved: the till is cut off.
    ASSERT_TRUE(kds.tap("kds-settings-possystem-venquil"));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown("kds-settings-intake-cut-off"); }));
    ASSERT_TRUE(kds.tap("kds-settings-save"));
    ASSERT_TRUE(
        kds.screen.waitFor([&] { return !kds.shown("kds-settings-sheet") && !kds.page()->sheetBusy(); }));
    ASSERT_FALSE(kds.device.service().tcpSource()->sourcePrinterEnabled());

    // The number of dropped tickets of the first sender, or 0 without senders. The first is enough
    // here because the tickets in this test come from one address.
    const auto droppedFromHere = [&] {
        const std::vector<KitchenSenderCount> senders = kds.device.service().sendersLastDay();
        return senders.empty() ? 0 : senders.front().droppedLastDay;
    };
    ASSERT_TRUE(kdsSendPayload(port, ticket));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown("kds-notice"); }));
    EXPECT_EQ(kds.page()->notice(), t.droppedPrinterTicket(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(
        kds.page()->notice(),
        "Bon van 127.0.0.1 genegeerd: bonnen van andere kassasystemen (keukenprinter) staan uit. Kies ⚙ "
        "→ Kassasysteem → ICRTouch om ze te ontvangen.");
    // One, not two: the ticket taken before the save does not count as dropped.
    EXPECT_EQ(droppedFromHere(), 1);
    EXPECT_EQ(kds.page()->visibleOrders().size(), 1u);
    kds.screen.saveScreenshot(QStringLiteral("kds_dropped_ticket_notice_1280"));

    // Within the minute a second one is not told again; a minute later it is.
    kds.page()->dismissNotice();
    ASSERT_TRUE(kdsSendPayload(port, ticket));
    // The counter is the sign that the ticket has been handled. Without this wait the empty notice
    // would also be seen before the ticket had arrived.
    ASSERT_TRUE(kds.screen.waitFor([&] { return droppedFromHere() == 2; }));
    kds.screen.settle();
    EXPECT_EQ(kds.page()->notice(), "");
    // Moves the rig's clock 61 seconds on, just past the minute, without waiting in real time.
    kds.device.clock.advanceSeconds(61);
    ASSERT_TRUE(kdsSendPayload(port, ticket));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.page()->notice() != ""; }));
    // Three dropped tickets but two notices: the limit holds back the telling, not the counting.
    EXPECT_EQ(droppedFromHere(), 3);
    EXPECT_EQ(kds.page()->visibleOrders().size(), 1u);

    // At 201 px the notice wraps within the window.
    kds.screen.view().resize(QSize(201, 800));
    QTest::qWait(600); // the card takes its new width
    kds.screen.settle();
    QQuickItem* notice = kds.screen.find(QStringLiteral("kds-notice"));
    ASSERT_NE(notice, nullptr);
    // The right edge may not pass the window's width of 201 and the left edge may not lie before
    // 0, both measured in the scene.
    EXPECT_LE(notice->mapToScene(QPointF(notice->width(), 0)).x(), 201);
    EXPECT_GE(notice->mapToScene(QPointF(0, 0)).x(), 0);
    kds.screen.saveScreenshot(QStringLiteral("kds_dropped_ticket_notice_201"));
}

} // namespace kds_settings_sheet_flow_test
