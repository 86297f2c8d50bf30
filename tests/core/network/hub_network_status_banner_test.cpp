/*
 * Checks which network banner a till shows, given its settings, network status, join state, the
 * right to manage settings, the time and the debounce state of the previous decision. The decision
 * returns a model to draw and a new debounce state, which goes into the next call. Role and join
 * state are weighed before the status: a hub shows nothing, a satellite follows its join first,
 * and a standalone till looks at the status alone. The texts, colours and buttons are compared
 * literally, so a change of wording has to be made here too.
 */
#include "core/network/join/satellite_join_state.h"
#include "core/network/ui/hub_network_status_banner.h"
#include "core/network/ui/network_ui_status.h"
#include "core/use_cases/network/venquil_network_settings.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace hub_network_status_banner_test {

using U = NetworkUiStatus;
using J = SatelliteJoinState;

// A fixed moment makes the debounce limits exact to the millisecond, with no real waiting.
const QDateTime kNow = QDateTime::fromString("2026-03-01T10:00:00Z", Qt::ISODate);

// The network is on by default, and that matters for the standalone role: standalone with the
// network off is read as a damaged role and gives a warning banner.
VenquilNetworkSettings settingsFor(VenquilDeviceRole role, bool enabled = true) {
    VenquilNetworkSettings settings;
    settings.deviceId = QStringLiteral("kassa-2");
    settings.role = role;
    settings.networkEnabled = enabled;
    return settings;
}

// An absent detail and an empty one are different inputs here; the satellite test passes an empty
// string on purpose.
SatelliteJoinSnapshot joinIn(J state, std::optional<QString> detail = std::nullopt) {
    SatelliteJoinSnapshot join;
    join.state = state;
    join.detail = std::move(detail);
    return join;
}

// Starts from an empty debounce state, in which nothing is held back, so reconnecting and degraded
// show at once. The new debounce state is dropped; tests that need it call the decision function
// directly.
HubNetworkStatusBannerModel bannerFor(VenquilDeviceRole role, U status, J joinState, bool manage = true) {
    return decideHubNetworkStatusBanner(settingsFor(role), status, joinIn(joinState), manage, kNow, {}).model;
}

// Disabled and standalone share all their texts, so only the status name tells them apart. The
// expected texts go through fromUtf8 because some hold characters outside ASCII, such as the
// ellipsis.
TEST(NetworkStatusBadgeModelTest, GivesTheTextsOfEveryStatus) {
    struct Case {
        U status;
        const char* name;
        const char* title;
        const char* message;
        const char* label;
    };
    const Case cases[] = {
        {U::disabled, "disabled", "Alleen deze kassa", "Deze kassa werkt zelfstandig.", "LOKAAL"},
        {U::standalone, "standalone", "Alleen deze kassa", "Deze kassa werkt zelfstandig.", "LOKAAL"},
        {U::hubConnected, "hubConnected", "Verbonden", "Verbonden met hoofdkassa.", "OK"},
        {U::hubDisconnected, "hubDisconnected", "Hoofdkassa niet bereikbaar",
         "Hoofdkassa niet bereikbaar. Verkopen kan doorgaan.", "OFFLINE"},
        {U::reconnecting, "reconnecting", "Verbinden…", "Verbinding met hoofdkassa wordt opgezet…", "…"},
        {U::emergencyMode, "emergencyMode", "Noodmodus", "Noodmodus actief. Verkopen kan doorgaan.", "NOOD"},
        {U::degraded, "degraded", "Verbinding instabiel",
         "Verbinding met hoofdkassa is instabiel. Gedeelde functies kunnen vertraagd zijn.", "TRAAG"},
        {U::protocolMismatch, "protocolMismatch", "Versie komt niet overeen",
         "Werk beide kassa’s bij naar dezelfde versie.", "VERSIE"},
        {U::staleConnection, "staleConnection", "Verbinding verouderd",
         "Geen recente updates van de hoofdkassa. Tik op Opnieuw verbinden.", "VEROUDERD"},
        {U::sessionRevoked, "sessionRevoked", "Uitgelogd", "Uw account is aangemeld op een andere kassa.",
         "SESSIE"},
    };
    for (const Case& c : cases) {
        const NetworkStatusBadgeModel badge = NetworkStatusBadgeModel::fromStatus(c.status);
        EXPECT_EQ(badge.title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(badge.message, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(badge.shortLabel, QString::fromUtf8(c.label)) << c.name;
        EXPECT_EQ(networkUiStatusName(c.status), QString::fromUtf8(c.name));
        // The text form is the name with the type in front, for example NetworkUiStatus.degraded.
        EXPECT_EQ(networkUiStatusText(c.status),
                  QStringLiteral("NetworkUiStatus.") + QString::fromUtf8(c.name));
    }
}

TEST(HubNetworkStatusBannerTest, ShowsNothingWithoutLanOrOnTheHub) {
    // For a satellite on the network, this join state with a disconnected hub would give a status
    // banner. The silence below therefore comes from the settings or the role.
    const SatelliteJoinSnapshot join = joinIn(J::degraded);
    const HubBannerDecision none =
        decideHubNetworkStatusBanner(std::nullopt, U::hubDisconnected, join, true, kNow, {});
    EXPECT_EQ(none.model.kind, HubBannerKind::none);
    // Without settings the debounce is not touched.
    EXPECT_EQ(none.debounce, HubBannerDebounceState{});

    const HubBannerDecision off = decideHubNetworkStatusBanner(
        settingsFor(VenquilDeviceRole::satellite, false), U::hubDisconnected, join, true, kNow, {});
    EXPECT_EQ(off.model.kind, HubBannerKind::none);
    EXPECT_EQ(off.debounce, HubBannerDebounceState{});

    // The hub shows nothing, but the debounce still follows the status.
    const HubBannerDecision hub = decideHubNetworkStatusBanner(settingsFor(VenquilDeviceRole::hub),
                                                               U::emergencyMode, join, true, kNow, {});
    EXPECT_EQ(hub.model.kind, HubBannerKind::none);
    // The debounce state moves on although nothing is drawn, so a caller that kept it only when a
    // banner shows would lose this confirmation.
    EXPECT_EQ(hub.debounce.shownStatus, U::emergencyMode);
    EXPECT_EQ(hub.debounce.confirmedAt, kNow);
}

TEST(HubNetworkStatusBannerTest, AnUnreadableStoredRoleIsShownAsAWarning) {
    // A damaged stored role loads as standalone with the network off.
    const HubBannerDecision damaged = decideHubNetworkStatusBanner(
        settingsFor(VenquilDeviceRole::standalone, false), U::disabled, joinIn(J::demo), true, kNow, {});
    // Here the network is off too, yet a banner appears, so this case has to be decided before the
    // rule that a till without network shows nothing.
    EXPECT_EQ(damaged.model.kind, HubBannerKind::roleDamaged);
    EXPECT_EQ(damaged.model.colorRole, HubBannerColorRole::warning);
    EXPECT_EQ(damaged.model.text,
              QStringLiteral("De netwerkrol van deze kassa is onleesbaar. Deze kassa werkt "
                             "zelfstandig; stel het netwerk opnieuw in."));
    // There is no button even though the user may manage settings.
    EXPECT_TRUE(damaged.model.buttons.empty());
    // A hub with its network switched off shows nothing.
    EXPECT_EQ(decideHubNetworkStatusBanner(settingsFor(VenquilDeviceRole::hub, false), U::disabled,
                                           joinIn(J::demo), true, kNow, {})
                  .model.kind,
              HubBannerKind::none);
}

TEST(HubNetworkStatusBannerTest, SatelliteFollowsItsJoinState) {
    // Bootstrapping: progress banner with the join detail, or the fallback text.
    for (J state : {J::bootstrapPending, J::bootstrapSyncing, J::bootstrapApplying}) {
        // The status is bad and the user may not manage settings, yet neither changes the progress
        // banner: bootstrapping is decided before the status is looked at.
        const HubNetworkStatusBannerModel progress =
            decideHubNetworkStatusBanner(settingsFor(VenquilDeviceRole::satellite), U::hubDisconnected,
                                         joinIn(state, QStringLiteral("Locatie wordt geactiveerd")), false,
                                         kNow, {})
                .model;
        EXPECT_EQ(progress.kind, HubBannerKind::progress);
        EXPECT_EQ(progress.colorRole, HubBannerColorRole::info);
        EXPECT_TRUE(progress.showsSpinner);
        EXPECT_EQ(progress.text, "Locatie wordt geactiveerd");
        EXPECT_TRUE(progress.buttons.empty());
    }
    // The detail is present but empty, and that too must lead to the fallback text; testing only
    // whether a detail exists would leave a banner without words.
    const HubNetworkStatusBannerModel fallback =
        decideHubNetworkStatusBanner(settingsFor(VenquilDeviceRole::satellite), U::hubConnected,
                                     joinIn(J::bootstrapSyncing, QString()), true, kNow, {})
            .model;
    EXPECT_EQ(fallback.text, "Gegevens worden opgehaald");

    // Ready: nothing, whatever the status.
    for (U status : {U::hubDisconnected, U::emergencyMode, U::sessionRevoked, U::protocolMismatch})
        EXPECT_EQ(bannerFor(VenquilDeviceRole::satellite, status, J::runtimeReady).kind, HubBannerKind::none);

    // Degraded join with a healthy status: the degraded banner; with a bad status the status banner.
    const HubNetworkStatusBannerModel degraded =
        bannerFor(VenquilDeviceRole::satellite, U::hubConnected, J::degraded);
    EXPECT_EQ(degraded.kind, HubBannerKind::degraded);
    EXPECT_EQ(degraded.colorRole, HubBannerColorRole::warning);
    EXPECT_EQ(degraded.text, "Synchronisatie onderbroken — opnieuw proberen");
    ASSERT_EQ(degraded.buttons.size(), 1u);
    // Compares the text, the action and the enabled flag together.
    EXPECT_EQ(degraded.buttons[0], (HubBannerButton{"Opnieuw proberen", HubBannerAction::reconnect, true}));

    const HubNetworkStatusBannerModel bad =
        bannerFor(VenquilDeviceRole::satellite, U::hubDisconnected, J::degraded);
    EXPECT_EQ(bad.kind, HubBannerKind::status);
    EXPECT_EQ(bad.status, U::hubDisconnected);

    // A join that is neither bootstrapping, ready nor degraded shows nothing while connected.
    for (J state : {J::demo, J::pairing, J::paired, J::emergencyMode})
        EXPECT_EQ(bannerFor(VenquilDeviceRole::satellite, U::hubConnected, state).kind, HubBannerKind::none);
}

// The join state is paired throughout, since bootstrapping, ready and degraded joins have rules
// that come before the status.
TEST(HubNetworkStatusBannerTest, StatusBannerColoursSentencesHintsAndButtons) {
    // Only the degraded and stale statuses carry this hint; a disconnected hub gets none.
    const QString checkHub =
        QStringLiteral("Controleer of de hoofdkassa aan staat en beide kassa’s op hetzelfde netwerk zitten.");
    const QString emergencyHint =
        QStringLiteral("Gedeelde tafels en geparkeerde bonnen zijn beperkt tot deze kassa.");
    struct Case {
        U status;
        HubBannerColorRole colour;
        // Usually the badge's title and message joined by a dash. Emergency mode uses the message
        // alone, as the title would repeat its first word.
        QString sentence;
        QStringList hints;
    };
    const Case cases[] = {
        {U::reconnecting,
         HubBannerColorRole::warning,
         QStringLiteral("Verbinden… — Verbinding met hoofdkassa wordt opgezet…"),
         {}},
        {U::degraded,
         HubBannerColorRole::warning,
         QStringLiteral(
             "Verbinding instabiel — Verbinding met hoofdkassa is instabiel. Gedeelde functies kunnen "
             "vertraagd zijn."),
         {checkHub}},
        {U::emergencyMode,
         HubBannerColorRole::danger,
         QStringLiteral("Noodmodus actief. Verkopen kan doorgaan."),
         {emergencyHint}},
        {U::hubDisconnected,
         HubBannerColorRole::danger,
         QStringLiteral("Hoofdkassa niet bereikbaar — Hoofdkassa niet bereikbaar. Verkopen kan doorgaan."),
         {}},
        {U::staleConnection,
         HubBannerColorRole::danger,
         QStringLiteral(
             "Verbinding verouderd — Geen recente updates van de hoofdkassa. Tik op Opnieuw verbinden."),
         {checkHub}},
        {U::protocolMismatch,
         HubBannerColorRole::danger,
         QStringLiteral("Versie komt niet overeen — Werk beide kassa’s bij naar dezelfde versie."),
         {}},
    };
    for (const Case& c : cases) {
        const HubNetworkStatusBannerModel model =
            bannerFor(VenquilDeviceRole::satellite, c.status, J::paired);
        const std::string name = networkUiStatusName(c.status).toStdString();
        EXPECT_EQ(model.kind, HubBannerKind::status) << name;
        EXPECT_EQ(model.colorRole, c.colour) << name;
        // The banner's label is the badge's short label, so these two must stay in step.
        EXPECT_EQ(model.label, NetworkStatusBadgeModel::fromStatus(c.status).shortLabel) << name;
        EXPECT_EQ(model.text, c.sentence) << name;
        EXPECT_EQ(model.hints, c.hints) << name;
        // The order counts in this comparison: reconnect first, then promote. Both are there
        // because the user may manage settings and the till is a satellite.
        const std::vector<HubBannerButton> buttons = {
            {QStringLiteral("Opnieuw verbinden"), HubBannerAction::reconnect, true},
            {QStringLiteral("Deze kassa hoofdkassa maken"), HubBannerAction::promoteToHub, true}};
        EXPECT_EQ(model.buttons, buttons) << name;
    }

    // A revoked session stands apart from the table because it has the neutral colour and no
    // buttons, not even reconnect.
    const HubNetworkStatusBannerModel revoked =
        bannerFor(VenquilDeviceRole::satellite, U::sessionRevoked, J::paired);
    EXPECT_EQ(revoked.kind, HubBannerKind::status);
    EXPECT_EQ(revoked.colorRole, HubBannerColorRole::neutral);
    EXPECT_EQ(revoked.label, "SESSIE");
    EXPECT_EQ(revoked.text, "Uitgelogd — Uw account is aangemeld op een andere kassa.");
    EXPECT_TRUE(revoked.buttons.empty());
    EXPECT_TRUE(revoked.hints.empty());
}

// The missing right works differently on the two banners. The degraded join keeps its button but
// disables it, while the status banner keeps reconnect enabled and leaves promote out.
TEST(HubNetworkStatusBannerTest, WithoutManageSettingsRetryIsDisabledAndPromoteHidden) {
    const HubNetworkStatusBannerModel degraded =
        bannerFor(VenquilDeviceRole::satellite, U::hubConnected, J::degraded, false);
    ASSERT_EQ(degraded.buttons.size(), 1u);
    EXPECT_FALSE(degraded.buttons[0].enabled);

    // An emergency join is not bootstrapping, ready or degraded, so the decision falls through to
    // the status.
    const HubNetworkStatusBannerModel status =
        bannerFor(VenquilDeviceRole::satellite, U::emergencyMode, J::emergencyMode, false);
    ASSERT_EQ(status.buttons.size(), 1u);
    EXPECT_EQ(status.buttons[0].action, HubBannerAction::reconnect);
    EXPECT_TRUE(status.buttons[0].enabled);
}

TEST(HubNetworkStatusBannerTest, StandaloneLooksOnlyAtTheStatus) {
    // The join state plays no part: a degraded join shows no degraded banner, a ready one hides nothing.
    EXPECT_EQ(bannerFor(VenquilDeviceRole::standalone, U::hubConnected, J::degraded).kind,
              HubBannerKind::none);
    // On a satellite this join state would give a progress banner.
    EXPECT_EQ(bannerFor(VenquilDeviceRole::standalone, U::standalone, J::bootstrapSyncing).kind,
              HubBannerKind::none);
    // On a satellite a ready join would hide this stale status.
    const HubNetworkStatusBannerModel stale =
        bannerFor(VenquilDeviceRole::standalone, U::staleConnection, J::runtimeReady);
    EXPECT_EQ(stale.kind, HubBannerKind::status);
    EXPECT_EQ(stale.hints,
              QStringList{QStringLiteral(
                  "Controleer of de hoofdkassa aan staat en beide kassa’s op hetzelfde netwerk zitten.")});
    // Promote is missing although the user may manage settings, so on a standalone till reconnect
    // is the only button.
    ASSERT_EQ(stale.buttons.size(), 1u);
    EXPECT_EQ(stale.buttons[0].text, "Opnieuw verbinden");
}

// Reconnecting and degraded are shown only once 1.5 seconds have passed since the shown status was
// last confirmed, so a short hiccup doesn't flash a banner. The other status tried here, a
// disconnected hub, gets no such delay.
TEST(HubNetworkStatusBannerTest, HoldsBackReconnectingAndDegradedForOneAndAHalfSeconds) {
    // The standalone role keeps the join state out of the outcome, so only status, time and
    // debounce state vary.
    const auto settings = std::optional(settingsFor(VenquilDeviceRole::standalone));
    const SatelliteJoinSnapshot join;
    // The state is passed in by hand, so one earlier decision can serve as the start of several
    // different continuations.
    auto redraw = [&](U status, const QDateTime& at, const HubBannerDebounceState& state) {
        return decideHubNetworkStatusBanner(settings, status, join, true, at, state);
    };

    const HubBannerDecision first = redraw(U::hubConnected, kNow, {});
    EXPECT_EQ(first.model.kind, HubBannerKind::none);
    // A connected status draws no banner but still counts as shown, and this is what a later
    // reconnecting is measured against.
    EXPECT_EQ(first.debounce.shownStatus, U::hubConnected);

    // reconnecting 0.5 s later is held back, and the confirmation moment stays.
    const HubBannerDecision held = redraw(U::reconnecting, kNow.addMSecs(500), first.debounce);
    EXPECT_EQ(held.model.kind, HubBannerKind::none);
    // The moment stays at kNow and doesn't move to 500 ms. If each held redraw moved it, frequent
    // redraws would put off the banner forever.
    EXPECT_EQ(held.debounce, first.debounce);
    // Just short of 1.5 s since the confirmation: still held back; at 1.5 s it shows.
    EXPECT_EQ(redraw(U::reconnecting, kNow.addMSecs(1499), held.debounce).model.kind, HubBannerKind::none);
    // The limit itself counts as passed: 1499 ms is held back, 1500 ms shows.
    const HubBannerDecision exact = redraw(U::reconnecting, kNow.addMSecs(1500), held.debounce);
    EXPECT_EQ(exact.model.status, U::reconnecting);
    const HubBannerDecision later = redraw(U::reconnecting, kNow.addSecs(2), held.debounce);
    EXPECT_EQ(later.model.kind, HubBannerKind::status);
    EXPECT_EQ(later.model.status, U::reconnecting);
    EXPECT_EQ(later.debounce.shownStatus, U::reconnecting);
    // Once shown, the new status becomes the confirmed one and its time starts from this redraw.
    EXPECT_EQ(later.debounce.confirmedAt, kNow.addSecs(2));

    // Another status shows at once.
    const HubBannerDecision down = redraw(U::hubDisconnected, kNow.addMSecs(500), first.debounce);
    // Same start and same half second as the held case above, so only the kind of status makes the
    // difference.
    EXPECT_EQ(down.model.status, U::hubDisconnected);
    EXPECT_EQ(down.model.colorRole, HubBannerColorRole::danger);

    // Redraws with the shown status keep confirming it, so a later degraded is held back again.
    const HubBannerDecision confirmed = redraw(U::hubConnected, kNow.addSecs(10), first.debounce);
    EXPECT_EQ(confirmed.debounce.confirmedAt, kNow.addSecs(10));
    // Measured from the confirmation at 10 s, degraded at 11 s has waited 1 s and is held back,
    // and at 12 s it has waited 2 s and shows. Measured from the first confirmation at kNow, both
    // would show.
    EXPECT_EQ(redraw(U::degraded, kNow.addSecs(11), confirmed.debounce).model.kind, HubBannerKind::none);
    EXPECT_EQ(redraw(U::degraded, kNow.addSecs(12), confirmed.debounce).model.status, U::degraded);

    // With nothing shown yet, reconnecting shows at once.
    EXPECT_EQ(redraw(U::reconnecting, kNow, {}).model.status, U::reconnecting);
}

TEST(HubNetworkStatusBannerTest, PromoteMessageText) {
    // The whole message is compared, including the curly apostrophe, so an edit to the text must
    // be made in both places.
    EXPECT_EQ(
        HubNetworkStatusBannerTexts::promoteMessage(),
        QStringLiteral("Automatisch omzetten naar hoofdkassa is in deze versie nog niet beschikbaar. Er is "
                       "een auditregistratie voorbereid. Neem contact op met support voordat u handmatig "
                       "wisselt — anders ontstaat risico op dubbele hoofdkassa’s (split-brain)."));
    EXPECT_EQ(HubNetworkStatusBannerTexts::kPromoteMessageDurationMs, 6000);
}

} // namespace hub_network_status_banner_test
