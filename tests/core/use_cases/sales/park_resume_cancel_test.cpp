/*
 * Runs the park, resume and cancel executors through the command bus against temporary databases
 * and checks what each leaves behind: the result, the stored order, the edit lock, the audit rows
 * and the fiscal journal. The main register is replaced by FakeHub and FakeClaimGate, which record
 * their calls, or by plain callbacks where the register under test is itself the main one. Most
 * tests gather the state in a tuple inside db.run and assert on it afterwards. Commands run with
 * runInTransaction, so a refused or failed one is expected to leave no rows behind.
 */
#include "core/database/sql/connection.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/parked_order_hub_pending_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/parked/park_resume_cancel_commands.h"
#include "core/use_cases/sales/parked/parked_order_hub_ports.h"
#include "core/use_cases/sales/parked/parked_orders_query.h"
#include "support/command_fixtures.h"
#include "support/temp_database.h"

#include "parked_order_test_support.h"

#include <gtest/gtest.h>

#include <map>

using namespace venquil;

namespace park_resume_cancel_test {

using namespace venquil::parked_testing;
using venquil::testing::Bus;
using venquil::testing::TempAppDatabase;

namespace {

// An hour after the seed time, so a timestamp written by a command can be told apart from one that
// was seeded. Lookups of active locks use this moment as well.
const QDateTime kCommandTime = baseTime().addSecs(3600);
// lockFor and activeLock share this lock kind, so a lookup asks for the same kind that was
// acquired.
const QString kActiveEdit = QString::fromLatin1(OrderLockRepository::kActiveEdit);

// The default actor is the signed-in seller u1. Passing nullopt gives a command without a seller,
// which parking must refuse.
CommandMetadata metadata(const QString& commandId, std::optional<QString> actor = QStringLiteral("u1")) {
    return CommandMetadata{commandId, QStringLiteral("kassa-1"), kCommandTime, std::move(actor), false};
}

// The main register as a satellite's client sees it.
class FakeHub : public ParkedOrderHubClient {
public:
    // Keyed by order id, so pushing an order again replaces its payload here, while pushes keeps
    // both.
    std::map<QString, Json> parked;
    bool silent = false;
    std::vector<QString> deletes;
    std::vector<Json> pushes;

    std::vector<Json> listParkedOrders() override {
        std::vector<Json> all;
        for (const auto& [id, payload] : parked)
            all.push_back(payload);
        return all;
    }
    // Gives nullopt both for an unknown order and for a hub that does not answer; a caller cannot
    // tell the two apart from this result.
    std::optional<Json> fetchParkedOrder(const QString& orderId) override {
        auto it = parked.find(orderId);
        if (silent || it == parked.end())
            return std::nullopt;
        return it->second;
    }
    // Has three outcomes: nullopt for no answer, true if the order was held and is now gone, false
    // if it was not there. The second delete of one order therefore gives false, which is how only
    // one register can win it. The attempt is recorded before the silent check, so unanswered
    // requests are counted too.
    std::optional<bool> deleteParkedOrder(const QString& orderId) override {
        deletes.push_back(orderId);
        if (silent)
            return std::nullopt;
        return parked.erase(orderId) > 0;
    }
    // The payload must carry orderId as text, since that becomes the key under which later fetches
    // and deletes find it.
    void pushParkedOrder(const Json& payload) override {
        pushes.push_back(payload);
        parked[payload["orderId"].get<QString>()] = payload;
    }
};

class FakeClaimGate : public HubOrderClaimGate {
public:
    // While this is empty each claim is granted; once set, each claim is turned down with this
    // issue.
    std::optional<ValidationIssue> refusal;
    // Acquires and releases go into one list, so a test can check their order as well as their
    // number.
    std::vector<QString> calls;
    std::optional<ValidationIssue> acquireOrder(const std::optional<QString>& actor,
                                                const QString& orderId) override {
        calls.push_back(QStringLiteral("acquire ") + orderId + QStringLiteral(" by ") + actor.value_or("-"));
        return refusal;
    }
    void releaseOrder(const QString& orderId) override {
        calls.push_back(QStringLiteral("release ") + orderId);
    }
};

// The fiscal journal entries as stored, oldest first.
std::vector<Json> fiscalEntries(AppDatabase& d) {
    // Columns are read by position below, so the select list and the indexes 0 to 7 must change
    // together.
    sql::Statement st = d.connection().prepare("SELECT entry_type, payload_json, sale_id, device_id, "
                                               "location_id, tenant_id, sequence_no, created_at "
                                               "FROM fiscal_journal_entries ORDER BY sequence_no");
    std::vector<Json> rows;
    while (st.step())
        rows.push_back(Json{{"type", st.readText(0)},
                            {"payload", Json::parse(st.readText(1).toStdString())},
                            {"reference", st.readText(2)},
                            {"device", st.readText(3)},
                            {"location", st.readText(4)},
                            {"tenant", st.readText(5)},
                            {"sequence", st.readInt64(6)},
                            {"at", st.readInt64(7)}});
    return rows;
}

struct AuditRow {
    QString type;
    Json payload;
};

std::vector<AuditRow> auditRows(AppDatabase& d) {
    // Sorting by rowid gives the rows in the order they were inserted, which lets tests check that
    // an ownership transfer is logged before the resume or cancel it belongs to.
    sql::Statement st = d.connection().prepare("SELECT type, payload_json FROM audit_events ORDER BY rowid");
    std::vector<AuditRow> rows;
    while (st.step())
        rows.push_back({st.readText(0), Json::parse(st.readText(1).toStdString())});
    return rows;
}

std::vector<QString> auditTypes(AppDatabase& d) {
    std::vector<QString> types;
    for (const AuditRow& row : auditRows(d))
        types.push_back(row.type);
    return types;
}

// Takes the lock at the seed time, an hour before the commands run. The locked cases below rely on
// such a lock still counting at kCommandTime.
void lockFor(AppDatabase& d, const QString& orderId, const QString& device, const QString& user) {
    OrderLockRepository(d).acquire("t1", "l1", orderId, device, user, baseTime(), kActiveEdit);
}

std::optional<OrderLockEntry> activeLock(AppDatabase& d, const QString& orderId) {
    return OrderLockRepository(d).findActiveByOrderId(orderId, kActiveEdit, kCommandTime);
}

// The order must exist, as the result is dereferenced unchecked. Cases with an unknown order count
// rows instead of calling this.
OrderFoundationEntry stored(AppDatabase& d, const QString& id) {
    return *OrderFoundationRepository(d).findById(id);
}

// Always parks as u1 on kassa-1. A test that needs another device or actor changes the command
// afterwards.
ParkOrderCommand park(const QString& orderId, SharedOrderCoordinationMode mode,
                      bool sessionTransfer = false) {
    return ParkOrderCommand{metadata("cmd-park"), orderId, "kassa-1", "u1", {mode}, sessionTransfer};
}

// The user is part of the command id, so resumes by different users are different commands. The
// mode defaults to localOnly, in which the claim gate is not asked.
ResumeOrderCommand resume(const QString& orderId, const QString& user = QStringLiteral("u1"),
                          SharedOrderCoordinationMode mode = SharedOrderCoordinationMode::localOnly) {
    return ResumeOrderCommand{metadata("cmd-resume-" + user, user), orderId, "kassa-1", user, {mode}};
}

CancelOrderCommand cancel(const QString& orderId, const QString& user = QStringLiteral("u1")) {
    return CancelOrderCommand{metadata("cmd-cancel", user), orderId, "kassa-1", user};
}

} // namespace

// Parks the same locked order along both publishing routes: with a hub client the payload is
// pushed, without one it goes to the callback. Everything else must come out the same for both.
TEST(ParkOrderCommandTest, ParkChangesOnlyStatusReleasesLockAndPublishesThePayload) {
    struct Case {
        const char* name;
        bool satellite; // hub client, else the main register's own hub state
        bool sessionTransfer;
    };
    for (const Case& c :
         std::vector<Case>{{"satellite, session transfer", true, true}, {"main register", false, false}}) {
        TempAppDatabase db;
        FakeHub hub;
        FakeClaimGate gate;
        std::vector<std::pair<QString, Json>> handedOff;
        // Customer, order number and bill number are filled in so that the comparison of the whole
        // order below would show any of them being lost while parking.
        OrderFoundationEntry order = directSale("o1", "open");
        order.customerId = QStringLiteral("c1");
        order.orderNumber = 7;
        order.tableBillNumber = 1;
        const auto outcome = db.run([&](AppDatabase& d) {
            seedOrder(d, order, {productLine("a", "o1", 2, 250)});
            // The lock belongs to the same device and user that park the order, so it does not
            // block the command, and parking has to give it up.
            lockFor(d, "o1", "kassa-1", "u1");
            Bus bus(d);
            ParkOrderCommandExecutor executor(d, c.satellite ? &hub : nullptr, &gate,
                                              [&](const QString& id, const Json& p) {
                                                  handedOff.push_back({id, p});
                                              });
            const auto result =
                bus.handler.run(park("o1", SharedOrderCoordinationMode::hubValidated, c.sessionTransfer),
                                executor, {.runInTransaction = true});
            // Has to be asked after the run, while the executor still exists: parking must yield
            // no documents to print.
            EXPECT_TRUE(executor.printDocumentIds().empty());
            return std::make_tuple(result, stored(d, "o1"), activeLock(d, "o1"), auditRows(d));
        });
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::get<0>(outcome), CommandResult<QString>::success("o1"));
        // Starting from the seeded order and changing three fields proves that nothing else moved.
        // In this test kCommandTime reaches the command only through its metadata, so updatedAt
        // must come from there.
        OrderFoundationEntry expected = order;
        expected.status = QStringLiteral("parked");
        expected.version = 2;
        expected.updatedAt = kCommandTime;
        EXPECT_EQ(std::get<1>(outcome), expected);
        EXPECT_FALSE(std::get<2>(outcome).has_value());
        const auto& audit = std::get<3>(outcome);
        ASSERT_EQ(audit.size(), 1u);
        EXPECT_EQ(audit[0].type, "order.parked");
        // Comparing the dumped text checks the written form of the payload, including that there
        // are no extra keys.
        EXPECT_EQ(audit[0].payload.dump(),
                  Json({{"entityType", "order"},
                        {"entityId", "o1"},
                        {"snapshot", {{"fromStatus", "open"}, {"toStatus", "parked"}}},
                        {"commandId", "cmd-park"},
                        {"sourceDeviceId", "kassa-1"}})
                      .dump());
        // The claim is needed only while parking runs. It has to be released at the end, or the
        // parked order would stay claimed by this register.
        EXPECT_EQ(gate.calls, (std::vector<QString>{"acquire o1 by u1", "release o1"}));

        // at(0) throws when nothing was published, which fails the test; the size check after it
        // rules out publishing twice.
        const Json payload = c.satellite ? hub.pushes.at(0) : handedOff.at(0).second;
        EXPECT_EQ(c.satellite ? hub.pushes.size() : handedOff.size(), 1u);
        EXPECT_EQ(payload["orderId"], "o1");
        // The order was locked when parking began, so null here shows that the payload describes
        // the state after the release. Otherwise another register would receive an order that
        // looks taken.
        EXPECT_TRUE(payload["lockedByDeviceId"].is_null());
        EXPECT_TRUE(payload["lockedByUserId"].is_null());
        EXPECT_EQ(payload["sourceDeviceId"], "kassa-1");
        // The line gives 2 × 250 = 500 and the other 105 is 21 percent tax, so the payload carries
        // the gross total.
        EXPECT_EQ(payload["totalCents"], 605);
        EXPECT_EQ(payload["foundation"]["status"], "parked");
        EXPECT_EQ(payload["lines"].size(), 1u);
        // The key is left out for an ordinary park, not written as false.
        EXPECT_EQ(payload.contains("isSessionTransfer"), c.sessionTransfer);
        if (c.sessionTransfer) {
            EXPECT_EQ(payload["ownerUserId"], "u1");
        }
    }
}

// Each case breaks one rule and is otherwise acceptable. The table orders, for example, have a
// status from which the move would be allowed, so the refusal can only come from the order type.
TEST(ParkResumeCancelTest, RefusalsCarryTheirCodeAndMessageAndWriteNothing) {
    enum class Run { Park, Resume, Cancel };
    struct Case {
        const char* name;
        Run run;
        // An empty status means that no order is seeded at all, which gives the unknown order
        // cases.
        QString status;
        QString orderType;
        std::optional<QString> otherLockDevice; // an edit lock held elsewhere
        // Resume and cancel dereference this, so only park cases may leave it empty.
        std::optional<QString> actor;
        QString code;
        QString message;
    };
    const QString transition = QStringLiteral("validation.invalid_status_transition");
    const std::vector<Case> cases{
        {"park a parked order",
         Run::Park,
         "parked",
         "direct_sale",
         {},
         "u1",
         transition,
         "Order transition parked -> parked is not allowed."},
        {"park a cancelled order",
         Run::Park,
         "cancelled",
         "direct_sale",
         {},
         "u1",
         transition,
         "Order transition cancelled -> parked is not allowed."},
        {"park a table order",
         Run::Park,
         "open",
         "table",
         {},
         "u1",
         "table.order_cannot_be_parked",
         "Table orders cannot be parked with the generic park flow."},
        {"park without seller",
         Run::Park,
         "open",
         "direct_sale",
         {},
         std::nullopt,
         "seller_required",
         "Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden."},
        {"park an unknown order",
         Run::Park,
         "",
         "",
         {},
         "u1",
         "validation.related_record_not_found",
         "Order not found."},
        {"resume an open order",
         Run::Resume,
         "open",
         "direct_sale",
         {},
         "u1",
         transition,
         "Order transition open -> open is not allowed."},
        {"resume a finalized order",
         Run::Resume,
         "finalized",
         "direct_sale",
         {},
         "u1",
         transition,
         "Order transition finalized -> open is not allowed."},
        {"resume a table order",
         Run::Resume,
         "parked",
         "table",
         {},
         "u1",
         "table.order_resume_requires_table_flow",
         "Table orders must be resumed through table runtime flow."},
        {"resume a locked order", Run::Resume, "parked", "direct_sale", "kassa-2", "u1",
         "order.locked_by_other", "Order is locked by another session."},
        {"resume an unknown order",
         Run::Resume,
         "",
         "",
         {},
         "u1",
         "validation.related_record_not_found",
         "Order not found."},
        {"cancel a finalized order",
         Run::Cancel,
         "finalized",
         "direct_sale",
         {},
         "u1",
         transition,
         "Order transition finalized -> cancelled is not allowed."},
        {"cancel a cancelled order",
         Run::Cancel,
         "cancelled",
         "direct_sale",
         {},
         "u1",
         transition,
         "Order transition cancelled -> cancelled is not allowed."},
        {"cancel a table order",
         Run::Cancel,
         "open",
         "table",
         {},
         "u1",
         "table.order_cancel_requires_table_flow",
         "Table orders can only be cancelled through table-aware flow."},
        {"cancel a locked order", Run::Cancel, "open", "direct_sale", "kassa-2", "u1",
         "order.locked_by_other", "Order is locked by another session."},
    };
    for (const Case& c : cases) {
        TempAppDatabase db;
        FakeClaimGate gate;
        FixedClock clock(kCommandTime);
        const auto outcome = db.run([&](AppDatabase& d) {
            std::optional<OrderFoundationEntry> before;
            if (!c.status.isEmpty()) {
                OrderFoundationEntry order = directSale("o1", c.status);
                order.orderType = c.orderType;
                seedOrder(d, order);
                before = order;
            }
            if (c.otherLockDevice)
                lockFor(d, "o1", *c.otherLockDevice, "u7");
            // Read before the command so that the comparison afterwards covers both situations: a
            // lock held by kassa-2 must survive the refusal, and where there was none, none may
            // appear.
            const auto lockBefore = activeLock(d, "o1");
            Bus bus(d);
            CommandResult<QString> result = CommandResult<QString>::success();
            if (c.run == Run::Park) {
                ParkOrderCommandExecutor executor(d, nullptr, &gate, {}, UuidIdSource::instance(), clock);
                ParkOrderCommand command = park("o1", SharedOrderCoordinationMode::hubValidated);
                // Only the metadata changes; the command's own user field stays u1. The refusal
                // for a missing seller therefore depends on the actor in the metadata.
                command.metadata.actorUserId = c.actor;
                result = bus.handler.run(command, executor, {.runInTransaction = true});
            } else if (c.run == Run::Resume) {
                ResumeOrderCommandExecutor executor(d, &gate, nullptr, {}, {}, {}, UuidIdSource::instance(),
                                                    clock);
                result = bus.handler.run(resume("o1", *c.actor), executor, {.runInTransaction = true});
            } else {
                FiscalJournalService fiscal(d);
                CancelOrderCommandExecutor executor(d, fiscal, UuidIdSource::instance(), clock);
                result = bus.handler.run(cancel("o1", *c.actor), executor, {.runInTransaction = true});
            }
            // Without a seeded order the check is that the refused command did not create one.
            const bool unchanged = before ? stored(d, "o1") == *before : countRows(d, "orders") == 0;
            return std::make_tuple(result, unchanged, activeLock(d, "o1") == lockBefore,
                                   countRows(d, "audit_events"));
        });
        EXPECT_EQ(std::get<0>(outcome), CommandResult<QString>::failure(CommandError{c.code, c.message}))
            << c.name;
        EXPECT_TRUE(std::get<1>(outcome)) << c.name;
        EXPECT_TRUE(std::get<2>(outcome)) << c.name;
        EXPECT_EQ(std::get<3>(outcome), 0) << c.name;
        // The park runs use hubValidated mode, so for them this shows that the local checks come
        // before the claim: a refused park never reaches the gate.
        EXPECT_TRUE(gate.calls.empty()) << c.name;
    }
}

// The gate turns down every claim here. Under hubValidated its issue must come back as the
// command's failure, while under localOnly the same command succeeds because the gate is never
// consulted.
TEST(ParkResumeCancelTest, HubClaimRefusalIsTheFailureAndOnlyHubValidatedModeAsks) {
    const ValidationIssue refusal{"network.locked_by_other_device",
                                  "Deze bon is in gebruik op een andere kassa."};
    struct Case {
        const char* name;
        bool resumeRun;
        SharedOrderCoordinationMode mode;
        bool succeeds;
    };
    for (const Case& c :
         std::vector<Case>{{"park", false, SharedOrderCoordinationMode::hubValidated, false},
                           {"resume", true, SharedOrderCoordinationMode::hubValidated, false},
                           {"park local only", false, SharedOrderCoordinationMode::localOnly, true},
                           {"resume local only", true, SharedOrderCoordinationMode::localOnly, true}}) {
        TempAppDatabase db;
        FakeHub hub;
        FakeClaimGate gate;
        gate.refusal = refusal;
        const auto outcome = db.run([&](AppDatabase& d) {
            const OrderFoundationEntry order = directSale("o1", c.resumeRun ? "parked" : "open");
            seedOrder(d, order);
            Bus bus(d);
            CommandResult<QString> result = CommandResult<QString>::success();
            if (c.resumeRun) {
                ResumeOrderCommandExecutor executor(d, &gate, nullptr, {}, {}, {});
                result = bus.handler.run(resume("o1", "u1", c.mode), executor, {.runInTransaction = true});
            } else {
                ParkOrderCommandExecutor executor(d, &hub, &gate, {});
                result = bus.handler.run(park("o1", c.mode), executor, {.runInTransaction = true});
            }
            return std::make_tuple(result, stored(d, "o1") == order, activeLock(d, "o1").has_value(),
                                   countRows(d, "audit_events"));
        });
        SCOPED_TRACE(c.name);
        if (c.succeeds) {
            EXPECT_TRUE(std::get<0>(outcome).isSuccess());
            // Success alone would not prove this; the empty list shows that the gate was not
            // asked, rather than asked and ignored.
            EXPECT_TRUE(gate.calls.empty());
            continue;
        }
        EXPECT_EQ(std::get<0>(outcome), CommandResult<QString>::failure(refusal));
        EXPECT_TRUE(std::get<1>(outcome));
        EXPECT_FALSE(std::get<2>(outcome));
        EXPECT_EQ(std::get<3>(outcome), 0);
        // There is an acquire but no release: a claim that was never granted must not be released,
        // since another register holds the order.
        EXPECT_EQ(gate.calls, (std::vector<QString>{"acquire o1 by u1"}));
        EXPECT_TRUE(hub.pushes.empty());
    }
}

// Uses two databases as two registers that share one hub. The order is parked on the first,
// resumed on the second by another user, and then tried again on the first.
TEST(ResumeOrderCommandTest, SatelliteResumesAnOrderItNeverSawAndTheHubHandsItOutOnce) {
    TempAppDatabase origin;
    TempAppDatabase satellite;
    FakeHub hub;
    // Parked on the origin register (kassa-2), pushed to the main register.
    origin.run([&](AppDatabase& d) {
        seedOrder(d, directSale("o1", "open"), {productLine("a", "o1", 1, 300)});
        CommandMetadata m = metadata("cmd-origin-park", QStringLiteral("u1"));
        Bus bus(d);
        ParkOrderCommandExecutor executor(d, &hub, nullptr, {});
        ParkOrderCommand command{m, "o1", "kassa-2", "u1", {}, false};
        // metadata() fills in kassa-1, so the source device is set again to match the device that
        // parks.
        command.metadata.sourceDeviceId = QStringLiteral("kassa-2");
        // ASSERT inside the lambda leaves only the lambda. The check on hub.parked after it stops
        // the whole test if the order never reached the hub.
        ASSERT_TRUE(bus.handler.run(command, executor, {.runInTransaction = true}).isSuccess());
        // The main register took it: the register records its answer (the park noted the bill as not yet
        // at the main register).
        ASSERT_TRUE(ParkedOrderHubPendingRepository(d).find("o1").has_value());
        ParkedOrderHubPendingRepository(d).clear("o1");
    });
    ASSERT_EQ(hub.parked.count("o1"), 1u);

    const auto outcome = satellite.run([&](AppDatabase& d) {
        Bus bus(d);
        // This database starts without the order, so the executor has to fetch it from the hub and
        // store it before it can open it.
        ResumeOrderCommandExecutor executor(d, nullptr, &hub, {}, {}, {});
        const auto result = bus.handler.run(resume("o1", "u3"), executor, {.runInTransaction = true});
        return std::make_tuple(result, stored(d, "o1"), activeLock(d, "o1"), auditTypes(d),
                               OrderLineRepository(d).listAllByOrder("o1").size());
    });
    EXPECT_EQ(std::get<0>(outcome), CommandResult<QString>::success("o1"));
    const OrderFoundationEntry& order = std::get<1>(outcome);
    EXPECT_EQ(order.status, "open");
    EXPECT_EQ(order.ownerUserId, QStringLiteral("u3"));
    // Resuming moves the ownership to u3, but who created the order stays as the payload brought
    // it.
    EXPECT_EQ(order.createdByUserId, QStringLiteral("u1"));
    EXPECT_EQ(order.version, 4); // parked (2), taken over (3), opened (4)
    ASSERT_TRUE(std::get<2>(outcome).has_value());
    EXPECT_EQ(std::get<2>(outcome)->lockedByDeviceId, "kassa-1");
    EXPECT_EQ(std::get<2>(outcome)->lockedByUserId, QStringLiteral("u3"));
    // Only the resume is logged here; the order.parked event remains in the database of the
    // register that parked it.
    EXPECT_EQ(std::get<3>(outcome),
              (std::vector<QString>{"order.ownership_transferred_on_resume", "order.resumed"}));
    EXPECT_EQ(std::get<4>(outcome), 1u);
    EXPECT_EQ(hub.deletes, (std::vector<QString>{"o1"})); // removed once, not again at the end
    EXPECT_TRUE(hub.parked.empty());

    // The origin register still has its parked copy; the main register no longer holds the order.
    const auto late = origin.run([&](AppDatabase& d) {
        ResumeOrderCommandExecutor executor(d, nullptr, &hub, {}, {}, {});
        return Bus(d).handler.run(resume("o1", "u1"), executor, {.runInTransaction = true});
    });
    EXPECT_EQ(late, CommandResult<QString>::failure(CommandError{
                        "parked.order.already_resumed", "Deze bon is al geopend op een ander apparaat."}));
}

// The main register has no hub client, so the executor gets three callbacks instead: one to look
// up a held payload, one to remove it and one to tell whether the order is claimed elsewhere.
TEST(ResumeOrderCommandTest, MainRegisterReopensASatelliteOrderThroughItsOwnHubState) {
    TempAppDatabase db;
    // Set a minute before the command time on purpose, so the updatedAt check at the end can tell
    // which of the two the order was stamped with.
    FixedClock clock(kCommandTime.addSecs(-60));
    std::vector<QString> removed;
    bool claimedElsewhere = false;
    std::map<QString, Json> held;
    // The satellite's payload with the order still parked; the main register's own copy is an old open one.
    OrderFoundationEntry leftover = directSale("o1", "open");
    // The parked version is ten seconds newer than the local copy, which is still open and could
    // not be resumed as it stands, because open -> open is refused.
    OrderFoundationEntry parkedThere = orderWithStatus(leftover, "parked", baseTime().addSecs(10));
    held["o1"] = ParkedOrderPayload::build(parkedThere, {}, ParkedOrderPayloadHeader{{}, {}, {}, "kassa-2"});

    // The callbacks capture by reference, so flipping claimedElsewhere between two calls changes
    // what the next run sees.
    const auto run = [&](const QString& commandUser) {
        return db.run([&](AppDatabase& d) {
            ResumeOrderCommandExecutor executor(
                d, nullptr, nullptr,
                [&](const QString& id) -> std::optional<Json> {
                    auto it = held.find(id);
                    return it == held.end() ? std::nullopt : std::optional<Json>(it->second);
                },
                [&](const QString& id) {
                    removed.push_back(id);
                    held.erase(id);
                },
                [&](const QString&) { return claimedElsewhere; }, UuidIdSource::instance(), clock);
            return Bus(d).handler.run(resume("o1", commandUser), executor, {.runInTransaction = true});
        });
    };

    db.run([&](AppDatabase& d) { seedOrder(d, leftover); });
    claimedElsewhere = true;
    EXPECT_EQ(run("u1"),
              CommandResult<QString>::failure(CommandError{"parked.order.already_resumed",
                                                           "Deze bon is al geopend op een ander apparaat."}));
    // The refusal must leave the held payload alone, because the second run still needs it. That
    // run uses the same command id, so a refused command must not block its repeat.
    EXPECT_TRUE(removed.empty());

    claimedElsewhere = false;
    EXPECT_EQ(run("u1"), CommandResult<QString>::success("o1"));
    EXPECT_EQ(removed, (std::vector<QString>{"o1"}));
    const OrderFoundationEntry order = db.run([](AppDatabase& d) { return stored(d, "o1"); });
    EXPECT_EQ(order.status, "open");
    EXPECT_EQ(order.version, 3); // rewritten to parked, then opened
    // The command's time is stored, not the clock's, which is a minute earlier.
    EXPECT_EQ(order.updatedAt, kCommandTime);
}

// A cancel must succeed in spite of the lock, since the lock belongs to the cancelling device and
// user, and it must release that lock.
TEST(CancelOrderCommandTest, CancelTakesOverAParkedOrderAndJournalsTheEvent) {
    struct Case {
        const char* name;
        QString status;
        std::optional<QString> tableId;
        std::vector<QString> audit;
        QString expectedOwner;
    };
    const std::vector<Case> cases{
        {"parked order of another user",
         "parked",
         std::nullopt,
         {"order.ownership_transferred_on_resume", "order.cancelled"},
         "u1"},
        {"own open order with a table id", "open", QStringLiteral("table-3"), {"order.cancelled"}, "u1"},
    };
    for (const Case& c : cases) {
        TempAppDatabase db;
        OrderFoundationEntry order = directSale("o1", c.status);
        if (c.status == "parked")
            order.ownerUserId = order.createdByUserId = QStringLiteral("u2");
        // Only the table id is set; the order type stays direct_sale. That is why this order is
        // not refused like a table order, yet its table id appears in the journal.
        order.tableId = c.tableId;
        const auto outcome = db.run([&](AppDatabase& d) {
            seedOrder(d, order);
            lockFor(d, "o1", "kassa-1", "u1");
            FiscalJournalService fiscal(d);
            CancelOrderCommandExecutor executor(d, fiscal);
            const auto result = Bus(d).handler.run(cancel("o1"), executor, {.runInTransaction = true});
            return std::make_tuple(result, stored(d, "o1"), activeLock(d, "o1"), auditTypes(d),
                                   fiscalEntries(d));
        });
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::get<0>(outcome), CommandResult<QString>::success("o1"));
        EXPECT_EQ(std::get<1>(outcome).status, "cancelled");
        EXPECT_EQ(std::get<1>(outcome).ownerUserId, c.expectedOwner);
        EXPECT_EQ(std::get<1>(outcome).updatedAt, kCommandTime);
        EXPECT_FALSE(std::get<2>(outcome).has_value());
        EXPECT_EQ(std::get<3>(outcome), c.audit);
        const std::vector<Json>& fiscal = std::get<4>(outcome);
        ASSERT_EQ(fiscal.size(), 1u);
        Json payload{
            {"journalFormat", 2}, {"actorUserId", "u1"}, {"orderId", "o1"}, {"orderType", "direct_sale"}};
        // Without a table the key is missing altogether, and the text comparison below would fail
        // on a null.
        if (c.tableId)
            payload["tableId"] = *c.tableId;
        // This is the status from before the command, so it must be captured before the order is
        // changed to cancelled.
        payload["vanStatus"] = c.status;
        payload["naarStatus"] = "cancelled";
        // The database is new for each case, so the entry is the first in its sequence. The time
        // is stored in whole seconds.
        EXPECT_EQ(fiscal[0].dump(), Json({{"type", "order_cancelled"},
                                          {"payload", payload},
                                          {"reference", "o1"},
                                          {"device", "kassa-1"},
                                          {"location", "l1"},
                                          {"tenant", "t1"},
                                          {"sequence", 1},
                                          {"at", kCommandTime.toSecsSinceEpoch()}})
                                        .dump());
    }
}

// A payload that can only be stored in part must not leave a partial order. The caller gets the
// same answer as for an order nobody knows.
TEST(ResumeOrderCommandTest, AFailedImportLeavesNothingAndTheOrderIsNotFound) {
    TempAppDatabase db;
    FakeHub hub;
    Json payload{{"orderId", "o1"}};
    payload["foundation"] = ParkedOrderPayload::foundationToMap(directSale("o1"));
    // The second line repeats the first one's id: the store refuses it after the order and first line.
    const Json line = ParkedOrderPayload::lineToMap(productLine("a", "o1", 1, 100));
    payload["lines"] = Json::array({line, line});
    hub.parked["o1"] = payload;
    const auto outcome = db.run([&](AppDatabase& d) {
        ResumeOrderCommandExecutor executor(d, nullptr, &hub, {}, {}, {});
        const auto result = Bus(d).handler.run(resume("o1"), executor, {.runInTransaction = true});
        return std::make_tuple(result, countRows(d, "orders"), countRows(d, "order_lines"));
    });
    EXPECT_EQ(std::get<0>(outcome), CommandResult<QString>::failure(CommandError{
                                        "validation.related_record_not_found", "Order not found."}));
    // The order row goes in before the repeated line is refused, so zero orders shows that the
    // insert was undone and not merely skipped.
    EXPECT_EQ(std::get<1>(outcome), 0);
    EXPECT_EQ(std::get<2>(outcome), 0);
    // The hub lies outside the local transaction: its delete was requested once, and undoing the
    // local rows does not reverse it.
    EXPECT_EQ(hub.deletes, (std::vector<QString>{"o1"}));
}

} // namespace park_resume_cancel_test
