// The queries of the paths that run often (print retries every 20 s, print management, parked orders, a
// sale's lines and payments, the drawer screen, the latest sales and documents, a fiscal period) on a file
// of earlier real finalizations (a fiscal day both whole and as chain positions): /0 without the lookup
// indexes made at opening (a file of an older build), /1 with them. The receipt-number search is the guard
// that must not get slower.

#include "core/database/app_database.h"
#include "core/database/migration/schema_indexes.h"
#include "core/database/sql/connection.h"
#include "core/repositories/journals/fiscal_journal_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/use_cases/cash_drawer/cash_drawer_management_query.h"

#include <QTemporaryDir>

#include "raw_insert.h"
#include "support/register_fixture.h"

#include <benchmark/benchmark.h>

using namespace venquil;
using namespace venquil::bench;

namespace hot_query_bench {

// A sale from the middle of the file.
QString middleSaleId() {
    return QStringLiteral("sale-%1").arg(-earlierFinalizations() / 2);
}

using HotQuery = std::size_t (*)(AppDatabase&);

void BM_HotQuery(benchmark::State& state, HotQuery query) {
    runOrSkip(state, [&] {
        QTemporaryDir dir;
        copyOfEarlierSalesFile(dir);
        AppDatabase database([&] { return dir.path(); });
        const bool withIndexes = state.range(0) == 1;
        database
            .run([&](AppDatabase& d) {
                if (!withIndexes) {
                    for (const HotPathIndex& index : hotPathIndexes())
                        d.connection().exec(std::string("DROP INDEX IF EXISTS ") + index.name);
                }
                std::size_t rows = query(d); // warms the page cache and the stores' one-time set-up
                for (auto _ : state)
                    benchmark::DoNotOptimize(rows = query(d));
                state.counters["rows"] = static_cast<double>(rows);
            })
            .waitForFinished();
    });
}

std::size_t printRetries(AppDatabase& d) {
    return PrintJournalRepository(d).listUnprinted().size();
}
std::size_t interruptedTickets(AppDatabase& d) {
    return PrintJournalRepository(d)
        .listPrintingOfTypes({QStringLiteral("order_ticket"), QStringLiteral("receipt")})
        .size();
}
std::size_t printManagement(AppDatabase& d) {
    return PrintJournalRepository(d).listLatest(100).size();
}
std::size_t parkedOrders(AppDatabase& d) {
    return OrderFoundationRepository(d)
        .listByStatus(kBenchTenant, kBenchLocation, QStringLiteral("parked"), 50)
        .size();
}
std::size_t latestOrders(AppDatabase& d) {
    return OrderFoundationRepository(d).listLatest(kBenchTenant, kBenchLocation, 50).size();
}
std::size_t saleLines(AppDatabase& d) {
    return SalesRepository(d).listSaleLines(middleSaleId()).size();
}
std::size_t salePayments(AppDatabase& d) {
    return SalesRepository(d).listSalePayments(middleSaleId()).size();
}
std::size_t attemptsOfSale(AppDatabase& d) {
    return PaymentAttemptRepository(d)
        .listBySaleIdAndStatus(middleSaleId(), QStringLiteral("completed"))
        .size();
}
std::size_t drawerScreen(AppDatabase& d) {
    return CashDrawerManagementQuery(d).load(kBenchLocation, kBenchTenant).movements.size();
}
std::size_t recentSales(AppDatabase& d) {
    return SalesRepository(d).listRecentSales(kBenchTenant, kBenchLocation, 50).size();
}
std::size_t receiptSearch(AppDatabase& d) {
    return SalesRepository(d)
        .listByReceiptNumber(kBenchTenant, kBenchLocation, earlierFinalizations() / 2)
        .size();
}
std::size_t latestReceiptDocument(AppDatabase& d) {
    return PrintDocumentRepository(d)
                   .findLatestByReferenceIdAndType(QStringLiteral("receipt"), middleSaleId())
                   .has_value()
               ? 1
               : 0;
}
std::size_t fiscalDay(AppDatabase& d) {
    return FiscalJournalRepository(d)
        .listVoorLocatie(kBenchLocation, kBenchTenant, kBenchTime.addDays(-1), kBenchTime.addDays(-2))
        .size();
}

// The same day read as a location's journal supplement needs it: chain positions, with the payloads of
// returns and cash movements only.
std::size_t fiscalDayPositions(AppDatabase& d) {
    return FiscalJournalRepository(d)
        .listPositiesVoorLocatie(
            kBenchLocation, kBenchTenant, kBenchTime.addDays(-1), kBenchTime.addDays(-2),
            {QStringLiteral("sale_linked_retour_issued"), QStringLiteral("cash_drawer_movement")})
        .size();
}

#define VENQUIL_HOT_QUERY(name)                                                                              \
    BENCHMARK_CAPTURE(BM_HotQuery, name, &name)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)

VENQUIL_HOT_QUERY(printRetries);
VENQUIL_HOT_QUERY(interruptedTickets);
VENQUIL_HOT_QUERY(printManagement);
VENQUIL_HOT_QUERY(parkedOrders);
VENQUIL_HOT_QUERY(latestOrders);
VENQUIL_HOT_QUERY(saleLines);
VENQUIL_HOT_QUERY(salePayments);
VENQUIL_HOT_QUERY(attemptsOfSale);
VENQUIL_HOT_QUERY(drawerScreen);
VENQUIL_HOT_QUERY(recentSales);
VENQUIL_HOT_QUERY(receiptSearch);
VENQUIL_HOT_QUERY(latestReceiptDocument);
VENQUIL_HOT_QUERY(fiscalDay);
VENQUIL_HOT_QUERY(fiscalDayPositions);

} // namespace hot_query_bench
