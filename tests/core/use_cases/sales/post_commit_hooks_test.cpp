/*
 * Tests the steps that follow a stored sale or a parked order: requesting its print documents and
 * passing the parked order on to other registers. Recording doubles take the place of the
 * publisher and the hub client, so the tests can check what was sent, in which order and how
 * often. A parked order is read back from the database to build its snapshot, so it has to be
 * seeded before the publishing call. The snapshot then goes to one destination, chosen by whether
 * a hub client is given.
 */
#include "core/printing/print_request_publisher.h"
#include "core/use_cases/sales/finalize/post_commit_hooks.h"
#include "core/use_cases/sales/parked/parked_order_hub_ports.h"
#include "support/temp_database.h"

#include "parked_order_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace post_commit_hooks_test {

using namespace venquil::parked_testing;
using venquil::testing::TempAppDatabase;

namespace {

// Keeps the requests in call order. A journal copy gets a suffix, so the plain ids expected by the
// test also prove that no request was flagged as a copy.
class RecordingPublisher : public PrintRequestPublisher {
public:
    void emitPrintRequested(const QString& documentId, bool isJournalCopy) override {
        requests.push_back(documentId + (isJournalCopy ? QStringLiteral(" (copy)") : QString()));
    }
    std::vector<QString> requests;
};

class RecordingHubClient : public ParkedOrderHubClient {
public:
    std::vector<Json> listParkedOrders() override { return {}; }
    std::optional<Json> fetchParkedOrder(const QString&) override { return std::nullopt; }
    std::optional<bool> deleteParkedOrder(const QString&) override { return std::nullopt; }
    void pushParkedOrder(const Json& payload) override {
        // The payload is recorded before the throw, so a failed push still counts as an attempt
        // and the test can tell it from a push that was never made.
        pushes.push_back(payload);
        if (failing)
            throw std::runtime_error("hoofdkassa weg");
    }
    std::vector<Json> pushes;
    bool failing = false;
};

// The command comes from device kassa-2 and user u7, while the seeded orders belong to u1. A value
// in the snapshot can therefore be traced to the command or to the stored order.
ParkOrderCommand parkCommand(const QString& orderId, bool sessionTransfer) {
    return ParkOrderCommand{CommandMetadata{"cmd-park", "kassa-2", baseTime(), QStringLiteral("u7"), false},
                            orderId,
                            "kassa-2",
                            "u7",
                            {},
                            sessionTransfer};
}

} // namespace

TEST(PostCommitHooksTest, FinalizationRequestsOrderTicketsBeforeTheOrderNumberTicket) {
    struct Case {
        const char* name;
        PendingSalePrintDocuments pending;
        std::vector<QString> expected;
    };
    const std::vector<Case> cases{
        {"nothing stored", {}, {}},
        {"two tickets and a number ticket",
         {{"ticket-1", "ticket-2"}, QStringLiteral("number-1")},
         {"ticket-1", "ticket-2", "number-1"}},
        {"only a number ticket", {{}, QStringLiteral("number-1")}, {"number-1"}},
    };
    for (const Case& c : cases) {
        RecordingPublisher publisher;
        // Publishing empties the object, so each case works on its own copy. The second call below
        // must add nothing: calling the hook twice does not print a ticket twice.
        PendingSalePrintDocuments pending = c.pending;
        pending.publishAndClear(publisher);
        EXPECT_EQ(publisher.requests, c.expected) << c.name;
        pending.publishAndClear(publisher);
        EXPECT_EQ(publisher.requests, c.expected) << c.name << ": published once";
    }
}

TEST(PostCommitHooksTest, ParkedOrderGoesToTheMainRegisterOrTheOwnHubState) {
    struct Case {
        const char* name;
        bool satellite;
        bool sessionTransfer;
    };
    // The two cases vary the destination and the session transfer together: the satellite pushes a
    // plain snapshot, and the main register hands off one with the transfer fields.
    for (const Case& c :
         std::vector<Case>{{"satellite", true, false}, {"main register, session transfer", false, true}}) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        RecordingHubClient hub;
        std::vector<std::pair<QString, Json>> handedOff;
        OrderFoundationEntry order = directSale("o1");
        order.customerName = QStringLiteral("Jansen");
        db.run([&](AppDatabase& d) {
            seedOrder(d, order, {productLine("a", "o1", 2, 250), productLine("b", "o1", 1, 100, 1)});
            publishParkedOrder(d, parkCommand("o1", c.sessionTransfer), c.satellite ? &hub : nullptr,
                               [&](const QString& id, const Json& snapshot) {
                                   handedOff.push_back({id, snapshot});
                               });
        });
        // The sum covers both directions at once: an order sent to both destinations would give 2,
        // and one sent to neither would give 0.
        ASSERT_EQ(hub.pushes.size() + handedOff.size(), 1u);
        const Json snapshot = c.satellite ? hub.pushes[0] : handedOff[0].second;
        if (!c.satellite) {
            EXPECT_EQ(handedOff[0].first, "o1");
        }
        std::vector<std::string> keys;
        for (const auto& item : snapshot.items())
            keys.push_back(item.key());
        std::vector<std::string> expectedKeys{
            "orderId",          "customerName",   "articleUnits",   "totalCents", "createdAt", "updatedAt",
            "lockedByDeviceId", "lockedByUserId", "sourceDeviceId", "foundation", "lines"};
        if (c.sessionTransfer) {
            // The transfer fields come after the normal keys, in this order, and are missing from
            // an ordinary park, where they are not even present as null.
            expectedKeys.push_back("isSessionTransfer");
            expectedKeys.push_back("ownerUserId");
        }
        EXPECT_EQ(keys, expectedKeys);
        EXPECT_EQ(snapshot["customerName"], "Jansen");
        EXPECT_EQ(snapshot["articleUnits"], 3.0);
        EXPECT_EQ(snapshot["totalCents"], 726); // 600 net + 21 % VAT
        EXPECT_TRUE(snapshot["lockedByDeviceId"].is_null());
        EXPECT_TRUE(snapshot["lockedByUserId"].is_null());
        EXPECT_EQ(snapshot["sourceDeviceId"], "kassa-2");
        EXPECT_EQ(snapshot["lines"].size(), 2u);
        if (c.sessionTransfer) {
            EXPECT_EQ(snapshot["isSessionTransfer"], true);
            // The stored order is owned by u1, so u7 shows that the owner at the top level is
            // taken from the command.
            EXPECT_EQ(snapshot["ownerUserId"], "u7");
        }
    }
}

TEST(PostCommitHooksTest, MissingOrderPublishesNothingAndAFailedPushIsDropped) {
    TempAppDatabase db;
    RecordingHubClient hub;
    hub.failing = true;
    db.run([&](AppDatabase& d) {
        // No order with this id is stored, so there is nothing to build a snapshot from and the
        // hub is not even tried. Had it been called, the recorder would hold an entry despite the
        // failure.
        publishParkedOrder(d, parkCommand("o-gone", false), &hub, {});
        EXPECT_TRUE(hub.pushes.empty());
        seedOrder(d, directSale("o1"));
        // The order is already stored when the push fails, so the failure must not reach the
        // caller as an exception.
        EXPECT_NO_THROW(publishParkedOrder(d, parkCommand("o1", false), &hub, {}));
    });
    // Exactly one entry means that the failed push was attempted once and not repeated within the
    // call.
    EXPECT_EQ(hub.pushes.size(), 1u);
}

} // namespace post_commit_hooks_test
