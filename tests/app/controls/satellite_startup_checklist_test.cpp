// The start-up checklist of an extra register: when it shows, its rows and their marks in each phase, and
// the overlay over the process's LAN values with its footer buttons.

#include "app/controls/login/satellite_startup_checklist.h"
#include "app/network/venquil_network_providers.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using namespace venquil;

namespace satellite_startup_checklist_test {

using venquil::testing::QmlScreenHarness;

// Role and network switch are the two settings the phase rule is tested on; the device id is just
// a fixed filler.
VenquilNetworkSettings settingsOf(VenquilDeviceRole role, bool enabled) {
    VenquilNetworkSettings settings;
    settings.deviceId = QStringLiteral("device-2");
    settings.role = role;
    settings.networkEnabled = enabled;
    return settings;
}

// Fills a snapshot directly instead of walking a notifier through its transitions, so the rules
// can be tested on one combination at a time. The defaults stand for a join with no recorded
// steps, no items, no wipe and no message.
SatelliteJoinSnapshot joinOf(SatelliteJoinState state, QStringList steps = {}, qint64 applied = 0,
                             bool wiped = false, std::optional<QString> detail = std::nullopt) {
    SatelliteJoinSnapshot join;
    join.state = state;
    join.completedBootstrapSteps = std::move(steps);
    join.appliedEntityCount = applied;
    join.wipedBeforeSync = wiped;
    join.detail = std::move(detail);
    return join;
}

// "label:done/active/idle" per row.
QStringList marks(const QList<SatelliteChecklistStep>& steps) {
    QStringList out;
    // Done is looked at before active, so a row carrying both marks would read as "done".
    for (const auto& step : steps)
        out.append(step.label + ":" + (step.done ? "done" : step.active ? "active" : "idle"));
    return out;
}

// Three conditions come before the join state: settings must exist, the role must be satellite and
// the network must be on. Only then does the state choose between hidden, busy, ready and failed.
TEST(SatelliteChecklist, ShowsOnlyOnANetworkedSatelliteDuringTheJoin) {
    const auto syncing = joinOf(SatelliteJoinState::bootstrapSyncing);
    using P = SatelliteChecklistPhase;
    // These three cases use a syncing join, which shows as busy on a networked satellite. The
    // hidden result can therefore come only from the settings.
    EXPECT_EQ(satelliteChecklistPhase(std::nullopt, syncing), P::hidden);
    EXPECT_EQ(satelliteChecklistPhase(settingsOf(VenquilDeviceRole::hub, true), syncing), P::hidden);
    EXPECT_EQ(satelliteChecklistPhase(settingsOf(VenquilDeviceRole::satellite, false), syncing), P::hidden);
    const auto satellite = settingsOf(VenquilDeviceRole::satellite, true);
    // Pairing alone keeps the checklist hidden; it appears from bootstrapPending on. The three
    // bootstrap states share one phase, and so do degraded and emergencyMode.
    const std::pair<SatelliteJoinState, P> cases[] = {
        {SatelliteJoinState::demo, P::hidden},           {SatelliteJoinState::pairing, P::hidden},
        {SatelliteJoinState::paired, P::hidden},         {SatelliteJoinState::bootstrapPending, P::busy},
        {SatelliteJoinState::bootstrapSyncing, P::busy}, {SatelliteJoinState::bootstrapApplying, P::busy},
        {SatelliteJoinState::runtimeReady, P::ready},    {SatelliteJoinState::degraded, P::failed},
        {SatelliteJoinState::emergencyMode, P::failed},
    };
    // The state name is printed with a mismatch, since the loop would otherwise not tell which
    // case failed.
    for (const auto& [state, phase] : cases)
        EXPECT_EQ(satelliteChecklistPhase(satellite, joinOf(state)), phase)
            << satelliteJoinStateName(state).toStdString();
}

// A row is done when its step is recorded, and the first open row after the finished ones becomes
// active. With connect, location and data recorded, the fourth row, "Controleren & activeren", is
// active. The item count joins the data label once it is above zero, as with 1250.
TEST(SatelliteChecklist, RowsFollowTheRecordedSteps) {
    // Busy, nothing done yet: the first rows wait actively, the later ones are idle.
    EXPECT_EQ(marks(satelliteChecklistSteps(joinOf(SatelliteJoinState::bootstrapSyncing))),
              QStringList({"Verbinden met hoofdkassa:active", "Locatiegegevens ophalen:idle",
                           "Artikelen & instellingen ophalen:idle", "Controleren & activeren:idle"}));
    // With the wipe: five rows, starting with it.
    EXPECT_EQ(marks(satelliteChecklistSteps(joinOf(SatelliteJoinState::bootstrapSyncing, {"wipe"}, 0, true))),
              QStringList({"Kassa leegmaken:done", "Verbinden met hoofdkassa:active",
                           "Locatiegegevens ophalen:idle", "Artikelen & instellingen ophalen:idle",
                           "Controleren & activeren:idle"}));
    // After the data step with 1250 items.
    EXPECT_EQ(marks(satelliteChecklistSteps(
                  joinOf(SatelliteJoinState::bootstrapApplying, {"connect", "location", "data"}, 1250))),
              QStringList({"Verbinden met hoofdkassa:done", "Locatiegegevens ophalen:done",
                           "Artikelen & instellingen ophalen (1250 items):done",
                           "Controleren & activeren:active"}));
    // Failed after connect and location: the data row still spins; the first rows only spin while busy.
    EXPECT_EQ(marks(satelliteChecklistSteps(joinOf(SatelliteJoinState::degraded, {"connect", "location"}))),
              QStringList({"Verbinden met hoofdkassa:done", "Locatiegegevens ophalen:done",
                           "Artikelen & instellingen ophalen:active", "Controleren & activeren:idle"}));
    // The wipe flag only adds the row; the recorded "wipe" step marks it done. With the flag set
    // but no step recorded, the row is there and idle, and since the join failed, no other row
    // spins either.
    EXPECT_EQ(
        marks(satelliteChecklistSteps(joinOf(SatelliteJoinState::degraded, {}, 0, true))),
        QStringList({"Kassa leegmaken:idle", "Verbinden met hoofdkassa:idle", "Locatiegegevens ophalen:idle",
                     "Artikelen & instellingen ophalen:idle", "Controleren & activeren:idle"}));

    // Without a detail a fixed sentence is shown; a given detail is passed on unchanged.
    EXPECT_EQ(satelliteChecklistFailureText(std::nullopt),
              QString::fromUtf8("Synchronisatie mislukt \u2014 probeer opnieuw."));
    EXPECT_EQ(satelliteChecklistFailureText(
                  QStringLiteral("Nog geen artikelen ontvangen — opnieuw synchroniseren")),
              QStringLiteral("Nog geen artikelen ontvangen — opnieuw synchroniseren"));
}

// Shows the real overlay over a provider object that the tests drive by hand.
class ChecklistScreenTest : public ::testing::Test {
protected:
    // The dismissal is static state that outlives a model. It is cleared before and after each
    // test, so no test starts with an overlay that another one dismissed.
    ChecklistScreenTest() { SatelliteStartupChecklistModel::resetDismissalForTests(); }
    ~ChecklistScreenTest() override { SatelliteStartupChecklistModel::resetDismissalForTests(); }

    // Wraps the overlay in an item that counts its three signals, so a test can read from the root
    // how often each footer button got through. On a failed load it returns false and the messages
    // are in the harness.
    bool load(QmlScreenHarness& harness) {
        return harness.loadInline(
            "import QtQuick\nimport Venquil.Controls\n"
            "Item { property QtObject lan; property int starts: 0; property int retries: 0;"
            " property int continues: 0\n"
            "  SatelliteStartupChecklistOverlay { objectName: \"overlay\"; anchors.fill: parent;"
            " providers: lan\n"
            "    onStart: parent.starts++; onRetry: parent.retries++;"
            " onContinueWithExistingData: parent.continues++ } }",
            {{"lan", QVariant::fromValue(static_cast<QObject*>(&providers))}});
    }

    // The QML gets a plain pointer to this object. As a fixture member it outlives the harnesses,
    // which are local to the test bodies.
    VenquilNetworkProviders providers;
};

TEST_F(ChecklistScreenTest, FollowsTheJoinFromBusyThroughFailureToStart) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness(QSize(800, 600));
    ASSERT_TRUE(load(harness)) << harness.errors().toStdString();
    EXPECT_FALSE(harness.isShown("overlay")); // no settings yet

    providers.setSettings(settingsOf(VenquilDeviceRole::satellite, true));
    // A reference to the notifier inside the providers, so the transitions below reach the overlay
    // that is already loaded.
    SatelliteJoinNotifier& join = providers.joinNotifier();
    join.transitionTo(SatelliteJoinState::pairing);
    join.transitionTo(SatelliteJoinState::paired);
    // Pending updates are processed first; otherwise the hidden check could pass merely because
    // the overlay had not reacted yet.
    harness.settle();
    EXPECT_FALSE(harness.isShown("overlay"));

    join.transitionTo(SatelliteJoinState::bootstrapPending);
    join.transitionTo(SatelliteJoinState::bootstrapSyncing,
                      QStringLiteral("Gegevens ophalen bij de hoofdkassa…"));
    // Recording the wipe puts its row on the list as done, which makes the connect row the active
    // one.
    join.recordBootstrapStep(QStringLiteral("wipe"), true);
    ASSERT_TRUE(harness.waitFor([&] { return harness.isShown("satellite-checklist-busy"); }));
    EXPECT_EQ(harness.property("satellite-checklist-title", "text").toString(), "Venquil");
    EXPECT_EQ(harness.property("satellite-checklist-subtitle", "text").toString(),
              "Kassa wordt gekoppeld met de hoofdkassa");
    EXPECT_TRUE(harness.isShown("satellite-checklist-step-wipe-done"));
    EXPECT_TRUE(harness.isShown("satellite-checklist-step-connect-active"));
    // While busy the footer button is visible but disabled, so the click helper has to report
    // false.
    EXPECT_FALSE(harness.property("satellite-checklist-busy", "enabled").toBool());
    EXPECT_FALSE(harness.click("satellite-checklist-busy"));
    EXPECT_FALSE(harness.isShown("satellite-checklist-start"));
    harness.saveScreenshot(QStringLiteral("satellite_checklist_busy"));

    join.recordBootstrapStep(QStringLiteral("connect"));
    join.recordBootstrapStep(QStringLiteral("location"));
    // No detail is passed here. The fixed failure sentence expected below shows that the message
    // of the earlier syncing state is not reused.
    join.transitionTo(SatelliteJoinState::degraded);
    ASSERT_TRUE(harness.waitFor([&] { return harness.isShown("satellite-checklist-retry"); }));
    EXPECT_EQ(harness.property("satellite-checklist-failure-text", "text").toString(),
              QString::fromUtf8("Synchronisatie mislukt \u2014 probeer opnieuw."));
    // Connect and location are recorded, so the data row is the one that marks where the join
    // stopped.
    EXPECT_TRUE(harness.isShown("satellite-checklist-step-data-active"));
    harness.saveScreenshot(QStringLiteral("satellite_checklist_failed"));
    ASSERT_TRUE(harness.click("satellite-checklist-retry"));
    // Retry only raises the signal and leaves the overlay up; starting the join again is up to the
    // receiver, which this test plays with the transitions that follow.
    EXPECT_EQ(harness.root()->property("retries").toInt(), 1);
    EXPECT_TRUE(harness.isShown("overlay"));

    // The second attempt goes from degraded back to syncing and records its steps again.
    join.transitionTo(SatelliteJoinState::bootstrapSyncing);
    join.recordBootstrapStep(QStringLiteral("connect"));
    join.recordBootstrapStep(QStringLiteral("location"));
    // This count is what the data row shows below as "(1250 items)".
    join.recordAppliedEvents(1250);
    join.recordBootstrapStep(QStringLiteral("data"));
    join.recordBootstrapStep(QStringLiteral("verify"));
    join.transitionTo(SatelliteJoinState::bootstrapApplying);
    join.transitionTo(SatelliteJoinState::runtimeReady);
    ASSERT_TRUE(harness.waitFor([&] { return harness.isShown("satellite-checklist-start"); }));
    EXPECT_EQ(harness.property("satellite-checklist-step-data-label", "text").toString(),
              "Artikelen & instellingen ophalen (1250 items)");
    harness.saveScreenshot(QStringLiteral("satellite_checklist_ready"));
    ASSERT_TRUE(harness.click("satellite-checklist-start"));
    EXPECT_EQ(harness.root()->property("starts").toInt(), 1);
    // The join is still runtimeReady, a state that shows the checklist, so it can be gone only
    // through the dismissal.
    harness.settle();
    EXPECT_FALSE(harness.isShown("overlay"));

    // A rebuilt sales screen does not show it again.
    QmlScreenHarness again(QSize(800, 600));
    ASSERT_TRUE(load(again)) << again.errors().toStdString();
    EXPECT_FALSE(again.isShown("overlay"));
}

TEST_F(ChecklistScreenTest, GoingOnWithTheDataOnTheDeviceDismissesIt) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // Unlike the test above, the whole join runs before the screen is loaded. The overlay has to
    // read the current state when it starts and cannot rely on change signals.
    providers.setSettings(settingsOf(VenquilDeviceRole::satellite, true));
    SatelliteJoinNotifier& join = providers.joinNotifier();
    join.transitionTo(SatelliteJoinState::pairing);
    join.transitionTo(SatelliteJoinState::paired);
    join.transitionTo(SatelliteJoinState::bootstrapPending);
    join.transitionTo(SatelliteJoinState::bootstrapSyncing);
    // The detail given with the failed state has to reach the failure text word for word.
    join.transitionTo(SatelliteJoinState::degraded,
                      QStringLiteral("Nog geen artikelen ontvangen — opnieuw synchroniseren"));
    QmlScreenHarness harness(QSize(800, 600));
    ASSERT_TRUE(load(harness)) << harness.errors().toStdString();
    ASSERT_TRUE(harness.isShown("satellite-checklist-continue"));
    EXPECT_EQ(harness.property("satellite-checklist-failure-text", "text").toString(),
              "Nog geen artikelen ontvangen — opnieuw synchroniseren");
    ASSERT_TRUE(harness.click("satellite-checklist-continue"));
    EXPECT_EQ(harness.root()->property("continues").toInt(), 1);
    harness.settle();
    // The state stays degraded, so going on with the existing data must dismiss the overlay just
    // as Start does.
    EXPECT_FALSE(harness.isShown("overlay"));
}

} // namespace satellite_startup_checklist_test
