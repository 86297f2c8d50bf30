// The settings panels' rules on plain values: table tile fields in canonical order, pager chips, ordering
// mode chips, kitchen screen rows and the test envelope, screensaver segments, hold time, CCV form reading
// and the portal's terminal answers.

#include "app/backoffice/settings/settings_page_rules.h"
#include "app/pos_shell/service_mode_rules.h"
#include "core/use_cases/printing/kds_schermen_json.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace settings_page_rules_test {

using namespace venquil;

// Each call passes the current fields, one field and its wanted state. The expected lists show
// that the result's order comes from the canonical order, not from the order of clicking.
TEST(SettingsPageRulesTest, TableTileFieldsFollowTheCanonicalOrder) {
    using F = PosTableTileField;
    // The input is deliberately out of order (saldo, klantnaam) and plaatsen is added last, yet it
    // comes out first. Neither appending nor keeping the input order would give this text.
    EXPECT_EQ(serialiseerTafelVelden(toggledTableTileFields({F::saldo, F::klantnaam}, F::plaatsen, true)),
              "plaatsen,klantnaam,saldo");
    // Switching off the last field leaves an empty list; the defaults do not come back.
    EXPECT_EQ(toggledTableTileFields({F::duur}, F::duur, false), std::vector<F>{});
    EXPECT_EQ(toggledTableTileFields(defaultPosTableTileFields(), F::rekening, true),
              (std::vector<F>{F::klantnaam, F::saldo, F::duur, F::rekening}));
    // Switching on a field that is already there does not list it twice.
    EXPECT_EQ(toggledTableTileFields({F::saldo}, F::saldo, true), std::vector<F>{F::saldo});
}

TEST(SettingsPageRulesTest, PagerChipsNameTheirPrinterAndKeepTheKeysSorted) {
    // The three entries are a label with spaces around it, a blank one and one that is a number
    // instead of text. Only the first gives a usable name.
    const QMap<QString, QString> labels =
        printerRoleLabelsFromJson(QStringLiteral(R"({"p2": " Keuken ", "p3": "  ", "p4": 7})"));
    // The chip index counts from zero while keys and chip texts count from one: index 1 looks up
    // p2 and shows "Printer 2", with the label trimmed.
    EXPECT_EQ(pagerChipLabel(1, labels), "Printer 2 — Keuken");
    EXPECT_EQ(pagerChipLabel(2, labels), "Printer 3");
    EXPECT_EQ(pagerChipLabel(3, labels), "Printer 4");
    // Text that cannot be parsed as JSON costs only the names: index 7 still gives its numbered
    // chip.
    EXPECT_EQ(pagerChipLabel(7, printerRoleLabelsFromJson(QStringLiteral("not json"))), "Printer 8");

    // p3 is added before p1, so the expected p1, p3 proves sorting and not insertion order.
    QStringList keys = toggledPagerRoleKeys({}, QStringLiteral("p3"), true);
    keys = toggledPagerRoleKeys(keys, QStringLiteral("p1"), true);
    EXPECT_EQ(keys, (QStringList{"p1", "p3"}));
    // Adding a key that is already chosen leaves the list as it was, without a duplicate.
    EXPECT_EQ(toggledPagerRoleKeys(keys, QStringLiteral("p1"), true), (QStringList{"p1", "p3"}));
    EXPECT_EQ(toggledPagerRoleKeys({QStringLiteral("p3")}, QStringLiteral("p3"), false), QStringList{});
}

TEST(SettingsPageRulesTest, TheLastOfferedModeAndAnExtraRegistersChipsCannotChange) {
    const QStringList onlyTakeAway{QString::fromLatin1(kServiceModeTakeAway)};
    // take_away is the only mode on offer, so its chip is locked; switching it off would leave no
    // mode at all.
    EXPECT_FALSE(serviceModeChipEnabled(onlyTakeAway, QStringLiteral("take_away"), false));
    // A mode that is not on offer yet can still be added, because that never empties the list.
    EXPECT_TRUE(serviceModeChipEnabled(onlyTakeAway, QStringLiteral("eat_in"), false));
    EXPECT_TRUE(serviceModeChipEnabled(allServiceModes(), QStringLiteral("take_away"), false));
    // The last argument marks an extra register. It locks the chip even though several modes are
    // on offer and the rule of the last mode does not apply.
    EXPECT_FALSE(serviceModeChipEnabled(allServiceModes(), QStringLiteral("eat_in"), true));
    EXPECT_EQ(serviceModeLabel(QStringLiteral("delivery")), "Bezorgen");
}

// The main register's list of the location's registers: itself first with its own mode, the others with what
// they reported; a register that reported nothing, or something unknown, is "onbekend"; no kitchen display.
TEST(SettingsPageRulesTest, TheMainRegisterListsWhichRegistersCountTheirDrawer) {
    // Builds a device as the register list reports it. Without further arguments it is a satellite
    // that is not the hub; a mode of nullopt stands for a device that reported nothing.
    const auto device = [](const char* id, const char* name, std::optional<QString> mode,
                           const char* role = "satellite", bool hub = false) {
        HubRegisteredDevice d;
        d.deviceId = QString::fromLatin1(id);
        d.displayName = QString::fromLatin1(name);
        d.deviceRole = QString::fromLatin1(role);
        d.isHub = hub;
        d.kasbeheerModus = std::move(mode);
        return d;
    };
    // The main register is second in the input on purpose, and its own reported mode is "uit".
    // Both differ from the expected first row, which shows where place and mode come from.
    const std::vector<HubRegisteredDevice> devices{
        device("kassa-2", "Kassa 2", QStringLiteral("uit")),
        device("hoofd", "Hoofdkassa", QStringLiteral("uit"), "hub", true),
        device("keuken", "Keukenscherm", std::nullopt, "kds"),
        device("kassa-3", "Kassa 3", std::nullopt),
        device("kassa-4", " ", QStringLiteral("optioneel")),
        device("kassa-5", "Kassa 5", QStringLiteral("aan")),
    };
    // The main register's mode is the third argument, not the value in its device entry: hoofd
    // reports "uit" but its row reads verplicht.
    const std::vector<KasbeheerKassaRij> rows =
        kasbeheerKassaRijen(devices, QStringLiteral("hoofd"), VenquilKasbeheerModus::verplicht);
    // The final flag is true just for the rows whose drawer counts in the Z report. A blank name
    // falls back to the device id (kassa-4), and "aan" is not a known mode, so kassa-5 reads the
    // same as kassa-3, which reported nothing.
    const std::vector<KasbeheerKassaRij> expected{
        {"hoofd", "Hoofdkassa (deze kassa)",
         "Kas & lade aan, tellen verplicht: telt de lade bij het Z-rapport", true},
        {"kassa-2", "Kassa 2", "Kas & lade uit: telt de lade niet bij het Z-rapport", false},
        {"kassa-3", "Kassa 3", "Kas & lade onbekend: deze kassa meldt haar instelling niet", false},
        {"kassa-4", "kassa-4", "Kas & lade aan, tellen optioneel: telt de lade bij het Z-rapport", true},
        {"kassa-5", "Kassa 5", "Kas & lade onbekend: deze kassa meldt haar instelling niet", false},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(gemeldeKasbeheerModus(QStringLiteral("verplicht")), VenquilKasbeheerModus::verplicht);
    // Matching is exact, capitals included. An unknown spelling gives no mode instead of a guess,
    // and the row then shows as onbekend.
    EXPECT_EQ(gemeldeKasbeheerModus(QStringLiteral("Verplicht")), std::nullopt);
    EXPECT_EQ(gemeldeKasbeheerModus(std::nullopt), std::nullopt);
}

TEST(SettingsPageRulesTest, KitchenScreenRowsBecomeScreens) {
    // One row as typed, with its port still text, next to the name and the numeric port expected
    // in the stored screen.
    struct Case {
        const char* key;
        const char* name;
        const char* port;
        const char* expectedName;
        qint64 expectedPort;
    };
    // Text that is no number becomes 9100, whereas a number out of range moves to the nearest
    // bound: 0 becomes 1 and 70000 becomes 65535. Spaces around a name or port are dropped, and a
    // blank name becomes the key in capitals, so k3 gives K3.
    for (const Case& c : std::vector<Case>{{"k1", " Bar ", "abc", "Bar", 9100},
                                           {"k2", "Keuken", "0", "Keuken", 1},
                                           {"k3", "", "70000", "K3", 65535},
                                           {"k4", "  ", " 9200 ", "K4", 9200}}) {
        const KdsSchermRij row{c.key, c.name, QStringLiteral(" 10.0.0.5 "), c.port, false};
        const KdsScherm scherm = row.naarScherm();
        EXPECT_EQ(scherm.name, c.expectedName) << c.key;
        EXPECT_EQ(scherm.port, c.expectedPort) << c.key;
        EXPECT_EQ(scherm.host, "10.0.0.5");
    }
    // A row without address and not via the main register is left out of what is stored.
    const std::vector<KdsSchermRij> rows{KdsSchermRij::nieuw(QStringLiteral("k1"), QStringLiteral("Keuken")),
                                         KdsSchermRij{"k2", "Bar", "", "9100", true}};
    // Both rows lack an address. k1 is dropped, but k2 stays because its last field says it goes
    // via the main register, which needs no address here.
    const std::vector<KdsScherm> usable = bruikbareKdsSchermen(rows);
    ASSERT_EQ(usable.size(), 1u);
    EXPECT_EQ(usable[0].key, "k2");
    // What is written reads back the same.
    EXPECT_EQ(leesKdsSchermen(schrijfKdsSchermen(usable)), usable);
    // The literal text fixes the stored format: the names and order of the keys, and the port as a
    // number although the row holds it as text.
    EXPECT_EQ(schrijfKdsSchermen(usable),
              R"([{"key":"k2","name":"Bar","host":"","port":9100,"viaHub":true}])");
}

TEST(SettingsPageRulesTest, RowsOpenFromStorageAndFreeKeysAreReused) {
    // With no screens stored, the separately given address and port become one first row, k1
    // "Keuken", with the port turned into text for its field.
    const std::vector<KdsSchermRij> fresh = kdsRijenNaLaden({}, QStringLiteral("10.0.0.9"), 9300);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0], (KdsSchermRij{"k1", "Keuken", "10.0.0.9", "9300", false}));

    std::vector<KdsSchermRij> rows;
    // The new row is an optional, so it may be dereferenced only while fewer than four rows exist.
    // Four passes fill k1 to k4.
    for (int i = 0; i < 4; ++i)
        rows.push_back(*nieuweKdsRij(rows));
    EXPECT_EQ(rows[3].key, "k4");
    EXPECT_EQ(rows[3].naam, "Scherm 4");
    // Four rows is the maximum; asking for a fifth gives no row.
    EXPECT_FALSE(nieuweKdsRij(rows));
    // Index 1 holds k2, so that key becomes free. The next row takes it but is appended at the
    // end, which is why index 3 now has key k2 and the name "Scherm 2": the name follows the key,
    // not the position.
    rows.erase(rows.begin() + 1);
    rows.push_back(*nieuweKdsRij(rows));
    EXPECT_EQ(rows[3].key, "k2");
    EXPECT_EQ(rows[3].naam, "Scherm 2");
    EXPECT_EQ(rows[3].poort, "9100");
}

TEST(SettingsPageRulesTest, TheTestEnvelopeKeepsItsKeyOrder) {
    // The whole text is compared, so the order of the keys matters. A JSON object that sorts its
    // keys would put document_id before venquil_kds and fail here. The number passed in returns as
    // the tail of document_id.
    EXPECT_EQ(
        kdsTestEnvelope(1700000000123).dump(),
        R"({"venquil_kds":1,"kind":"order_ticket","document_id":"test-1700000000123","ticket":)"
        R"({"orderId":"testbon","tableNumber":"TEST","trigger":"test","operatorDisplayName":"Kassa-test",)"
        R"("lines":[{"id":"l1","parentOrderLineId":null,"name":"Testgerecht","lineType":"product",)"
        R"("quantity":1}]}})");
}

TEST(SettingsPageRulesTest, ScreensaverAfterLoadingAndItsSegments) {
    const KioskScreensaverConfig initial;
    // Without a stored setting the device role decides the delay: a pos gets 900 seconds, and 900
    // / 60 selects the segment of 15 minutes.
    const KioskScreensaverConfig onRegister =
        screensaverNaLaden(initial, std::nullopt, QStringLiteral("pos"));
    EXPECT_EQ(onRegister.inactivitySeconds, 900);
    EXPECT_EQ(selectedSegment(screensaverMinuteSegments(), onRegister.inactivitySeconds / 60), 15);
    // The same starting configuration with the kiosk role lands on the segment of one minute.
    const KioskScreensaverConfig onKiosk = screensaverNaLaden(initial, QString(), QStringLiteral("kiosk"));
    EXPECT_EQ(selectedSegment(screensaverMinuteSegments(), onKiosk.inactivitySeconds / 60), 1);
    // A stored delay wins over the role's default: 120 seconds stay 120 on a pos.
    const KioskScreensaverConfig stored =
        screensaverNaLaden(initial, QStringLiteral(R"({"inactivitySeconds":120})"), QStringLiteral("pos"));
    EXPECT_EQ(stored.inactivitySeconds, 120);
    // 120 / 60 is 2, for which there is no segment. None is selected then, and the stored value is
    // not rounded to a neighbour.
    EXPECT_FALSE(selectedSegment(screensaverMinuteSegments(), stored.inactivitySeconds / 60));
    EXPECT_EQ(KioskScreensaverConfig::fromJson(stored.toJson()), stored);
}

TEST(SettingsPageRulesTest, HoldTimeStepsAndTexts) {
    // One step is 5 seconds. From 5 the next step down is 0, which has a text of its own instead
    // of "0 seconden".
    EXPECT_EQ(holdTimeText(holdTimeMinus(10)), "5 seconden");
    EXPECT_EQ(holdTimeText(holdTimeMinus(5)), "Direct weg");
    EXPECT_EQ(holdTimePlus(55), 60);
    // A value above the maximum comes back to 60 with either button: 100 does not become 95 or
    // 105.
    EXPECT_EQ(holdTimeMinus(100), 60);
    EXPECT_EQ(holdTimePlus(100), 60);
    EXPECT_EQ(reclameSubtitle(0), "Nog geen afbeeldingen in de portal");
    EXPECT_EQ(reclameSubtitle(1), "1 afbeelding uit de portal");
    EXPECT_EQ(reclameSubtitle(3), "3 afbeeldingen uit de portal");
    // The values are the screen, the slide's key, its title, the products shown, the total and the
    // number of displays that report it.
    EXPECT_EQ(signageCutText({1, QStringLiteral("dranken"), QStringLiteral("Dranken"), 6, 12, 1}),
              "Scherm 1, dia Dranken: 6 van 12 artikelen, te weinig tijd");
    // Without a title the slide's key is shown. The number of displays is added here for 2 and
    // left out above for 1.
    EXPECT_EQ(signageCutText({3, QStringLiteral("auto-7"), {}, 8, 20, 2}),
              "Scherm 3, dia auto-7: 8 van 20 artikelen, te weinig tijd (2 schermen)");
    // A list the design gives fewer columns than would show more of it.
    EXPECT_EQ(signageCutText({1, QStringLiteral("dranken"), QStringLiteral("Dranken"), 9, 12, 1, 12, 2}),
              "Scherm 1, dia Dranken: 9 van 12 artikelen, te weinig tijd; met 2 kolommen passen er 12");
    // Noun and verb both follow the count: "1 artikel ... wordt" against "14 artikelen ...
    // worden".
    EXPECT_EQ(signageOverMaximumText({1, QStringLiteral("alles"), QStringLiteral("Alles"), 1, 200}),
              "Scherm 1, dia Alles: 1 artikel boven het maximum van 200 wordt niet getoond");
    EXPECT_EQ(signageOverMaximumText({2, QStringLiteral("auto-3"), {}, 14, 12}),
              "Scherm 2, dia auto-3: 14 artikelen boven het maximum van 12 worden niet getoond");
}

TEST(SettingsPageRulesTest, TheCcvFormTakesDefaultsForEmptyOrImpossiblePorts) {
    // The arguments are the terminal address, pay port, admin port, work station, listen port and
    // the refund switch. Each empty text gets its own default.
    const CcvItsConfig empty = ccvConfigFromForm({}, {}, {}, {}, {}, false);
    EXPECT_EQ(empty.payPort, 4100);
    EXPECT_EQ(empty.adminPort, 4101);
    EXPECT_EQ(empty.workStationId, "POS-001");
    EXPECT_EQ(empty.posListenPort, 4102);
    // This port has no field among the form's arguments, so it comes from the configuration's
    // default.
    EXPECT_EQ(empty.adminDevicePort, 4103);
    // 70000 and 0 are no valid ports, and each falls back to the default of its own field. This
    // differs from the kitchen screens, where 70000 becomes 65535. The other texts are trimmed.
    const CcvItsConfig typed =
        ccvConfigFromForm(QStringLiteral(" 192.168.1.20 "), QStringLiteral("70000"), QStringLiteral("0"),
                          QStringLiteral(" Kassa 2 "), QStringLiteral(" 5000 "), true);
    EXPECT_EQ(typed.terminalIp, "192.168.1.20");
    EXPECT_EQ(typed.payPort, 4100);
    EXPECT_EQ(typed.adminPort, 4101);
    EXPECT_EQ(typed.workStationId, "Kassa 2");
    EXPECT_EQ(typed.posListenPort, 5000);
    EXPECT_TRUE(typed.refundEnabled);
    EXPECT_EQ(ccvTestReachable(QStringLiteral("127.0.0.1"), 4100), "Terminal bereikbaar op 127.0.0.1:4100");
    EXPECT_EQ(ccvTestUnreachable(QStringLiteral("127.0.0.1"), 9, QStringLiteral("Connection refused")),
              "Kan terminal niet bereiken op 127.0.0.1:9 — Connection refused");
}

TEST(SettingsPageRulesTest, PortalTerminalAnswers) {
    // T2 is inactive and is left out, so two of the three terminals remain and index 1 is Keuken.
    const Json list = Json::parse(R"({"terminals":[
        {"id":"a","terminalId":"T1","displayName":"Bar","isActive":true},
        {"id":"b","terminalId":"T2","displayName":"Terras","isActive":false},
        {"id":"c","terminalId":"T3","displayName":"Keuken","isActive":true}]})");
    const auto terminals = parsePortalTerminals(list);
    ASSERT_TRUE(terminals);
    ASSERT_EQ(terminals->size(), 2u);
    EXPECT_EQ(portalTerminalLabel((*terminals)[1]), "Keuken  (T3)");
    EXPECT_EQ(parsePortalTerminals(Json::parse(R"({})")), std::vector<PortalTerminal>{});
    // An answer of the wrong shape gives no value, so a caller can tell it from the empty list
    // that an object without terminals gives.
    EXPECT_FALSE(parsePortalTerminals(Json::parse(R"([])")));
    // One entry with a wrong type, here a number as terminalId, rejects the whole answer instead
    // of skipping that entry.
    EXPECT_FALSE(parsePortalTerminals(
        Json::parse(R"({"terminals":[{"id":"a","terminalId":5,"displayName":"Bar","isActive":true}]})")));

    const Json config = Json::parse(R"({"data":{"assignedTerminalId":"T9"}})");
    // The pair is the id and the label to store. The portal sends no label here, so the id T9
    // serves as both.
    EXPECT_EQ(assignedTerminalToStore(config, QStringLiteral("T1")),
              std::make_pair(QString("T9"), QString("T9")));
    // The portal's terminal is already the stored one, so there is nothing to write.
    EXPECT_FALSE(assignedTerminalToStore(config, QStringLiteral("T9")));
    EXPECT_EQ(assignedTerminalToStore(
                  Json::parse(R"({"data":{"assignedTerminalId":"T9","assignedTerminalLabel":"Bar"}})"),
                  std::nullopt),
              std::make_pair(QString("T9"), QString("Bar")));
}

} // namespace settings_page_rules_test
