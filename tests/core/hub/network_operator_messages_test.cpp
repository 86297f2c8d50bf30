/*
 * Checks the Dutch texts shown to operators character for character, along with the helpers that
 * make a label from a device id, clean up a name a device sent and compare protocol versions. The
 * functions are called statically and the tests share no state, so they can run in any order.
 * Label and cleaned name meet in pairingApprovalName, which stays empty when the given name is
 * just the label its id would produce. The last test covers the JSON form of
 * HubManagerRecoveryResult, including input of the wrong types.
 */
#include "core/hub/network_operator_messages.h"
#include "core/json/qt_json.h"

#include <QChar>
#include <QString>

#include <gtest/gtest.h>

using namespace venquil;

namespace network_operator_messages_test {

using M = NetworkOperatorMessages;

TEST(NetworkOperatorMessages, TextsAreExact) {
    // Built text beside expected text. Counts need a row for one and a row for more, because noun
    // and verb both change: "1 apparaat vroeg" against "3 apparaten vroegen". A count of 0 turned
    // away gives an empty text, so there is no sentence to show at all.
    const std::pair<QString, QString> cases[] = {
        {M::orderLockedOnOtherKassa(QStringLiteral("Bar")), QStringLiteral("Deze bon is in gebruik op Bar.")},
        {M::tableLockedOnOtherKassa(QStringLiteral("Bar")),
         QStringLiteral("Deze tafel is in gebruik op Bar.")},
        {M::orderLockedByOfflineKassa(QStringLiteral("Bar")),
         QStringLiteral("Deze bon is geblokkeerd door Bar, maar dat apparaat is niet meer bereikbaar.")},
        {M::tableLockedByOfflineKassa(QStringLiteral("Bar")),
         QStringLiteral("Deze tafel is gekoppeld aan Bar, maar dat apparaat is niet meer bereikbaar.")},
        {M::forceLogoutConfirmBody(QStringLiteral("deze verkoper")),
         QStringLiteral(
             "Wilt u deze verkoper geforceerd afmelden op de hoofdkassa? De verkoper kan daarna op een "
             "andere kassa aanmelden.")},
        {M::staleDeviceLockWarning(QStringLiteral("Kassa 4f2a"), 12, QStringLiteral("tafel")),
         QStringLiteral("Deze tafel is nog gekoppeld aan Kassa 4f2a, maar dit apparaat is al 12 minuten niet "
                        "bereikbaar. Wilt u vrijgeven of overnemen?")},
        {M::takeoverConfirmBody(QStringLiteral("Terras"), QStringLiteral("deze bon")),
         QStringLiteral("U neemt deze bon over van Terras. Dit wordt vastgelegd in het auditlogboek.")},
        // A label that looks like a placeholder comes out as written.
        {M::staleDeviceLockWarning(QStringLiteral("%1 %2"), 3, QStringLiteral("bon")),
         QStringLiteral(
             "Deze bon is nog gekoppeld aan %1 %2, maar dit apparaat is al 3 minuten niet bereikbaar. "
             "Wilt u vrijgeven of overnemen?")},
        {M::sourceNotFound(), QStringLiteral("Bron niet gevonden.")},
        // The pairing window's list: an answered request keeps its place with its state.
        {M::pairingApprovalAllowed(QStringLiteral("192.168.1.7")),
         QStringLiteral("Toegestaan: kassa vanaf 192.168.1.7 koppelt bij de volgende poging.")},
        {M::pairingApprovalPaired(QStringLiteral("192.168.1.7")),
         QStringLiteral("Gekoppeld: kassa vanaf 192.168.1.7.")},
        {M::pairingTurnedAway(0, 4), QString()},
        {M::pairingTurnedAway(1, 4),
         QStringLiteral(
             "Nog 1 apparaat vroeg om te koppelen, maar alle 4 plaatsen zijn bezet. Staat de juiste "
             "kassa er niet bij? Kies dan \"Alles weigeren\": die kassa komt bij haar volgende "
             "poging in de lijst.")},
        {M::pairingTurnedAway(3, 4),
         QStringLiteral("Nog 3 apparaten vroegen om te koppelen, maar alle 4 plaatsen zijn bezet. Staat de "
                        "juiste kassa er niet bij? Kies dan \"Alles weigeren\": die kassa komt bij haar "
                        "volgende poging in de lijst.")},
        {M::pairingRefusedAll(1), QStringLiteral("1 koppelverzoek geweigerd.")},
        {M::pairingRefusedAll(4), QStringLiteral("4 koppelverzoeken geweigerd.")},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(text, expected);
}

// The given name is trimmed first, and a name of blanks counts as none. The fallback is "Kassa "
// plus the last four characters of the id, so an id ending in 28950e gives "Kassa 950e". An id
// shorter than four characters, such as "k12", is used whole.
TEST(NetworkOperatorMessages, DeviceLabelFallsBackToTheEndOfTheId) {
    const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(M::deviceLabelForId(uuid), QStringLiteral("Kassa 950e"));
    EXPECT_EQ(M::deviceLabelForId(uuid, QStringLiteral("   ")), QStringLiteral("Kassa 950e"));
    EXPECT_EQ(M::deviceLabelForId(uuid, QStringLiteral("  Terras ")), QStringLiteral("Terras"));
    EXPECT_EQ(M::deviceLabelForId(QStringLiteral("k12")), QStringLiteral("Kassa k12"));
}

// The name a device gave, beside the question whether it may pair: plain, on one line, bounded.
TEST(NetworkOperatorMessages, TheNameOfADeviceAskingToPair) {
    // With "yyy" added below this makes 44 characters, over the limit of 40. The ellipsis counts
    // towards that limit, so 39 characters are kept and the result is 40 long.
    const QString fortyOne(41, QLatin1Char('x'));
    // The limit counts UTF-16 units, and an emoji takes two. In the emoji row 38 letters and two
    // emoji make 42 units; a cut after 39 would leave half of the first emoji, so the cut moves
    // back to 38 and the result is one unit shorter than usual. The label is printed when a row
    // fails.
    const struct {
        const char* label;
        QString given;
        QString expected;
    } cases[] = {
        {"a name", QStringLiteral("Terras"), QStringLiteral("Naam: Terras")},
        {"blanks around it", QStringLiteral("  Bar 2 "), QStringLiteral("Naam: Bar 2")},
        {"none", QString(), QString()},
        {"only blanks and controls", QStringLiteral(" \t\n\u200e "), QString()},
        {"lines and tabs become one space", QStringLiteral("Kassa\n\n\tTerras"),
         QStringLiteral("Naam: Kassa Terras")},
        {"a direction override is dropped", QStringLiteral("Bar\u202eraB"), QStringLiteral("Naam: Bar raB")},
        {"markup stays text", QStringLiteral("<b>Bar</b>"), QStringLiteral("Naam: <b>Bar</b>")},
        {"forty characters whole", QString(40, QLatin1Char('x')),
         QStringLiteral("Naam: ") + QString(40, QLatin1Char('x'))},
        {"longer ends in an ellipsis", fortyOne + QStringLiteral("yyy"),
         QStringLiteral("Naam: ") + QString(39, QLatin1Char('x')) + QChar(0x2026)},
        {"no half emoji before the ellipsis",
         QString(38, QLatin1Char('x')) + QStringLiteral("\U0001F600\U0001F600"),
         QStringLiteral("Naam: ") + QString(38, QLatin1Char('x')) + QChar(0x2026)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(M::pairingApprovalName(c.given), c.expected) << c.label;
    // A register without a name of its own sends the one made of its id: no line, as no name tells.
    const QString id = QStringLiteral("0b6f5e7a-1c2d-4e3f-9a8b-7c6d5e4f7e76");
    // The id ends in 7e76, so its own label is "Kassa 7e76" and the name adds nothing. The next
    // check shows that blanks are removed before this comparison.
    EXPECT_EQ(M::pairingApprovalName(QStringLiteral("Kassa 7e76"), id), QString());
    EXPECT_EQ(M::pairingApprovalName(QStringLiteral(" Kassa 7e76 "), id), QString());
    EXPECT_EQ(M::pairingApprovalName(QStringLiteral("Kassa 2"), id), QStringLiteral("Naam: Kassa 2"));
    // The same name with another id is shown, because that id would give "Kassa 1234". What counts
    // is the match with this id, not the shape of the name.
    EXPECT_EQ(M::pairingApprovalName(QStringLiteral("Kassa 7e76"), QStringLiteral("other-1234")),
              QStringLiteral("Naam: Kassa 7e76"));
    // A name of a megabyte is cut without being copied whole.
    EXPECT_EQ(M::shownDeviceName(QString(1 << 20, QLatin1Char('z'))).size(), M::kShownDeviceNameMax);
}

// An empty result means the versions go together. The part before the first dot decides, so "1.9"
// passes without a third number.
TEST(NetworkOperatorMessages, ProtocolMismatchOnlyForAnotherMajorVersion) {
    const QString mismatch = QStringLiteral("Netwerkversie komt niet overeen. Werk beide kassa\u2019s bij.");
    EXPECT_FALSE(M::protocolMismatchDetail(QStringLiteral("1.0.0")).has_value());
    EXPECT_FALSE(M::protocolMismatchDetail(QStringLiteral("1.9")).has_value());
    // A version that is absent or empty is treated like a different one, not let through. "v1.0"
    // fails too, as its first part is not the plain number 1.
    for (const auto& version :
         {std::optional<QString>(), std::optional<QString>(QString()),
          std::optional<QString>(QStringLiteral("2.0.0")), std::optional<QString>(QStringLiteral("v1.0"))})
        EXPECT_EQ(M::protocolMismatchDetail(version), mismatch)
            << version.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(HubManagerRecoveryResult, WireFormRoundTrips) {
    HubManagerRecoveryResult full{true, QStringLiteral("x"), QStringLiteral("a-1"),
                                  QStringLiteral("hub-evt-3")};
    EXPECT_EQ(
        full.toJson(),
        (Json{{"ok", true}, {"failureMessage", "x"}, {"auditEventId", "a-1"}, {"sseEventId", "hub-evt-3"}}));
    EXPECT_EQ(HubManagerRecoveryResult::fromJson(full.toJson()), full);
    // Fields that were not set are left out of the JSON instead of being written as null, so a
    // failure carries two keys.
    const auto failure = HubManagerRecoveryResult::failure(QStringLiteral("Bron niet gevonden."));
    EXPECT_EQ(failure.toJson(), (Json{{"ok", false}, {"failureMessage", "Bron niet gevonden."}}));
    // Values of the wrong type count as absent: the text "true" does not become the boolean, and
    // the number 5 does not become an id. Nothing is thrown, and the result equals a default one.
    EXPECT_EQ(HubManagerRecoveryResult::fromJson(Json{{"ok", "true"}, {"auditEventId", 5}}),
              HubManagerRecoveryResult{});
}

} // namespace network_operator_messages_test
