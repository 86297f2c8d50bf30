/*
 * Checks that the hub's claim request and response records survive a trip through JSON, that
 * missing values get defaults and that wrong types throw HubProtocolError.
 */
#include "core/hub/hub_claim_records.h"
#include "core/json/qt_json.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace hub_claim_records_test {

namespace {
// Has a fraction of 123 ms, so a round trip that cut times to whole seconds would fail.
const QDateTime kClaimNow = QDateTime::fromMSecsSinceEpoch(1765790527123, Qt::UTC);
}

TEST(HubClaimRecordsTest, RecordsRoundTripAndLeaveOutAbsentOptions) {
    const HubOrderClaimRequest request{"cmd-1",      "dev-b",  QStringLiteral("u-1"), "t-4", std::nullopt,
                                       std::nullopt, kClaimNow};
    const Json requestJson = request.toJson();
    EXPECT_EQ(requestJson.dump(),
              R"({"commandId":"cmd-1","sourceDeviceId":"dev-b","actorUserId":"u-1","orderId":"t-4",)"
              R"("requestedAt":"2025-12-15T09:22:07.123Z"})");
    // The second argument is the time to use when none was sent. It lies 9 seconds later, so the
    // comparison fails if it is taken although requestedAt is present.
    EXPECT_EQ(HubOrderClaimRequest::fromJson(requestJson, kClaimNow.addSecs(9)), request);

    const HubOrderClaimResponse response{
        "cmd-1",  false, QStringLiteral("dev-c"), QStringLiteral("heldByOtherDevice"), kClaimNow.addSecs(300),
        kClaimNow};
    EXPECT_EQ(HubOrderClaimResponse::fromJson(response.toJson(), kClaimNow.addSecs(9)), response);
}

TEST(HubClaimRecordsTest, AbsentValuesGetTheirDefaultsAndWrongTypesAreRefused) {
    const HubOrderClaimResponse empty =
        HubOrderClaimResponse::fromJson(Json{{"granted", nullptr}}, kClaimNow);
    EXPECT_EQ(empty, (HubOrderClaimResponse{"", false, std::nullopt, std::nullopt, std::nullopt, kClaimNow}));
    EXPECT_EQ(HubOrderClaimRequest::fromJson(Json::object(), kClaimNow).requestedAt, kClaimNow);

    // A null granted above counts as absent, but a present value of the wrong type or an
    // unreadable time is refused rather than replaced by its default.
    for (const Json& bad : {Json{{"granted", "yes"}}, Json{{"ownerDeviceId", 7}},
                            Json{{"respondedAt", "morgen"}}, Json::array()}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_THROW(HubOrderClaimResponse::fromJson(bad, kClaimNow), HubProtocolError);
    }
    EXPECT_THROW(HubOrderClaimRequest::fromJson(Json{{"commandId", Json::object()}}, kClaimNow),
                 HubProtocolError);
}

} // namespace hub_claim_records_test
