// The rules of the kitchen display's settings sheet: the working copy a sheet opens with, the choices and
// hints it draws, the TouchPoint status texts, and what Save stores, restarts and applies.

#include "app/kds/settings/kds_settings_sheet_rules.h"
#include "support/qstring_print.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_settings_sheet_rules_test {

// The two string tables are shared by the tests. A default-constructed KdsStrings gives the Dutch
// texts, as the literal expectations further down show, and "en" gives the English ones. Most
// tests compare with the table's own methods, so a reworded text breaks only the tests that spell
// it out.
const KdsStrings nl;
const KdsStrings en(QStringLiteral("en"));

// Builds the view from a default-constructed settings row with "venquil" as the POS system. It
// returns a new value on each call, so a test can change its view and still compare with an
// untouched one.
KdsSettingsView freshView() {
    return kdsSettingsView(schema::KdsLocalSetting{}, QStringLiteral("venquil"));
}

// Keeps the order of the choices, so a comparison with a literal list checks the order on screen
// as well as the wording.
QStringList labels(const std::vector<KdsSheetChoice>& choices) {
    QStringList list;
    for (const KdsSheetChoice& c : choices)
        list.append(c.label);
    return list;
}

// Collects the values, not the labels, of all selected choices. Comparing with a one-element list
// therefore proves two things: the right choice is selected, and no second one is.
QStringList selected(const std::vector<KdsSheetChoice>& choices) {
    QStringList list;
    for (const KdsSheetChoice& c : choices)
        if (c.selected)
            list.append(c.value);
    return list;
}

// Numbers the groups from 1 in both id and name: count 2 with prefix "G" gives G1 and G2.
std::vector<TouchPointGroep> groepen(int count, const QString& prefix) {
    std::vector<TouchPointGroep> list;
    for (int i = 1; i <= count; ++i)
        list.push_back({i, prefix + QString::number(i)});
    return list;
}

TEST(KdsSettingsSheetRules, AFreshDeviceOpensWithTheStoreDefaults) {
    // The view holds thresholds in seconds and ports as numbers, while the copy holds whole
    // minutes and ports as text, the form in which the sheet edits them.
    const KdsSettingsWorkingCopy copy = kdsSettingsWorkingCopy(freshView(), nl);
    EXPECT_EQ(copy.listenPort, "9100");
    EXPECT_EQ(copy.warnMinutes, 8);
    EXPECT_EQ(copy.lateMinutes, 12);
    EXPECT_TRUE(copy.soundEnabled);
    EXPECT_EQ(copy.soundVolume, 70);
    EXPECT_EQ(copy.bumpMode, "ready");
    EXPECT_EQ(copy.cardScalePct, 100);
    EXPECT_EQ(copy.columns, 0);
    EXPECT_EQ(copy.posSystem, "venquil");
    EXPECT_EQ(copy.lineGrouping, "auto");
    EXPECT_EQ(copy.screenRole, "standalone");
    EXPECT_EQ(copy.hostPort, "9100");
    EXPECT_EQ(copy.icrSocketPort, "5559");
    EXPECT_TRUE(copy.screenName.isEmpty());
    EXPECT_TRUE(copy.hostAddress.isEmpty());
    EXPECT_TRUE(copy.screenPlace.isEmpty());
    EXPECT_TRUE(copy.icrHost.isEmpty());
    EXPECT_TRUE(copy.icrSocketCode.isEmpty());
    // Both optionals start unset: without a filter the screen shows all stations, and without a
    // stored fetch there is no status to show.
    EXPECT_EQ(copy.stationFilter, std::nullopt);
    EXPECT_EQ(copy.fetchStatus, std::nullopt);
    EXPECT_FALSE(copy.fetching);

    // Saving it unchanged stores the same values and applies without a restart.
    const KdsSettingsSavePlan plan = kdsSettingsSavePlan(copy, freshView());
    EXPECT_FALSE(plan.needsHost);
    EXPECT_FALSE(plan.restart);
    // Save turns the minutes back into seconds: 8 × 60 = 480 and 12 × 60 = 720.
    EXPECT_EQ(plan.update.warnSeconds, 480);
    EXPECT_EQ(plan.update.lateSeconds, 720);
    // An unchanged port appears neither in the update nor in changePort, so the running listener
    // is left alone. The cleaned port itself is still available as plan.listenPort.
    EXPECT_EQ(plan.update.listenPort, std::nullopt);
    EXPECT_TRUE(plan.applySourceToggles);
    EXPECT_EQ(plan.changePort, std::nullopt);
    EXPECT_EQ(plan.screenKey, std::nullopt);
}

TEST(KdsSettingsSheetRules, StoredSecondsOpenAsRoundedMinutesAmongTheChoices) {
    struct Case {
        qint64 seconds;
        int minutes;
    };
    // Rounding is to the nearest minute with halves going up: 450 / 60 = 7.5 becomes 8, while 449
    // s is just under the half and becomes 7. The same boundary near zero gives 1 for 30 s and 0
    // for 29 s.
    for (const Case c : {Case{420, 7}, Case{480, 8}, Case{450, 8}, Case{449, 7}, Case{30, 1}, Case{29, 0}})
        EXPECT_EQ(kdsRoundedMinutes(c.seconds), c.minutes) << c.seconds;

    KdsSettingsView view = freshView();
    // 420 s is 7 minutes, which is not one of the standard warning choices. It is inserted in
    // numeric order between 5 and 8, so the stored value stays visible and selected instead of
    // jumping to a neighbour.
    view.warnSeconds = 420;
    const KdsSettingsWorkingCopy copy = kdsSettingsWorkingCopy(view, nl);
    EXPECT_EQ(copy.warnMinutes, 7);
    const std::vector<KdsSheetChoice> entries = kdsMinutesEntries(kdsWarnMinuteChoices(), copy.warnMinutes);
    EXPECT_EQ(labels(entries), (QStringList{"3 min", "5 min", "7 min", "8 min", "10 min", "15 min"}));
    EXPECT_EQ(selected(entries), QStringList{"7"});
    // Unchanged, the 420 s are stored again.
    EXPECT_EQ(kdsSettingsSavePlan(copy, view).update.warnSeconds, 420);

    // A value among the choices is listed once.
    EXPECT_EQ(labels(kdsMinutesEntries(kdsLateMinuteChoices(), 12)),
              (QStringList{"5 min", "8 min", "10 min", "12 min", "15 min", "20 min", "30 min"}));
}

TEST(KdsSettingsSheetRules, AVolumeBelowTenOpensAndSavesAsTen) {
    KdsSettingsView view = freshView();
    // The lower bound of 10 is applied when the sheet opens, not only when the slider moves. A
    // stored 5 is therefore replaced by 10 on the next Save, even if nobody touched the volume.
    view.soundVolume = 5;
    const KdsSettingsWorkingCopy copy = kdsSettingsWorkingCopy(view, nl);
    EXPECT_EQ(copy.soundVolume, 10);
    EXPECT_EQ(kdsSettingsSavePlan(copy, view).update.soundVolume, 10);
}

TEST(KdsSettingsSheetRules, ACardSizeOutsideTheFourChoicesGetsAFifthSelectedChoice) {
    const std::vector<KdsSheetChoice> odd = kdsCardSizeChoices(110, nl);
    // ASSERT rather than EXPECT, because back() on an empty vector is undefined; the test has to
    // stop here if the list has another length.
    ASSERT_EQ(odd.size(), 5u);
    // The extra choice comes last and is labelled with its percentage, while the four fixed sizes
    // keep their names and their order.
    EXPECT_EQ(odd.back().label, "110%");
    EXPECT_EQ(selected(odd), QStringList{"110"});
    EXPECT_EQ(labels(odd).mid(0, 4),
              (QStringList{nl.sizeSmall(), nl.sizeNormal(), nl.sizeLarge(), nl.sizeXLarge()}));

    // 100 is one of the fixed sizes, so nothing is added and the normal size itself is selected.
    const std::vector<KdsSheetChoice> normal = kdsCardSizeChoices(100, nl);
    EXPECT_EQ(normal.size(), 4u);
    EXPECT_EQ(selected(normal), QStringList{"100"});
}

TEST(KdsSettingsSheetRules, ColumnsAreClampedForTheChoiceAndHintedByTheirValue) {
    EXPECT_EQ(labels(kdsColumnChoices(0, nl)), (QStringList{"Auto", "1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(selected(kdsColumnChoices(0, nl)), QStringList{"0"});
    // The value 0 stands for Auto and 6 is the highest choice, so a stored 9 selects "6" and a
    // stored -2 selects "0". Without the clamp no choice would be selected for such values.
    EXPECT_EQ(selected(kdsColumnChoices(9, nl)), QStringList{"6"});
    EXPECT_EQ(selected(kdsColumnChoices(-2, nl)), QStringList{"0"});
    EXPECT_EQ(kdsColumnsHint(0, nl), nl.columnsAutoHint());
    EXPECT_EQ(kdsColumnsHint(3, nl), nl.columnsFixedHint(3));
}

TEST(KdsSettingsSheetRules, WorkModesGroupingAndTheOrderButtonFollowTheCopy) {
    EXPECT_EQ(labels(kdsWorkModeChoices(QStringLiteral("pass"), nl)),
              (QStringList{nl.workModePrep(), nl.workModePrepServe(), nl.workModePass(),
                           nl.workModeExpedite(), nl.workModeRunner()}));
    EXPECT_EQ(selected(kdsWorkModeChoices(QStringLiteral("pass"), nl)), QStringList{"pass"});
    // Pairs a stored mode value with its hint. The stored values differ from the names of the
    // texts: "ready" belongs to the prep hint and "served" to the serve hint.
    struct Hint {
        const char* mode;
        QString hint;
    };
    // The last row is a value that no mode uses. It falls back to the prep hint, so an unknown
    // stored mode still gets an explanation.
    for (const Hint& h : {Hint{"ready", nl.workModePrepHint()}, Hint{"served", nl.workModeServeHint()},
                          Hint{"pass", nl.workModePassHint()}, Hint{"expedite", nl.workModeExpediteHint()},
                          Hint{"runner", nl.workModeRunnerHint()}, Hint{"iets", nl.workModePrepHint()}})
        EXPECT_EQ(kdsWorkModeHint(QString::fromLatin1(h.mode), nl), h.hint) << h.mode;

    const QString venquil = QStringLiteral("venquil");
    const QString icr = QStringLiteral("icrtouch");
    EXPECT_EQ(labels(kdsGroupingChoices(QStringLiteral("auto"), venquil, nl)),
              (QStringList{nl.groupingAuto(), nl.groupingCourse(), nl.groupingCategory()}));
    // With ICRTouch the second choice gets another label, but its stored value remains "course".
    // The hint for "course" therefore also depends on the POS system, while the hint for
    // "category" does not.
    EXPECT_EQ(labels(kdsGroupingChoices(QStringLiteral("auto"), icr, nl)),
              (QStringList{nl.groupingAuto(), nl.groupingKpCategory(), nl.groupingCategory()}));
    EXPECT_EQ(kdsGroupingHint(QStringLiteral("course"), venquil, nl), nl.groupingCourseHint());
    EXPECT_EQ(kdsGroupingHint(QStringLiteral("course"), icr, nl), nl.groupingKpCategoryHint());
    EXPECT_EQ(kdsGroupingHint(QStringLiteral("category"), icr, nl), nl.groupingCategoryHint());
    EXPECT_EQ(kdsGroupingHint(QStringLiteral("auto"), icr, nl), nl.groupingAutoHint());

    // The KP label needs both ICRTouch and a grouping other than "category". With "venquil", or
    // with grouping by category, the button speaks of groups.
    EXPECT_EQ(kdsOrderColoursLabel(icr, QStringLiteral("auto"), nl), nl.orderColoursKp());
    EXPECT_EQ(kdsOrderColoursLabel(icr, QStringLiteral("category"), nl), nl.orderColoursGroups());
    EXPECT_EQ(kdsOrderColoursLabel(venquil, QStringLiteral("course"), nl), nl.orderColoursGroups());
    EXPECT_EQ(kdsOrderColoursScope(QStringLiteral("category")), "category");
    // "auto" has no order and colours of its own: it shares the scope "course", so the button
    // edits the same list for both.
    EXPECT_EQ(kdsOrderColoursScope(QStringLiteral("auto")), "course");

    EXPECT_EQ(kdsRoleHint(QStringLiteral("client"), nl), nl.roleClientHint());
    EXPECT_EQ(kdsRoleHint(QStringLiteral("standalone"), nl), nl.roleStandaloneHint());
    EXPECT_EQ(kdsPosSystemHint(icr, nl), nl.posSystemIcrHint());
    EXPECT_EQ(kdsPosSystemHint(venquil, nl), nl.posSystemVenquilHint());
    // The POS choices keep a fixed order, whichever one is selected.
    EXPECT_EQ(labels(kdsPosSystemChoices(icr)), (QStringList{"Venquil", "ICRTouch"}));
}

TEST(KdsSettingsSheetRules, PortsAreReadWithTheirFallbacksAndClamped) {
    // The stored ports differ from the defaults 9100 and 5559 on purpose: a result of 9300, 9400
    // or 5600 can only have come from the view.
    KdsSettingsView view = freshView();
    view.listenPort = 9300;
    view.screenHostPort = 9400;
    view.icrSocketPort = 5600;
    struct Case {
        const char* listen;
        const char* host;
        const char* icr;
        qint64 listenPort;
        qint64 hostPort;
        qint64 icrPort;
    };
    // Each row sends three texts through Save. Numbers out of range are clamped: "80" becomes 1024
    // for the listen port, whose lower bound is 1024, while the other two ports may go down to 1.
    // Text that is not a number, such as "abc", "" or "5x", falls back to the stored port. Spaces
    // around a number are ignored.
    for (const Case& c :
         {Case{"80", "70000", "0", 1024, 65535, 1}, Case{" 9200 ", "9100", "5559", 9200, 9100, 5559},
          Case{"abc", "", "5x", 9300, 9400, 5600}, Case{"99999", "-3", "65536", 65535, 1, 65535}}) {
        KdsSettingsWorkingCopy copy = kdsSettingsWorkingCopy(view, nl);
        copy.listenPort = QString::fromLatin1(c.listen);
        copy.hostPort = QString::fromLatin1(c.host);
        copy.icrSocketPort = QString::fromLatin1(c.icr);
        const KdsSettingsSavePlan plan = kdsSettingsSavePlan(copy, view);
        // The listen port is read from the plan and not from the update, because the update
        // carries it only when a restart follows.
        EXPECT_EQ(plan.listenPort, c.listenPort) << c.listen;
        EXPECT_EQ(plan.update.screenHostPort, c.hostPort) << c.host;
        EXPECT_EQ(plan.update.icrSocketPort, c.icrPort) << c.icr;
    }
    // The fetch's own fallback.
    EXPECT_EQ(kdsReadPort(QStringLiteral("geen"), 5559, 1, 65535), 5559);
}

TEST(KdsSettingsSheetRules, AnExtraScreenWithoutAddressStoresNothing) {
    KdsSettingsWorkingCopy copy = kdsSettingsWorkingCopy(freshView(), nl);
    copy.screenRole = QStringLiteral("client");
    // Only spaces count as no address, since the address is trimmed before it is judged.
    copy.hostAddress = QStringLiteral("   ");
    const KdsSettingsSavePlan plan = kdsSettingsSavePlan(copy, freshView());
    // needsHost stops the plan before the update is filled: even the warning time, which was valid
    // in the copy, stays unset. restart is false here as it is for an ordinary save, so the caller
    // has to look at needsHost to tell the two apart.
    EXPECT_TRUE(plan.needsHost);
    EXPECT_EQ(plan.update.screenRole, std::nullopt);
    EXPECT_EQ(plan.update.warnSeconds, std::nullopt);
    EXPECT_FALSE(plan.restart);
}

TEST(KdsSettingsSheetRules, TheRestartIsDueForARoleChangeOrAnotherMainScreen) {
    // The starting point for the rows that begin as an extra screen. The view is the stored state
    // and the copy is the choice made in the sheet; a restart follows from the difference between
    // them.
    KdsSettingsView client = freshView();
    client.screenRole = QStringLiteral("client");
    client.screenHost = QStringLiteral("192.0.2.10");
    client.screenHostPort = 9100;
    struct Case {
        const char* name;
        bool fromClient;
        const char* role;
        const char* host;
        const char* port;
        bool restart;
    };
    // A role change in either direction asks for a restart. Address and port count only for a
    // screen that is and stays an extra screen, and they are compared after trimming, so the row
    // with spaces around the same address does not restart. A main screen may change both without
    // a restart.
    for (const Case& c : {
             Case{"main stays main", false, "standalone", "", "9100", false},
             Case{"main becomes extra", false, "client", "192.0.2.10", "9100", true},
             Case{"extra becomes main", true, "standalone", "192.0.2.10", "9100", true},
             Case{"extra unchanged", true, "client", " 192.0.2.10 ", "9100", false},
             Case{"extra, other address", true, "client", "192.0.2.11", "9100", true},
             Case{"extra, other port", true, "client", "192.0.2.10", "9200", true},
             Case{"main, address changed only", false, "standalone", "192.0.2.99", "9300", false},
         }) {
        const KdsSettingsView view = c.fromClient ? client : freshView();
        KdsSettingsWorkingCopy copy = kdsSettingsWorkingCopy(view, nl);
        copy.screenRole = QString::fromLatin1(c.role);
        copy.hostAddress = QString::fromLatin1(c.host);
        copy.hostPort = QString::fromLatin1(c.port);
        const KdsSettingsSavePlan plan = kdsSettingsSavePlan(copy, view);
        EXPECT_EQ(plan.restart, c.restart) << c.name;
        // The trimmed address is stored in every row, also for a main screen that does not use it.
        EXPECT_EQ(plan.update.screenHost, QString::fromLatin1(c.host).trimmed()) << c.name;
    }
}

TEST(KdsSettingsSheetRules, APortChangeIsAppliedToTheRunningListenerOrStoredBeforeARestart) {
    // A main screen: no restart, the listener reopens on the new port.
    KdsSettingsWorkingCopy copy = kdsSettingsWorkingCopy(freshView(), nl);
    // Here the port travels in changePort and is left out of the update, so a caller has to apply
    // changePort for the new port to take effect.
    copy.listenPort = QStringLiteral("9200");
    KdsSettingsSavePlan plan = kdsSettingsSavePlan(copy, freshView());
    EXPECT_FALSE(plan.restart);
    EXPECT_EQ(plan.changePort, 9200);
    EXPECT_EQ(plan.update.listenPort, std::nullopt);

    // An extra screen turned main screen: the port is stored with the rest, then the restart.
    KdsSettingsView client = freshView();
    client.screenRole = QStringLiteral("client");
    client.screenHost = QStringLiteral("192.0.2.10");
    copy = kdsSettingsWorkingCopy(client, nl);
    copy.screenRole = QStringLiteral("standalone");
    copy.listenPort = QStringLiteral("9200");
    // The restart takes the place of the live steps: the new port goes into the update, and
    // neither the source toggles nor the listener is touched in the running app.
    plan = kdsSettingsSavePlan(copy, client);
    EXPECT_TRUE(plan.restart);
    EXPECT_EQ(plan.update.listenPort, 9200);
    EXPECT_FALSE(plan.applySourceToggles);
    EXPECT_EQ(plan.changePort, std::nullopt);

    // An extra screen that stays one applies nothing further.
    copy = kdsSettingsWorkingCopy(client, nl);
    // The port typed here is dropped: it is neither applied nor stored, because the screen stays
    // an extra screen.
    copy.listenPort = QStringLiteral("9200");
    plan = kdsSettingsSavePlan(copy, client);
    EXPECT_FALSE(plan.restart);
    EXPECT_FALSE(plan.applySourceToggles);
    EXPECT_EQ(plan.changePort, std::nullopt);
    EXPECT_EQ(plan.update.listenPort, std::nullopt);
}

TEST(KdsSettingsSheetRules, AMainScreenTakesOneTicketSourceAndAnExtraScreenKeepsItsFlags) {
    KdsSettingsView view = freshView(); // both sources on
    KdsSettingsWorkingCopy copy = kdsSettingsWorkingCopy(view, nl);
    // The view has both sources on, yet the plan leaves only the one that belongs to the POS
    // system. Saving an untouched sheet on a main screen can thus switch a source off.
    KdsSettingsSavePlan plan = kdsSettingsSavePlan(copy, view);
    EXPECT_TRUE(plan.sourceVenquilEnabled);
    EXPECT_FALSE(plan.sourcePrinterEnabled);

    copy.posSystem = QStringLiteral("icrtouch");
    plan = kdsSettingsSavePlan(copy, view);
    EXPECT_FALSE(plan.sourceVenquilEnabled);
    EXPECT_TRUE(plan.sourcePrinterEnabled);
    // The flags appear twice in the plan, once in the update to be stored and once as fields
    // beside it, and the two have to agree.
    EXPECT_EQ(plan.update.sourceVenquilEnabled, false);
    EXPECT_EQ(plan.update.sourcePrinterEnabled, true);
    EXPECT_TRUE(plan.applySourceToggles);

    // For an extra screen the choice of POS system has no effect on the flags: both stay on, as
    // they were in the view, although "icrtouch" is chosen.
    view.screenRole = QStringLiteral("client");
    view.screenHost = QStringLiteral("192.0.2.10");
    copy = kdsSettingsWorkingCopy(view, nl);
    copy.posSystem = QStringLiteral("icrtouch");
    plan = kdsSettingsSavePlan(copy, view);
    EXPECT_TRUE(plan.sourceVenquilEnabled);
    EXPECT_TRUE(plan.sourcePrinterEnabled);
}

// The statement above Save: what the chosen source takes and drops, and the tills of the last day it keeps
// and cuts off, the most tickets first and at most five named.
TEST(KdsSettingsSheetRules, TheIntakeStatementNamesTheTillsTheChoiceCutsOff) {
    using K = KitchenPayloadKind;
    // The statement gets no current time, so the counts passed in are taken as those of the last
    // 24 hours; choosing that period is up to the caller.
    const QDateTime at(QDate(2026, 3, 10), QTime(11, 0), Qt::UTC);
    // One sender for each payload kind, so each choice has something to keep and something to cut
    // off. The second sender has a 1 after its ticket count, which does not show in the text: it
    // is still named with 3 tickets.
    const std::vector<KitchenSenderCount> senders = {
        {QStringLiteral("192.168.1.30"), K::escposText, 67, 0, at},
        {QStringLiteral("192.168.1.31"), K::kpPrint, 3, 1, at},
        {QStringLiteral("192.168.1.12"), K::envelope, 1, 0, at},
    };
    const KdsSettingsView view = freshView(); // both sources on, the POS system "venquil"
    KdsSettingsWorkingCopy copy = kdsSettingsWorkingCopy(view, nl);
    // With "venquil" the envelope is kept, and the escposText and kpPrint senders are cut off. The
    // literal texts also check the singular "1 bon" next to the plural "bonnen".
    KdsIntakeStatement statement = kdsIntakeStatement(copy, view, senders, nl);
    EXPECT_EQ(statement.takes, nl.intakeTakesVenquil());
    EXPECT_EQ(statement.drops, nl.intakeDropsPrinter());
    EXPECT_TRUE(statement.cutsOff);
    EXPECT_EQ(statement.cutOff, "Let op: de afgelopen 24 uur kwamen er zulke bonnen binnen (67 bonnen van "
                                "192.168.1.30, 3 bonnen van 192.168.1.31). Die kassa’s komen na Opslaan niet "
                                "meer op dit scherm.");
    EXPECT_EQ(statement.kept, "De afgelopen 24 uur: 1 bon van 192.168.1.12; die blijven doorkomen.");

    // The other choice swaps the two groups: the envelope sender is now cut off and the other two
    // are kept.
    copy.posSystem = QStringLiteral("icrtouch");
    statement = kdsIntakeStatement(copy, view, senders, en);
    EXPECT_EQ(statement.takes, en.intakeTakesPrinter());
    EXPECT_EQ(statement.drops, en.intakeDropsVenquil());
    EXPECT_EQ(statement.cutOff,
              en.intakeCutOffSenders(en.intakeSenderCount(1, QStringLiteral("192.168.1.12"))));
    EXPECT_EQ(statement.kept,
              "Over the last 24 hours: 67 tickets from 192.168.1.30, 3 tickets from 192.168.1.31; "
              "they keep coming through.");

    // Nobody sent anything: only what is taken and dropped.
    statement = kdsIntakeStatement(copy, view, {}, nl);
    EXPECT_FALSE(statement.cutsOff);
    EXPECT_EQ(statement.cutOff, "");
    EXPECT_EQ(statement.kept, "");

    // Six tills cut off: five named, then "…".
    std::vector<KitchenSenderCount> six;
    // The counts run down from 10 to 5, so the sender left out of the text is the one with the
    // fewest tickets.
    for (int i = 0; i < 6; ++i)
        six.push_back({QStringLiteral("10.0.0.%1").arg(i), K::escposText, 10 - i, 0, at});
    // The copy still had "icrtouch" from the steps above, which would keep these escposText
    // senders instead of cutting them off.
    copy.posSystem = QStringLiteral("venquil");
    EXPECT_EQ(
        kdsIntakeStatement(copy, view, six, nl).cutOff,
        nl.intakeCutOffSenders(QStringLiteral("10 bonnen van 10.0.0.0, 9 bonnen van 10.0.0.1, 8 bonnen van "
                                              "10.0.0.2, 7 bonnen van 10.0.0.3, 6 bonnen van 10.0.0.4, …")));

    // An extra screen takes nothing itself.
    copy.screenRole = QStringLiteral("client");
    statement = kdsIntakeStatement(copy, view, senders, nl);
    // The whole statement is compared, so the senders passed in must leave no trace: only the
    // first text is filled and cutsOff is false.
    EXPECT_EQ(statement, (KdsIntakeStatement{nl.intakeExtraScreen(), {}, {}, {}, false}));
}

TEST(KdsSettingsSheetRules, SaveStoresTheCopyAsOneUpdate) {
    KdsSettingsWorkingCopy copy = kdsSettingsWorkingCopy(freshView(), nl);
    copy.warnMinutes = 5;
    copy.lateMinutes = 20;
    copy.soundEnabled = false;
    copy.soundVolume = 40;
    copy.bumpMode = QStringLiteral("expedite");
    copy.cardScalePct = 120;
    copy.columns = 4;
    copy.lineGrouping = QStringLiteral("category");
    copy.screenName = QStringLiteral("Bar");
    copy.screenPlace = QStringLiteral("k2");
    // The station filter is checked on the plan itself, whereas the screen place is found both in
    // the update, as kdsScreenKey, and beside it, as screenKey.
    copy.stationFilter = QStringLiteral("st-1");
    copy.icrHost = QStringLiteral(" 10.0.0.5 ");
    copy.icrSocketCode = QStringLiteral("geheim");
    const KdsSettingsSavePlan plan = kdsSettingsSavePlan(copy, freshView());
    const KdsSettingsUpdate& u = plan.update;
    // 5 × 60 = 300 and 20 × 60 = 1200.
    EXPECT_EQ(u.warnSeconds, 300);
    EXPECT_EQ(u.lateSeconds, 1200);
    EXPECT_EQ(u.soundEnabled, false);
    EXPECT_EQ(u.soundVolume, 40);
    EXPECT_EQ(u.bumpMode, "expedite");
    EXPECT_EQ(u.cardScalePct, 120);
    EXPECT_EQ(u.columnsOverride, 4);
    EXPECT_EQ(u.lineGrouping, "category");
    EXPECT_EQ(u.screenRole, "standalone");
    EXPECT_EQ(u.screenName, "Bar");
    EXPECT_EQ(u.kdsScreenKey, "k2");
    EXPECT_EQ(u.icrHost, " 10.0.0.5 "); // the store trims
    EXPECT_EQ(u.icrSocketCode, "geheim");
    EXPECT_EQ(plan.stationFilter, "st-1");
    EXPECT_EQ(plan.screenKey, "k2");
    // The idle photo is not part of this save: the plan neither sets a path nor asks to clear it,
    // so a stored photo remains.
    EXPECT_EQ(u.idleBackgroundPath, std::nullopt);
    EXPECT_FALSE(u.clearIdleBackground);
}

TEST(KdsSettingsSheetRules, TheFetchStatusListsAtMostSixNamesPerList) {
    const QDateTime time(QDate(2026, 3, 7), QTime(9, 5));
    EXPECT_EQ(kdsIcrTijd(time), "07-03 09:05");

    // The first argument holds the groups and the second the KP categories, though the text lists
    // the categories first. The counts are the full ones: eight are reported while six are named,
    // and the "…" shows that names were left out.
    EXPECT_EQ(kdsIcrMelding(groepen(2, QStringLiteral("G")), groepen(8, QStringLiteral("KP")), time, nl),
              QString::fromUtf8("2 groepen en 8 KP-categorieën opgehaald (07-03 09:05)\n"
                                "KP-categorieën: KP1, KP2, KP3, KP4, KP5, KP6, …\n"
                                "Groepen: G1, G2"));
    // Exactly six names fit without "…", and an empty list loses its line while its count of 0
    // stays in the first line.
    EXPECT_EQ(kdsIcrMelding({}, groepen(6, QStringLiteral("KP")), time, nl),
              QString::fromUtf8("0 groepen en 6 KP-categorieën opgehaald (07-03 09:05)\n"
                                "KP-categorieën: KP1, KP2, KP3, KP4, KP5, KP6"));
    EXPECT_EQ(kdsIcrMelding({}, {}, time, nl),
              QString::fromUtf8("0 groepen en 0 KP-categorieën opgehaald (07-03 09:05)"));
    EXPECT_EQ(kdsIcrMelding(groepen(1, QStringLiteral("Soep")), {}, time, en),
              "1 groups and 0 KP categories fetched (07-03 09:05)\nGroups: Soep1");
}

TEST(KdsSettingsSheetRules, TheSheetOpensWithTheStoredFetchStatus) {
    KdsSettingsView view = freshView();
    EXPECT_EQ(kdsSettingsWorkingCopy(view, nl).fetchStatus, std::nullopt);
    // The moment is stored in UTC but shown in local time. The expected text below converts it in
    // the same way, so the test holds in any time zone.
    view.icrGroupsFetchedAt = QDateTime(QDate(2026, 3, 7), QTime(8, 5), QTimeZone::utc());
    view.icrKpCategories = groepen(1, QStringLiteral("Warm"));
    const KdsSettingsWorkingCopy copy = kdsSettingsWorkingCopy(view, nl);
    // Stops the test when the status is missing, because reading an empty optional with * is
    // undefined.
    ASSERT_TRUE(copy.fetchStatus.has_value());
    EXPECT_EQ(*copy.fetchStatus,
              kdsIcrMelding({}, view.icrKpCategories, view.icrGroupsFetchedAt->toLocalTime(), nl));
    EXPECT_FALSE(copy.fetchStatusIsError);
}

TEST(KdsSettingsSheetRules, EachTouchPointFailureHasItsMessage) {
    // The connection message names host and port joined by a colon, so the user sees which address
    // was tried. The other three messages depend on neither, which is why they get an empty host
    // and port 1.
    EXPECT_EQ(kdsIcrFoutMelding(TouchPointFout::geenVerbinding, QStringLiteral("127.0.0.1"), 5559, nl),
              nl.icrErrConnect(QStringLiteral("127.0.0.1:5559")));
    EXPECT_TRUE(kdsIcrFoutMelding(TouchPointFout::geenVerbinding, QStringLiteral("127.0.0.1"), 5559, nl)
                    .startsWith("Geen verbinding met 127.0.0.1:5559"));
    EXPECT_EQ(kdsIcrFoutMelding(TouchPointFout::socketcodeFout, {}, 1, nl), nl.icrErrCode());
    EXPECT_EQ(kdsIcrFoutMelding(TouchPointFout::geenAntwoord, {}, 1, nl), nl.icrErrNoAnswer());
    EXPECT_EQ(kdsIcrFoutMelding(TouchPointFout::onleesbaar, {}, 1, nl), nl.icrErrUnreadable());
}

TEST(KdsSettingsSheetRules, SectionsFollowTheChosenRoleBeforeSaving) {
    KdsSettingsWorkingCopy copy = kdsSettingsWorkingCopy(freshView(), nl);
    // The second argument says whether the app is running as an extra screen now, while the copy
    // holds the role chosen in the sheet. The two can differ until Save, and some sections depend
    // on one, some on both.
    KdsSheetSections s = kdsSheetSections(copy, false, false);
    EXPECT_TRUE(s.listenPort);
    EXPECT_FALSE(s.hostFields);
    EXPECT_TRUE(s.orderColours);
    EXPECT_TRUE(s.posSystem);
    EXPECT_FALSE(s.touchPoint);
    EXPECT_TRUE(s.screenPlace);
    EXPECT_FALSE(s.stationFilter);
    EXPECT_TRUE(s.stationsTile);

    copy.posSystem = QStringLiteral("icrtouch");
    s = kdsSheetSections(copy, false, true);
    EXPECT_TRUE(s.touchPoint);
    EXPECT_FALSE(s.screenPlace);
    EXPECT_TRUE(s.stationFilter);

    copy.screenRole = QStringLiteral("client");
    // The chosen role alone hides the main screen's fields and shows the host fields. The stations
    // tile stays, because the app is still running as a main screen.
    s = kdsSheetSections(copy, false, true);
    EXPECT_TRUE(s.hostFields);
    EXPECT_FALSE(s.listenPort);
    EXPECT_FALSE(s.orderColours);
    EXPECT_FALSE(s.posSystem);
    EXPECT_FALSE(s.touchPoint);
    EXPECT_FALSE(s.screenPlace);
    EXPECT_TRUE(s.stationsTile);

    // Running as an extra screen: no order and colour button, no stations tile.
    copy.screenRole = QStringLiteral("standalone");
    // The reverse case: the sheet says main screen but the app still runs as an extra one. The POS
    // choice returns at once, while the order and colours button needs both the chosen and the
    // running role to be a main screen.
    s = kdsSheetSections(copy, true, true);
    EXPECT_FALSE(s.orderColours);
    EXPECT_FALSE(s.stationsTile);
    EXPECT_TRUE(s.posSystem);
}

TEST(KdsSettingsSheetRules, NameChipsScreenPlacesAndStationFilterEntries) {
    // "Bar" is also one of the fixed name chips and "Grill" is not, so the list below shows that a
    // station adds a chip only when its name is new.
    const KdsRoutingConfig config({KdsStationView{QStringLiteral("st-g"), QStringLiteral("Grill"), 0, {}},
                                   KdsStationView{QStringLiteral("st-b"), QStringLiteral("Bar"), 1, {}}});
    const std::vector<KdsSheetChoice> chips = kdsScreenNameChips(QStringLiteral(" Grill "), config, nl);
    EXPECT_EQ(labels(chips), (QStringList{"Keuken", "Bar", "Voorgerechten", "Hoofdgerechten", "Desserts",
                                          "Uitgifte", "Grill"}));
    // The name is trimmed before it is compared, so " Grill " selects the station's chip and adds
    // no chip of its own.
    EXPECT_EQ(selected(chips), QStringList{"Grill"});

    const std::vector<KdsSheetChoice> places = kdsScreenPlaceEntries(QStringLiteral("k3"), nl);
    EXPECT_EQ(labels(places),
              (QStringList{nl.screenPlaceAll(), QString::fromUtf8("K1 · Scherm 1"),
                           QString::fromUtf8("K2 · Scherm 2"), QString::fromUtf8("K3 · Scherm 3"),
                           QString::fromUtf8("K4 · Scherm 4")}));
    EXPECT_EQ(selected(places), QStringList{"k3"});
    // An empty key is the value of the "all" entry, so a screen without a place still has one
    // entry selected.
    EXPECT_EQ(selected(kdsScreenPlaceEntries(QString(), nl)), QStringList{""});
    // A stored place without an entry stays visible and selected.
    EXPECT_EQ(labels(kdsScreenPlaceEntries(QStringLiteral("k7"), nl)).last(), "k7");

    // Without stations the list is entirely empty; not even the "all stations" entry is offered.
    EXPECT_TRUE(kdsStationFilterEntries(std::nullopt, KdsRoutingConfig(), nl).empty());
    const std::vector<KdsSheetChoice> stations = kdsStationFilterEntries(QStringLiteral("st-b"), config, nl);
    EXPECT_EQ(labels(stations), (QStringList{nl.allStations(), "Grill", "Bar"}));
    EXPECT_EQ(selected(stations), QStringList{"st-b"});
    // An unset filter selects the "all stations" entry, whose value is the empty string.
    EXPECT_EQ(selected(kdsStationFilterEntries(std::nullopt, config, nl)), QStringList{""});
}

TEST(KdsSettingsSheetRules, LogLinesNewestFirstAndThePhotoName) {
    QStringList lines;
    for (int i = 1; i <= 25; ++i)
        lines.append(QStringLiteral("r%1").arg(i));
    // Of the 25 lines the last 20 are kept and reversed: r25 comes first, r6 last, and r1 to r5
    // are dropped.
    const QStringList shown = kdsSheetLogLines(lines);
    ASSERT_EQ(shown.size(), 20);
    EXPECT_EQ(shown.first(), "r25");
    EXPECT_EQ(shown.last(), "r6");
    // A log shorter than the limit is only reversed.
    EXPECT_EQ(kdsSheetLogLines({QStringLiteral("a"), QStringLiteral("b")}), (QStringList{"b", "a"}));

    // Both kinds of separator are recognised whatever the platform, and a bare file name comes
    // back unchanged.
    EXPECT_EQ(kdsIdlePhotoName(QStringLiteral("C:\\Foto's\\keuken.jpg")), "keuken.jpg");
    EXPECT_EQ(kdsIdlePhotoName(QStringLiteral("/home/kds/achtergrond.png")), "achtergrond.png");
    EXPECT_EQ(kdsIdlePhotoName(QStringLiteral("los.png")), "los.png");
}

} // namespace kds_settings_sheet_rules_test
