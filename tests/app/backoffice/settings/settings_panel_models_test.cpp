// The settings panels' view models over the example shop's real register database: what each change
// stores, what the panel shows afterwards, the loads when a panel opens, and the PIN panel's connection
// test and portal look-ups against loopback peers.

#include "app/backoffice/settings/settings_customer_display_panel_model.h"
#include "app/backoffice/settings/settings_general_panel_model.h"
#include "app/backoffice/settings/settings_pin_panel_model.h"
#include "app/controls/input/pos_form_text_controller.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/sales/sales_page_fixture.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/use_cases/printing/kds_schermen_json.h"
#include "services/settings/venquil_settings_mutation_service.h"
#include "services/signage/signage_cut_notes.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"

#include <QTcpServer>

#include <nlohmann/json.hpp>

namespace settings_panel_models_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

// Each test gets its own signed-in register. A test opens a panel model with open(), changes
// something, calls settle(), and then checks both sides: settings() for what the running register
// now uses and prefs() or a query for what was stored.
class SettingsPanelModelsTest : public ::testing::Test {
protected:
    // The wait at the end holds a test back until the permissions of the signed-in user say that
    // settings may be changed. Without it a test could start on permissions that have not been
    // loaded yet.
    void SetUp() override {
        reg = std::make_unique<SalesRegister>();
        reg->signIn();
        ASSERT_TRUE(reg->waitUntil([&] { return settings().settings().permissions.canChangeSettings; }));
    }

    VenquilSettingsProviders& settings() { return reg->session->settings(); }
    // Reads the stored row instead of the providers, so a change that reached memory alone would
    // show up as a difference. The location is copied into the lambda, which then depends on
    // nothing in this frame.
    PresentationPrefsSnapshot prefs() {
        const QString location = reg->deps->locationId;
        return reg->db.run([location](AppDatabase& d) {
            return LocalPosPresentationPrefsRepository(d).loadForLocation(location);
        });
    }
    // Runs the event loop until every save started so far has reached the database.
    void settle() {
        // A finished save can hand its result to the event loop, and that may start a further
        // save. The rounds therefore alternate between waiting for an empty database job and
        // handling events for up to 20 ms. Five rounds cover short chains of this kind.
        for (int i = 0; i < 5; ++i) {
            reg->deps->database.run([](AppDatabase&) {}).waitForFinished();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    // Handing over the session is what lets the model start its loads, so the settle() comes after
    // it and the caller gets a panel that has finished loading. The pointer is owned by the
    // caller, who can drop it and open a second panel on the same register.
    template <typename Model> std::unique_ptr<Model> open() {
        auto model = std::make_unique<Model>();
        model->setSession(reg->session.get());
        settle();
        return model;
    }

    // The panels hold a plain pointer to this register's session. They are locals of the test
    // bodies, so they are gone before the fixture releases the register.
    std::unique_ptr<SalesRegister> reg;
};

// Three stored states matter here: nothing stored, a list, and a list with no entries. The first
// gives the defaults, and the last has to stay distinct from it.
TEST_F(SettingsPanelModelsTest, TableFieldsAreSavedInCanonicalOrderAndAnEmptyListStaysEmpty) {
    auto panel = open<SettingsGeneralPanelModel>();
    // Before the first change the database holds no value at all, and the default fields come from
    // the provider. Opening the panel must not write them.
    EXPECT_EQ(prefs().tableTileFields, std::nullopt);
    EXPECT_EQ(settings().posTableTileFields(), defaultPosTableTileFields());

    panel->toggleTableField(QStringLiteral("duur"), false);
    settle();
    // This field is switched on last and still comes first in the stored text, so the order of the
    // taps plays no part in it.
    panel->toggleTableField(QStringLiteral("plaatsen"), true);
    settle();
    const QString location = reg->deps->locationId;
    EXPECT_EQ(reg->db.run([location](AppDatabase& d) {
        // The raw column is read here, because the repository would turn the text into a vector
        // and hide how it is written: names joined by commas, without spaces.
        return d.connection().queryScalar<QString>(
            "SELECT pos_table_tile_fields FROM local_pos_presentation_prefs WHERE location_id = ?", location);
    }),
              QStringLiteral("plaatsen,klantnaam,saldo"));

    for (const char* field : {"plaatsen", "klantnaam", "saldo"}) {
        panel->toggleTableField(QString::fromLatin1(field), false);
        settle();
    }
    // An empty vector, not std::nullopt. If the last switch-off stored "nothing", the next read
    // would bring the default fields back and the operator could not clear the tiles.
    EXPECT_EQ(prefs().tableTileFields, std::vector<PosTableTileField>{});
    EXPECT_TRUE(settings().posTableTileFields().empty());
}

// One open panel goes through several independent settings. Some are changed from outside the
// panel, to check that it follows without being opened again.
TEST_F(SettingsPanelModelsTest, PagerChipsOrderingModesCashModeAndTopMargin) {
    auto panel = open<SettingsGeneralPanelModel>();
    panel->setBuzzerOn(true);
    settle();
    // The roles are ticked as p3 and then p1, and come back as p1, p3. The settle() between them
    // lets the first choice be stored before the second one builds on it.
    panel->togglePagerRole(QStringLiteral("p3"), true);
    settle();
    panel->togglePagerRole(QStringLiteral("p1"), true);
    settle();
    EXPECT_EQ(settings().buzzerRoleKeys(), (QStringList{"p1", "p3"}));
    // With the buzzer on and two roles chosen, the panel has no reason left to show its note.
    EXPECT_FALSE(panel->pagerNoteShown());

    // The service modes are set through the session's controller, not the panel. QCoro::waitFor
    // runs an event loop until each task has ended, so the second call starts from the finished
    // result of the first.
    QCoro::waitFor(reg->session->controller().zetBestelwijze(true));
    QCoro::waitFor(reg->session->controller().zetBestelwijzen({QStringLiteral("take_away")}));
    settle();
    for (const QVariant& chip : panel->serviceModeChips()) {
        const QVariantMap map = chip.toMap();
        // The one mode still on has a disabled chip, so a tap cannot leave the register without a
        // service mode. The chips of the other modes stay enabled and can be added.
        EXPECT_EQ(map["enabled"].toBool(), map["mode"].toString() != "take_away")
            << map["mode"].toString().toStdString();
    }

    // Nothing in this test has set the cash mode, so this is the value a register starts with,
    // together with the explanation that belongs to it.
    EXPECT_EQ(panel->kasbeheerModus(), "uit");
    EXPECT_EQ(panel->kasbeheerUitlegText(), "Geen kaslogboek. Het Z-rapport vraagt niet om een kastelling.");

    // Starting at 9 puts the value one step below the upper limit, so a single press reaches 10
    // and the next press meets the limit.
    QCoro::waitFor(reg->session->settingsMutation().setKpTopMarginLines(9));
    panel->topMarginPlus();
    settle();
    EXPECT_EQ(panel->topMargin(), 10);
    panel->topMarginPlus(); // the button is disabled at 10: nothing changes
    settle();
    EXPECT_EQ(panel->topMargin(), 10);

    PrintRoutingSettingsRepository* routing = reg->deps->printRoutingSettings.get();
    // A missing entry and an empty style both give an empty string here. A result of "geen"
    // therefore proves that an entry exists and names that style.
    const auto highlight = [&] {
        return reg->db.run([routing](AppDatabase&) {
            const auto entry = routing->load();
            return entry ? entry->orderTicketHighlightStyle : QString();
        });
    };
    // The style asked for is not taken over: both the stored entry and the panel end at "geen".
    // Checking the two together shows that the panel does not keep a choice that was not stored.
    panel->chooseHighlightStyle(QStringLiteral("blauw"));
    settle();
    EXPECT_EQ(highlight(), "geen");
    EXPECT_EQ(panel->highlightStyle(), "geen");
}

// Rows on the panel and screens in the database are different sets. The panel may hold unfinished
// rows, and the stored JSON takes up just the ones that can be used.
TEST_F(SettingsPanelModelsTest, KitchenScreenRowsReuseFreeKeysAndStoreOnlyUsableScreens) {
    auto panel = open<SettingsGeneralPanelModel>();
    ASSERT_EQ(panel->kdsRijen().size(), 1u);
    // With nothing stored the panel still offers one prefilled row, so the operator has something
    // to fill in.
    EXPECT_EQ(panel->kdsRijen()[0], (KdsSchermRij{"k1", "Keuken", "", "9100", false}));
    panel->setKdsForwardEnabled(true);
    // One row plus three gives k1 to k4. Four rows is the limit, which the add button shows by
    // being disabled.
    for (int i = 0; i < 3; ++i)
        panel->addKdsRow();
    EXPECT_FALSE(panel->kdsAddEnabled());
    // Index 1 is k2. Deleting it frees that key, and the row added next takes it again although it
    // goes to the end of the list. Its name follows the key as well: "Scherm 2", not "Scherm 4".
    panel->deleteKdsRow(1);
    panel->addKdsRow();
    const auto rows = panel->kdsRijen();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].key, "k2");
    EXPECT_EQ(rows[3].naam, "Scherm 2");

    // After the delete and the add the order is k1, k3, k4, k2, so index 2 is k4. Routing it
    // through the hub is what makes this row usable.
    panel->setKdsRowViaHub(2, true); // "k4"
    settle();
    const QString location = reg->deps->locationId;
    const KdsForwardValues stored = reg->db.run([location](AppDatabase& d) {
        return LocalPosPresentationPrefsRepository(d).readKdsForward(location);
    });
    EXPECT_TRUE(stored.enabled);
    // Of the four rows on the panel one is stored. The three others were left as they were
    // created, and such rows are skipped instead of being written half filled.
    ASSERT_EQ(leesKdsSchermen(stored.schermenJson).size(), 1u);
    EXPECT_EQ(leesKdsSchermen(stored.schermenJson)[0].key, "k4");

    // The panel opened again reads the stored screen back.
    panel.reset();
    auto reopened = open<SettingsGeneralPanelModel>();
    // One row, so the unfinished rows did not survive closing the panel, and the prefilled k1 is
    // not added when a stored screen exists.
    ASSERT_EQ(reopened->kdsRijen().size(), 1u);
    EXPECT_TRUE(reopened->kdsForwardEnabled());
    EXPECT_EQ(reopened->kdsRijen()[0].key, "k4");
}

// The panel works in minutes while the stored configuration counts seconds, so both directions of
// that conversion are checked.
TEST_F(SettingsPanelModelsTest, ScreensaverShowsTheRegisterDefaultAndStoresTheChosenMinutes) {
    auto panel = open<SettingsGeneralPanelModel>();
    EXPECT_TRUE(panel->screensaverEnabled());
    // Nothing has been stored yet: the switch and the 15 minutes are the register's default.
    EXPECT_EQ(panel->screensaverMinutes(), 15);
    panel->chooseScreensaverMinutes(5);
    settle();
    // Stops the test when nothing was stored, because the next line dereferences the optional. The
    // choice of 5 minutes must come back as 5 × 60 = 300 seconds.
    ASSERT_TRUE(prefs().screensaverConfigJson);
    EXPECT_EQ(KioskScreensaverConfig::fromJson(*prefs().screensaverConfigJson).inactivitySeconds, 300);

    // A time of 120 seconds is written past the panel. It would be 2 minutes, yet the reopened
    // panel answers 0, so code that reads the chosen minutes must not take 0 for a length of time.
    QCoro::waitFor(reg->session->settingsMutation().setScreensaverConfig(R"({"inactivitySeconds":120})"));
    auto reopened = open<SettingsGeneralPanelModel>();
    EXPECT_EQ(reopened->screensaverMinutes(), 0);
}

// The time moves in steps of 5 seconds between 0 and 60. The test walks to the lower end, then to
// the upper end, and last comes back from a value outside that range.
TEST_F(SettingsPanelModelsTest, HoldTimeStepsWithinTheRangeOfThePanel) {
    auto panel = open<SettingsCustomerDisplayPanelModel>();
    EXPECT_EQ(panel->holdText(), "10 seconden");
    panel->minus();
    settle();
    EXPECT_EQ(panel->holdText(), "5 seconden");
    // The second step goes from 5 to 0, which has its own text and disables the minus button. The
    // 0 is stored as a real value and must not be confused with a setting that was never made.
    panel->minus();
    settle();
    EXPECT_EQ(panel->holdText(), "Direct weg");
    EXPECT_FALSE(panel->minusEnabled());
    EXPECT_EQ(prefs().klantendisplayResultaatSeconden, 0);

    // The provider is set directly to get close to the top without many presses. One step then
    // gives 55 + 5 = 60, the highest value the panel can choose.
    settings().setKlantendisplayResultaatSeconden(55);
    panel->plus();
    settle();
    EXPECT_EQ(panel->holdSeconds(), 60);
    EXPECT_FALSE(panel->plusEnabled());

    // A value above the range can be present without the panel having chosen it. It is shown as it
    // is, and the first minus brings it to the limit of 60, not to 95.
    settings().setKlantendisplayResultaatSeconden(100);
    EXPECT_EQ(panel->holdText(), "100 seconden");
    EXPECT_FALSE(panel->plusEnabled());
    panel->minus();
    settle();
    EXPECT_EQ(panel->holdSeconds(), 60);
}

// Covers the order of the effects: the flag in memory changes during the call, and the write to
// the database follows later.
TEST_F(SettingsPanelModelsTest, AdvertisingOffChangesTheFlagAtOnceAndIsStoredWithoutAPortal) {
    auto panel = open<SettingsCustomerDisplayPanelModel>();
    EXPECT_TRUE(panel->reclameAan());
    panel->setReclameAan(false);
    // This check stands before settle() on purpose. After it, a flag that waited for the database
    // would pass as well.
    EXPECT_FALSE(settings().klantdisplayReclameAan());
    settle();
    EXPECT_EQ(reg->db.run([](AppDatabase& d) {
        // The flag lives in the local key-value store as text, so off is "0" and not a missing
        // key.
        return PosLocalKvRepository(d).getString("klantdisplay_reclame_aan");
    }),
              QStringLiteral("0"));
    // The image list is put straight into the provider, so no portal is needed. The subtitle
    // counts its entries even while advertising is switched off.
    settings().setKlantdisplayReclameAfbeeldingen(
        {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
    EXPECT_EQ(panel->reclameSubtitleText(), "3 afbeeldingen uit de portal");
}

// What the signage screens say they leave out shows in the panel with the current count, and goes when no
// screen says it any more.
TEST_F(SettingsPanelModelsTest, SignageCutsShowWithTheirCurrentCount) {
    auto panel = open<SettingsCustomerDisplayPanelModel>();
    EXPECT_TRUE(panel->signageCuts().isEmpty());
    EXPECT_EQ(panel->signageStatus(), "Geen scherm meldt artikelen die niet in de tijd van een dia passen.");
    // This is the register's own notes object, the one the panel reads from, so whatever the test
    // reports here can appear in the panel.
    SignageCutNotes& cuts = *reg->deps->hubNetworkRuntime->signageCuts();
    // The bundle makes screen 1 and its slide of 12 products known, and the poll ties the screen
    // to its address. The notes below repeat these same values, which is why they are kept.
    cuts.bundleBuilt(1, {1}, {{QStringLiteral("dranken"), QStringLiteral("Dranken"), 12, 6000, true}});
    cuts.polled(1, QStringLiteral("10.0.0.5"));
    // Everything but the number of rows shown is fixed, so two calls describe the same cut on the
    // same screen with a different count.
    const auto note = [&cuts](qint64 rows) {
        return cuts.note({1, QStringLiteral("dranken"), QStringLiteral("10.0.0.5"), 2, 1, rows, 12, 6000});
    };
    ASSERT_EQ(note(6), SignageCutNotes::Outcome::kept);
    // The list is read after an explicit refresh, as the notes are changed here without going
    // through the panel.
    panel->refreshSignage();
    EXPECT_EQ(panel->signageCuts(),
              QStringList{QStringLiteral("Scherm 1, dia Dranken: 6 van 12 artikelen, te weinig tijd")});
    // A second note for the same screen and slide replaces the first. The panel shows one line
    // with 8 of 12, not a line for each count.
    ASSERT_EQ(note(8), SignageCutNotes::Outcome::kept);
    panel->refreshSignage();
    EXPECT_EQ(panel->signageCuts(),
              QStringList{QStringLiteral("Scherm 1, dia Dranken: 8 van 12 artikelen, te weinig tijd")});
    // The slide is rebuilt with 12000 in place of 6000. The earlier notes were made for the old
    // value, so they no longer apply and the list is empty without any screen reporting again.
    cuts.bundleBuilt(1, {1}, {{QStringLiteral("dranken"), QStringLiteral("Dranken"), 12, 12000, true}});
    panel->refreshSignage();
    EXPECT_TRUE(panel->signageCuts().isEmpty());
    // A slide whose source holds more products than its maximum lets in: listed with the others.
    cuts.bundleBuilt(1, {1}, {{QStringLiteral("alles"), QStringLiteral("Alles"), 200, 60000, true, 1, 200}});
    // No screen has sent a note for this slide. The line comes from the bundle itself, whose last
    // two values are the 1 product left out and the maximum of 200.
    panel->refreshSignage();
    EXPECT_EQ(panel->signageCuts(),
              QStringList{QStringLiteral(
                  "Scherm 1, dia Alles: 1 artikel boven het maximum van 200 wordt niet getoond")});
}

// Offering a provider and accepting it are checked separately: a code that is not in the list must
// also be refused when it is chosen directly.
TEST_F(SettingsPanelModelsTest, OnlyTheDemonstrationRegisterOffersTheDemonstrationProvider) {
    // Collects the option codes in the order shown, so the comparisons below cover position as
    // well as presence.
    const auto values = [](const SettingsPinPanelModel& panel) {
        QStringList codes;
        for (const QVariant& option : panel.providerOptions())
            codes << option.toMap()["value"].toString();
        return codes;
    };
    auto panel = open<SettingsPinPanelModel>();
    EXPECT_EQ(values(*panel), (QStringList{"manual", "multisafepay", "ccv_its", "msp_app2app", "viva"}));
    // The code is not offered on an ordinary register, and choosing it anyway leaves the provider
    // at "manual".
    panel->chooseProvider(QStringLiteral("mock_async"));
    settle();
    EXPECT_EQ(panel->providerCode(), "manual");

    // The flag changes under an open panel and the options follow at once, since they are worked
    // out when asked for. The demonstration provider takes the place of "manual" at the head of
    // the list.
    reg->deps->demonstrationRegister = true;
    EXPECT_EQ(values(*panel), (QStringList{"mock_async", "multisafepay", "ccv_its", "msp_app2app", "viva"}));
    panel->chooseProvider(QStringLiteral("mock_async"));
    settle();
    EXPECT_EQ(panel->providerCode(), "mock_async");
}

TEST_F(SettingsPanelModelsTest, PinPanelWithoutCustomerApiOffersNoCloudProviderAndSavesTheCcvForm) {
    auto panel = open<SettingsPinPanelModel>();
    for (const QVariant& option : panel->providerOptions()) {
        const QVariantMap map = option.toMap();
        // Two codes count as cloud providers here. They stay in the list without the customer API
        // but are disabled, while the others can still be chosen.
        const bool cloud = map["value"] == "multisafepay" || map["value"] == "viva";
        EXPECT_EQ(map["enabled"].toBool(), !cloud) << map["value"].toString().toStdString();
    }
    // A disabled option is also refused when the model is called directly, so the rule does not
    // rest on the button alone.
    panel->chooseProvider(QStringLiteral("multisafepay"));
    settle();
    EXPECT_EQ(panel->providerCode(), "manual");

    panel->chooseProvider(QStringLiteral("ccv_its"));
    settle();
    EXPECT_EQ(panel->providerCode(), "ccv_its");
    // An address of spaces does not stop the form from being saved. The test fills in nothing
    // else, so the ports and the workstation checked below are the form's own defaults.
    panel->ccvIp()->setText(QStringLiteral("   "));
    panel->saveCcv();
    settle();
    const auto stored = settings().pinIntegrationPrefs().ccvItsConfigJson;
    ASSERT_TRUE(stored);
    const Json json = Json::parse(stored->toStdString());
    EXPECT_EQ(json["payPort"], 4100);
    EXPECT_EQ(json["adminPort"], 4101);
    EXPECT_EQ(json["posListenPort"], 4102);
    EXPECT_EQ(json["adminDevicePort"], 4103);
    EXPECT_EQ(json["workStationId"], "POS-001");
    // The running settings and the database must hold the same text, so a restart would find the
    // configuration in use now.
    EXPECT_EQ(prefs().pinCcvItsConfigJson, stored);

    // The test with only spaces connects nowhere.
    panel->testCcv();
    // Checked without any wait: a blank address ends the test inside the call, before a connection
    // is started.
    EXPECT_FALSE(panel->ccvTestRunning());
    EXPECT_EQ(panel->ccvTestResult(), "Voer eerst een IP-adres in.");

    // Port 0 lets the system pick a free port, so test runs do not collide. The test code sends
    // nothing back over this listener, which shows that a connection alone counts as reachable.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    panel->ccvIp()->setText(QStringLiteral("127.0.0.1"));
    panel->ccvPayPort()->setText(QString::number(listener.serverPort()));
    panel->testCcv();
    // The call returns while the attempt is still going on. The result arrives through the event
    // loop, which is why the next step waits.
    EXPECT_TRUE(panel->ccvTestRunning());
    ASSERT_TRUE(reg->waitUntil([&] { return !panel->ccvTestRunning(); }));
    EXPECT_EQ(panel->ccvTestResult(),
              "Terminal bereikbaar op 127.0.0.1:" + QString::number(listener.serverPort()));
    EXPECT_TRUE(panel->ccvTestOk());

    // The port has to be read before close(), because a closed QTcpServer reports port 0. The form
    // still holds this port, so the second attempt goes to a place where nobody listens.
    const quint16 closed = listener.serverPort();
    listener.close();
    panel->testCcv();
    ASSERT_TRUE(reg->waitUntil([&] { return !panel->ccvTestRunning(); }));
    EXPECT_TRUE(panel->ccvTestResult().startsWith(
        "Kan terminal niet bereiken op 127.0.0.1:" + QString::number(closed) + " — "))
        << panel->ccvTestResult().toStdString();
    // The reason after the dash comes from the system and differs per platform, so its words are
    // not compared. The length shows that some reason follows, measured against the prefix with a
    // five-digit port.
    EXPECT_GT(panel->ccvTestResult().size(),
              QString("Kan terminal niet bereiken op 127.0.0.1:00000 — ").size());
}

TEST_F(SettingsPanelModelsTest, PinPanelLooksUpTheMultisafepayTerminalsOfThePortal) {
    venquil::testing::FakeCustomerApi api;
    api.respondJson("GET", "/customer/v1/integrations/multisafepay/config", 200,
                    R"({"data":{"terminalsAutoLoadAvailable":false,"assignedTerminalId":"T3"}})");
    api.respondJson("GET", "/customer/v1/manage/pin-terminals", 200, R"({"terminals":[
        {"id":"a","terminalId":"T1","displayName":"Bar","isActive":true},
        {"id":"b","terminalId":"T2","displayName":"Terras","isActive":false},
        {"id":"c","terminalId":"T3","displayName":"Keuken","isActive":true}]})");
    // The address and the stored provider must both be in place before the panel opens, since
    // opening is what starts the look-ups.
    reg->deps->customerApiBaseUrl = api.baseUrl();
    VenquilPinIntegrationPrefs prefs = settings().pinIntegrationPrefs();
    prefs.electronicProviderCode = QStringLiteral("multisafepay");
    QCoro::waitFor(reg->session->settingsMutation().setPinIntegrationPrefs(prefs));

    auto panel = open<SettingsPinPanelModel>();
    // The two look-ups finish independently, so the wait asks for both results. Three options are
    // the "kies" entry plus the two active terminals; T2 is inactive and left out.
    ASSERT_TRUE(reg->waitUntil(
        [&] { return panel->terminalOptions().size() == 3 && !panel->mspNotice().isEmpty(); }));
    EXPECT_EQ(panel->mspNotice(),
              "Automatisch terminals laden is niet beschikbaar zonder Account API key. Gebruik "
              "de handmatig ingestelde TID.");
    EXPECT_EQ(panel->terminalOptions()[0].toMap()["label"].toString(), "— kies —");
    // Index 2 is T3 and not T2, because the inactive terminal takes up no place in the list.
    EXPECT_EQ(panel->terminalOptions()[2].toMap()["label"].toString(), "Keuken  (T3)");
    // The assigned terminal was stored, its id as its label.
    ASSERT_TRUE(
        reg->waitUntil([&] { return settings().pinIntegrationPrefs().mspTerminalId == QString("T3"); }));
    EXPECT_EQ(settings().pinIntegrationPrefs().mspTerminalLabel, std::optional<QString>("T3"));
    EXPECT_EQ(panel->terminalSelected(), "T3");

    // One request per look-up, so opening the panel does not ask the portal twice. The size is
    // asserted first because the loop below would pass on an empty list.
    ASSERT_EQ(api.requests().size(), 2u);
    for (const auto& request : api.requests()) {
        EXPECT_EQ(request.header("accept"), "application/json");
        EXPECT_EQ(request.header("x-tenant-id"), reg->deps->tenantId);
        EXPECT_EQ(request.header("x-location-id"), reg->deps->locationId);
        EXPECT_EQ(request.header("x-customer-actor-id"), "pos-device");
        // The device is named in the query of the configuration look-up, not in a header. The
        // terminal look-up asks by location instead, with the id percent-encoded.
        EXPECT_FALSE(request.headers.contains("x-device-id"));
        if (request.path == "/customer/v1/integrations/multisafepay/config")
            EXPECT_EQ(request.query, "deviceId=" + reg->deps->deviceId);
        else
            EXPECT_EQ(request.query,
                      "locationId=" + QString::fromLatin1(QUrl::toPercentEncoding(reg->deps->locationId)));
    }

    // A choice by hand takes the label from the loaded list. T1 therefore gets "Bar", where the
    // assigned terminal got its bare id.
    panel->chooseTerminal(QStringLiteral("T1"));
    settle();
    EXPECT_EQ(settings().pinIntegrationPrefs().mspTerminalLabel, std::optional<QString>("Bar"));
}

} // namespace settings_panel_models_test
