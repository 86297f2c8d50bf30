/*
 * Checks who may change an order, when a change also makes the actor its owner, and which direct
 * sale belongs to an actor. Orders are built with an optional owner and creator, and the same
 * actor data is put to several policy questions side by side. The answers are separate: an actor
 * can be allowed to change an order without owning it, or own it by one question and still be
 * denied by another. The last test follows a claim through to the resulting order.
 */
#include "core/domain/sales/order_ownership_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace venquil::order_ownership_policy_test {
namespace {

const QString userA = QStringLiteral("user-a");
const QString userB = QStringLiteral("user-b");
const QString systemOwner = QStringLiteral("owner-account");

// Builds an open order at version 4. Passing neither owner nor creator gives what the cases call a
// legacy order.
OrderFoundationEntry order(std::optional<QString> owner, std::optional<QString> creator,
                           const char* type = "direct_sale") {
    OrderFoundationEntry o;
    o.id = QStringLiteral("order-1");
    o.orderType = QString::fromLatin1(type);
    o.status = QStringLiteral("open");
    o.ownerUserId = std::move(owner);
    o.createdByUserId = std::move(creator);
    o.version = 4;
    return o;
}

// Joins code and message, so a change in the text shown to the user fails the test as well.
std::string describe(const std::optional<ValidationIssue>& issue) {
    return issue ? (issue->reasonCode + QStringLiteral(": ") + issue->message).toStdString() : "ok";
}

const std::string deniedText = "order.ownership.denied: Geen rechten op deze bon.";
const std::string actorRequired = "order.ownership.actor_required: Meld aan om deze bon te bewerken.";

struct ActorCase {
    const char* what;
    // This is the flag that says the actor acts as system owner. It shares its name with the id
    // constant above, so in a row "true, systemOwner" the first value is the flag and the second
    // the actor id.
    bool systemOwner;
    std::optional<QString> actor;
    OrderFoundationEntry order;
};

TEST(OrderOwnershipPolicyTest, DenialClaimAndOwnership) {
    struct Case {
        ActorCase in;
        std::string denial;
        bool claims;
        bool owned;
    };
    const auto none = std::nullopt;
    // Without an owner the creator takes that place: B is denied on an order A created, while A
    // may change it and claims it. On an order with neither, B is allowed and claims it, but does
    // not own it yet. An anonymous actor is allowed there without a claim, as there is no id to
    // record. With the system owner flag and an actor id, only a recorded owner counts, so having
    // created the order is not enough.
    const std::vector<Case> cases = {
        {{"owner A, actor B", false, userB, order(userA, userA)}, deniedText, false, false},
        {{"owner A, actor A", false, userA, order(userA, userB)}, "ok", false, true},
        {{"owner A, anonymous", false, none, order(userA, none)}, actorRequired, false, false},
        {{"creator A, actor B", false, userB, order(none, userA)}, deniedText, false, false},
        {{"creator A, actor A", false, userA, order(none, userA)}, "ok", true, true},
        {{"creator A, anonymous", false, none, order(none, userA)}, actorRequired, false, false},
        {{"legacy order, actor B", false, userB, order(none, none)}, "ok", true, false},
        {{"legacy order, anonymous", false, none, order(none, none)}, "ok", false, true},
        {{"legacy order, system owner", true, systemOwner, order(none, none)}, deniedText, false, false},
        {{"system owner owns it, A created it", true, systemOwner, order(systemOwner, userA)},
         "ok",
         false,
         true},
        {{"system owner created it only", true, systemOwner, order(none, systemOwner)},
         deniedText,
         false,
         true},
        {{"system owner on A's order", true, systemOwner, order(userA, userA)}, deniedText, false, false},
        {{"system owner flag without actor", true, none, order(none, none)}, "ok", false, true},
    };
    for (const Case& c : cases) {
        const ActorCase& in = c.in;
        EXPECT_EQ(describe(OrderOwnershipPolicy::denialForMutation(in.systemOwner, in.actor, in.order)),
                  c.denial)
            << in.what;
        EXPECT_EQ(OrderOwnershipPolicy::shouldClaimLegacyOnMutation(in.systemOwner, in.actor, in.order),
                  c.claims)
            << in.what;
        // Ownership is asked without the flag. That is why the system owner who merely created an
        // order is denied above yet counts as owning it here, and why no actor matches an order
        // with no owner and no creator.
        EXPECT_EQ(OrderOwnershipPolicy::isOwnedByActor(in.actor, in.order), c.owned) << in.what;
    }
}

TEST(OrderOwnershipPolicyTest, ActiveDirectSaleOfTheActor) {
    struct Case {
        ActorCase in;
        bool expected;
    };
    const auto none = std::nullopt;
    // An anonymous actor on a legacy order is refused here, although the ownership question above
    // says yes to the same pair. The order type matters too: a table order does not match even for
    // its owner. A recorded owner outranks the creator, so A does not get the order that B owns.
    const std::vector<Case> cases = {
        {{"owned by the actor", false, userA, order(userA, userB)}, true},
        {{"created by the actor", false, userA, order(none, userA)}, true},
        {{"owned by another", false, userA, order(userB, userA)}, false},
        {{"table order owned by the actor", false, userA, order(userA, userA, "table")}, false},
        {{"legacy order", false, userA, order(none, none)}, false},
        {{"anonymous on a legacy order", false, none, order(none, none)}, false},
        {{"system owner owns it", true, systemOwner, order(systemOwner, userA)}, true},
        {{"system owner only created it", true, systemOwner, order(none, systemOwner)}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            OrderOwnershipPolicy::matchesActorForActiveDirectSale(c.in.systemOwner, c.in.actor, c.in.order),
            c.expected)
            << c.in.what;
}

TEST(OrderOwnershipPolicyTest, ClaimedOwnershipChangesOnlyOwnerCreatorVersionAndTime) {
    // Starts without owner or creator and fills many other fields, so the comparison of whole
    // orders can show a value lost during the claim.
    OrderFoundationEntry original = order(std::nullopt, std::nullopt, "table");
    original.tenantId = QStringLiteral("tenant-1");
    original.locationId = QStringLiteral("location-1");
    original.salesChannel = QStringLiteral("pos");
    original.status = QStringLiteral("parked");
    original.tableId = QStringLiteral("table-5");
    original.customerId = QStringLiteral("customer-9");
    original.customerName = QStringLiteral("Jansen");
    original.orderNumber = 42;
    original.billPrintedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    original.tableBillNumber = 3;
    original.externalOrderId = QStringLiteral("ext-1");
    original.createdAt = QDateTime::fromSecsSinceEpoch(1'699'990'000, Qt::UTC);
    original.updatedAt = QDateTime::fromSecsSinceEpoch(1'699'999'000, Qt::UTC);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'500, Qt::UTC);

    const OrderFoundationEntry claimed = OrderOwnershipPolicy::withClaimedOwnership(userB, original, now);
    // Copies the input and changes just the four fields a claim may touch. The version goes from 4
    // to 5, and the time is the one passed in, not the clock.
    OrderFoundationEntry expected = original;
    expected.ownerUserId = userB;
    expected.createdByUserId = userB;
    expected.version = 5;
    expected.updatedAt = now;
    EXPECT_EQ(claimed, expected);

    // A creator is kept when the order is taken over.
    OrderFoundationEntry created = original;
    created.createdByUserId = userA;
    const OrderFoundationEntry transferred = OrderOwnershipPolicy::withClaimedOwnership(userB, created, now);
    EXPECT_EQ(transferred.ownerUserId, userB);
    EXPECT_EQ(transferred.createdByUserId, userA);
    EXPECT_EQ(transferred.version, 5);
}

} // namespace
} // namespace venquil::order_ownership_policy_test
