// The portal's register-number request over a fake customer API on loopback: what it sends, and the
// number, name and outcome it makes of each answer.

#include "services/customer_api/satelliet_slot_service.h"

#include "services/customer_api/customer_api_client.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace satelliet_slot_service_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::runToEnd;

// Asks for a register number through SatellietSlotService once per prepared answer and checks the
// number, name and outcome read from it, as well as the body that was sent. Every case has its own
// FakeCustomerApi, client and service, so the request count starts at zero each time. A last call
// without any client shows that the service still gives an outcome.
const QString kTenant = QStringLiteral("4c1e9a2b-7d3f-4b6a-8e5c-0f1a2b3c4d5e");
const QString kLocation = QStringLiteral("9b8a7c6d-5e4f-4a3b-b2c1-d0e9f8a7b6c5");

TEST(SatellietSlotService, AsksThePortalAndReadsTheNumberNameAndOutcome) {
    // Pairs an answer with the expected result. The name is printed with each expectation, since
    // all cases share the same lines.
    struct Case {
        const char* name;
        CannedResponse answer;
        std::optional<int> number;
        std::optional<QString> registerName;
        SlotAanvraagUitkomst outcome;
    };
    // The label is trimmed, so "  Terras " becomes "Terras" and a blank one becomes no name. A
    // number counts only as a JSON number in a successful answer: "3" as text and a 3 under status
    // 500 both end as onbekend.
    const Case cases[] = {
        {"granted",
         {200, R"({"slotNumber":3,"label":"  Terras "})"},
         3,
         QStringLiteral("Terras"),
         SlotAanvraagUitkomst::toegekend},
        {"granted, blank name",
         {201, R"({"slotNumber":4,"label":"  "})"},
         4,
         std::nullopt,
         SlotAanvraagUitkomst::toegekend},
        {"full",
         {409, R"({"message":"Alle kassanummers zijn in gebruik."})"},
         std::nullopt,
         std::nullopt,
         SlotAanvraagUitkomst::vol},
        {"number as text",
         {200, R"({"slotNumber":"3"})"},
         std::nullopt,
         std::nullopt,
         SlotAanvraagUitkomst::onbekend},
        {"server error",
         {500, R"({"slotNumber":3})"},
         std::nullopt,
         std::nullopt,
         SlotAanvraagUitkomst::onbekend},
        {"no object", {200, "[]"}, std::nullopt, std::nullopt, SlotAanvraagUitkomst::onbekend},
    };
    for (const Case& c : cases) {
        FakeCustomerApi portal;
        portal.respond(QStringLiteral("POST"), QString::fromLatin1(SatellietSlotService::kPath), c.answer);
        CustomerApiClient client(portal.baseUrl(), QStringLiteral("kassa-hoofd"), kTenant);
        // The first callable captures the client by reference, so the client is declared before
        // the service and outlives it.
        SatellietSlotService slots([&client] { return &client; }, [] { return kLocation; });
        const auto asked = runToEnd(slots.vraagAan(QStringLiteral("kassa-2"), QStringLiteral("Kassa 2")));
        // Also holds for the 409 and the 500: a refusal is an outcome in the value, not a failed
        // task.
        ASSERT_TRUE(asked.ok()) << c.name;
        EXPECT_EQ(asked->kassanummer, c.number) << c.name;
        EXPECT_EQ(asked->naam, c.registerName) << c.name;
        EXPECT_EQ(asked->uitkomst, c.outcome) << c.name;
        // One request per call, so even the server error isn't tried again.
        ASSERT_EQ(portal.requests().size(), 1u) << c.name;
        const Json body = Json::parse(portal.requests()[0].body.toStdString());
        EXPECT_EQ(body, (Json{{"locationId", kLocation.toStdString()},
                              {"deviceId", "kassa-2"},
                              {"label", "Kassa 2"},
                              {"platform", "unknown"}}))
            << c.name;
    }
    // The temporary service lives until the end of the full expression, and runToEnd finishes the
    // task within it.
    EXPECT_EQ(runToEnd(SatellietSlotService([] { return nullptr; }, [] { return kLocation; })
                           .vraagAan(QStringLiteral("kassa-2"), QStringLiteral("Kassa 2")))
                  ->uitkomst,
              SlotAanvraagUitkomst::onbekend);
}

} // namespace satelliet_slot_service_test
