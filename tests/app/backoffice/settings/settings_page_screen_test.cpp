// The settings page inside the real sales page of the example shop (real register database): the rail opens
// it; the general panel's controls save at once (the sign-in mode survives a new dependency holder over the
// same file), a cashier's changes are refused with the snack, the test ticket reaches a fake kitchen screen
// on loopback; every tab is photographed wide and the general panel narrow.

#include "app/backoffice/settings/settings_general_panel_model.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/sales/sales_page_fixture.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "services/signage/signage_cut_notes.h"
#include "support/fake_kds_screen.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>

#include <nlohmann/json.hpp>

namespace settings_page_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// The rail and the page share one page state, so a click in the rail changes what the page beside
// it shows. The page takes the width that the rail leaves.
const QByteArray kSalesBody = R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosBackofficeRail { id: rail; page: thePage; height: parent.height; bodyWidth: parent.width }
    PosBackofficePage { page: thePage; x: rail.width; width: parent.width - rail.width; height: parent.height }
})";

// Without the rail the page fills the whole window; tests using this body set the navigation
// target themselves.
const QByteArray kPageOnly = R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosBackofficePage { page: thePage; anchors.fill: parent }
})";

// The exact notice for a refused change. The cashier test compares the whole text, so a different
// notice does not pass for a refusal.
const QString kRefusal =
    QStringLiteral("Geen rechten om deze instelling te wijzigen. Meld aan met een manager of admin.");

// Holds what a screen test needs. A test calls start() first, then load(), because the page state
// handed to the QML is made in start(). The members' order matters too: they are destroyed in
// reverse, so the page goes before the register whose session it refers to, and the register
// before the clock it was given a pointer to.
class SettingsPageScreenTest : public ::testing::Test {
protected:
    // Without a GUI application the test is skipped before the register is made; the test body
    // does not run then.
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        reg = std::make_unique<SalesRegister>(QStringLiteral("device-1"), std::function<void(AppDatabase&)>{},
                                              &clock);
    }

    // Signs in with the given pin before the register is initialised, and then makes the page
    // state on that session. The choice of pin decides whether the test runs with a manager's or a
    // cashier's rights.
    void start(const char* pin) {
        reg->signIn(pin);
        reg->initialize();
        page = std::make_unique<PosShellPageState>(*reg->session, false);
        // Counts each change of the notice, so that a test can also notice a second notice with
        // the same text.
        QObject::connect(page.get(), &PosShellPageState::noticeChanged, [this] { ++notices; });
    }

    // Hands the page state to the QML as its required property thePage. A failed ASSERT ends only
    // this helper, not the calling test, which then meets its own next check.
    void load(QmlScreenHarness& screen, const QByteArray& body) {
        ASSERT_TRUE(screen.loadInline(body, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
            << screen.errors().toStdString();
    }

    // Finds the model through the panel on screen. The result is null when the panel is not there
    // or its model has another type. The pointer belongs to that one panel, so ask again after
    // switching tabs.
    SettingsGeneralPanelModel* general(QmlScreenHarness& screen) {
        QObject* panel = screen.findObject(QStringLiteral("settings-algemeen-panel"));
        return panel ? qobject_cast<SettingsGeneralPanelModel*>(panel->property("model").value<QObject*>())
                     : nullptr;
    }

    // Scrolls the panel so that the item is in view.
    void reveal(QmlScreenHarness& screen, const QString& panelName, const QString& name) {
        auto* flick = screen.find(panelName);
        QQuickItem* item = screen.find(name);
        ASSERT_NE(flick, nullptr);
        ASSERT_NE(item, nullptr) << name.toStdString();
        auto* content = flick->property("contentItem").value<QQuickItem*>();
        // Measured within the scrolled content and not within the window, so the result does not
        // depend on how far the panel is scrolled now.
        const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
        // Content shorter than the panel would give a negative limit. The floor of 0 keeps the
        // upper bound from falling below the lower one, which std::clamp requires.
        const qreal maxY = std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
        // Leaves 80 pixels above the item where possible. With an item at 500, content of 900 and
        // a panel of 600, 420 is limited to the end at 300.
        flick->setProperty("contentY", std::clamp<qreal>(y - 80, 0, maxY));
        screen.settle();
    }

    // Photographs the panel from top to bottom, one screen height at a time.
    void photographPanel(QmlScreenHarness& screen, const QString& panelName, const QString& name) {
        auto* flick = screen.find(panelName);
        ASSERT_NE(flick, nullptr);
        int part = 1;
        // Steps are 60 pixels shorter than the panel, so consecutive pictures overlap and nothing
        // is lost at a seam. With a panel of 600 and content of 1500 the positions are 0, 540 and
        // 900, giving three pictures.
        for (qreal y = 0;; y += flick->height() - 60, ++part) {
            // Read again in each pass, as the content height may change once newly shown parts
            // have been laid out.
            const qreal total = flick->property("contentHeight").toReal();
            const qreal maxY = std::max<qreal>(0, total - flick->height());
            flick->setProperty("contentY", std::min(y, maxY));
            screen.settle();
            screen.saveScreenshot(name + QStringLiteral("-") + QString::number(part));
            // Tested after the picture is taken, so the end of the panel is included and a panel
            // that does not scroll still gives one picture.
            if (y >= maxY)
                break;
        }
        // Back to the top, so that later steps do not start from the bottom of the panel.
        flick->setProperty("contentY", 0);
        screen.settle();
    }

    // Opens the text dialog by clicking the field, fills it and confirms. Returning only once the
    // dialog has gone keeps it from catching the next click of the test.
    void enterText(QmlScreenHarness& screen, const QString& field, const QString& text) {
        ASSERT_TRUE(screen.click(field)) << field.toStdString();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("text-input-dialog")); }));
        // The text is set in one go as a property; the keys of an on-screen keyboard are not part
        // of these tests.
        screen.find(QStringLiteral("text-input-field"))->setProperty("text", text);
        ASSERT_TRUE(screen.click(QStringLiteral("text-input-confirm")));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.find(QStringLiteral("text-input-dialog")) == nullptr; }));
    }

    // The counterpart of enterText for numbers, using the keypad's own buttons.
    void enterDigits(QmlScreenHarness& screen, const QString& field, const QString& digits) {
        // A clear button that is on screen means the field holds a value. It is pressed first, so
        // that the new number starts from an empty field.
        if (screen.isShown(field + QStringLiteral("-clear"))) {
            ASSERT_TRUE(screen.click(field + QStringLiteral("-clear")));
        }
        ASSERT_TRUE(screen.click(field)) << field.toStdString();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("num-input-dialog")); }));
        // Every digit has its own button, named after it: 9300 clicks num-input-9, num-input-3 and
        // twice num-input-0.
        for (const QChar digit : digits)
            ASSERT_TRUE(screen.click(QStringLiteral("num-input-") + digit));
        ASSERT_TRUE(screen.click(QStringLiteral("num-input-confirm")));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.find(QStringLiteral("num-input-dialog")) == nullptr; }));
    }

    // Time stands still, so the document id of the test ticket, which is made of the milliseconds,
    // can be worked out beforehand.
    FixedClock clock{QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15, 250), Qt::UTC)};
    std::unique_ptr<SalesRegister> reg;
    std::unique_ptr<PosShellPageState> page;
    int notices = 0;
};

TEST_F(SettingsPageScreenTest, TheRailOpensThePageWhoseChangesAreStoredAtOnce) {
    start(sales_page_fixture::kManagerPin);
    // The rights arrive some time after signing in. Going on too early would have the manager's
    // changes refused.
    ASSERT_TRUE(
        reg->waitUntil([&] { return reg->session->settings().settings().permissions.canChangeSettings; }));
    QmlScreenHarness screen;
    load(screen, kSalesBody);
    // Goes to the reports first, so that the back office rail is on screen; the settings are then
    // opened by a real click in it.
    page->_handleDrawerNavigation(QStringLiteral("rapportage"));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("backoffice-rail-instellingen")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("backoffice-rail-instellingen")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("settings-algemeen-panel")); }));
    for (const char* tab : {"admin-tab-algemeen", "admin-tab-pin", "admin-tab-klantendisplay"})
        EXPECT_TRUE(screen.isShown(QString::fromLatin1(tab))) << tab;
    SettingsGeneralPanelModel* panel = general(screen);
    ASSERT_NE(panel, nullptr);
    // 15 minutes is the default of a register with nothing stored. Seeing it tells that the panel
    // has loaded its values.
    ASSERT_TRUE(screen.waitFor([&] { return panel->screensaverMinutes() == 15; }));
    photographPanel(screen, QStringLiteral("settings-algemeen-panel"),
                    QStringLiteral("settings-algemeen-wide"));

    // The sign-in mode is kept on the device: a new holder over the same file reads it back.
    ASSERT_TRUE(screen.click(QStringLiteral("settings-login-mode-pinOnly")));
    // The click returns before the value is written, so the database itself is polled until it
    // holds the name of the mode.
    ASSERT_TRUE(screen.waitFor([&] {
        return reg->db.run([](AppDatabase& d) {
            return PosLocalKvRepository(d).getString("pos_login_mode");
        }) == std::optional<QString>("pinOnly");
    }));
    EXPECT_EQ(reg->session->settings().posLoginMode(), VenquilPosLoginMode::pinOnly);
    {
        // A second dependency holder over the same database and folder plays the part of a
        // restarted register.
        PosShellRootOptions options;
        options.customerApiBaseUrl = QString();
        options.documentsFolder = reg->db.folder();
        // Declared before the session that uses it, so it is destroyed after that session.
        auto again = createPosShellDependencies(reg->db.database(), QStringLiteral("device-1"),
                                                QStringLiteral("Kassa 1"), venquil::testing::kSalesLocation,
                                                venquil::testing::kSalesTenant, reg->publisher, options);
        PosShellSessionOptions sessionOptions;
        sessionOptions.priceListsFile = QString();
        PosShellSession session(*again, sessionOptions);
        // The new session begins with the default mode. This shows that the pinOnly found below
        // was really read from storage and not carried over.
        EXPECT_EQ(session.settings().posLoginMode(), VenquilPosLoginMode::userSelectThenPinOptional);
        {
            PosShellPageState restarted(session, false);
            // Reading the stored preferences is a coroutine; the test waits for its end before
            // looking at the mode.
            QCoro::waitFor(restarted._hydrateLocalPosPresentationPrefsFromDrift());
            EXPECT_EQ(session.settings().posLoginMode(), VenquilPosLoginMode::pinOnly);
        }
        // Work the hydration started without waiting ends before the second session goes.
        QElapsedTimer quiet;
        quiet.start();
        // For 400 ms each pass waits for an empty database call and then handles events. Both are
        // needed, since a finished call may be followed by work on the event loop, which may in
        // turn start another call.
        while (quiet.elapsed() < 400) {
            again->database.run([](AppDatabase&) {}).waitForFinished();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    // The cash mode shows its explanation before its store has finished.
    reveal(screen, QStringLiteral("settings-algemeen-panel"), QStringLiteral("settings-kasbeheer-verplicht"));
    ASSERT_TRUE(screen.click(QStringLiteral("settings-kasbeheer-verplicht")));
    // Checked without waiting, straight after the click; a wait here would also accept a text that
    // appears only after storing.
    EXPECT_EQ(screen.property(QStringLiteral("settings-kasbeheer-uitleg"), "text").toString(),
              "Kas & lade is beschikbaar. Afsluiten kan alleen met een kastelling.");
    // The setting is this register's: the page says so, as an extra register's drawer is not counted else.
    EXPECT_TRUE(screen.isShown(QStringLiteral("settings-kasbeheer-bereik")));
    EXPECT_EQ(
        screen.property(QStringLiteral("settings-kasbeheer-bereik"), "text").toString(),
        "Deze instelling geldt alleen voor deze kassa. Zet Kas & lade aan op elke kassa met een eigen la, "
        "anders vraagt het Z-rapport daar niet om een telling.");
    // The session's setting follows later than the text, so this one is waited for.
    ASSERT_TRUE(screen.waitFor([&] {
        return reg->session->settings().localSystemSettings().kasbeheerModus ==
               VenquilKasbeheerModus::verplicht;
    }));

    // The test ticket goes straight to the row's address.
    venquil::testing::FakeKdsScreen kds;
    // Turning on forwarding is what brings up the address field of the first row, k1.
    reveal(screen, QStringLiteral("settings-algemeen-panel"), QStringLiteral("settings-kds-forward"));
    ASSERT_TRUE(screen.click(QStringLiteral("settings-kds-forward")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("settings-kds-k1-host")); }));
    // The row has no name of its own on show: its label is the key in capitals.
    EXPECT_EQ(screen.property(QStringLiteral("settings-kds-k1-label"), "text").toString(), "K1");
    reveal(screen, QStringLiteral("settings-algemeen-panel"), QStringLiteral("settings-kds-k1-host"));
    // The empty address field holds its whole label, clear of its keyboard icon; the switch says what it is.
    for (const auto& [size, name] : {std::pair(QSize(1280, 720), "settings-algemeen-kds-leeg-breed"),
                                     std::pair(QSize(699, 720), "settings-algemeen-kds-leeg-smal")}) {
        screen.view().resize(size);
        screen.settle();
        // The new width changes the layout and with it the place of the row, so the earlier scroll
        // position no longer holds.
        reveal(screen, QStringLiteral("settings-algemeen-panel"), QStringLiteral("settings-kds-k1-host"));
        QQuickItem* label = screen.find(QStringLiteral("settings-kds-k1-host-label"));
        QQuickItem* icon = screen.find(QStringLiteral("settings-kds-k1-host-icon-keyboard"));
        ASSERT_NE(label, nullptr);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(label->property("text").toString(), "IP-adres keukenscherm");
        // The implicit width is what the whole text needs, not the room it was given. A label that
        // is cut short to fit therefore still fails the comparison. Both positions are taken in
        // scene coordinates, because label and icon may have different parents.
        const qreal labelRight = label->mapToScene(QPointF(label->implicitWidth(), 0)).x();
        EXPECT_LE(labelRight, icon->mapToScene(QPointF(0, 0)).x()) << name;
        EXPECT_EQ(screen.property(QStringLiteral("settings-kds-k1-hub"), "text").toString(),
                  "Via de hoofdkassa");
        screen.saveScreenshot(QString::fromLatin1(name));
    }
    // Back to the wide window for the steps that follow, with the row brought into view once more.
    screen.view().resize(QSize(1280, 720));
    screen.settle();
    reveal(screen, QStringLiteral("settings-algemeen-panel"), QStringLiteral("settings-kds-k1-host"));
    enterText(screen, QStringLiteral("settings-kds-k1-host"), QStringLiteral("127.0.0.1"));
    // The fake screen listens on a port known only at run time, so the port is typed in here and
    // not fixed in the test.
    enterDigits(screen, QStringLiteral("settings-kds-k1-poort"), QString::number(kds.port()));
    ASSERT_TRUE(screen.click(QStringLiteral("settings-kds-k1-test")));
    // Exactly one message must have come in. The longer limit leaves time for a real connection
    // over loopback.
    ASSERT_TRUE(screen.waitFor([&] { return kds.received().size() == 1; }, 8000));
    // Built with the same fixed clock as the register uses, so the received bytes can be compared
    // as a whole, including the document id.
    const Json expected = kdsTestEnvelope(clock.nowUtc().toMSecsSinceEpoch());
    EXPECT_EQ(kds.received()[0], QByteArray::fromStdString(expected.dump()));
    EXPECT_EQ(QString::fromStdString(expected["document_id"].get<std::string>()),
              "test-" + QString::number(clock.nowUtc().toMSecsSinceEpoch()));
    ASSERT_TRUE(
        screen.waitForProperty(QStringLiteral("settings-kds-test-status"), "text",
                               QStringLiteral("Gelukt — controleer het keukenscherm (bon \"TEST\").")));
    screen.saveScreenshot(QStringLiteral("settings-algemeen-kds"));

    // Listening on port 0 lets the system choose a free port. Closing again before the test leaves
    // a port number on which nothing listens, so that the connection fails.
    QTcpServer closing;
    ASSERT_TRUE(closing.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closing.serverPort();
    closing.close();
    enterDigits(screen, QStringLiteral("settings-kds-k1-poort"), QString::number(closedPort));
    ASSERT_TRUE(screen.click(QStringLiteral("settings-kds-k1-test")));
    // Only the start of the text is compared, because the reason after it comes from the failed
    // connection and can differ.
    ASSERT_TRUE(screen.waitFor(
        [&] {
            return screen.property(QStringLiteral("settings-kds-test-status"), "text")
                .toString()
                .startsWith("Mislukt: ");
        },
        8000));

    // The other tabs; the general panel is made afresh when it is shown again.
    ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-pin")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("settings-pin-panel")); }));
    // The provider may be absent from the screen or shown but disabled; either passes. isShown
    // comes first, so isEnabled is not called on an item that does not exist.
    EXPECT_FALSE(screen.isShown(QStringLiteral("settings-pin-provider-multisafepay")) &&
                 screen.find(QStringLiteral("settings-pin-provider-multisafepay"))->isEnabled());
    screen.saveScreenshot(QStringLiteral("settings-pin-wide"));
    // The CCV fields appear only after this provider is chosen, so the address field serves as the
    // sign that the form is there.
    ASSERT_TRUE(screen.click(QStringLiteral("settings-pin-provider-ccv_its")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("settings-ccv-ip")); }));
    screen.saveScreenshot(QStringLiteral("settings-pin-ccv-wide"));
    // A signage screen that leaves products out for lack of time: the panel says so.
    SignageCutNotes& cuts = *reg->session->dependencies().hubNetworkRuntime->signageCuts();
    // The order matters here: first the bundle with its slide of 12 products, then the poll from
    // the display's address, and then the note from that same address. The note repeats the
    // bundle's slide key, 12 and 6000, and says 6 products were shown. All this happens before the
    // tab is opened, which must then show it.
    cuts.bundleBuilt(1, {1}, {{QStringLiteral("dranken"), QStringLiteral("Dranken"), 12, 6000, true}});
    cuts.polled(1, QStringLiteral("10.0.0.5"));
    ASSERT_EQ(cuts.note({1, QStringLiteral("dranken"), QStringLiteral("10.0.0.5"), 2, 1, 6, 12, 6000}),
              SignageCutNotes::Outcome::kept);
    ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-klantendisplay")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("settings-klantendisplay-panel")); }));
    // Only one address reported the cut, so the text has no number of displays at its end.
    EXPECT_EQ(screen.property(QStringLiteral("settings-signage-cut-0"), "text").toString(),
              "Scherm 1, dia Dranken: 6 van 12 artikelen, te weinig tijd");
    EXPECT_EQ(screen.property(QStringLiteral("settings-klantendisplay-value"), "text").toString(),
              "10 seconden");
    // One step down from the initial 10 seconds gives 5. The text is waited for and not read at
    // once.
    ASSERT_TRUE(screen.click(QStringLiteral("settings-klantendisplay-min")));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("settings-klantendisplay-value"), "text",
                                       QStringLiteral("5 seconden")));
    screen.saveScreenshot(QStringLiteral("settings-klantendisplay-wide"));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-algemeen")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("settings-algemeen-panel")); }));
    // The model is looked up anew; the pointer from before the tab change belongs to a panel that
    // no longer exists.
    EXPECT_NE(general(screen), nullptr);
}

TEST_F(SettingsPageScreenTest, ACashiersGuardedChangesAreRefusedAndKeepTheirValue) {
    start(sales_page_fixture::kCashierPin);
    // Waits until the user is known. Otherwise the missing right checked next could just mean that
    // signing in had not finished.
    ASSERT_TRUE(reg->waitUntil([&] { return reg->session->settings().userContext().userId.has_value(); }));
    ASSERT_FALSE(reg->session->settings().settings().permissions.canChangeSettings);
    QmlScreenHarness screen;
    load(screen, kPageOnly);
    // Opens the settings directly, without a rail, so the refusals come from the page itself and
    // not from a closed way in.
    page->setNavigationTarget(VenquilNavigationTarget::instellingen);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("settings-algemeen-panel")); }));
    SettingsGeneralPanelModel* panel = general(screen);
    ASSERT_NE(panel, nullptr);

    // Clicks a control and waits for its own refusal. The three refusals share one text, so the
    // text alone could be left over from the previous one; the count must rise as well.
    const auto refused = [&](const QString& control) {
        const int before = notices;
        reveal(screen, QStringLiteral("settings-algemeen-panel"), control);
        EXPECT_TRUE(screen.click(control)) << control.toStdString();
        EXPECT_TRUE(screen.waitFor([&] { return notices > before && page->noticeText() == kRefusal; }))
            << control.toStdString();
    };
    refused(QStringLiteral("settings-login-mode-pinOnly"));
    // The click changed nothing in the model: it still holds the default sign-in mode.
    EXPECT_EQ(panel->loginMode(), "userSelectThenPinOptional");
    refused(QStringLiteral("tafelveld-plaatsen"));
    // The switch must not stay on after the refusal, or the screen would show a setting that was
    // not stored.
    EXPECT_FALSE(screen.property(QStringLiteral("tafelveld-plaatsen"), "checked").toBool());
    refused(QStringLiteral("settings-kasbeheer-verplicht"));
    // Waited for, as the panel may show the new choice for a moment before it falls back to "uit".
    EXPECT_TRUE(screen.waitFor([&] { return panel->kasbeheerModus() == "uit"; }));
    EXPECT_EQ(screen.property(QStringLiteral("settings-kasbeheer-uitleg"), "text").toString(),
              "Geen kaslogboek. Het Z-rapport vraagt niet om een kastelling.");
    // The stored setting still has no value at all. The "uit" on the panel is thus the default on
    // display and not something the refused click wrote.
    EXPECT_FALSE(reg->session->settings().localSystemSettings().kasbeheerModus);
}

TEST_F(SettingsPageScreenTest, EveryTabAtANarrowWidth) {
    start(sales_page_fixture::kManagerPin);
    ASSERT_TRUE(
        reg->waitUntil([&] { return reg->session->settings().settings().permissions.canChangeSettings; }));
    // The window is narrow from the beginning, so the first layout is already the narrow one.
    QmlScreenHarness screen(QSize(420, 800));
    load(screen, kPageOnly);
    page->setNavigationTarget(VenquilNavigationTarget::instellingen);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("settings-algemeen-panel")); }));
    SettingsGeneralPanelModel* panel = general(screen);
    ASSERT_NE(panel, nullptr);
    // The loads of the panel (the kitchen screen rows among them) have ended.
    ASSERT_TRUE(screen.waitFor([&] { return panel->screensaverMinutes() == 15; }));
    // An empty database call that is waited for, followed by settling, lets pending loads finish.
    // Without it a late load could replace the values set below.
    reg->deps->database.run([](AppDatabase&) {}).waitForFinished();
    screen.settle();
    // Set on the model directly, since this test is about the layout; the longer form with all its
    // parts is what should be photographed.
    panel->setBuzzerOn(true);
    panel->setKdsForwardEnabled(true);
    // k1 is already there, so the added row gets the next free key, k2, and its name field is the
    // sign that it is on screen.
    panel->addKdsRow();
    ASSERT_TRUE(screen.waitFor([&] { return panel->buzzerOn() && screen.isShown("settings-kds-k2-naam"); }));
    photographPanel(screen, QStringLiteral("settings-algemeen-panel"),
                    QStringLiteral("settings-algemeen-narrow"));
    // The narrow tab row scrolls: the operator swipes to a tab out of view.
    ASSERT_TRUE(screen.swipeIntoView(QStringLiteral("admin-tab-pin")));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-pin")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("settings-pin-panel")); }));
    screen.saveScreenshot(QStringLiteral("settings-pin-narrow"));
    SignageCutNotes& cuts = *reg->session->dependencies().hubNetworkRuntime->signageCuts();
    // Screen 2 gets one slide with 20 products and a long title, to see how the message fits in a
    // narrow window.
    cuts.bundleBuilt(2, {2},
                     {{QStringLiteral("lunch"), QStringLiteral("Lunch van de chef"), 20, 10000, true}});
    // Two displays show the same screen, each with its own address. Both are polled before either
    // sends its note.
    for (const char* address : {"10.0.0.5", "10.0.0.6"})
        cuts.polled(2, QString::fromLatin1(address));
    // The two notes are equal except for the address and must both be kept; together they make one
    // message.
    for (const char* address : {"10.0.0.5", "10.0.0.6"})
        ASSERT_EQ(cuts.note({2, QStringLiteral("lunch"), QString::fromLatin1(address), 3, 2, 13, 20, 10000}),
                  SignageCutNotes::Outcome::kept);
    ASSERT_TRUE(screen.swipeIntoView(QStringLiteral("admin-tab-klantendisplay")));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-klantendisplay")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("settings-klantendisplay-panel")); }));
    // Two addresses with the same cut give a single line ending in "(2 schermen)", in contrast to
    // the wide test, where one display gives no such ending.
    EXPECT_EQ(screen.property(QStringLiteral("settings-signage-cut-0"), "text").toString(),
              "Scherm 2, dia Lunch van de chef: 13 van 20 artikelen, te weinig tijd (2 schermen)");
    // Taken from top to bottom, because the panel with the message may be higher than the narrow
    // window.
    photographPanel(screen, QStringLiteral("settings-klantendisplay-panel"),
                    QStringLiteral("settings-klantendisplay-narrow"));
}

} // namespace settings_page_screen_test
