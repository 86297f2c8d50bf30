// The lookup indexes of the paths that run often: older files get them at opening, and the queries of
// those paths use them (read from the statements the stores really run, through EXPLAIN QUERY PLAN).

#include "schema_files.h"

#include "core/database/migration/schema_indexes.h"
#include "core/database/sql/connection.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/journals/fiscal_journal_repository.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/use_cases/cash_drawer/cash_drawer_management_query.h"
#include "core/use_cases/reporting/parked_orders_report_summary.h"
#include "core/use_cases/reporting/sales_dashboard_query.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "support/temp_database.h"

#include <QDateTime>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

using namespace venquil;

namespace hot_path_index_test {

using namespace venquil::testing;

// Collects the SQL text of every statement the connection starts while it lives.
class StatementCapture {
public:
    // SQLite keeps one trace callback per connection, so a capture replaces whatever was set
    // before, and two captures on one connection cannot be nested. It is given the raw address of
    // this object, which must therefore stay where it is.
    explicit StatementCapture(sql::Connection& connection) : _handle(connection.handle()) {
        sqlite3_trace_v2(_handle, SQLITE_TRACE_STMT, &StatementCapture::onStatement, this);
    }
    // A mask of 0 with no callback ends the tracing. This has to happen before the object is gone,
    // since SQLite would otherwise call into freed memory, and the connection must still be open
    // at this point.
    ~StatementCapture() { sqlite3_trace_v2(_handle, 0, nullptr, nullptr); }
    // A copy would collect nothing, as SQLite knows the first object's address only, and its
    // destructor would end the tracing for the first one.
    StatementCapture(const StatementCapture&) = delete;
    StatementCapture& operator=(const StatementCapture&) = delete;

    // The reference lives no longer than the capture; copy the list to use it afterwards.
    const std::vector<std::string>& statements() const { return _statements; }

private:
    // Static, because SQLite calls it through a plain C function pointer; self is the object
    // passed at registration. For this event the third argument is the prepared statement.
    static int onStatement(unsigned, void* self, void* statement, void*) {
        // sqlite3_sql gives the text with its ? marks and not with the bound values, so it can be
        // prepared again later. It can be null, and such a statement is skipped.
        if (const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement)))
            static_cast<StatementCapture*>(self)->_statements.emplace_back(text);
        return 0;
    }
    // Borrowed from the connection, never closed here.
    sqlite3* _handle;
    std::vector<std::string> _statements;
};

// The plan's detail lines, each followed by " ; ", so an index name in it is always followed by a space.
std::string queryPlan(sql::Connection& connection, const std::string& statement) {
    // EXPLAIN QUERY PLAN compiles the statement without running it, so an UPDATE or DELETE can be
    // planned without changing a row. The statement's parameters stay unbound.
    auto plan = connection.prepare("EXPLAIN QUERY PLAN " + statement);
    std::string text;
    // Field 3 of a plan row is its readable detail; the fields before it only number the steps.
    while (plan.step())
        text += plan.read<QString>(3).toStdString() + " ; ";
    return text;
}

// Looks for the table as a whole word, so that "orders" is not found inside a longer name. A plain
// name may be followed by a space or a line end, a quoted one needs a space on both sides. A name
// followed directly by a comma or a bracket is not found.
bool mentionsTable(const std::string& statement, const std::string& table) {
    for (const std::string& form : {" " + table + " ", " \"" + table + "\" ", " " + table + "\n"}) {
        // The added line end lets a name that closes the statement match the third form: "DELETE
        // FROM orders" is searched as "DELETE FROM orders\n".
        if ((statement + "\n").find(form) != std::string::npos)
            return true;
    }
    return false;
}

// Statements that look rows up (the inserts of a path are not planned).
bool reads(const std::string& statement) {
    // Six letters is the length of all three words. Trimming comes first because a statement's
    // text may begin with a line break or indentation. A statement that begins with WITH is not
    // counted as a read.
    const std::string head = QString::fromStdString(statement).trimmed().left(6).toLower().toStdString();
    return head == "select" || head == "update" || head == "delete";
}

// One fixed moment for all the calls, so that each run passes the same arguments.
const QDateTime kIndexTestTime = QDateTime::fromSecsSinceEpoch(1765790527, Qt::UTC);

TEST(HotPathIndexes, AnOlderFileWithoutThemGetsThemAtOpening) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        // Turns the new file into an older one. There is no IF EXISTS, so the loop also fails if a
        // new file lacks one of these indexes.
        for (const HotPathIndex& index : hotPathIndexes())
            d.connection().exec(std::string("DROP INDEX ") + index.name);
        // One sample to show that the drops took effect; without them the check after reopening
        // would prove nothing.
        EXPECT_EQ(
            d.connection().queryScalar<qint64>(
                "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'idx_sales_created_at'"),
            0);
    });
    temp.reopen();
    temp.run([](AppDatabase& d) {
        // Written out by hand and not taken from hotPathIndexes(), so an index that disappears
        // from there is still missed here.
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"idx_print_journal_status_created", "print_journal"},
            {"idx_print_journal_created", "print_journal"},
            {"idx_orders_status_updated", "orders"},
            {"idx_orders_location_updated", "orders"},
            {"idx_sale_lines_sale_id", "sale_lines"},
            {"idx_sale_payments_sale_id", "sale_payments"},
            {"idx_payment_attempts_sale_id", "payment_attempts"},
            {"idx_cash_drawer_tx_session", "cash_drawer_transactions"},
            {"idx_sales_created_at", "sales"},
            {"idx_print_documents_reference", "print_documents"},
            {"idx_fiscal_journal_location_created", "fiscal_journal_entries"},
            {"idx_products_main_grid", "products"},
        };
        // Compares the table and not just the presence, so the right name on the wrong table fails
        // too. A missing index reads as empty text and is reported by name.
        for (const auto& [index, table] : expected) {
            EXPECT_EQ(d.connection()
                          .queryScalar<QString>(
                              "SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?",
                              QString::fromStdString(index))
                          .value_or(QString())
                          .toStdString(),
                      table)
                << index;
        }
        // The receipt-number search must keep its own index: no sales index that leads with the location
        // and orders by time.
        EXPECT_EQ(d.connection().queryScalar<qint64>(
                      "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'sales' AND "
                      "sql LIKE '%tenant_id, location_id, created_at%'"),
                  0);
    });
}

TEST(HotPathIndexes, AFailingIndexIsLoggedAndTheFileStillOpens) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        // The index has to go first to free its name. Tables and indexes share one set of names in
        // SQLite, so with a table under this name the CREATE INDEX fails, even with IF NOT EXISTS.
        d.connection().exec("DROP INDEX idx_print_documents_reference");
        // A name taken by another kind of object makes the statement fail.
        d.connection().exec("CREATE TABLE idx_print_documents_reference (x INTEGER)");
    });
    temp.reopen();
    // Cleared before the job that opens the file again: lines from the first opening are gone, and
    // the line looked for below can only come from the second.
    PilotDiag::clearForTests();
    temp.run([](AppDatabase& d) {
        // The failed index does not hold up the rest of the opening: the job runs and the file is
        // at its version.
        EXPECT_EQ(d.connection().queryScalar<qint64>("PRAGMA user_version;"), 142);
        EXPECT_EQ(d.connection().queryScalar<qint64>(
                      "SELECT count(*) FROM sqlite_master WHERE name = 'idx_sales_created_at'"),
                  1);
    });
    // Matches the fixed part of the line only; the reason after the colon is left open.
    EXPECT_TRUE(logHas(QStringLiteral("[schema] index idx_print_documents_reference niet aan te maken: ")));
}

// Each path's statements on its table, as the store runs them, search through the index named; where
// marked, the index also gives their order.
TEST(HotPathIndexes, TheQueriesOfThePathsThatRunOftenUseTheirIndex) {
    // One path to check: call makes the store run its statements, table and marker pick out those
    // that matter, and index is the name their plans must show. What the call returns is ignored.
    struct Case {
        const char* path;
        std::string table;
        std::string marker; // a piece of the statement's own text that picks it among the path's statements
        std::string index;
        std::function<void(AppDatabase&)> call;
        bool inIndexOrder = false; // the index also gives the order: no sort of the rows found
    };
    const QString t = QStringLiteral("tenant-1");
    const QString l = QStringLiteral("loc-1");
    // A marker has to match the SQL as it is written, with its quotes, spaces and ? marks. On
    // orders, for example, "status = ?" picks the list by one status and "status IN ('parked',
    // 'open')" the report. If several statements of a path match, each of them must use the index.
    const std::vector<Case> cases = {
        {"print retries", "print_journal", "status IN", "idx_print_journal_status_created",
         [](AppDatabase& d) { PrintJournalRepository(d).listUnprinted(); }},
        {"print retries of some document types", "print_journal", "status IN",
         "idx_print_journal_status_created",
         [](AppDatabase& d) {
             PrintJournalRepository(d).listUnprintedOfTypes({QStringLiteral("receipt")}, 20);
         }},
        {"interrupted tickets", "print_journal", "status IN", "idx_print_journal_status_created",
         [](AppDatabase& d) {
             PrintJournalRepository(d).listPrintingOfTypes({QStringLiteral("order_ticket")});
         }},
        {"print management", "print_journal", "ORDER BY created_at DESC", "idx_print_journal_created",
         [](AppDatabase& d) { PrintJournalRepository(d).listLatest(50); }},
        {"parked orders", "orders", "status = ?", "idx_orders_status_updated",
         [&](AppDatabase& d) {
             OrderFoundationRepository(d).listByStatus(t, l, QStringLiteral("parked"), 50);
         }},
        {"latest orders", "orders", "updated_at DESC", "idx_orders_location_updated",
         [&](AppDatabase& d) { OrderFoundationRepository(d).listLatest(t, l, 50); }, true},
        {"a deep page of the change feed", "masterdata_changelog", "(changed_at, id) > (?, ?)",
         "idx_masterdata_changelog_feed",
         [&](AppDatabase& d) {
             // The time and the id are the position to go on from. Compared as a pair, they let
             // SQLite seek to that position in the index instead of stepping over all earlier
             // rows.
             MasterdataChangelogRepository(d).listFeedPage(t, kIndexTestTime, QStringLiteral("row-9"), 200);
         },
         true},
        {"sale lines", "sale_lines", "sale_id", "idx_sale_lines_sale_id",
         [](AppDatabase& d) { SalesRepository(d).listSaleLines(QStringLiteral("s1")); }},
        {"sale payments", "sale_payments", "sale_id", "idx_sale_payments_sale_id",
         [](AppDatabase& d) { SalesRepository(d).listSalePayments(QStringLiteral("s1")); }},
        {"attempts of a sale", "payment_attempts", "sale_id = ?", "idx_payment_attempts_sale_id",
         [](AppDatabase& d) {
             PaymentAttemptRepository(d).listBySaleIdAndStatus(QStringLiteral("s1"),
                                                               QStringLiteral("completed"));
         }},
        {"attempts of an order get their sale", "payment_attempts", "order_id = ?",
         "idx_payment_attempts_order_id",
         [](AppDatabase& d) {
             PaymentAttemptRepository(d).assignSaleIdForOrder(QStringLiteral("o1"), QStringLiteral("s1"),
                                                              kIndexTestTime);
         }},
        {"drawer session movements", "cash_drawer_transactions", "session_id IN",
         "idx_cash_drawer_tx_session",
         [&](AppDatabase& d) {
             // Gives the query below a session whose movements it can look up. The row stays in
             // the file for the cases after this one.
             CashDrawerLedgerRepository(d).startCashDrawerSession(QStringLiteral("c1"), t, l, std::nullopt,
                                                                  kIndexTestTime, 1000);
             CashDrawerManagementQuery(d).load(l, t);
         }},
        {"latest sales", "sales", "\"location_id\" = ? ORDER BY", "idx_sales_created_at",
         [&](AppDatabase& d) { SalesRepository(d).listRecentSales(t, l, 20); }},
        // A number comes back after every Z: the newest sales of it are read in the index's order.
        {"receipt-number search", "sales", "receipt_number\" = ?", "idx_sales_receipt_created",
         [&](AppDatabase& d) { SalesRepository(d).listByReceiptNumber(t, l, 42); }, true},
        {"newest documents of print management", "print_documents", "ORDER BY created_at DESC",
         "idx_print_documents_created", [](AppDatabase& d) { PrintDocumentRepository(d).listLatest(600); }},
        {"a period's receipt prints", "print_documents", "type IN", "idx_print_documents_created",
         [&](AppDatabase& d) {
             SalesDashboardLoadInput input;
             // A period of one day that ends at the fixed test time.
             input.bounds = {kIndexTestTime.addDays(-1), kIndexTestTime};
             input.tenantId = t;
             input.locationId = l;
             input.cashDrawerManagementEnabled = true;
             SalesDashboardQuery(d).load(input);
         }},
        // The closing page's register line after a Z: the newest sale is the first row of the index.
        {"the last sale ever", "sales", "ORDER BY s.created_at DESC LIMIT 1", "idx_sales_created_at",
         [&](AppDatabase& d) {
             // The same load as for the receipt prints, but with the drawer setting left at its
             // default. The marker singles out the statement that reads one newest sale.
             SalesDashboardLoadInput input;
             input.bounds = {kIndexTestTime.addDays(-1), kIndexTestTime};
             input.tenantId = t;
             input.locationId = l;
             SalesDashboardQuery(d).load(input);
         },
         true},
        {"a period's drawer movements", "cash_drawer_transactions", "occurred_at >= ?",
         "idx_cash_drawer_tx_occurred",
         [&](AppDatabase& d) {
             SalesDashboardLoadInput input;
             input.bounds = {kIndexTestTime.addDays(-1), kIndexTestTime};
             input.tenantId = t;
             input.locationId = l;
             input.cashDrawerManagementEnabled = true;
             SalesDashboardQuery(d).load(input);
         }},
        {"the outbox's last error", "sync_event_outbox", "last_error IS NOT NULL",
         "idx_sync_event_outbox_last_error",
         [](AppDatabase& d) { SyncEventOutboxRepository(d).readDiagnostics(); }, true},
        {"the outbox's last delivery", "sync_event_outbox", "coalesce(last_attempt_at",
         "idx_sync_event_outbox_attempt",
         [](AppDatabase& d) { SyncEventOutboxRepository(d).readDiagnostics(); }, true},
        {"open and parked orders of a report", "orders", "status IN ('parked', 'open')",
         "idx_orders_status_updated",
         [&](AppDatabase& d) {
             ParkedOrdersReportSummaryQuery(d, OrderTotalsCalculator::instance()).load(l, t);
         }},
        {"latest document of a sale", "print_documents", "reference_id = ?", "idx_print_documents_reference",
         [](AppDatabase& d) {
             PrintDocumentRepository(d).findLatestByReferenceIdAndType(QStringLiteral("receipt"),
                                                                       QStringLiteral("s1"));
         }},
        {"fiscal entries of a period", "fiscal_journal_entries", "created_at <= ?",
         "idx_fiscal_journal_location_created",
         [&](AppDatabase& d) {
             FiscalJournalRepository(d).listVoorLocatie(l, t, kIndexTestTime, kIndexTestTime.addDays(-1));
         },
         true},
        {"products of the sales screen", "products", "show_on_main_grid\" = 1", "idx_products_main_grid",
         [&](AppDatabase& d) { ProductRepository(d).listShownOnMainGrid(t, l); }},
        {"prices of the sales screen's products", "product_prices", "json_each",
         "idx_product_prices_product_id",
         [](AppDatabase& d) {
             // The plan has to seek the prices by product for the ids that json_each unrolls, and
             // not read through the whole price table.
             ProductPriceRepository(d).listActiveOf({QStringLiteral("p1"), QStringLiteral("p2")});
         }},
        {"fiscal chain head", "fiscal_journal_entries", "ORDER BY sequence_no DESC",
         "idx_fiscal_journal_chain_position",
         [&](AppDatabase& d) { FiscalJournalRepository(d).findLatest(QStringLiteral("device-1"), l, t); }},
    };
    // One file serves all the cases, so rows written by one path are there for the next.
    TempAppDatabase temp;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        temp.run([&](AppDatabase& d) {
            std::vector<std::string> statements;
            {
                // The inner scope ends the tracing before any plan is asked for. The list is
                // copied out within it because it goes away with the capture.
                StatementCapture capture(d.connection());
                k.call(d);
                statements = capture.statements();
            }
            // Counts the statements that were really compared. If a store's SQL changes and the
            // marker no longer fits, the loop checks nothing, and the count of 0 fails the case
            // instead of letting it pass.
            int checked = 0;
            for (const std::string& statement : statements) {
                if (!reads(statement) || !mentionsTable(statement, k.table) ||
                    statement.find(k.marker) == std::string::npos)
                    continue;
                // Planned within the same job, because the connection may only be used on the
                // worker.
                const std::string plan = queryPlan(d.connection(), statement);
                // Matches "USING INDEX" as well as "USING COVERING INDEX". The space after the
                // name keeps a longer index name that starts the same from passing.
                EXPECT_NE(plan.find("INDEX " + k.index + " "), std::string::npos) << statement << "\n"
                                                                                  << plan;
                // SQLite reports a separate sort as "USE TEMP B-TREE FOR ORDER BY". Without that
                // line the rows leave the index in the order asked for, so a LIMIT can stop early.
                if (k.inIndexOrder) {
                    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << statement << "\n" << plan;
                }
                ++checked;
            }
            EXPECT_GT(checked, 0) << "no statement on " << k.table;
        });
    }
}

} // namespace hot_path_index_test
