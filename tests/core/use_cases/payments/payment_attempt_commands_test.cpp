/*
 * Drives the payment attempt commands through the bus against a temporary database and checks the
 * stored attempt, the audit events and the errors. Apart from the creation tests, a test seeds an
 * attempt straight through the repository, which allows any starting status, and then runs
 * commands through PaymentCommands. Successful steps are checked by editing a copy of the seeded
 * row into the expected one and by comparing events. Refusals and steps without effect are checked
 * by comparing a text fingerprint of both tables before and after.
 */
#include "core/use_cases/payments/payment_attempt_commands.h"

#include "core/database/schema/audit_tables.h"
#include "core/database/schema/orders_tables.h"
#include "core/domain/sales/sale_entries.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "support/command_fixtures.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using namespace venquil;

namespace payment_attempt_commands_test {

using namespace venquil::testing;

namespace {

const QString kAttempt = QStringLiteral("pa-1");
const QString kOrder = QStringLiteral("o-1");
// Timestamp of seeded rows. Commands carry salesCommandTime instead, so after a step the expected
// row keeps this createdAt and takes its updatedAt from the command.
const QDateTime kCreatedAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);

// Builds a row in any status without running a command. That is how tests reach authorized, which
// none of the steps here leads to, and final statuses such as completed.
PaymentAttemptEntry storedAttempt(const QString& id, const QString& status, qint64 amountCents = 1500,
                                  std::optional<QString> reference = std::nullopt) {
    PaymentAttemptEntry entry;
    entry.id = id;
    entry.orderId = kOrder;
    entry.amountCents = amountCents;
    entry.currency = QStringLiteral("EUR");
    entry.method = QStringLiteral("card");
    entry.paymentMethodId = QStringLiteral("card");
    entry.provider = QStringLiteral("ccv_its");
    entry.status = status;
    entry.externalReference = std::move(reference);
    // Derived from the id so that attempts seeded side by side have different keys: pa-0 gets
    // key-pa-0 and pa-f gets key-pa-f.
    entry.idempotencyKey = QStringLiteral("key-") + id;
    entry.createdAt = kCreatedAt;
    entry.updatedAt = kCreatedAt;
    return entry;
}

void seedAttempt(AppDatabase& d, const PaymentAttemptEntry& entry) {
    PaymentAttemptRepository(d).create(entry);
}

std::optional<PaymentAttemptEntry> attemptOf(AppDatabase& d, const QString& id = kAttempt) {
    return PaymentAttemptRepository(d).findById(id);
}

// Every row of payment_attempts and audit_events: equal before and after means nothing was written.
QString paymentFingerprint(AppDatabase& d) {
    // Both queries fix the row order, so equal rows give equal text. The fingerprint covers these
    // two tables only; a write to orders or sales would not show in it.
    QString text;
    auto& c = d.connection();
    for (const auto& row : schema::paymentAttemptsTable().select(c, "ORDER BY id"))
        text += schema::paymentAttemptsTable().toText(row) + QLatin1Char('\n');
    for (const auto& row : schema::auditEventsTable().select(c, "ORDER BY rowid"))
        text += schema::auditEventsTable().toText(row) + QLatin1Char('\n');
    return text;
}

// Keeps the order and the repeats of auditEventsOf, so comparing the result checks how many events
// there are as well as their types.
std::vector<QString> eventTypes(AppDatabase& d) {
    std::vector<QString> types;
    for (const auto& event : auditEventsOf(d))
        types.push_back(event.type);
    return types;
}

// Builds the audit payload for kAttempt; the entity id is fixed, so it does not fit events of
// another attempt. Without a snapshot the key is left out altogether, which is not the same as a
// null snapshot. The payment.reconciliation_required events are expected in that short form.
Json attemptPayload(const QString& commandId, std::optional<Json> snapshot) {
    Json payload{{"entityType", "payment_attempt"},
                 {"entityId", "pa-1"},
                 {"commandId", commandId.toStdString()},
                 {"sourceDeviceId", "device-1"}};
    if (snapshot)
        payload["snapshot"] = *snapshot;
    return payload;
}

// Runs each command through the bus in its own transaction, as the payment flow does.
struct PaymentCommands {
    explicit PaymentCommands(AppDatabase& database) : d(database), bus(database) {}

    // Executor cannot be deduced from the argument, so it has to be named by the caller. The
    // executor lives for one call, while the bus and the id source last as long as this object and
    // are shared by its commands.
    template <typename Executor, typename Command> CommandResult<QString> run(const Command& command) {
        Executor executor(d, ids);
        return bus.handler.run(command, executor, {.runInTransaction = true, .requireIdempotency = true});
    }
    // This overload and those below pick the executor from the command type. A plain run(command)
    // cannot select the template, because Executor is not deducible, and run<...>(c) names the
    // template explicitly, so the overloads do not call themselves.
    CommandResult<QString> run(const CreatePaymentAttemptCommand& c) {
        return run<CreatePaymentAttemptCommandExecutor>(c);
    }
    CommandResult<QString> run(const MarkPaymentInProgressCommand& c) {
        return run<MarkPaymentInProgressCommandExecutor>(c);
    }
    CommandResult<QString> run(const MarkPaymentCompletedCommand& c) {
        return run<MarkPaymentCompletedCommandExecutor>(c);
    }
    CommandResult<QString> run(const MarkPaymentFailedCommand& c) {
        return run<MarkPaymentFailedCommandExecutor>(c);
    }
    CommandResult<QString> run(const CancelPaymentAttemptCommand& c) {
        return run<CancelPaymentAttemptCommandExecutor>(c);
    }
    // Reconciling needs a second executor, because resolving to completed also records a
    // completion. Both take ids from the same source and work inside the one transaction of this
    // run. The completion executor is declared first, so it is destroyed after the executor that
    // was given it.
    CommandResult<QString> run(const ReconcilePaymentAttemptCommand& c) {
        MarkPaymentCompletedCommandExecutor completion(d, ids);
        ReconcilePaymentAttemptCommandExecutor executor(d, completion, ids);
        return bus.handler.run(c, executor, {.runInTransaction = true, .requireIdempotency = true});
    }

    // Held by reference, so this object must not outlive the database. In the tests it is created
    // inside the lambda that receives the database.
    AppDatabase& d;
    Bus bus;
    SequenceIdSource ids{QStringLiteral("event")};
};

// Gives the commands one fixed time, which the tests then expect as occurredAt and updatedAt.
CommandMetadata meta(const char* commandId) {
    return metadataFor(QString::fromLatin1(commandId), salesCommandTime());
}

// The command asks for USD, yet the creation test expects EUR in both the row and the snapshot, so
// the stored currency is not the one from the command. The key idem-1 is the same on each call,
// which the idempotency test relies on.
CreatePaymentAttemptCommand createCommand(qint64 amountCents = 1500) {
    return CreatePaymentAttemptCommand{meta("c-create"),
                                       kAttempt,
                                       kOrder,
                                       amountCents,
                                       QStringLiteral("USD"),
                                       QStringLiteral("card"),
                                       QStringLiteral("pm-card"),
                                       QStringLiteral("ccv_its"),
                                       QStringLiteral("idem-1")};
}

} // namespace

TEST(PaymentAttemptCommandsTest, CreateStoresTheAttemptInCreatedAndAudits) {
    struct Case {
        const char* name;
        qint64 amountCents;
        QString provider;
    };
    // A refund is a negative amount and has to be accepted like a payment. Zero is the amount that
    // the refusal test below expects to fail.
    const std::vector<Case> cases{
        {"payment", 1500, QStringLiteral("ccv_its")},
        {"refund", -700, QStringLiteral("manual")},
        {"qr payment", 900, QStringLiteral("multisafepay_qr")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            seedOrder(d, sampleOrder(kOrder, QStringLiteral("user-1"), QStringLiteral("user-1")));
            PaymentCommands commands(d);
            auto command = createCommand(c.amountCents);
            command.provider = c.provider;
            const auto result = commands.run(command);
            ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
            EXPECT_EQ(result.value(), kAttempt);

            // The sale id, external reference and failure reason are not set here, so the
            // comparison also requires them to be empty on a new attempt.
            PaymentAttemptEntry expected;
            expected.id = kAttempt;
            expected.orderId = kOrder;
            expected.amountCents = c.amountCents;
            expected.currency = QStringLiteral("EUR");
            expected.method = QStringLiteral("card");
            expected.paymentMethodId = QStringLiteral("pm-card");
            expected.provider = c.provider;
            expected.status = QStringLiteral("created");
            expected.idempotencyKey = QStringLiteral("idem-1");
            expected.createdAt = salesCommandTime();
            expected.updatedAt = salesCommandTime();
            EXPECT_EQ(attemptOf(d), expected);

            const auto events = auditEventsOf(d);
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].type, QStringLiteral("payment.created"));
            // The actor is empty although the command has a seller: without one it would be
            // refused, as the refusal test shows.
            EXPECT_EQ(events[0].actorId, std::nullopt);
            EXPECT_EQ(events[0].occurredAt, salesCommandTime());
            // The snapshot lists saleId as an explicit null, so leaving the key out would fail the
            // comparison.
            EXPECT_EQ(events[0].payload,
                      attemptPayload(QStringLiteral("c-create"), Json{{"orderId", "o-1"},
                                                                      {"saleId", nullptr},
                                                                      {"amountCents", c.amountCents},
                                                                      {"currency", "EUR"},
                                                                      {"method", "card"},
                                                                      {"paymentMethodId", "pm-card"},
                                                                      {"provider", c.provider.toStdString()},
                                                                      {"status", "created"},
                                                                      {"idempotencyKey", "idem-1"}}));
        });
    }
}

TEST(PaymentAttemptCommandsTest, CreateRefusalsWriteNothing) {
    struct Case {
        const char* name;
        // Changes one field of an otherwise valid command, so the expected error can be traced to
        // that field. The signature here fixes the type behind the auto& parameter of the lambdas.
        std::function<void(CreatePaymentAttemptCommand&)> adjust;
        const char* code;
        QString message;
    };
    // The method cases draw two borders. A method of spaces counts as missing and gets the message
    // for the user, while Card with a capital is present but unknown, since the names are matched
    // by case.
    const std::vector<Case> cases{
        {"no seller", [](auto& c) { c.metadata.actorUserId.reset(); }, "seller_required",
         QStringLiteral("Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden.")},
        {"blank method", [](auto& c) { c.method = QStringLiteral("  "); }, "payment_method_missing",
         QStringLiteral("Kies eerst een geldige betaalwijze.")},
        {"zero amount", [](auto& c) { c.amountCents = 0; }, "validation.invalid_value",
         QStringLiteral("amountCents must not be 0.")},
        {"unknown method", [](auto& c) { c.method = QStringLiteral("Card"); }, "validation.invalid_enum",
         QStringLiteral("Invalid payment attempt method.")},
        {"unknown provider", [](auto& c) { c.provider = QStringLiteral("paypal"); },
         "validation.invalid_enum", QStringLiteral("Invalid payment attempt provider.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            // Taken before the command, so the comparison at the end covers both the attempt and
            // the audit event: a refusal that still left an audit row would fail.
            const QString before = paymentFingerprint(d);
            auto command = createCommand();
            c.adjust(command);
            const auto result = PaymentCommands(d).run(command);
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.error(), (CommandError{QString::fromLatin1(c.code), c.message}));
            EXPECT_EQ(paymentFingerprint(d), before);
        });
    }
}

TEST(PaymentAttemptCommandsTest, CreateIsIdempotentOnTheKey) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        PaymentCommands commands(d);
        ASSERT_TRUE(commands.run(createCommand()).isSuccess());
        const QString afterFirst = paymentFingerprint(d);
        // Only the key idem-1 ties this command to the first. The command id is new, so the bus
        // does not refuse it as a repeat, and the amount and attempt id differ, so a second write
        // would be noticed.
        auto again = createCommand(9999);
        again.metadata.commandId = QStringLiteral("c-create-2");
        again.attemptId = QStringLiteral("pa-other");
        const auto result = commands.run(again);
        ASSERT_TRUE(result.isSuccess());
        // The caller gets the id of the first attempt, pa-1, and not the pa-other it asked for.
        // Callers therefore have to go on with the returned id.
        EXPECT_EQ(result.value(), kAttempt);
        EXPECT_EQ(paymentFingerprint(d), afterFirst);
        EXPECT_EQ(attemptOf(d, QStringLiteral("pa-other")), std::nullopt);
    });
}

// Every status against every status change: allowed ones write the new status and one audit event, refused
// ones fail with the transition message and write nothing.
TEST(PaymentAttemptCommandsTest, StatusChangesFollowTheStateMachine) {
    // The steps stand for the commands, not for the statuses: failed and timeout both run
    // MarkPaymentFailedCommand and differ in its last field.
    enum class Step { inProgress, completed, failed, timeout, cancelled, reconcile };
    struct StepCase {
        Step step;
        QString target;
        const char* eventType;
    };
    // The event type does not always follow the target status. A timeout is stored as timeout but
    // audited as payment.failed, so the two are listed separately.
    const std::vector<StepCase> steps{
        {Step::inProgress, QStringLiteral("in_progress"), "payment.in_progress"},
        {Step::completed, QStringLiteral("completed"), "payment.completed"},
        {Step::failed, QStringLiteral("failed"), "payment.failed"},
        {Step::timeout, QStringLiteral("timeout"), "payment.failed"},
        {Step::cancelled, QStringLiteral("cancelled"), "payment.cancelled"},
        {Step::reconcile, QStringLiteral("requires_reconciliation"), "payment.reconciliation_required"},
    };
    // Allowed targets per starting status (staying in the same status is always allowed).
    const std::map<QString, QStringList> allowed{
        {QStringLiteral("created"),
         {"in_progress", "completed", "failed", "timeout", "requires_reconciliation", "cancelled"}},
        {QStringLiteral("in_progress"),
         {"authorized", "completed", "failed", "timeout", "requires_reconciliation", "cancelled"}},
        {QStringLiteral("authorized"),
         {"completed", "failed", "timeout", "requires_reconciliation", "cancelled"}},
        {QStringLiteral("timeout"), {"requires_reconciliation", "failed"}},
        {QStringLiteral("requires_reconciliation"), {"completed", "failed"}},
        {QStringLiteral("completed"), {}},
        {QStringLiteral("failed"), {}},
        {QStringLiteral("cancelled"), {}},
    };
    // Eight starting statuses and six steps make 48 combinations, each with its own database. No
    // step targets authorized, so that status is covered as a start and not as a result. A new
    // status needs its own entry in the map to be tested as a start.
    for (const auto& [from, targets] : allowed) {
        for (const auto& s : steps) {
            SCOPED_TRACE((from + QStringLiteral(" -> ") + s.target).toStdString());
            TempAppDatabase temp;
            // The init captures turn the structured bindings into ordinary references, because not
            // every compiler lets a lambda capture such bindings directly.
            temp.run([&, &from = from, &targets = targets](AppDatabase& d) {
                // Seeded with a reference that none of the steps passes on. Since the expected row
                // is a copy of this one, each allowed step must leave ref-old in place.
                const auto before = storedAttempt(kAttempt, from, 1500, QStringLiteral("ref-old"));
                seedAttempt(d, before);
                const QString fingerprint = paymentFingerprint(d);
                PaymentCommands commands(d);
                const CommandMetadata m = meta("c-step");
                // A starting value only, needed to declare the variable before the switch. Each of
                // the six steps has a branch that replaces it; a new step without one would be
                // judged on this success.
                CommandResult<QString> result = CommandResult<QString>::success();
                switch (s.step) {
                case Step::inProgress:
                    result = commands.run(MarkPaymentInProgressCommand{m, kAttempt, std::nullopt});
                    break;
                case Step::completed:
                    result = commands.run(MarkPaymentCompletedCommand{m, kAttempt, std::nullopt});
                    break;
                case Step::failed:
                    result = commands.run(
                        MarkPaymentFailedCommand{m, kAttempt, QStringLiteral("provider.declined")});
                    break;
                case Step::timeout:
                    result = commands.run(
                        MarkPaymentFailedCommand{m, kAttempt, QStringLiteral("provider.timeout"), true});
                    break;
                case Step::cancelled:
                    result = commands.run(CancelPaymentAttemptCommand{m, kAttempt});
                    break;
                case Step::reconcile:
                    result = commands.run(ReconcilePaymentAttemptCommand{
                        m, kAttempt, QStringLiteral("requires_reconciliation"), std::nullopt});
                    break;
                }
                // The map does not list staying in the same status, so that is allowed here by the
                // first half of the test. For example, completed -> completed passes although
                // completed has an empty list, while completed -> failed must be refused.
                const bool ok = from == s.target || targets.contains(s.target);
                if (!ok) {
                    ASSERT_TRUE(result.isFailure());
                    // The message names the stored status first and the target second, such as
                    // "Invalid payment attempt transition: timeout -> cancelled." Both are the
                    // stored spellings, so renaming a status changes the message too.
                    EXPECT_EQ(result.error(),
                              (CommandError{QStringLiteral("payment.invalid_transition"),
                                            QStringLiteral("Invalid payment attempt transition: ") + from +
                                                QStringLiteral(" -> ") + s.target + QStringLiteral(".")}));
                    EXPECT_EQ(paymentFingerprint(d), fingerprint);
                    return;
                }
                ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
                // Starts from the seeded row, so a step that touches a field not set below, such
                // as the amount, the key or createdAt, fails the comparison.
                auto expected = before;
                expected.status = s.target;
                expected.updatedAt = salesCommandTime();
                if (s.step == Step::failed)
                    expected.failureReason = QStringLiteral("provider.declined");
                if (s.step == Step::timeout)
                    expected.failureReason = QStringLiteral("provider.timeout");
                // Reconcile is the exception among repeated steps. Here requires_reconciliation ->
                // requires_reconciliation must leave both tables alone, whereas cancelled ->
                // cancelled goes on to the checks below and needs a new updatedAt and one event.
                if (s.step == Step::reconcile && from == s.target) {
                    // Already waiting: nothing to write.
                    EXPECT_EQ(paymentFingerprint(d), fingerprint);
                    return;
                }
                EXPECT_EQ(attemptOf(d), expected);
                // Exactly one event is expected. For the reconcile step this means that stopping
                // at requires_reconciliation does not add a payment.reconciled event.
                EXPECT_EQ(eventTypes(d), std::vector<QString>{QString::fromLatin1(s.eventType)});
            });
        }
    }
}

TEST(PaymentAttemptCommandsTest, StepsWriteTheirReferenceReasonAndSnapshot) {
    struct Case {
        const char* name;
        QString from;
        std::optional<QString> storedReference;
        // Runs the step on the PaymentCommands of the case, which is made later, inside the
        // database lambda. That is why the command is wrapped in a function and not run while the
        // table is built.
        std::function<CommandResult<QString>(PaymentCommands&)> run;
        // A plain function pointer is enough because these lambdas capture nothing. The entry is
        // passed by value, so the function edits a copy and the seeded row stays as it was.
        PaymentAttemptEntry (*expected)(PaymentAttemptEntry);
        // Holds only the snapshot part of the payload; attemptPayload adds the entity, command and
        // device fields around it.
        Json snapshot;
    };
    const std::vector<Case> cases{
        {"in progress takes the new reference", QStringLiteral("created"), QStringLiteral("ref-old"),
         [](PaymentCommands& c) {
             // The attempt already holds ref-old, so this case shows that a reference in the
             // command replaces the stored one, in the row as well as in the snapshot.
             return c.run(MarkPaymentInProgressCommand{meta("c-1"), kAttempt, QStringLiteral("ref-new")});
         },
         [](PaymentAttemptEntry e) {
             e.status = QStringLiteral("in_progress");
             e.externalReference = QStringLiteral("ref-new");
             return e;
         },
         Json{{"status", "in_progress"}, {"externalReference", "ref-new"}}},
        {"in progress without a reference has none", QStringLiteral("created"), std::nullopt,
         [](PaymentCommands& c) {
             // With no reference in the command or in the row, the snapshot still has the key,
             // with null as its value.
             return c.run(MarkPaymentInProgressCommand{meta("c-1"), kAttempt, std::nullopt});
         },
         [](PaymentAttemptEntry e) {
             e.status = QStringLiteral("in_progress");
             return e;
         },
         Json{{"status", "in_progress"}, {"externalReference", nullptr}}},
        {"failed keeps the reference", QStringLiteral("in_progress"), QStringLiteral("ref-old"),
         [](PaymentCommands& c) {
             return c.run(
                 MarkPaymentFailedCommand{meta("c-1"), kAttempt, QStringLiteral("ccv_its.not_configured")});
         },
         [](PaymentAttemptEntry e) {
             // Only the status and the reason change, so ref-old must survive in the row. The
             // snapshot does not mention the reference.
             e.status = QStringLiteral("failed");
             e.failureReason = QStringLiteral("ccv_its.not_configured");
             return e;
         },
         Json{{"status", "failed"}, {"failureReason", "ccv_its.not_configured"}}},
        {"timeout", QStringLiteral("in_progress"), QStringLiteral("ref-old"),
         [](PaymentCommands& c) {
             // The final true selects timeout as the target status. The reason text does not
             // decide it, and is stored as given.
             return c.run(
                 MarkPaymentFailedCommand{meta("c-1"), kAttempt, QStringLiteral("provider.timeout"), true});
         },
         [](PaymentAttemptEntry e) {
             e.status = QStringLiteral("timeout");
             e.failureReason = QStringLiteral("provider.timeout");
             return e;
         },
         Json{{"status", "timeout"}, {"failureReason", "provider.timeout"}}},
        {"cancel", QStringLiteral("created"), QStringLiteral("ref-old"),
         [](PaymentCommands& c) {
             return c.run(CancelPaymentAttemptCommand{meta("c-1"), kAttempt});
         },
         [](PaymentAttemptEntry e) {
             // Cancelling sets no failure reason, and its snapshot holds nothing but the status.
             e.status = QStringLiteral("cancelled");
             return e;
         },
         Json{{"status", "cancelled"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            const auto before = storedAttempt(kAttempt, c.from, 1500, c.storedReference);
            seedAttempt(d, before);
            PaymentCommands commands(d);
            const auto result = c.run(commands);
            ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
            EXPECT_EQ(result.value(), kAttempt);
            auto expected = c.expected(before);
            // The commands in this table all stamp the row with the same time, so it is set once
            // here and not in each expected function.
            expected.updatedAt = salesCommandTime();
            EXPECT_EQ(attemptOf(d), expected);
            const auto events = auditEventsOf(d);
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].payload, attemptPayload(QStringLiteral("c-1"), c.snapshot));
        });
    }
}

TEST(PaymentAttemptCommandsTest, RefusalsOfMissingAttemptsAndSellersWriteNothing) {
    struct Case {
        const char* name;
        std::function<CommandResult<QString>(PaymentCommands&)> run;
        const char* code;
        QString message;
    };
    // Not seeded in any case. The lambdas capture it by reference, which works because they run
    // before this function returns.
    const QString missing = QStringLiteral("pa-none");
    const QString notFound = QStringLiteral("Payment attempt not found.");
    // Takes valid metadata and removes the seller alone, so the refusal cannot come from another
    // missing field.
    auto noSeller = [] {
        auto m = meta("c-1");
        m.actorUserId.reset();
        return m;
    };
    const std::vector<Case> cases{
        {"in progress",
         [&](auto& c) {
             return c.run(MarkPaymentInProgressCommand{meta("c-1"), missing, {}});
         },
         "payment.attempt_not_found", notFound},
        {"completed",
         [&](auto& c) {
             return c.run(MarkPaymentCompletedCommand{meta("c-1"), missing, {}});
         },
         "payment.attempt_not_found", notFound},
        {"failed",
         [&](auto& c) {
             return c.run(MarkPaymentFailedCommand{meta("c-1"), missing, QStringLiteral("x")});
         },
         "payment.attempt_not_found", notFound},
        {"cancel",
         [&](auto& c) {
             return c.run(CancelPaymentAttemptCommand{meta("c-1"), missing});
         },
         "payment.attempt_not_found", notFound},
        {"reconcile",
         [&](auto& c) {
             return c.run(ReconcilePaymentAttemptCommand{meta("c-1"), missing, QStringLiteral("failed"), {}});
         },
         "payment.attempt_not_found", notFound},
        {"reconcile to an unknown target",
         [&](auto& c) {
             // The attempt exists and the target is a real status, so the error has to come from
             // the limit on what reconcile may resolve to. Cancelling goes through its own
             // command.
             return c.run(
                 ReconcilePaymentAttemptCommand{meta("c-1"), kAttempt, QStringLiteral("cancelled"), {}});
         },
         "validation.invalid_value",
         QStringLiteral("Reconcile can only resolve to requires_reconciliation, completed or failed.")},
        {"completed without a seller",
         [&](auto& c) {
             // The attempt is in timeout, from which completing is not an allowed transition
             // either. Expecting seller_required therefore fixes the order: the seller is checked
             // before the status.
             return c.run(MarkPaymentCompletedCommand{noSeller(), kAttempt, {}});
         },
         "seller_required",
         QStringLiteral("Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden.")},
        {"reconcile to completed without a seller",
         [&](auto& c) {
             // The move from timeout to requires_reconciliation is allowed in itself. The
             // unchanged fingerprint requires that no such half step, nor its event, remains when
             // the completion is refused for want of a seller.
             return c.run(
                 ReconcilePaymentAttemptCommand{noSeller(), kAttempt, QStringLiteral("completed"), {}});
         },
         "seller_required",
         QStringLiteral("Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden.")},
        {"reconcile out of a final status",
         [&](auto& c) {
             // The message names requires_reconciliation although the command asks for completed,
             // because reconcile first moves the attempt to that status. The move from completed
             // is refused, so the repeat completed -> completed, which would be allowed, is not
             // reached.
             return c.run(ReconcilePaymentAttemptCommand{
                 meta("c-1"), QStringLiteral("pa-done"), QStringLiteral("completed"), {}});
         },
         "payment.invalid_transition",
         QStringLiteral("Invalid payment attempt transition: completed -> requires_reconciliation.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            // Both attempts are seeded in each case, so a command aimed at the missing id has
            // other rows it could wrongly touch.
            seedAttempt(d, storedAttempt(kAttempt, QStringLiteral("timeout")));
            seedAttempt(d, storedAttempt(QStringLiteral("pa-done"), QStringLiteral("completed")));
            const QString before = paymentFingerprint(d);
            PaymentCommands commands(d);
            const auto result = c.run(commands);
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.error(), (CommandError{QString::fromLatin1(c.code), c.message}));
            EXPECT_EQ(paymentFingerprint(d), before);
        });
    }
}

TEST(PaymentAttemptCommandsTest, CompletionRecordsExpectedAndCompletedTotals) {
    struct Case {
        const char* name;
        std::optional<QString> orderId;
        std::optional<QString> saleId;
        // The total to be paid: the total of the sale if it is found, otherwise the sum of the
        // order lines that are not deleted, and without either the amount of the attempt itself.
        qint64 expectedTotal;
        // The sum of completed attempts, including the one being completed. By order that is 1000
        // + 1500 = 2500 and by sale 400 + 1500 = 1900.
        qint64 completedTotal;
    };
    // In the case of the missing sale only the expected total falls back to the order, giving
    // 2500. The completed total is still 1500, this attempt alone, so the 1000 already paid on the
    // order is not counted. The last case has nothing to look up and uses 1500 for both.
    const std::vector<Case> cases{
        // Lines total 2500; the other completed attempt of the order paid 1000.
        {"order lines", kOrder, std::nullopt, 2500, 2500},
        // A sale of 3000 whose other completed attempt paid 400.
        {"sale", kOrder, QStringLiteral("sale-1"), 3000, 1900},
        {"sale id of a missing sale falls back to the order", kOrder, QStringLiteral("sale-none"), 2500,
         1500},
        {"neither order nor sale", std::nullopt, std::nullopt, 1500, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            seedOrder(d, sampleOrder(kOrder, QStringLiteral("user-1"), QStringLiteral("user-1")));
            OrderLineEntry line;
            line.id = QStringLiteral("line-1");
            line.tenantId = kSalesTenant;
            line.locationId = kSalesLocation;
            line.orderId = kOrder;
            line.lineType = QStringLiteral("product");
            line.name = QStringLiteral("Diner");
            line.quantity = 1;
            line.unitPriceCents = 2500;
            line.totalCents = 2500;
            line.createdAt = kCreatedAt;
            line.updatedAt = kCreatedAt;
            OrderLineRepository(d).create(line);
            // A copy of the same line on the same order, differing in its id and its deletion
            // time. If it were counted, the expected total of the order would be 5000 and not
            // 2500.
            auto deleted = line;
            deleted.id = QStringLiteral("line-deleted");
            deleted.deletedAt = kCreatedAt;
            OrderLineRepository(d).create(deleted);

            SaleEntry sale;
            sale.id = QStringLiteral("sale-1");
            sale.tenantId = kSalesTenant;
            sale.locationId = kSalesLocation;
            sale.orderId = kOrder;
            sale.status = QStringLiteral("completed");
            sale.settlementType = QStringLiteral("immediate");
            sale.paymentStatus = QStringLiteral("paid");
            // Differs from the 2500 of the order lines, so the expected total shows which of the
            // two was used.
            sale.totalCents = 3000;
            sale.currencyCode = QStringLiteral("EUR");
            sale.createdAt = kCreatedAt;
            SalesRepository(d).createSale(sale);

            // Completed attempts of the order (1000) and of the sale (400), and a failed one that never
            // counts.
            auto orderPaid = storedAttempt(QStringLiteral("pa-0"), QStringLiteral("completed"), 1000);
            seedAttempt(d, orderPaid);
            auto salePaid = storedAttempt(QStringLiteral("pa-s"), QStringLiteral("completed"), 400);
            // Without an order this attempt counts for the sale only. If it kept the order id, it
            // could raise the completed total of the order from 2500 to 2900.
            salePaid.orderId = std::nullopt;
            salePaid.saleId = QStringLiteral("sale-1");
            seedAttempt(d, salePaid);
            // Belongs to the order, so a sum that ignored the status would come to 3300 in the
            // first case.
            seedAttempt(d, storedAttempt(QStringLiteral("pa-f"), QStringLiteral("failed"), 800));

            auto attempt =
                storedAttempt(kAttempt, QStringLiteral("in_progress"), 1500, QStringLiteral("ref-1"));
            // Overrides the order that storedAttempt fills in. In the second case both ids are
            // set, and the expected totals show that the sale then takes precedence over the
            // order.
            attempt.orderId = c.orderId;
            attempt.saleId = c.saleId;
            seedAttempt(d, attempt);

            const auto result =
                PaymentCommands(d).run(MarkPaymentCompletedCommand{meta("c-1"), kAttempt, {}});
            ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
            const auto events = auditEventsOf(d);
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].type, QStringLiteral("payment.completed"));
            // The command passes no reference, so the ref-1 in the snapshot is the one stored on
            // the attempt.
            EXPECT_EQ(events[0].payload,
                      attemptPayload(QStringLiteral("c-1"), Json{{"status", "completed"},
                                                                 {"amountCents", 1500},
                                                                 {"expectedTotalCents", c.expectedTotal},
                                                                 {"completedTotalCents", c.completedTotal},
                                                                 {"externalReference", "ref-1"}}));
        });
    }
}

TEST(PaymentAttemptCommandsTest, ReconcileMovesThroughRequiresReconciliation) {
    struct Case {
        const char* name;
        QString from;
        QString target;
        // The reference passed with the command. Without one the stored ref-old has to remain,
        // with one the new value replaces it.
        std::optional<QString> reference;
        QString finalStatus;
        // Resolving to completed or stopping at requires_reconciliation keeps the seeded
        // provider.timeout. Resolving to failed replaces it with reconciled_failed.
        std::optional<QString> finalReason;
        std::optional<QString> finalReference;
        // The expected events in the order they are written, each with its snapshot. An empty
        // optional means that the payload has no snapshot key.
        std::vector<std::pair<const char*, std::optional<Json>>> events;
    };
    // A direct step from timeout to completed is refused, but reconcile passes through
    // requires_reconciliation and so writes three events: required, completed, reconciled.
    // Resolving to failed writes no payment.failed event, just payment.reconciled with the reason.
    // An attempt that is already waiting skips the first event, which leaves one in the last case.
    const std::vector<Case> cases{
        {"timeout to completed",
         QStringLiteral("timeout"),
         QStringLiteral("completed"),
         std::nullopt,
         QStringLiteral("completed"),
         QStringLiteral("provider.timeout"),
         QStringLiteral("ref-old"),
         {{"payment.reconciliation_required", std::nullopt},
          {"payment.completed", Json{{"status", "completed"},
                                     {"amountCents", 1500},
                                     {"expectedTotalCents", 1500},
                                     {"completedTotalCents", 1500},
                                     {"externalReference", "ref-old"}}},
          {"payment.reconciled", Json{{"resolvedTo", "completed"}}}}},
        {"in progress to failed",
         QStringLiteral("in_progress"),
         QStringLiteral("failed"),
         QStringLiteral("ref-new"),
         QStringLiteral("failed"),
         QStringLiteral("reconciled_failed"),
         QStringLiteral("ref-new"),
         {{"payment.reconciliation_required", std::nullopt},
          {"payment.reconciled", Json{{"resolvedTo", "failed"}, {"failureReason", "reconciled_failed"}}}}},
        {"created to requires reconciliation",
         QStringLiteral("created"),
         QStringLiteral("requires_reconciliation"),
         QStringLiteral("ref-new"),
         QStringLiteral("requires_reconciliation"),
         QStringLiteral("provider.timeout"),
         QStringLiteral("ref-new"),
         {{"payment.reconciliation_required", std::nullopt}}},
        {"already waiting, resolved to failed",
         QStringLiteral("requires_reconciliation"),
         QStringLiteral("failed"),
         std::nullopt,
         QStringLiteral("failed"),
         QStringLiteral("reconciled_failed"),
         QStringLiteral("ref-old"),
         {{"payment.reconciled", Json{{"resolvedTo", "failed"}, {"failureReason", "reconciled_failed"}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            auto before = storedAttempt(kAttempt, c.from, 1500, QStringLiteral("ref-old"));
            // With no order or sale, a completion takes both totals from the attempt itself. That
            // gives the 1500 and 1500 in the first case without seeding order lines.
            before.orderId = std::nullopt;
            // Seeded in every case, even where the starting status has no failure, so that the
            // final reason shows whether the command kept or replaced it.
            before.failureReason = QStringLiteral("provider.timeout");
            seedAttempt(d, before);
            const auto result = PaymentCommands(d).run(
                ReconcilePaymentAttemptCommand{meta("c-1"), kAttempt, c.target, c.reference});
            ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
            EXPECT_EQ(result.value(), kAttempt);
            auto expected = before;
            expected.status = c.finalStatus;
            expected.failureReason = c.finalReason;
            expected.externalReference = c.finalReference;
            // One command may change the status twice, but both changes carry the same command
            // time, so a single updatedAt fits all cases.
            expected.updatedAt = salesCommandTime();
            EXPECT_EQ(attemptOf(d), expected);
            const auto events = auditEventsOf(d);
            // Has to stop the case on a mismatch, because the loop indexes both lists with the
            // same counter.
            ASSERT_EQ(events.size(), c.events.size());
            for (std::size_t i = 0; i < events.size(); ++i) {
                EXPECT_EQ(events[i].type, QString::fromLatin1(c.events[i].first));
                // All events of a case carry the command id c-1, including the payment.completed
                // event written by the completion executor.
                EXPECT_EQ(events[i].payload, attemptPayload(QStringLiteral("c-1"), c.events[i].second));
            }
        });
    }
}

TEST(PaymentAttemptCommandsTest, ReconcileOfAWaitingAttemptToWaitingWritesNothing) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        seedAttempt(d, storedAttempt(kAttempt, QStringLiteral("requires_reconciliation")));
        const QString before = paymentFingerprint(d);
        // The command brings a new reference, but the attempt is already waiting, so the result is
        // a success and ref-new is not stored. A caller cannot use this step to update the
        // reference alone.
        const auto result = PaymentCommands(d).run(ReconcilePaymentAttemptCommand{
            meta("c-1"), kAttempt, QStringLiteral("requires_reconciliation"), QStringLiteral("ref-new")});
        ASSERT_TRUE(result.isSuccess());
        EXPECT_EQ(result.value(), kAttempt);
        EXPECT_EQ(paymentFingerprint(d), before);
    });
}

// A repeated status is not treated as a step without effect here, unlike reconciling a waiting
// attempt. Protection against running twice rests on the command id, so a retry has to reuse its
// id to be refused.
TEST(PaymentAttemptCommandsTest, RepeatingAStepWritesAgainAndAuditsAgain) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        seedAttempt(d, storedAttempt(kAttempt, QStringLiteral("created")));
        PaymentCommands commands(d);
        ASSERT_TRUE(commands.run(CancelPaymentAttemptCommand{meta("c-1"), kAttempt}).isSuccess());
        // Has a new command id, so the bus lets it through, and cancelled -> cancelled is allowed,
        // so a second event is written.
        ASSERT_TRUE(commands.run(CancelPaymentAttemptCommand{meta("c-2"), kAttempt}).isSuccess());
        EXPECT_EQ(eventTypes(d), (std::vector<QString>{QStringLiteral("payment.cancelled"),
                                                       QStringLiteral("payment.cancelled")}));
        // The bus refuses a command id that already succeeded.
        const auto repeated = commands.run(CancelPaymentAttemptCommand{meta("c-2"), kAttempt});
        // The transition itself would be allowed, as the second run showed, so this failure is due
        // to the reused id c-2.
        ASSERT_TRUE(repeated.isFailure());
        EXPECT_EQ(repeated.error().code, QStringLiteral("runtime.command_already_executed"));
    });
}

} // namespace payment_attempt_commands_test
