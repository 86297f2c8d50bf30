// Local-time conversions with TZ unset, as on a normal install: /0 as the C library does it by default
// (a check of the zone file at every conversion), /1 after readLocalTimeZoneOnce (the zone read once).
// Once for a bare conversion, once for reading the latest sales of a file of earlier finalizations.

#include "core/database/app_database.h"
#include "core/domain/local_time_zone.h"
#include "core/repositories/money/sales_repository.h"

#include <QByteArray>
#include <QDateTime>
#include <QTemporaryDir>
#include <QtGlobal>

#include "raw_insert.h"
#include "support/register_fixture.h"

#include <benchmark/benchmark.h>

#include <ctime>

using namespace venquil;
using namespace venquil::bench;

namespace local_time_bench {

// Sets TZ for one benchmark and puts the process's own value back afterwards.
class UnsetZone {
public:
    explicit UnsetZone(bool readOnce) : _was(qgetenv("TZ")), _wasSet(qEnvironmentVariableIsSet("TZ")) {
        qunsetenv("TZ");
        tzset();
        if (readOnce)
            readLocalTimeZoneOnce();
    }
    ~UnsetZone() {
        if (_wasSet)
            qputenv("TZ", _was);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray _was;
    bool _wasSet;
};

void BM_LocalTimeConversion(benchmark::State& state) {
    UnsetZone zone(state.range(0) == 1);
    qint64 seconds = kBenchTime.toSecsSinceEpoch();
    for (auto _ : state)
        benchmark::DoNotOptimize(QDateTime::fromSecsSinceEpoch(++seconds, Qt::LocalTime).time().hour());
}
BENCHMARK(BM_LocalTimeConversion)->Arg(0)->Arg(1);

void BM_RecentSalesRead(benchmark::State& state) {
    runOrSkip(state, [&] {
        QTemporaryDir dir;
        copyOfEarlierSalesFile(dir);
        AppDatabase database([&] { return dir.path(); });
        database.run([](AppDatabase&) {}).waitForFinished(); // opened outside the measurement
        UnsetZone zone(state.range(0) == 1);
        database
            .run([&state](AppDatabase& d) {
                SalesRepository sales(d);
                for (auto _ : state) {
                    for (const SaleEntry& sale : sales.listRecentSales(kBenchTenant, kBenchLocation, 200)) {
                        benchmark::DoNotOptimize(sale.createdAt);
                        benchmark::DoNotOptimize(sales.listSalePayments(sale.id));
                    }
                }
            })
            .waitForFinished();
    });
}
BENCHMARK(BM_RecentSalesRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace local_time_bench
