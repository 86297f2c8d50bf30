#include "core/hub/network_operator_messages.h"
#include "core/json/qt_json.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace network_operator_messages_test {

using M = NetworkOperatorMessages;

TEST(NetworkOperatorMessages, TextsAreExact) {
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
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(text, expected);
}

TEST(NetworkOperatorMessages, DeviceLabelFallsBackToTheEndOfTheId) {
    const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(M::deviceLabelForId(uuid), QStringLiteral("Kassa 950e"));
    EXPECT_EQ(M::deviceLabelForId(uuid, QStringLiteral("   ")), QStringLiteral("Kassa 950e"));
    EXPECT_EQ(M::deviceLabelForId(uuid, QStringLiteral("  Terras ")), QStringLiteral("Terras"));
    EXPECT_EQ(M::deviceLabelForId(QStringLiteral("k12")), QStringLiteral("Kassa k12"));
}

TEST(NetworkOperatorMessages, ProtocolMismatchOnlyForAnotherMajorVersion) {
    const QString mismatch = QStringLiteral("Netwerkversie komt niet overeen. Werk beide kassa\u2019s bij.");
    EXPECT_FALSE(M::protocolMismatchDetail(QStringLiteral("1.0.0")).has_value());
    EXPECT_FALSE(M::protocolMismatchDetail(QStringLiteral("1.9")).has_value());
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
    const auto failure = HubManagerRecoveryResult::failure(QStringLiteral("Bron niet gevonden."));
    EXPECT_EQ(failure.toJson(), (Json{{"ok", false}, {"failureMessage", "Bron niet gevonden."}}));
    EXPECT_EQ(HubManagerRecoveryResult::fromJson(Json{{"ok", "true"}, {"auditEventId", 5}}),
              HubManagerRecoveryResult{});
}

} // namespace network_operator_messages_test
