// The list loads of the customers and invoices pages through their services, on a register of 20 000
// customers and 20 000 invoices (2 000 customers with ten invoices each among them):
//  - BM_CustomersPageList: VenquilCustomerAdminService::listCustomers, as the customers page opens;
//  - BM_InvoicesPageListAll: VenquilInvoiceAdminService::listFacturen(false), the filter "Alle" (the
//    200 newest invoices with their customers' names), on a main register (no refresh from elsewhere).
// Beside each its raw twin: the statements the call ran, recorded once from the program's own connection
// and run again with bare sqlite3 calls on the same file (each prepared once, every row stepped).

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/domain/money/invoice_entries.h"
#include "core/domain/sales/customer_entry.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "services/backoffice/venquil_customer_admin_service.h"
#include "services/backoffice/venquil_invoice_admin_service.h"

#include <QTemporaryDir>

#include "raw_insert.h"
#include "support/bench_application.h"
#include "support/bench_task.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

using namespace venquil;
using namespace venquil::bench;

namespace money_pages_bench {

// Times two back-office list calls, and the SQL behind them, on a register seeded afresh for each
// benchmark run. MoneyRegister owns the folder, the database and both services. A ListCall
// function pointer picks the list, so the customers and invoices cases share the same two timed
// bodies. The service body warms the register with one call and then times the next ones. The raw
// body records the statements of a second call through jobs on the database worker, closes the
// program's database and replays them on its own connection.
constexpr int kCustomers = 20000;
constexpr int kInvoices = 20000;
constexpr int kInvoiceCustomers = 2000;
const QString kTenant = QStringLiteral("tenant-money");
const QString kLocation = QStringLiteral("loc-money");

class MoneyRegister {
public:
    MoneyRegister() {
        ensureBenchApplication();
        if (!_folder.isValid())
            throw std::runtime_error("no temporary folder");
        // The callback keeps a pointer to this object, so a MoneyRegister must stay at its address
        // for as long as the database may ask for its folder.
        _database = std::make_unique<AppDatabase>([this] { return _folder.path(); });
        // The seed job has finished before the services exist, so no list call can see a
        // half-filled register.
        seed();
        BackofficeServiceContext context;
        context.tenantId = kTenant;
        context.locationId = kLocation;
        context.deviceId = QStringLiteral("dev-1");
        context.signedInUser = [] {
            BackofficeUser user;
            user.user.userId = QStringLiteral("u-manager");
            user.user.displayName = QStringLiteral("Manager");
            user.permissions.canChangeSettings = true;
            return user;
        };
        _customers = std::make_unique<VenquilCustomerAdminService>(*_database, context);
        _invoices = std::make_unique<VenquilInvoiceAdminService>(*_database, context);
    }

    AppDatabase& database() { return *_database; }
    VenquilCustomerAdminService& customers() { return *_customers; }
    VenquilInvoiceAdminService& invoices() { return *_invoices; }
    QString file() const { return _folder.filePath(QString::fromLatin1(AppDatabase::kFileName)); }

private:
    void seed() {
        _database
            ->run([](AppDatabase& d) {
                d.connection().transaction([&] {
                    const QDateTime start = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
                    CustomerRepository customers(d);
                    for (int i = 0; i < kCustomers; ++i) {
                        CustomerEntry c;
                        // Padded to five digits: customer 7 becomes cust-00007. The invoices build
                        // their customer ids with the same padding, and the two must stay equal
                        // for the names to be found.
                        c.id = QStringLiteral("cust-%1").arg(i, 5, 10, QLatin1Char('0'));
                        c.tenantId = kTenant;
                        c.firstName = QStringLiteral("Voornaam%1").arg(i);
                        // Last names repeat after 997 customers, so customer 997 is Achternaam0
                        // again and about twenty customers share each one.
                        c.lastName = QStringLiteral("Achternaam%1").arg(i % 997);
                        c.name = *c.firstName + QLatin1Char(' ') + *c.lastName;
                        c.email = QStringLiteral("klant%1@example.nl").arg(i);
                        // The offset keeps the number at ten digits, from 0610000000 to
                        // 0610019999.
                        c.phone = QStringLiteral("06%1").arg(10000000 + i);
                        c.recordNr = i + 1;
                        // Every fourth customer, 5 000 in all, belongs to no location; the other
                        // 15 000 belong to the one the services are opened for.
                        c.locationId =
                            i % 4 == 0 ? std::optional<QString>() : std::optional<QString>(kLocation);
                        c.isActive = true;
                        c.version = 1;
                        c.createdAt = start.addSecs(i);
                        c.updatedAt = c.createdAt;
                        customers.create(c);
                    }
                    InvoiceRepository invoices(d);
                    for (int i = 0; i < kInvoices; ++i) {
                        InvoiceEntry e;
                        e.id = QStringLiteral("inv-%1").arg(i, 5, 10, QLatin1Char('0'));
                        e.tenantId = kTenant;
                        e.locationId = kLocation;
                        // Invoice 2000 wraps round to cust-00000. The 200 newest invoices, 19800
                        // to 19999, therefore belong to 200 different customers, cust-01800 to
                        // cust-01999.
                        e.customerId =
                            QStringLiteral("cust-%1").arg(i % kInvoiceCustomers, 5, 10, QLatin1Char('0'));
                        e.invoiceNumber = QStringLiteral("F-%1").arg(i + 1, 6, 10, QLatin1Char('0'));
                        // Invoices lie ten minutes apart, the last on 20 May 2025 at 06:10 UTC. No
                        // two share a date, so newest first has one possible order.
                        e.invoiceDate = start.addSecs(qint64(i) * 600);
                        e.dueDate = e.invoiceDate.addDays(14);
                        e.status = i % 3 == 0 ? QStringLiteral("paid") : QStringLiteral("issued");
                        e.subtotalCents = 1000 + i;
                        e.totalCents = e.subtotalCents;
                        // Uses the same test as the status, so a paid invoice (0, 3, 6 and so on)
                        // is paid in full and an issued one has nothing paid. Change both
                        // together.
                        e.paidCents = i % 3 == 0 ? e.totalCents : 0;
                        e.currencyCode = QStringLiteral("EUR");
                        e.version = 1;
                        e.createdAt = e.invoiceDate;
                        e.updatedAt = e.invoiceDate;
                        invoices.create(e);
                    }
                });
            })
            .waitForFinished();
    }

    // Members are destroyed in reverse order: services first, then the database they work on, and
    // last the folder that holds its file.
    QTemporaryDir _folder;
    std::unique_ptr<AppDatabase> _database;
    std::unique_ptr<VenquilCustomerAdminService> _customers;
    std::unique_ptr<VenquilInvoiceAdminService> _invoices;
};

std::size_t listCustomers(MoneyRegister& money) {
    const std::size_t rows = awaitBenchTask(money.customers().listCustomers()).size();
    // An empty list would give a very fast and meaningless time, so it counts as a failure.
    if (rows == 0)
        throw RawSqliteError("the customer list is empty");
    return rows;
}

std::size_t listInvoices(MoneyRegister& money) {
    const std::size_t rows = awaitBenchTask(money.invoices().listFacturen(false)).size();
    if (rows == 0)
        throw RawSqliteError("the invoice list is empty");
    return rows;
}

using ListCall = std::size_t (*)(MoneyRegister&);

void BM_MoneyList(benchmark::State& state, ListCall list) {
    runOrSkip(state, [&] {
        MoneyRegister money;
        std::size_t rows = list(money); // the page cache and the stores' one-time set-up
        for (auto _ : state)
            benchmark::DoNotOptimize(rows = list(money));
        state.counters["rows"] = static_cast<double>(rows);
    });
}

// The call's statements, recorded from one call after a first one on the register's worker, run again on
// a bare connection of the same file.
void BM_MoneyListRaw(benchmark::State& state, ListCall list) {
    runOrSkip(state, [&] {
        MoneyRegister money;
        list(money);
        CapturedStatements statements;
        // Recording is switched on in a worker job, where the connection is used, and the wait
        // makes sure it is on before the list call begins.
        money.database()
            .run([&](AppDatabase& d) { statements.start(d.connection().handle()); })
            .waitForFinished();
        list(money);
        money.database()
            .run([&](AppDatabase& d) { statements.stop(d.connection().handle()); })
            .waitForFinished();
        // The program's connection is closed before the bare one opens, so the replay has the file
        // to itself. The file stays, because money still holds the folder.
        money.database().close().waitForFinished();
        sqlite3* db = openChecked(money.file().toStdString());
        // The closer is destroyed before the captured statements, which were declared earlier.
        // sqlite3_close_v2 allows that: it puts off the real close until the last statement is
        // finalized, where sqlite3_close would return SQLITE_BUSY.
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close_v2);
        statements.prepare(db);
        // One replay before the loop fills the new connection's page cache, as the first list call
        // does for the service case.
        int rows = statements.run();
        for (auto _ : state)
            benchmark::DoNotOptimize(rows = statements.run());
        state.counters["statements"] = static_cast<double>(statements.statements().size());
        state.counters["rows"] = rows;
    });
}

// Wall time is measured because database jobs run on the worker, whose work the CPU time of the
// benchmark thread would miss. The raw cases use the same clock so that the figures compare.
BENCHMARK_CAPTURE(BM_MoneyList, CustomersPageList, listCustomers)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_MoneyListRaw, CustomersPageListRaw, listCustomers)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_MoneyList, InvoicesPageListAll, listInvoices)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_MoneyListRaw, InvoicesPageListAllRaw, listInvoices)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace money_pages_bench
