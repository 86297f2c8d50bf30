/*
 * Runs drawer commands against a temporary database and checks that the ledger, the audit log, the
 * fiscal journal and the expected cash agree after each success. Refused, repeated and failing
 * commands are checked by comparing a fingerprint of those tables from before and after the run.
 * Most tests walk a table of cases whose lambdas receive the CashDrawerCommands to run on. The
 * shift test keeps one database for all its steps, so their order matters, while the refusal and
 * repeat tests give each case a new one.
 */
#include "core/use_cases/cash_drawer/cash_drawer_commands.h"

#include "core/audit/audit_event.h"
#include "core/use_cases/cash_drawer/cash_drawer_command_fixtures.h"
#include "core/use_cases/cash_drawer/cash_drawer_management_query.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace venquil;

namespace cash_drawer_commands_test {

using namespace venquil::cash_command_testing;
using venquil::testing::auditEventsOf;
using venquil::testing::TempAppDatabase;

namespace {

using Kind = CashDrawerManualMovementKind;
using Result = CommandResult<QString>;

// The parts of a journal entry that the tests compare. The reference comes from the saleId column,
// which for drawer entries holds the command's result, such as "tx-1" or "c-in:paidIn".
struct StoredFiscal {
    QString entryType;
    QString referenceId;
    QDateTime createdAt;
    Json payload;
};

std::vector<StoredFiscal> fiscalEntriesOf(AppDatabase& d) {
    std::vector<StoredFiscal> out;
    // Sorted by sequence number, so back() is the entry written last. The payload text is parsed
    // so that tests compare JSON values and not formatting.
    for (const auto& row : schema::fiscalJournalEntriesTable().select(d.connection(), "ORDER BY sequence_no"))
        out.push_back({row.entryType, row.saleId, row.createdAt, Json::parse(row.payloadJson.toStdString())});
    return out;
}

// The fiscal payload of an event entry: format and acting user first, then the command's own keys.
Json fiscalPayload(const Json& own) {
    // Own keys are assigned after these two, so an own key with the same name would replace the
    // common value.
    Json payload{{"journalFormat", 2}, {"actorUserId", kUser.toStdString()}};
    for (const auto& [key, value] : own.items())
        payload[key] = value;
    return payload;
}

// Works on its own copy of the payload. The actor is expected twice in an audit event: here in the
// payload and in the actorId field.
Json withActor(Json auditPayload) {
    auditPayload["actorUserId"] = kUser.toStdString();
    return auditPayload;
}

// The delta carries its sign, so a paid out of 1200 is passed as -1200. A nullptr note becomes a
// JSON null, which means the key must be present even when there is no note. Unlike the session
// and no-sale payloads, this one has no entityId.
Json movementAudit(const char* type, qint64 delta, Json note, const char* commandId) {
    return withActor(Json{{"entityType", "cash_drawer_transaction"},
                          {"tenantId", "tenant-1"},
                          {"locationId", "loc-1"},
                          {"transactionType", type},
                          {"deltaCents", delta},
                          {"note", note},
                          {"commandId", commandId}});
}

} // namespace

// One cash period through a shift: each step's result, its ledger row, its audit event and fiscal entry,
// and the expected cash that the management query reports afterwards.
TEST(CashDrawerCommandsTest, PeriodWithFloatMovementsSafeDropAndNoSaleOpening) {
    // The result doubles as the expected reference of the fiscal entry. newRows lists just the
    // rows this step adds, while expectedBalanceCents is the running total after it.
    struct Step {
        const char* name;
        std::function<Result(CashDrawerCommands&)> run;
        QString result;
        std::vector<std::string> newRows;
        const char* auditType;
        Json auditPayload;
        const char* fiscalType;
        Json fiscalOwnPayload;
        qint64 expectedBalanceCents;
    };
    // Each step builds on the state left by those before it, and step i is stamped with minute i,
    // which the loop relies on. Expected cash runs 10000, then 12500 after +2500, 11300 after
    // -1200, unchanged by the electronic receipt, 6300 after the drop of 5000, and unchanged by
    // the no-sale opening.
    const std::vector<Step> steps{
        {"opening float",
         [](auto& c) { return c.run(startCommand(QStringLiteral("c-start"), 10000, 0)); },
         QStringLiteral("tx-1"),
         {"tx-1 opening_float 10000 c-start:opening_float -"},
         "cash_drawer.session_started",
         withActor(Json{{"entityType", "cash_drawer_session"},
                        {"entityId", "tx-1"},
                        {"tenantId", "tenant-1"},
                        {"locationId", "loc-1"},
                        {"openingFloatCents", 10000},
                        {"commandId", "c-start"}}),
         "cash_drawer_opened",
         Json{{"kasperiodeId", "tx-1"}, {"beginsaldoCenten", 10000}},
         10000},
        {"paid in without note",
         [](auto& c) {
             // A movement returns no generated id but the command id joined to the kind, the same
             // text as the idempotency key of its ledger row.
             return c.run(movementCommand(QStringLiteral("c-in"), Kind::paidIn, 2500, std::nullopt, 1));
         },
         QStringLiteral("c-in:paidIn"),
         {"tx-1 paid_in 2500 c-in:paidIn -"},
         "cash_drawer.manual_movement",
         movementAudit("paid_in", 2500, nullptr, "c-in"),
         "cash_drawer_movement",
         Json{{"transactieType", "paid_in"}, {"deltaCenten", 2500}, {"omschrijving", nullptr}},
         12500},
        {"paid out with a trimmed note",
         [](auto& c) {
             // The blanks around the note must be gone in all three places: ledger row, audit
             // payload and fiscal payload.
             return c.run(movementCommand(QStringLiteral("c-out"), Kind::paidOut, 1200,
                                          QStringLiteral("  schoonmaak  "), 2));
         },
         QStringLiteral("c-out:paidOut"),
         {"tx-1 paid_out -1200 c-out:paidOut schoonmaak"},
         "cash_drawer.manual_movement",
         movementAudit("paid_out", -1200, "schoonmaak", "c-out"),
         "cash_drawer_movement",
         Json{{"transactieType", "paid_out"}, {"deltaCenten", -1200}, {"omschrijving", "schoonmaak"}},
         11300},
        {"electronic received, not cash",
         [](auto& c) {
             // Booked in the ledger and journal like the other movements, yet the expected cash
             // stays at 11300 because no coins or notes came in.
             return c.run(movementCommand(QStringLiteral("c-pin"), Kind::electronicIn, 3000,
                                          QStringLiteral("pin los"), 3));
         },
         QStringLiteral("c-pin:electronicIn"),
         {"tx-1 electronic_received_in 3000 c-pin:electronicIn pin los"},
         "cash_drawer.manual_movement",
         movementAudit("electronic_received_in", 3000, "pin los", "c-pin"),
         "cash_drawer_movement",
         Json{{"transactieType", "electronic_received_in"},
              {"deltaCenten", 3000},
              {"omschrijving", "pin los"}},
         11300},
        {"safe drop",
         [](auto& c) { return c.run(safeDropCommand(QStringLiteral("c-drop"), 5000, 4)); },
         QStringLiteral("c-drop:safeDrop"),
         {"tx-1 safe_drop -5000 c-drop:safeDrop -"},
         "cash_drawer.manual_movement",
         movementAudit("safe_drop", -5000, nullptr, "c-drop"),
         "cash_drawer_movement",
         Json{{"transactieType", "safe_drop"}, {"deltaCenten", -5000}, {"omschrijving", nullptr}},
         6300},
        {"opened without a sale",
         [](auto& c) { return c.run(noSaleCommand(QStringLiteral("c-nosale"), 5)); },
         QStringLiteral("id-6"),
         {},
         "cash_drawer.opened_without_sale",
         withActor(Json{{"entityType", "cash_drawer"},
                        {"entityId", "id-6"},
                        {"tenantId", "tenant-1"},
                        {"locationId", "loc-1"},
                        {"deviceId", "reg-1"},
                        {"commandId", "c-nosale"}}),
         "cash_drawer_opened",
         Json{{"soort", "zonder_verkoop"}},
         6300},
    };

    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        FakeCashDrawerOpener opener;
        // One set of commands serves all steps, so the id counters run on. The five steps before
        // the no-sale opening use up id-1 to id-5 for their audit events, which is why that
        // opening gets id-6.
        CashDrawerCommands commands(d, &opener);
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            SCOPED_TRACE(step.name);
            const Result result = step.run(commands);
            // Stops the walk at the first failure, since later steps would be compared with a
            // ledger that lacks this step's row.
            ASSERT_TRUE(result.isSuccess()) << result.error().code.toStdString();
            EXPECT_EQ(result.value(), step.result);

            // Expected rows accumulate and the whole ledger is compared, so a step that altered an
            // earlier row would fail too. The no-sale opening adds none.
            rows.insert(rows.end(), step.newRows.begin(), step.newRows.end());
            EXPECT_EQ(ledgerRows(d), rows);

            const auto audit = auditEventsOf(d);
            // Exactly one audit event per step: after the third step (i = 2) there must be three.
            // The fiscal entries below follow the same count.
            ASSERT_EQ(audit.size(), i + 1);
            EXPECT_EQ(audit.back().type, QString::fromLatin1(step.auditType));
            EXPECT_EQ(audit.back().actorId, kUser);
            EXPECT_EQ(audit.back().occurredAt, commandTime(static_cast<int>(i)));
            EXPECT_EQ(audit.back().payload, step.auditPayload);

            const auto fiscal = fiscalEntriesOf(d);
            ASSERT_EQ(fiscal.size(), i + 1);
            EXPECT_EQ(fiscal.back().entryType, QString::fromLatin1(step.fiscalType));
            EXPECT_EQ(fiscal.back().referenceId, step.result);
            EXPECT_EQ(fiscal.back().createdAt, commandTime(static_cast<int>(i)));
            EXPECT_EQ(fiscal.back().payload, fiscalPayload(step.fiscalOwnPayload));

            // Reads the database anew after each step, so the total comes from stored rows and not
            // from anything the executors hold.
            EXPECT_EQ(CashDrawerManagementQuery(d).load(kLocation, kTenant).expectedBalanceCents,
                      step.expectedBalanceCents);
        }
        // Six commands, one kick: only the no-sale opening reaches the opener. Starting the period
        // also writes a "cash_drawer_opened" entry but leaves the drawer alone.
        EXPECT_EQ(opener.kicks, std::vector<QString>{kLocation});
        // A separate service instance checks the register's chain, so the result does not lean on
        // state kept by the one that wrote the entries.
        EXPECT_TRUE(FiscalJournalService(d).controleerKetenVoorApparaat(kDevice, kLocation, kTenant).sluit());
    });
}

// Every case must fail with its exact code and message and leave the fingerprint unchanged. Some
// cases also fix which check comes first when several could apply.
TEST(CashDrawerCommandsTest, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        bool periodWithMovements; // a period with an opening float exists before the command
        std::function<Result(CashDrawerCommands&)> run;
        const char* code;
        QString message;
    };
    const QString disabled = QStringLiteral("Kasbeheer-module staat uit.");
    const QString notPositive = QStringLiteral("Bedrag moet groter dan nul zijn.");
    const QString noteRequired = QStringLiteral("Vul in waarvoor je geld uit de kas haalt.");
    // One id can serve all cases because each has its own database. It differs from the "c-first"
    // of the preparing start, so a refusal cannot come from the bus's check on repeated ids.
    const QString c = QStringLiteral("c-refused");
    // The disabled movement has amount 0 on purpose: it must report the module switch, so that
    // check comes before the one on the amount. The start during an active period uses a float of
    // 0, which is valid in itself, so only the existing movements can refuse it. A note of blanks
    // and a tab counts as no note.
    const std::vector<Case> cases{
        {"start with the switch off", false, [&](auto& x) { return x.run(startCommand(c, 500, 1, false)); },
         "cash_drawer.module_disabled", disabled},
        {"negative opening float", false, [&](auto& x) { return x.run(startCommand(c, -1, 1)); },
         "validation.invalid_amount", QStringLiteral("Openingsbedrag mag niet negatief zijn.")},
        {"start while a period has movements", true, [&](auto& x) { return x.run(startCommand(c, 0, 1)); },
         "cash_drawer.session_already_active",
         QStringLiteral("Er is al een actieve kasperiode met bewegingen.")},
        {"movement with the switch off, amount 0", true,
         [&](auto& x) { return x.run(movementCommand(c, Kind::paidIn, 0, std::nullopt, 1, false)); },
         "cash_drawer.module_disabled", disabled},
        {"movement of 0", true, [&](auto& x) { return x.run(movementCommand(c, Kind::paidIn, 0)); },
         "validation.invalid_amount", notPositive},
        {"negative movement", true,
         [&](auto& x) { return x.run(movementCommand(c, Kind::electronicIn, -250)); },
         "validation.invalid_amount", notPositive},
        {"paid out without a note", true,
         [&](auto& x) { return x.run(movementCommand(c, Kind::paidOut, 100)); }, "cash_drawer.note_required",
         noteRequired},
        {"paid out with only blanks", true,
         [&](auto& x) { return x.run(movementCommand(c, Kind::paidOut, 100, QStringLiteral(" \t "))); },
         "cash_drawer.note_required", noteRequired},
        {"safe drop of 0", true, [&](auto& x) { return x.run(safeDropCommand(c, 0)); },
         "validation.invalid_amount", notPositive},
        {"negative safe drop", true, [&](auto& x) { return x.run(safeDropCommand(c, -500)); },
         "validation.invalid_amount", notPositive},
        {"safe drop with the switch off", true,
         [&](auto& x) { return x.run(safeDropCommand(c, 500, 1, false)); }, "cash_drawer.module_disabled",
         disabled},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            // No opener is needed, as none of these cases is a no-sale opening.
            CashDrawerCommands commands(d);
            if (test.periodWithMovements) {
                // The float must be above zero. A float of 0 would leave the period without rows,
                // and the start that should be refused would then succeed.
                ASSERT_TRUE(commands.run(startCommand(QStringLiteral("c-first"), 500)).isSuccess());
            }
            // Taken after the preparing start, so its rows are in both fingerprints and only the
            // refused command can make a difference.
            const QString before = cashTablesFingerprint(d);
            const Result result = test.run(commands);
            ASSERT_TRUE(result.isFailure());
            // Compares the whole error, including details that must be an empty object.
            EXPECT_EQ(result.error(),
                      (CommandError{QString::fromLatin1(test.code), test.message, Json::object()}));
            EXPECT_EQ(cashTablesFingerprint(d), before);
        });
    }
}

// A float of 0 opens a period without rows; a later start books its float into that still empty period.
TEST(CashDrawerCommandsTest, ZeroFloatOpensAnEmptyPeriodThatALaterStartFills) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        CashDrawerCommands commands(d);
        const Result empty = commands.run(startCommand(QStringLiteral("c-zero"), 0));
        ASSERT_TRUE(empty.isSuccess());
        EXPECT_EQ(empty.value(), QStringLiteral("tx-1"));
        // The period exists without a ledger row, but its start is still put in the fiscal journal
        // with an opening balance of 0.
        EXPECT_TRUE(ledgerRows(d).empty());
        ASSERT_EQ(fiscalEntriesOf(d).size(), 1u);
        EXPECT_EQ(fiscalEntriesOf(d)[0].payload,
                  fiscalPayload(Json{{"kasperiodeId", "tx-1"}, {"beginsaldoCenten", 0}}));

        const Result filled = commands.run(startCommand(QStringLiteral("c-float"), 700, 1));
        ASSERT_TRUE(filled.isSuccess());
        // The same id as the first start returned: the period is reused. The single session row
        // checked below confirms that no second one was opened.
        EXPECT_EQ(filled.value(), QStringLiteral("tx-1"));
        EXPECT_EQ(ledgerRows(d), std::vector<std::string>{"tx-1 opening_float 700 c-float:opening_float -"});
        EXPECT_EQ(schema::cashDrawerSessionsTable().select(d.connection(), "").size(), 1u);
        // Both starts leave an audit event, even though they concern one period.
        EXPECT_EQ(auditEventsOf(d).size(), 2u);
    });
}

// A repeated command id is refused by the bus: no second row, audit event, entry or drawer kick.
TEST(CashDrawerCommandsTest, RepeatedCommandIsRefusedAndBooksNothing) {
    struct Case {
        const char* name;
        std::function<Result(CashDrawerCommands&)> run;
    };
    // Within a case both runs use "c-1", while the preparing start uses "c-start" so that it does
    // not claim the id first.
    const std::vector<Case> cases{
        {"paid in", [](auto& c) { return c.run(movementCommand(QStringLiteral("c-1"), Kind::paidIn, 400)); }},
        {"safe drop", [](auto& c) { return c.run(safeDropCommand(QStringLiteral("c-1"), 400)); }},
        {"no-sale opening", [](auto& c) { return c.run(noSaleCommand(QStringLiteral("c-1"))); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            FakeCashDrawerOpener opener;
            CashDrawerCommands commands(d, &opener);
            ASSERT_TRUE(commands.run(startCommand(QStringLiteral("c-start"), 1000)).isSuccess());
            ASSERT_TRUE(test.run(commands).isSuccess());
            const QString before = cashTablesFingerprint(d);
            // A copy, not a reference, or the later comparison would hold the list against itself.
            // For the no-sale case it contains one kick, and for the other two it is empty.
            const auto kicks = opener.kicks;
            // The lambda builds a new command with equal contents, so the refusal must rest on the
            // id and not on the object being the same.
            const Result again = test.run(commands);
            ASSERT_TRUE(again.isFailure());
            EXPECT_EQ(again.error().code, QStringLiteral("runtime.command_already_executed"));
            EXPECT_EQ(cashTablesFingerprint(d), before);
            EXPECT_EQ(opener.kicks, kicks);
        });
    }
}

// A write that fails after the ledger booking (here the audit insert) rolls the whole command back.
TEST(CashDrawerCommandsTest, FailedWriteRollsTheBookingBack) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        // Nothing has been drawn from this new set's id source yet, so the next audit event gets
        // "id-1". The seed below is given its id literally and does not move the counter.
        CashDrawerCommands commands(d);
        // Takes the id the command's audit event will get.
        commands.audit.append(AuditEvent{QStringLiteral("id-1"), QStringLiteral("test.seed"), commandTime(),
                                         std::nullopt, Json::object()});
        // Includes the seeded event, which must survive: the rollback may undo only what the
        // command itself wrote.
        const QString before = cashTablesFingerprint(d);
        // The movement of 400 is valid, so it gets past the checks and fails only when its audit
        // event is inserted under the id already taken.
        const Result result = commands.run(movementCommand(QStringLiteral("c-in"), Kind::paidIn, 400));
        ASSERT_TRUE(result.isFailure());
        // The bus turns the exception from the insert into a failed result, so it does not escape
        // from run.
        EXPECT_EQ(result.error().code, QStringLiteral("runtime.unhandled_exception"));
        EXPECT_EQ(cashTablesFingerprint(d), before);
    });
}

} // namespace cash_drawer_commands_test
