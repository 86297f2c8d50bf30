/*
 * Checks the gate that decides whether a user may change or resume an order, and what it writes
 * while deciding. Each case seeds one order with a given owner and creator, then calls the
 * mutation or the resume entry point with a given actor. The denial, the returned order, the
 * stored row and the audit trail are then compared with the case. Version and update time show
 * whether the row was written, since a denied or unchanged order keeps both.
 */
#include "core/use_cases/sales/orders/order_ownership_gate.h"

#include "core/audit/audit_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace order_ownership_gate_test {

using namespace venquil::testing;

namespace {

using OptText = std::optional<QString>;
const OptText kNone = std::nullopt;
const OptText kU = QStringLiteral("user-u");
const OptText kV = QStringLiteral("user-v");
// Just another user id; the actorIsSystemOwner flag of a case is what makes the actor the owner
// account.
const OptText kOwnerAccount = QStringLiteral("owner-account");

// Selects which of the two gate functions a case calls.
enum class Entry { mutation, crossUserResume };

// The fields up to creator set up the order and the actor; those from denial on state the expected
// outcome.
struct GateCase {
    const char* name;
    Entry entry;
    OptText actor;
    bool actorIsSystemOwner;
    OptText owner;
    OptText creator;
    // No value means the gate lets the actor through.
    std::optional<ValidationIssue> denial;
    OptText storedOwner;
    OptText storedCreator;
    // The order is seeded at version 1, so 1 means the row was not written and 2 means it was
    // written once.
    qint64 storedVersion;
    const char* eventType; // nullptr: no event
    Json snapshot;
};

// Its code has the same text as the event type of a refused change, but the two are separate: a
// missing actor is logged under that type with actor_required as the reasonCode.
const ValidationIssue kDenied{QStringLiteral("order.ownership.denied"),
                              QStringLiteral("Geen rechten op deze bon.")};
// Shares its code with kResumeNeedsActor; only the message tells the two entry points apart.
const ValidationIssue kEditNeedsActor{QStringLiteral("order.ownership.actor_required"),
                                      QStringLiteral("Meld aan om deze bon te bewerken.")};
const ValidationIssue kResumeNeedsActor{QStringLiteral("order.ownership.actor_required"),
                                        QStringLiteral("Meld aan om een bon te hervatten.")};

} // namespace

TEST(OrderOwnershipGateTest, DeniesClaimsOrPasses) {
    // For a change the owner decides first and the creator counts only when there is no owner:
    // with owner user-v and creator user-u, user-u is denied, while with no owner the same creator
    // claims the order. The owner account gets no such fallback. A resume by a known actor takes
    // the order over whoever owned it, filling in the creator only if there was none.
    const std::vector<GateCase> cases{
        {"user claims a legacy order", Entry::mutation, kU, false, kNone, kNone, std::nullopt, kU, kU, 2,
         "order.ownership_legacy_claimed", Json{{"ownerUserId", "user-u"}, {"createdByUserId", "user-u"}}},
        {"user claims the order they created", Entry::mutation, kU, false, kNone, kU, std::nullopt, kU, kU, 2,
         "order.ownership_legacy_claimed", Json{{"ownerUserId", "user-u"}, {"createdByUserId", "user-u"}}},
        {"user may change their own order",
         Entry::mutation,
         kU,
         false,
         kU,
         kV,
         std::nullopt,
         kU,
         kV,
         1,
         nullptr,
         {}},
        {"user may not change an order another created", Entry::mutation, kU, false, kNone, kV, kDenied,
         kNone, kV, 1, "order.ownership.denied",
         Json{{"reasonCode", "order.ownership.denied"}, {"createdByUserId", "user-v"}}},
        {"owner wins over creator", Entry::mutation, kU, false, kV, kU, kDenied, kV, kU, 1,
         "order.ownership.denied",
         Json{{"reasonCode", "order.ownership.denied"},
              {"ownerUserId", "user-v"},
              {"createdByUserId", "user-u"}}},
        {"no actor on a legacy order passes unclaimed",
         Entry::mutation,
         kNone,
         false,
         kNone,
         kNone,
         std::nullopt,
         kNone,
         kNone,
         1,
         nullptr,
         {}},
        {"no actor on an owned order", Entry::mutation, kNone, false, kV, kV, kEditNeedsActor, kV, kV, 1,
         "order.ownership.denied",
         Json{{"reasonCode", "order.ownership.actor_required"},
              {"ownerUserId", "user-v"},
              {"createdByUserId", "user-v"}}},
        {"owner account changes its own order",
         Entry::mutation,
         kOwnerAccount,
         true,
         kOwnerAccount,
         kNone,
         std::nullopt,
         kOwnerAccount,
         kNone,
         1,
         nullptr,
         {}},
        {"owner account may not take a legacy order", Entry::mutation, kOwnerAccount, true, kNone, kNone,
         kDenied, kNone, kNone, 1, "order.ownership.denied", Json{{"reasonCode", "order.ownership.denied"}}},
        {"owner account counts only the owner", Entry::mutation, kOwnerAccount, true, kNone, kOwnerAccount,
         kDenied, kNone, kOwnerAccount, 1, "order.ownership.denied",
         Json{{"reasonCode", "order.ownership.denied"}, {"createdByUserId", "owner-account"}}},
        {"resume needs an actor",
         Entry::crossUserResume,
         kNone,
         false,
         kV,
         kV,
         kResumeNeedsActor,
         kV,
         kV,
         1,
         nullptr,
         {}},
        {"resume of an own order changes nothing",
         Entry::crossUserResume,
         kU,
         false,
         kU,
         kV,
         std::nullopt,
         kU,
         kV,
         1,
         nullptr,
         {}},
        {"resume takes over another user's order", Entry::crossUserResume, kU, false, kV, kV, std::nullopt,
         kU, kV, 2, "order.ownership_transferred_on_resume",
         Json{{"previousOwnerUserId", "user-v"},
              {"previousCreatedByUserId", "user-v"},
              {"newOwnerUserId", "user-u"}}},
        {"resume takes over a legacy order", Entry::crossUserResume, kU, false, kNone, kNone, std::nullopt,
         kU, kU, 2, "order.ownership_transferred_on_resume", Json{{"newOwnerUserId", "user-u"}}},
        {"resume by the owner account takes over too", Entry::crossUserResume, kOwnerAccount, true, kV, kV,
         std::nullopt, kOwnerAccount, kV, 2, "order.ownership_transferred_on_resume",
         Json{{"previousOwnerUserId", "user-v"},
              {"previousCreatedByUserId", "user-v"},
              {"newOwnerUserId", "owner-account"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            // The same entry is seeded and handed to the gate, so the gate starts from a copy that
            // matches the row.
            const OrderFoundationEntry loaded = sampleOrder(QStringLiteral("o-1"), c.owner, c.creator);
            seedOrder(d, loaded);
            CommandMetadata metadata = metadataFor(QStringLiteral("c-1"), salesCommandTime());
            // Replaces the actor set by the fixture, including with no actor at all.
            metadata.actorUserId = c.actor;
            metadata.actorIsSystemOwner = c.actorIsSystemOwner;
            AuditRepository audit(d);
            OrderFoundationRepository orders(d);
            SequenceIdSource ids(QStringLiteral("event"));
            const OrderOwnershipGateResult result =
                c.entry == Entry::mutation
                    ? OrderOwnershipGate::prepareForMutation(audit, metadata, loaded, orders, ids)
                    : OrderOwnershipGate::prepareForCrossUserResume(audit, metadata, loaded, orders, ids);
            EXPECT_EQ(result.denial, c.denial);

            const auto stored = orders.findById(QStringLiteral("o-1"));
            ASSERT_TRUE(stored);
            // The returned order must match the row as re-read, so after a claim or takeover it
            // already carries the new owner and version.
            EXPECT_EQ(result.order, *stored);
            EXPECT_EQ(stored->ownerUserId, c.storedOwner);
            EXPECT_EQ(stored->createdByUserId, c.storedCreator);
            EXPECT_EQ(stored->version, c.storedVersion);
            // An unwritten order keeps its loaded time; a written one takes the time of the
            // command.
            EXPECT_EQ(stored->updatedAt, c.storedVersion == 1 ? loaded.updatedAt : salesCommandTime());

            const auto events = auditEventsOf(d);
            // A null event type demands an empty audit trail, and the return ends this case only.
            // It covers passes without a write and also the resume refused for lack of an actor,
            // which is not logged, unlike the same refusal for a change.
            if (!c.eventType) {
                EXPECT_TRUE(events.empty());
                return;
            }
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].type, QString::fromLatin1(c.eventType));
            // Holds for a missing actor too: the refused change without an actor is logged with no
            // actorId.
            EXPECT_EQ(events[0].actorId, c.actor);
            EXPECT_EQ(events[0].occurredAt, salesCommandTime());
            // The snapshot leaves out owners and creators that were absent, so the takeover of an
            // order without either lists only newOwnerUserId.
            EXPECT_EQ(events[0].payload, (Json{{"entityType", "order"},
                                               {"entityId", "o-1"},
                                               {"commandId", "c-1"},
                                               {"sourceDeviceId", "device-1"},
                                               {"snapshot", c.snapshot}}));
        });
    }
}

} // namespace order_ownership_gate_test
