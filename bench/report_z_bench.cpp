// The figures of one open period of 100 000 finalized sales (3 lines and 1-2 payments each, 10 tax rates and
// revenue groups, some gift-card, deposit and return lines): SalesDashboardQuery::load against the raw
// floor (the same figures as plain SQLite aggregates over the same file), and the whole Z command through
// the command bus on that file (its rows removed again between runs, outside the timing).

#include "core/audit/audit_repository.h"
#include "core/commands/command_idempotency_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/commands/runtime_transaction_repository.h"
#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/printing/print_request_publisher.h"
#include "core/repositories/journals/report_journal_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/report_commands/report_commands.h"
#include "core/use_cases/reporting/sales_dashboard_query.h"

#include <QTemporaryDir>

#include "raw_insert.h"
#include "support/bench_application.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

using namespace venquil;
using namespace venquil::bench;

namespace report_z_bench {

// Also the count that BM_SalesDashboardQuery expects back, and through period() it sets the end of
// the period.
constexpr int kSales = 100000;
// The raw floor spells this value and the location out again inside its SQL text; a change here
// has to be made there too, or the floor matches no sales.
const QString kTenant = QStringLiteral("bench-tenant");
const QString kLocation = QStringLiteral("bench-location");
const QDateTime kStart = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);

// Runs from the epoch to 10 seconds past kSales. Sales are one second apart from kStart, the last
// at kStart + 99 999 s, so all of them fall before the exclusive end at kStart + 100 010 s.
SalesReportPeriodBounds period() {
    return {QDateTime::fromSecsSinceEpoch(0, Qt::UTC), kStart.addSecs(kSales + 10)};
}

// The register file, built once per process in a temporary folder.
struct ReportFile {
    // Declared before the database because members are destroyed in reverse order: the database
    // goes first, and only then the folder with its file.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> database;

    ReportFile() {
        database = std::make_unique<AppDatabase>([this] { return dir.path(); });
        // run() hands back a future. The wait at the end of this statement keeps the constructor
        // from returning before the rows are in.
        database
            ->run([](AppDatabase& d) {
                auto& c = d.connection();
                // One transaction around all 533 344 inserts. In SQLite's autocommit mode each
                // insert would be a transaction of its own, which would make the set-up far
                // slower.
                c.transaction([&] {
                    // Rates t0 to t9 run from 0 to 900 basis points in steps of 100. The sale
                    // lines below repeat the same 100 * k next to the id, so the two must change
                    // together.
                    for (int r = 0; r < 10; ++r) {
                        auto tax = c.prepare(
                            "INSERT INTO tax_rates (id, tenant_id, name, rate_bps, price_includes_tax, "
                            "is_active, version, source, created_at, updated_at) VALUES (?, ?, ?, ?, "
                            "1, 1, 1, 'local', 0, 0)");
                        tax.bindAll(QStringLiteral("t%1").arg(r), kTenant, QStringLiteral("Tarief %1").arg(r),
                                    qint64(100 * r));
                        tax.step();
                    }
                    // This statement and the two after it are prepared once and reused for every
                    // row. The values given to bindAll follow the order of the question marks, so
                    // a new column needs its value at the same position.
                    auto sale = c.prepare("INSERT INTO sales (id, tenant_id, location_id, order_id, "
                                          "sale_type, status, settlement_type, "
                                          "payment_status, subtotal_cents, tax_cents, total_cents, "
                                          "change_cents, currency_code, "
                                          "created_at, version, source) VALUES (?, ?, ?, ?, ?, 'finalized', "
                                          "'immediate', ?, ?, ?, ?, "
                                          "?, 'EUR', ?, 1, 'local')");
                    auto line =
                        c.prepare("INSERT INTO sale_lines (id, sale_id, source_order_line_id, product_id, "
                                  "line_type, name, "
                                  "quantity, unit_price_cents, total_cents, tax_rate_id, revenue_group_id, "
                                  "tax_rate_percent_basis_points, is_weight_line) VALUES (?, ?, ?, ?, ?, ?, "
                                  "?, ?, ?, ?, ?, ?, 0)");
                    auto payment =
                        c.prepare("INSERT INTO sale_payments (id, sale_id, payment_method_id, amount_cents, "
                                  "currency_code, payment_status, created_at) VALUES (?, ?, ?, ?, 'EUR', "
                                  "'paid', ?)");
                    for (int n = 0; n < kSales; ++n) {
                        const QString id = QStringLiteral("s%1").arg(n);
                        // Every 50th sale is a return, 2 000 in all. Its sign turns the sale, line
                        // and payment amounts negative, while the line quantity stays 1.
                        const bool isReturn = n % 50 == 0;
                        const qint64 sign = isReturn ? -1 : 1;
                        // SQLite refuses new bindings on a statement that has been stepped and not
                        // reset, so each reuse starts with a reset.
                        sale.reset();
                        sale.bindAll(id, kTenant, kLocation, QStringLiteral("o%1").arg(n),
                                     isReturn ? QStringLiteral("retour") : QStringLiteral("normal"),
                                     QStringLiteral("paid"), sign * 1000, sign * 210, sign * 1210, qint64(0),
                                     kStart.addSecs(n));
                        sale.step();
                        for (int l = 0; l < 3; ++l) {
                            // Gives the three lines of a sale three neighbouring rates and revenue
                            // groups, wrapping at 10: sale 19 gets 9, 0 and 1. Each rate and each
                            // group ends up with 30 000 lines.
                            const int k = (n + l) % 10;
                            // The special types sit on different lines, so one never hides the
                            // other: sale 0 has a product, a deposit and a gift card. Over the
                            // whole file that makes 1 031 gift-card and 1 124 deposit lines.
                            const QString type = n % 97 == 0 && l == 2   ? QStringLiteral("gift_card")
                                                 : n % 89 == 0 && l == 1 ? QStringLiteral("deposit")
                                                                         : QStringLiteral("product");
                            line.reset();
                            // Product number and article name come from the same formula, so a
                            // product has one name throughout. Sale 43 gives 301 % 300, hence p1,
                            // p2 and p3; all 300 products occur.
                            line.bindAll(QStringLiteral("%1-%2").arg(id).arg(l), id, QStringLiteral("ol"),
                                         QStringLiteral("p%1").arg((n * 7 + l) % 300), type,
                                         QStringLiteral("Artikel %1").arg((n * 7 + l) % 300), 1.0,
                                         qint64(404), sign * 333, QStringLiteral("t%1").arg(k),
                                         QStringLiteral("rg%1").arg(k), qint64(100 * k));
                            line.step();
                        }
                        // Every third sale is split over cash and card, the others are cash only.
                        // 1210 divides evenly by 2, so two payments of 605 still add up to the
                        // sale total; another total or a split in three could lose cents in the
                        // integer division.
                        const int payments = n % 3 == 0 ? 2 : 1;
                        for (int p = 0; p < payments; ++p) {
                            payment.reset();
                            payment.bindAll(QStringLiteral("%1-p%2").arg(id).arg(p), id,
                                            p == 0 ? QStringLiteral("cash") : QStringLiteral("card"),
                                            sign * 1210 / payments, kStart.addSecs(n));
                            payment.step();
                        }
                    }
                });
            })
            .waitForFinished();
    }
    // Lets the raw floor open the very file that AppDatabase works on, through a connection of its
    // own.
    QString filePath() const { return dir.filePath(QString::fromLatin1(AppDatabase::kFileName)); }
};

// The first benchmark to call this pays for building the file, and the later ones share it. Each
// calls it ahead of its timing loop, so the building is not measured. Whatever a benchmark writes
// to the file is seen by the next one.
ReportFile& reportFile() {
    static ReportFile& file = bench::keptToTheEnd(new ReportFile());
    return file;
}

// Names the same tenant, location and period as the seeded rows and the raw floor, which is what
// makes the two timings comparable.
SalesDashboardLoadInput loadInput() {
    SalesDashboardLoadInput input;
    input.bounds = period();
    input.deviceId = QStringLiteral("bench-device");
    input.locationId = kLocation;
    input.tenantId = kTenant;
    return input;
}

void BM_SalesDashboardQuery(benchmark::State& state) {
    runOrSkip(state, [&] {
        ReportFile& file = reportFile();
        qint64 sales = 0;
        // result() blocks until the job is done, so each iteration measures one complete load,
        // including the hand-over to the database and back.
        for (auto _ : state)
            sales = file.database
                        ->run([](AppDatabase& d) {
                            return SalesDashboardQuery(d).load(loadInput()).totals.aantalVerkopen;
                        })
                        .result();
        // Guards against timing a query that misses rows. Returns are expected in the count as
        // well: without them it would be 98 000 and the benchmark would fail here.
        if (sales != kSales)
            throw RawSqliteError("the query counted " + std::to_string(sales) + " sales");
    });
}
BENCHMARK(BM_SalesDashboardQuery)->Unit(benchmark::kMillisecond);

// The floor: the same totals, tax rows, revenue groups, articles and payments as plain aggregates.
void BM_SalesDashboardRawFloor(benchmark::State& state) {
    runOrSkip(state, [&] {
        ReportFile& file = reportFile();
        sqlite3* db = openChecked(file.filePath().toStdString());
        // Appended directly after WHERE in every query, hence the leading space. The alias s has
        // to stay the name of the sales table in each of them.
        const std::string where = " s.tenant_id = 'bench-tenant' AND s.location_id = 'bench-location' AND "
                                  "s.status = 'finalized' AND s.created_at >= 0 AND s.created_at < " +
                                  std::to_string(period().endExclusive.toSecsSinceEpoch());
        // Five separate statements, each selecting the period's sales anew; the last four join
        // from there to the lines or the payments.
        const std::vector<std::string> queries = {
            "SELECT count(*), sum(subtotal_cents), sum(tax_cents), sum(total_cents), sum(tip_cents), "
            "sum(change_cents) FROM sales s WHERE" +
                where,
            "SELECT l.tax_rate_id, sum(l.total_cents), sum(l.quantity) FROM sales s JOIN sale_lines l ON "
            "l.sale_id "
            "= s.id WHERE" +
                where + " GROUP BY l.tax_rate_id",
            "SELECT l.revenue_group_id, sum(l.total_cents), sum(l.quantity) FROM sales s JOIN sale_lines l "
            "ON "
            "l.sale_id = s.id WHERE" +
                where + " GROUP BY l.revenue_group_id",
            "SELECT l.product_id, l.line_type, sum(l.total_cents), sum(l.quantity) FROM sales s JOIN "
            "sale_lines l "
            "ON l.sale_id = s.id WHERE" +
                where + " GROUP BY l.product_id, l.line_type",
            "SELECT p.payment_method_id, sum(p.amount_cents) FROM sales s JOIN sale_payments p ON p.sale_id "
            "= s.id "
            "WHERE" +
                where + " GROUP BY p.payment_method_id",
        };
        std::int64_t rows = 0;
        for (auto _ : state) {
            for (const std::string& sql : queries) {
                // Constructed anew for each query in each iteration, so its set-up counts towards
                // the floor and not just the reading of rows.
                RawStatement statement(db, sql);
                rows += statement.run();
            }
        }
        // sqlite3_close refuses while statements on the connection are unfinalised. Every
        // RawStatement has gone out of scope by this point.
        sqlite3_close(db);
        benchmark::DoNotOptimize(rows);
    });
}
BENCHMARK(BM_SalesDashboardRawFloor)->Unit(benchmark::kMillisecond);

// Takes the print request of the Z command and does nothing with it, so no printing enters the
// measurement.
struct NoPrinter : PrintRequestPublisher {
    void emitPrintRequested(const QString&, bool) override {}
};

// The whole Z through the bus; what it wrote is removed again outside the timing.
void BM_ZReportCommand(benchmark::State& state) {
    runOrSkip(state, [&] {
        ReportFile& file = reportFile();
        // The bench function runs more than once per process (to find its iteration count), on the same
        // file: every command gets an id of its own, or the bus refuses it as already executed.
        static qint64 n = 0;
        for (auto _ : state) {
            // Copied into the job by value. As the counter is static, a call that ended with
            // bench-z-1 is followed by one that starts at bench-z-2.
            const qint64 run = ++n;
            const std::string failure =
                file.database
                    ->run([run](AppDatabase& d) {
                        // The repositories, the bus and the executor are built inside the job for
                        // every command, so their construction is timed too. The bus is declared
                        // after the two repositories it is given and is therefore destroyed before
                        // them.
                        RuntimeTransactionRepository transactions(d);
                        CommandIdempotencyRepository idempotency(d);
                        RuntimeCommandHandler bus(transactions, idempotency);
                        ReportJournalRepository journal(d);
                        AuditRepository audit(d);
                        FiscalJournalService fiscal(d);
                        CashDrawerLedgerRepository ledger(d);
                        SyncEventOutboxRepository outbox(d);
                        NoPrinter printer;
                        GenerateZReportCommand command;
                        // The command carries the period's end as its time instead of the clock,
                        // so runs differ only in their id.
                        command.metadata = CommandMetadata{QStringLiteral("bench-z-%1").arg(run),
                                                           QStringLiteral("bench-device"),
                                                           period().endExclusive, std::nullopt, false};
                        command.tenantId = kTenant;
                        command.locationId = kLocation;
                        command.periodStart = period().start;
                        command.periodEnd = period().endExclusive;
                        GenerateZReportCommandExecutor executor(
                            {}, ReportCommandStores{d, journal, audit, fiscal, printer}, ledger, outbox);
                        const auto result = bus.run(command, executor, {.runInTransaction = true});
                        // An empty string stands for success. A failure travels out of the job as
                        // text and is raised only after the clean-up below.
                        return result.isSuccess()
                                   ? std::string()
                                   : (result.error().code + QStringLiteral(": ") + result.error().message)
                                         .toStdString();
                    })
                    .result();
            // The clean-up is also waited for while the timer stands still; otherwise the deletes
            // could run into the next measured command.
            state.PauseTiming();
            file.database
                ->run([](AppDatabase& d) {
                    // Emptying whole tables is enough because the seed puts nothing in these six.
                    // If the command starts writing to another table, add it here, or its rows
                    // pile up and later iterations work on a fuller file than the first.
                    for (const char* table : {"report_journal", "audit_events", "fiscal_journal_entries",
                                              "print_documents", "print_journal", "sync_event_outbox"})
                        d.connection().execute(std::string("DELETE FROM ") + table);
                })
                .waitForFinished();
            // Comes before the failure check, so every pause is matched by a resume even when the
            // throw leaves the loop.
            state.ResumeTiming();
            if (!failure.empty())
                throw RawSqliteError("the Z command failed: " + failure);
        }
    });
}
BENCHMARK(BM_ZReportCommand)->Unit(benchmark::kMillisecond);

} // namespace report_z_bench
