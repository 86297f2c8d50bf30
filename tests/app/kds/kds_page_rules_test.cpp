// The kitchen display page's header and body rules: the average wait, the title, the connection pill and
// the main-register pill by situation, which body shows, and what the empty state shows.

#include "app/kds/kds_page_rules.h"
#include "core/network/ui/network_ui_status.h"
#include "kds_test_orders.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_page_rules_test {

using namespace venquil::kds_test_orders;

// The checks hand plain facts to the rule functions and compare the returned text, flags or
// layout, with no window, service or database in between. A default-made KdsStrings speaks Dutch
// and one made with "en" speaks English; the rules take the strings as an argument, so one set of
// facts can be checked in both languages. These two objects are const and each test builds its own
// input, so no test here depends on what another left behind.
const KdsStrings nl;
const KdsStrings en(QStringLiteral("en"));

// Starts from a default view with the point-of-sale system filled in, so a test states only the
// fields it is about. An empty `change` is skipped, because calling an empty std::function throws.
KdsSettingsView viewWith(const std::function<void(KdsSettingsView&)>& change = {}) {
    KdsSettingsView view;
    view.posSystem = QStringLiteral("venquil");
    if (change)
        change(view);
    return view;
}

TEST(KdsPageRules, TheAverageWaitIsWholeSecondsWithIntegerDivision) {
    // 125 is 2 * 60 + 5. Seconds are padded to two digits and minutes are not, and minutes run on
    // past the hour: 3725 gives 62:05, not 1:02:05.
    EXPECT_EQ(kdsWaitDuration(125), "2:05");
    EXPECT_EQ(kdsWaitDuration(59), "0:59");
    EXPECT_EQ(kdsWaitDuration(600), "10:00");
    EXPECT_EQ(kdsWaitDuration(3725), "62:05");

    // No orders gives no value rather than "0:00", so "nothing to average" stays distinct from a
    // wait of zero.
    EXPECT_EQ(kdsAverageWait({}, kdsNow()), std::nullopt);
    // The second argument is the order's age in seconds at kdsNow(). Moving the creation 900 ms
    // further back makes it 125.9 s, which must still read 2:05 and not round up to 2:06.
    KitchenOrder one = kdsOrder(QStringLiteral("a"), 125);
    // A fraction of a second does not count.
    one.createdAt = one.createdAt.addMSecs(-900);
    EXPECT_EQ(kdsAverageWait({one}, kdsNow()), QStringLiteral("2:05"));
    // (60 + 125 + 10) / 3 = 65 with integer division.
    EXPECT_EQ(kdsAverageWait({kdsOrder("a", 60), kdsOrder("b", 125), kdsOrder("c", 10)}, kdsNow()),
              QStringLiteral("1:05"));
    EXPECT_EQ(nl.avgLabel(*kdsAverageWait({kdsOrder("a", 125)}, kdsNow())), "gem. 2:05");
}

TEST(KdsPageRules, TheTitleIsTheScreenNameThenTheFilteredStationThenKeuken) {
    // The station's id and name differ only in the capital, so the expected "Grill" below shows
    // that the title takes the station's name and not the stored filter id.
    const KdsRoutingConfig config({KdsStationView{QStringLiteral("grill"), QStringLiteral("Grill"), 0, {}}},
                                  {});
    // Without a settings view the title falls back to the language's own word.
    EXPECT_EQ(kdsSchermTitel(std::nullopt, config, nl), "Keuken");
    EXPECT_EQ(kdsSchermTitel(std::nullopt, config, en), "Kitchen");
    EXPECT_EQ(kdsSchermTitel(viewWith([](KdsSettingsView& v) { v.screenName = QStringLiteral(" Pass "); }),
                             config, nl),
              "Pass");
    // A name of only spaces counts as no name once trimmed; otherwise it would win over the
    // station filter and leave the title blank.
    EXPECT_EQ(kdsSchermTitel(viewWith([](KdsSettingsView& v) {
                                 v.screenName = QStringLiteral("  ");
                                 v.stationFilter = QStringLiteral("grill");
                             }),
                             config, nl),
              "Grill");
    // A filter whose station is gone.
    EXPECT_EQ(kdsSchermTitel(viewWith([](KdsSettingsView& v) { v.stationFilter = QStringLiteral("weg"); }),
                             config, nl),
              "Keuken");
}

TEST(KdsPageRules, UnderTheTitleStandTheBusinessAndTheLocation) {
    // Both parts are trimmed before they are joined, and the dot appears only when both have text:
    // a blank or absent part takes its separator with it, and two absent parts give an empty line.
    EXPECT_EQ(kdsZaakRegel(QStringLiteral(" Eetcafé De Linde "), QStringLiteral("Centrum")),
              QStringLiteral("Eetcafé De Linde \u00B7 Centrum"));
    EXPECT_EQ(kdsZaakRegel(QStringLiteral("Eetcafé De Linde"), QStringLiteral("  ")), "Eetcafé De Linde");
    EXPECT_EQ(kdsZaakRegel(std::nullopt, QStringLiteral("Centrum")), "Centrum");
    EXPECT_EQ(kdsZaakRegel(std::nullopt, std::nullopt), "");
}

TEST(KdsPageRules, TheConnectionPillFollowsTheSituation) {
    struct Case {
        const char* name;
        KdsConnectionFacts facts;
        KdsPill pill;
    };
    // On an extra screen the link decides the pill, so these facts leave the listener's fields at
    // their defaults.
    KdsConnectionFacts extraUp{.started = true,
                               .extraScreen = true,
                               .linkConnected = true,
                               .linkAddress = QStringLiteral("192.168.1.20:9100")};
    // Only the link flag changes. The address stays set, which shows that a known address alone
    // does not make the pill read as connected.
    KdsConnectionFacts extraDown = extraUp;
    extraDown.linkConnected = false;
    // The port has to be given along with the error, as the pill names the port and leaves the
    // error text out.
    const KdsConnectionFacts blocked{
        .started = true, .listenerError = QStringLiteral("Address in use"), .port = 9100};
    // With two addresses the pill shows the first one only; the connection instructions are where
    // all of them are listed.
    const KdsConnectionFacts listening{.started = true,
                                       .listening = true,
                                       .addresses = QStringList{"192.168.1.7", "10.0.0.7"},
                                       .port = 9100};
    // An empty address list and an absent one are different inputs with the same result: "…" takes
    // the address's place, and the pill stays positive because the listener is up.
    KdsConnectionFacts noAddress = listening;
    noAddress.addresses = QStringList{};
    KdsConnectionFacts noInfo = listening;
    noInfo.addresses.reset();
    const KdsConnectionFacts notStarted{};
    const std::vector<Case> cases{
        {"extra screen, link up", extraUp, {"Hoofdscherm 192.168.1.20:9100", true, {}}},
        {"extra screen, link down", extraDown, {"Verbinden met het hoofdscherm…", false, {}}},
        {"listener failed", blocked, {"Poort 9100 geblokkeerd", false, {}}},
        {"listening", listening, {"192.168.1.7:9100", true, {}}},
        {"listening, no address", noAddress, {"…:9100", true, {}}},
        {"listening, no runtime info", noInfo, {"…:9100", true, {}}},
        {"not listening", notStarted, {"Niet verbonden", false, {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kdsConnectionPill(c.facts, nl), c.pill) << c.name;
    // The same facts with the English strings: only the wording may change.
    EXPECT_EQ(kdsConnectionPill(blocked, en).text, "Port 9100 blocked");
}

TEST(KdsPageRules, TheMainRegisterPillFollowsTheLanStatus) {
    const QString weg = nl.hubTooltipWeg();
    struct Case {
        NetworkUiStatus status;
        std::optional<KdsPill> pill;
    };
    // The ten statuses fall into four outcomes: no pill without a LAN role, one positive pill,
    // three statuses that read as searching and four that read as no main register. The last two
    // groups share one tooltip and differ in text only.
    const std::vector<Case> cases{
        {NetworkUiStatus::disabled, std::nullopt},
        {NetworkUiStatus::standalone, std::nullopt},
        {NetworkUiStatus::hubConnected, KdsPill{"Hoofdkassa", true, nl.hubTooltipOk()}},
        {NetworkUiStatus::reconnecting, KdsPill{"Hoofdkassa zoeken…", false, weg}},
        {NetworkUiStatus::degraded, KdsPill{"Hoofdkassa zoeken…", false, weg}},
        {NetworkUiStatus::staleConnection, KdsPill{"Hoofdkassa zoeken…", false, weg}},
        {NetworkUiStatus::hubDisconnected, KdsPill{"Geen hoofdkassa", false, weg}},
        {NetworkUiStatus::emergencyMode, KdsPill{"Geen hoofdkassa", false, weg}},
        {NetworkUiStatus::protocolMismatch, KdsPill{"Geen hoofdkassa", false, weg}},
        {NetworkUiStatus::sessionRevoked, KdsPill{"Geen hoofdkassa", false, weg}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kdsHoofdkassaPil(c.status, nl), c.pill) << networkUiStatusName(c.status).toStdString();
    // The table compares this tooltip with itself, so its actual wording is pinned here.
    EXPECT_TRUE(nl.hubTooltipOk().startsWith("Verbonden met de hoofdkassa"));
}

TEST(KdsPageRules, TheBodyAndTheEmptyStateChoice) {
    // The arguments are start error, ready and has orders. The error is tested first and wins even
    // over a ready page with orders; after it, a page that is not ready shows "starting" even if
    // orders are already there.
    EXPECT_EQ(kdsPageBody(true, true, true), KdsPageBody::startError);
    EXPECT_EQ(kdsPageBody(true, false, false), KdsPageBody::startError);
    EXPECT_EQ(kdsPageBody(false, false, true), KdsPageBody::starting);
    EXPECT_EQ(kdsPageBody(false, true, true), KdsPageBody::grid);
    EXPECT_EQ(kdsPageBody(false, true, false), KdsPageBody::empty);

    // Either count above zero is enough.
    EXPECT_FALSE(kdsHadActivity(0, 0));
    EXPECT_TRUE(kdsHadActivity(1, 0));
    EXPECT_TRUE(kdsHadActivity(0, 1));

    struct Case {
        const char* name;
        KdsEmptyStateFacts facts;
        KdsEmptyStateChoice choice;
    };
    // The first flag of the choice selects the connection help over the idle clock; the second is
    // set only when that help lies over a picture. A failed listener brings the help back after
    // activity, but an extra screen never gets it in these cases, not even with a port error.
    const std::vector<Case> cases{
        {"fresh main screen", {}, {true, false}},
        {"main screen after activity", {.hadActivity = true}, {false, false}},
        {"blocked port, also after activity", {.listenerFailed = true, .hadActivity = true}, {true, false}},
        {"extra screen", {.extraScreen = true}, {false, false}},
        {"extra screen, port error", {.extraScreen = true, .listenerFailed = true}, {false, false}},
        {"help over a picture", {.pictureShown = true}, {true, true}},
        {"clock on a picture", {.hadActivity = true, .pictureShown = true}, {false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kdsEmptyState(c.facts), c.choice) << c.name;
}

TEST(KdsPageRules, TheConnectionInstructionsListEveryAddressOrThePortError) {
    const QStringList addresses{"192.168.1.7", "10.0.0.7"};
    // Absent settings count as both sources enabled, so both help texts are expected.
    const KdsConnectInstructions both =
        kdsConnectInstructions(std::nullopt, addresses, std::nullopt, 9100, nl);
    EXPECT_TRUE(both.showBox);
    EXPECT_EQ(both.title, "Verbind de kassa");
    EXPECT_EQ(both.venquilHelp, nl.connectVenquil());
    EXPECT_EQ(both.printerHelp, nl.connectPrinter());
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(both.addressLines, (QStringList{"192.168.1.7  ·  poort 9100", "10.0.0.7  ·  poort 9100"}));
    EXPECT_TRUE(both.error.isEmpty());

    // Switching one source off empties only that help text. The other port and language show that
    // the address lines are built from the arguments.
    const KdsConnectInstructions printerOnly =
        kdsConnectInstructions(viewWith([](KdsSettingsView& v) { v.sourceVenquilEnabled = false; }),
                               addresses, std::nullopt, 9200, en);
    EXPECT_TRUE(printerOnly.venquilHelp.isEmpty());
    EXPECT_EQ(printerOnly.printerHelp, en.connectPrinter());
    EXPECT_EQ(printerOnly.addressLines.first(), "192.168.1.7  ·  port 9200");

    // Without addresses there is no box.
    EXPECT_FALSE(kdsConnectInstructions(std::nullopt, {}, std::nullopt, 9100, nl).showBox);

    // The addresses are passed here too, so it is the port error that hides the box. The message
    // opens with the display's own sentence and ends with the given error after a blank line.
    const KdsConnectInstructions blocked =
        kdsConnectInstructions(std::nullopt, addresses, QStringLiteral("Address in use"), 9100, nl);
    EXPECT_FALSE(blocked.showBox);
    EXPECT_TRUE(blocked.error.startsWith("De ontvangstpoort 9100 kon niet worden geopend."));
    EXPECT_TRUE(blocked.error.endsWith("\n\nAddress in use"));
}

TEST(KdsPageRules, TheStartErrorAndTheTimeLabel) {
    EXPECT_EQ(nl.startError(QStringLiteral("schijf vol")), "KDS kon niet starten:\nschijf vol");
    // Seconds are cut off, not rounded: 09:05:59 stays 09:05.
    EXPECT_EQ(kdsTimeLabel(QDateTime(QDate(2026, 3, 10), QTime(9, 5, 59), Qt::LocalTime)), "09:05");
    // The label converts to local time, so 11:05 UTC reads 12:05 only where the process's zone is
    // one hour ahead of UTC on this date.
    EXPECT_EQ(kdsTimeLabel(QDateTime(QDate(2026, 3, 10), QTime(11, 5), Qt::UTC)), "12:05");
}

// The header keeps every item whole on the screen: one row when all fits, else two rows. Above, the chips
// give way to their numbers and then the icon goes, before the title goes below its minimum; below, the pills
// give way to dots, the four switches to a "more" button, and at last the buttons take a third row.
TEST(KdsPageRules, TheHeaderLayoutKeepsEveryItemOnTheScreen) {
    // A busy header: icon, two chips, the clock and both pills with their texts.
    const auto maten = [](double breedte) { return KdsHeaderMaten{breedte, 30, 80, 190, 110, 330, 120, 44}; };
    struct Case {
        double breedte;
        KdsHeaderIndeling indeling;
    };
    // Each result reads: rows, icon shown, chips as numbers, pills as dots, switches behind
    // "more", title width. Margins take 24, so 620 leaves 596, just short of the 600 the full
    // lower row needs. At 400 there is 376, and 120 + 10 + 260 is too wide even with dots. At 201
    // the 177 left, less 110 for the chips and 10 spacing, gives the title 57.
    const std::vector<Case> cases = {
        {1280, {1, true, false, false, false, 80}},
        {964, {1, true, false, false, false, 80}}, // margins, parts, spacing and the title: just enough
        {963, {2, true, false, false, false, 80}}, // one pixel short: two rows
        {699, {2, true, false, false, false, 80}}, // below: 330 + 10 + 260 fits in 675
        {620, {2, true, false, true, false, 80}},  // the pills as dots
        {400, {2, true, false, true, true, 80}},   // the switches behind "more"
        {300, {2, true, true, true, true, 80}},    // the chips as numbers
        {260, {2, false, true, true, true, 80}},   // no icon
        {201, {3, false, true, true, true, 57}},   // the smallest window: the buttons on a row of their own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breedte);
        EXPECT_EQ(kdsHeaderIndeling(maten(c.breedte)), c.indeling);
    }
    // A default layout has one row; each further row adds 44.
    EXPECT_EQ(kdsHeaderHoogte({}), 60);
    EXPECT_EQ(kdsHeaderHoogte({.rijen = 2}), 104);
    EXPECT_EQ(kdsHeaderHoogte({.rijen = 3}), 148);
    // A long title is held at 360 in one row and keeps its minimum of 120 before the row splits.
    KdsHeaderMaten lang = maten(1280);
    lang.titel = 900;
    // Everything but the title takes 884 in one row (964 - 80 in the table), so 1280 would leave
    // 396 and the cap applies.
    EXPECT_EQ(kdsHeaderIndeling(lang).titelBreedte, 360);
    lang.breedte = 1010;
    // 1010 - 884 = 126, still above the minimum.
    EXPECT_EQ(kdsHeaderIndeling(lang), (KdsHeaderIndeling{1, true, false, false, false, 126}));
    // 1000 - 884 = 116 falls below 120, so the row splits. The 80 wide title in the table keeps
    // one row at 80 because it needs no more than its own width.
    lang.breedte = 1000;
    EXPECT_EQ(kdsHeaderIndeling(lang).rijen, 2);
}

TEST(KdsPageRules, ADroppedTicketIsToldAtMostOnceAMinute) {
    const QDateTime at(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    // No earlier notice means the first dropped ticket is told at once.
    EXPECT_TRUE(kdsDroppedNoticeDue(std::nullopt, at));
    EXPECT_FALSE(kdsDroppedNoticeDue(at, at));
    EXPECT_FALSE(kdsDroppedNoticeDue(at, at.addSecs(59)));
    // The limit is inclusive: 59 seconds is too soon, exactly 60 is due.
    EXPECT_TRUE(kdsDroppedNoticeDue(at, at.addSecs(60)));
    // A clock set back does not silence the display.
    EXPECT_TRUE(kdsDroppedNoticeDue(at, at.addSecs(-5)));
}

} // namespace kds_page_rules_test
