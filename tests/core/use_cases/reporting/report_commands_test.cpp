/*
 * Runs the X and Z report commands through the command bus on a temporary database and checks what
 * they store, print, queue and reset. A test builds a Harness on the open database, so its
 * repositories, the bus and the direct SQL queries see the same rows. A command goes through the
 * bus handler to an executor, which returns the id of the journal row, and storedPayload reads the
 * report back by that id. Print requests and numbering resets leave no row to count, so the
 * Harness tallies them in memory. Commands on one database need different ids, as the bus refuses
 * an id it has already executed.
 */
#include "core/use_cases/report_commands/report_commands.h"

#include "core/audit/audit_repository.h"
#include "core/database/schema/sales_ledger_tables.h"
#include "core/printing/print_request_publisher.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/repositories/journals/report_journal_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/reporting/sales_report_payload.h"
#include "support/command_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace report_commands_test {

using venquil::testing::Bus;
using venquil::testing::TempAppDatabase;

const QString kTenant = QStringLiteral("tenant-1");
const QString kLocation = QStringLiteral("loc-1");

// Stands in for the real print path and keeps the document ids in the order they were emitted, so
// the size of the list is the number of print requests.
struct CountingPublisher : PrintRequestPublisher {
    void emitPrintRequested(const QString& documentId, bool) override { published.push_back(documentId); }
    std::vector<QString> published;
};

// Start of the period for a device that has no Z yet; the next period then starts at the time of
// the previous Z.
QDateTime epoch() {
    return QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
}
// Minutes after 22:00 UTC on one fixed day: zTime(5) is 22:05. Fixed times keep the periods the
// same from run to run.
QDateTime zTime(int minute = 0) {
    return QDateTime(QDate(2026, 3, 1), QTime(22, 0), Qt::UTC).addSecs(60 * minute);
}

// The end of the period is also the time at which the command is issued. Cash management and the
// drawer count keep their defaults, so a test that needs them sets them on the returned command.
GenerateZReportCommand zCommand(const QString& id, const QDateTime& start = epoch(),
                                const QDateTime& end = zTime()) {
    GenerateZReportCommand command;
    command.metadata = CommandMetadata{id, QStringLiteral("D1"), end, std::nullopt, false};
    command.tenantId = kTenant;
    command.locationId = kLocation;
    command.periodStart = start;
    command.periodEnd = end;
    return command;
}

// Holds a reference to the database and builds the repositories on it, so it must not outlive the
// database that the test's run callback receives.
struct Harness {
    explicit Harness(AppDatabase& d)
        : database(d), bus(d), journal(d), audit(d), fiscal(d), ledger(d), outbox(d) {}
    // Builds a new executor per call, so whatever carries over between two calls comes from the
    // database, the bus or the counters. The reset callback does no more than raise the counter.
    CommandResult<QString> runZ(const GenerateZReportCommand& command, bool throwAfterPersist = false) {
        GenerateZReportCommandExecutor executor(
            [this](const QString&) { ++resets; },
            ReportCommandStores{database, journal, audit, fiscal, publisher}, ledger, outbox);
        if (!throwAfterPersist)
            return bus.handler.run(command, executor, {.runInTransaction = true, .requireIdempotency = true});
        // Wraps the real executor to fail after it has done its writing. It implements the
        // post-commit hook as well and passes it on: without that, a hook fired by mistake would
        // go unnoticed, and the checks on prints and resets would pass for the wrong reason.
        struct Throwing : RuntimeCommandExecutor<GenerateZReportCommand, QString>,
                          RuntimeCommandPostCommitHook<GenerateZReportCommand, QString> {
            GenerateZReportCommandExecutor& inner;
            explicit Throwing(GenerateZReportCommandExecutor& e) : inner(e) {}
            CommandResult<QString> execute(const GenerateZReportCommand& c) override {
                // The result is dropped on purpose: what matters is that the report's rows are
                // written in the open transaction before the exception leaves execute.
                inner.execute(c);
                throw std::runtime_error("boom");
            }
            void onCommitted(const GenerateZReportCommand& c, const CommandResult<QString>& r) override {
                inner.onCommitted(c, r);
            }
        } throwing(executor);
        return bus.handler.run(command, throwing, {.runInTransaction = true, .requireIdempotency = true});
    }
    // An X report takes just the stores: no reset callback, cash ledger or outbox, since it closes
    // nothing.
    CommandResult<QString> runX(const GenerateXReportCommand& command) {
        GenerateXReportCommandExecutor executor(
            ReportCommandStores{database, journal, audit, fiscal, publisher});
        return bus.handler.run(command, executor, {.runInTransaction = true, .requireIdempotency = true});
    }
    AppDatabase& database;
    Bus bus;
    ReportJournalRepository journal;
    AuditRepository audit;
    FiscalJournalService fiscal;
    CashDrawerLedgerRepository ledger;
    SyncEventOutboxRepository outbox;
    CountingPublisher publisher;
    int resets = 0;
};

// Row counts of the tables a report writes.
std::vector<qint64> rowCounts(AppDatabase& d) {
    std::vector<qint64> counts;
    // The order is fixed, so two results can be compared element by element. The rollback test
    // expects eight zeros, one for each table here, and a table added to this list needs a longer
    // vector there.
    for (const char* table :
         {"report_journal", "audit_events", "fiscal_journal_entries", "print_documents", "print_journal",
          "sync_event_outbox", "cash_drawer_sessions", "cash_drawer_transactions"})
        counts.push_back(
            d.connection().queryScalar<qint64>(std::string("SELECT count(*) FROM ") + table).value_or(0));
    return counts;
}

// Dereferences the lookup without a check, so call it with the id of a report that was stored,
// after the command has succeeded.
Json storedPayload(AppDatabase& d, const QString& id) {
    return Json::parse(ReportJournalRepository(d).findById(id)->payloadJson.toStdString());
}

TEST(ReportCommandsTest, ZWithCashCloseStoresClosesQueuesAndResetsNumbering) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        DeviceReceiptSequenceRepository sequences(d);
        // The number 2 is where the name "Kassa 2" in the payload comes from. Both sequences are
        // then raised above zero, since the zeros expected at the end would prove nothing if they
        // had started there.
        sequences.configureDeviceNumber(2, kLocation);
        sequences.incrementAndGetSequence(kLocation);
        sequences.incrementAndGetOfflineSequence(kLocation);
        Harness h(d);
        GenerateZReportCommand command = zCommand(QStringLiteral("z1"));
        command.cashDrawerManagementEnabled = true;
        // Counted, to the safe and kept in the drawer, in cents. The last two must add up to the
        // first: 7000 + 3000 = 10000.
        command.cashDrawerZClose = CashDrawerZCloseInput{10000, 7000, 3000};
        const CommandResult<QString> result = h.runZ(command);
        ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
        const Json payload = storedPayload(d, result.value());
        const Json& close = payload["cashDrawerPeriodClose"];
        ASSERT_EQ(close.size(), 7u);
        EXPECT_EQ(close["countedBalanceCents"], 10000);
        // The variance is counted minus expected, so a drawer with too little gives a negative
        // number. The expected balance is read from the payload, which keeps the test free of how
        // the ledger arrives at it.
        EXPECT_EQ(close["varianceCents"].get<qint64>(),
                  10000 - close["expectedClosingBalanceCents"].get<qint64>());
        EXPECT_EQ(payload["deviceName"], "Kassa 2");
        // The back of the object is its last key, so this pins plainText as the member that closes
        // the stored payload.
        EXPECT_EQ(payload.back().get<std::string>(), payload["plainText"].get<std::string>());
        // The printed Z shows the count: counted, to the safe and the float left in the drawer.
        const QString text = QString::fromStdString(payload["plainText"].get<std::string>());
        for (const QString& line :
             {QStringLiteral("Kastelling:"), QStringLiteral(" Geteld in de la                € 100,00"),
              QStringLiteral(" Naar de kluis                   € 70,00"),
              QStringLiteral(" Blijft als wisselgeld liggen    € 30,00")})
            EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(line)) << line.toStdString();

        // The hash covers the payload without its plain text.
        Json hashed = payload;
        hashed.erase("plainText");
        // The hash is recomputed from the stored text after parsing, so it matches only if saving
        // and reading back leave the payload as it was when hashed.
        EXPECT_EQ(reportPayloadHash(hashed),
                  ReportJournalRepository(d).findById(result.value())->payloadHash);

        auto st = d.connection().prepare(
            "SELECT event_type, event_version, idempotency_key FROM sync_event_outbox");
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.read<QString>(0), QStringLiteral("cash.drawer.closed"));
        EXPECT_EQ(st.read<qint64>(1), 1);
        // The key is derived from the report id, so one Z has one fixed key for its cash close.
        EXPECT_EQ(st.read<QString>(2), QStringLiteral("cash-close:") + result.value());

        auto seq = d.connection().prepare(
            "SELECT last_sequence, last_offline_sequence FROM device_receipt_sequences");
        ASSERT_TRUE(seq.step());
        // Both the normal and the offline sequence go back to 0, so the next receipt after a Z
        // starts the numbering again.
        EXPECT_EQ(seq.read<qint64>(0), 0);
        EXPECT_EQ(seq.read<qint64>(1), 0);
        EXPECT_EQ(h.resets, 1);
        EXPECT_EQ(h.publisher.published.size(), 1u);
        EXPECT_EQ(d.connection().queryScalar<qint64>(
                      "SELECT count(*) FROM print_documents WHERE type = 'z_report'"),
                  1);

        // Same command id again: refused by the bus.
        EXPECT_EQ(h.runZ(command).error().code, QStringLiteral("runtime.command_already_executed"));
    });
}

TEST(ReportCommandsTest, RefusalsWriteNothing) {
    struct Case {
        const char* code;
        bool cashManagement;
        bool countRequired;
        std::optional<CashDrawerZCloseInput> count;
        bool earlierZ;
    };
    // The amounts are chosen so that one rule breaks at a time. With -1, 0 and -1 the parts still
    // add up to the count, which leaves the negative amount as the reason; 7000 + 2000 = 9000
    // falls short of 10000. The third case demands a count and gives none, and the last has a Z
    // for the same period before it.
    const std::vector<Case> cases = {
        {"cash_drawer.invalid_amounts", true, false, CashDrawerZCloseInput{-1, 0, -1}, false},
        {"cash_drawer.close_allocation_mismatch", true, false, CashDrawerZCloseInput{10000, 7000, 2000},
         false},
        {"cash_drawer.z_close_required", true, true, std::nullopt, false},
        {"validation.invalid_state", false, false, std::nullopt, true},
    };
    // A new database per case keeps the rows of one case out of the next. A failed ASSERT returns
    // from the lambda alone, so the remaining cases still run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TempAppDatabase db;
        db.run([&](AppDatabase& d) {
            Harness h(d);
            if (c.earlierZ) {
                ASSERT_TRUE(h.runZ(zCommand(QStringLiteral("earlier"))).isSuccess());
            }
            // Taken after the earlier Z, so the rows of that one are part of the starting point
            // and just the refused command is measured.
            const std::vector<qint64> before = rowCounts(d);
            GenerateZReportCommand command = zCommand(QStringLiteral("z"));
            command.cashDrawerManagementEnabled = c.cashManagement;
            command.cashCountRequiredAtClose = c.countRequired;
            command.cashDrawerZClose = c.count;
            const CommandResult<QString> result = h.runZ(command);
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.error().code, QString::fromLatin1(c.code));
            EXPECT_EQ(rowCounts(d), before);
        });
    }
}

// The ids differ, so the bus lets all three commands through and the refusal has to come from the
// check on the period itself.
TEST(ReportCommandsTest, OneZPerPeriodEvenWithFreshCommandIds) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        Harness h(d);
        EXPECT_TRUE(h.runZ(zCommand(QStringLiteral("a"))).isSuccess());
        // Same open period (starting at the epoch), later end: the period was closed already.
        EXPECT_EQ(h.runZ(zCommand(QStringLiteral("b"), epoch(), zTime(5))).error().message,
                  QStringLiteral("Z report already exists for this period."));
        // The next period starts at the first Z's creation time.
        EXPECT_TRUE(h.runZ(zCommand(QStringLiteral("c"), zTime(), zTime(10))).isSuccess());
        // The two are a and c; the refused b left no journal row.
        EXPECT_EQ(
            d.connection().queryScalar<qint64>("SELECT count(*) FROM report_journal WHERE report_type = 'z'"),
            2);
    });
}

TEST(ReportCommandsTest, RolledBackZPrintsNothing) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        Harness h(d);
        const CommandResult<QString> result = h.runZ(zCommand(QStringLiteral("z")), true);
        // The bus catches the exception and returns it as a failed result, so nothing is thrown
        // into the test.
        EXPECT_EQ(result.error().code, QStringLiteral("runtime.unhandled_exception"));
        // The print request and the numbering reset belong to the step after the commit. If
        // execute did them itself, a printed Z could exist without a journal row.
        EXPECT_TRUE(h.publisher.published.empty());
        EXPECT_EQ(h.resets, 0);
        EXPECT_EQ(rowCounts(d), std::vector<qint64>(8, 0));
    });
}

TEST(ReportCommandsTest, XReportJournalsAndPrintsWithoutClosing) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        Harness h(d);
        GenerateXReportCommand command;
        command.metadata =
            CommandMetadata{QStringLiteral("x1"), QStringLiteral("D1"), zTime(), std::nullopt, false};
        command.tenantId = kTenant;
        command.locationId = kLocation;
        command.periodStart = epoch();
        command.periodEnd = zTime();
        // A name of spaces counts as no name: the payload gets null, not the blanks.
        command.locationName = QStringLiteral("  ");
        const CommandResult<QString> result = h.runX(command);
        ASSERT_TRUE(result.isSuccess());
        const Json payload = storedPayload(d, result.value());
        EXPECT_FALSE(payload.contains("cashDrawerPeriodClose"));
        EXPECT_EQ(payload["plainText"].get<std::string>().find("Kastelling:"), std::string::npos);
        EXPECT_TRUE(payload["locationName"].is_null());
        EXPECT_EQ(payload["geparkeerdeBonnen"]["openTafels"]["aantal"], 0);
        EXPECT_EQ(h.publisher.published.size(), 1u);
        EXPECT_EQ(d.connection().queryScalar<QString>("SELECT type FROM audit_events"),
                  QStringLiteral("report.x.generated"));
        EXPECT_EQ(d.connection().queryScalar<QString>("SELECT entry_type FROM fiscal_journal_entries"),
                  QStringLiteral("report_x_generated"));
        // The closing event goes to the outbox with a cash close, so an X report must leave it
        // empty.
        EXPECT_EQ(d.connection().queryScalar<qint64>("SELECT count(*) FROM sync_event_outbox"), 0);
    });
}

TEST(ReportCommandsTest, TheFirstStartNamesHeadTheReportUntilAReceiptConfigurationIsSaved) {
    TempAppDatabase db;
    db.run([&db](AppDatabase& d) {
        LocalPosPresentationPrefsRepository(d).upsertCachedLocationInfo(
            kLocation, QStringLiteral("Café De Hoek"), QStringLiteral("Centrum"));
        ReceiptConfigRepository configs(d, db.folder());
        Harness h(d);
        // Builds the executor here instead of using the Harness, because the receipt
        // configurations have to be passed as an extra store.
        const auto runX = [&](const char* id) {
            GenerateXReportCommand command;
            command.metadata =
                CommandMetadata{QString::fromLatin1(id), QStringLiteral("D1"), zTime(), std::nullopt, false};
            command.tenantId = kTenant;
            command.locationId = kLocation;
            command.periodStart = epoch();
            command.periodEnd = zTime();
            GenerateXReportCommandExecutor executor(
                ReportCommandStores{d, h.journal, h.audit, h.fiscal, h.publisher, &configs});
            const CommandResult<QString> result =
                h.bus.handler.run(command, executor, {.runInTransaction = true, .requireIdempotency = true});
            // EXPECT and not ASSERT: a failed ASSERT does a plain return, which a lambda that
            // returns a value does not allow.
            EXPECT_TRUE(result.isSuccess());
            return storedPayload(d, result.value());
        };

        const Json named = runX("x-names");
        // Without a saved configuration the second cached name serves as the location name, and
        // both names head the report in the order they were stored.
        EXPECT_EQ(named["locationName"], "Centrum");
        EXPECT_EQ(named["header"]["brandLines"], Json::array({"Café De Hoek", "Centrum"}));
        const QString text = named["plainText"].get<QString>();
        EXPECT_TRUE(text.contains(QStringLiteral("Locatie: Centrum"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Café De Hoek"))) << text.toStdString();

        // Once saved, the header line takes the place of both cached names, in the heading and in
        // locationName alike.
        configs.save(
            ReceiptConfig::empty(kLocation, kTenant).copyWith({.headerLines = QStringList{"De Hoek"}}));
        const Json branded = runX("x-branded");
        EXPECT_EQ(branded["locationName"], "De Hoek");
        EXPECT_EQ(branded["header"]["brandLines"], Json::array({"De Hoek"}));
    });
}

TEST(ReportCommandsTest, Footnote) {
    // The fixed footnote has two lines, hence one line break. A blank remark adds no third line,
    // and a real one is trimmed before it goes on a line of its own.
    EXPECT_EQ(_zVoetnoot(QStringLiteral("   ")).count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(_zVoetnoot(QStringLiteral(" Kassa 3 niet bereikt "))
                    .endsWith(QStringLiteral("\nKassa 3 niet bereikt")));
}

} // namespace report_commands_test
