// The portal cycle's two whole-list pulls, every 30 seconds: a decoded answer of 10 000 gift cards, and
// one of 5 000 customers, all unchanged from what the register file holds, handed to the same code the
// pulls use (one database job per pull: the version check of every row), against a raw SQLite twin that
// makes the same read (the id, version and source of every stored row, in one statement and one
// transaction) and looks every listed id up in it. Reported: rows per second (wall time: the pull runs on
// the database worker).

#include "core/database/app_database.h"
#include "core/database/schema/gift_card_tables.h"
#include "core/domain/sales/customer_entry.h"
#include "core/domain/sales/gift_card_entry.h"
#include "core/portal_sync/pulled_ar_rows.h"
#include "core/portal_sync/pulled_gift_cards.h"
#include "core/repositories/money/customer_repository.h"

#include <QTemporaryDir>

#include "raw_insert.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using namespace venquil;
using namespace venquil::bench;

namespace portal_sync_pull_bench {

constexpr int kPullBenchGiftCards = 10000;
constexpr int kPullBenchCustomers = 5000;
const QString kPullBenchTenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");
const QDateTime kPullBenchTime = QDateTime(QDate(2026, 3, 2), QTime(11, 0), Qt::UTC);

// The statement of GiftCardRepository::pullStamps: only rows the store can read.
const char* const kGiftCardStampsSql =
    "SELECT id, version, source FROM \"gift_cards\" WHERE \"id\" IS NOT NULL AND \"tenant_id\" IS NOT NULL "
    "AND \"code\" IS NOT NULL AND typeof(\"initial_value_cents\") = 'integer' AND "
    "typeof(\"remaining_value_cents\") = 'integer' AND \"currency_code\" IS NOT NULL AND \"status\" IS NOT "
    "NULL AND (\"expires_at\" IS NULL OR typeof(\"expires_at\") = 'integer') AND typeof(\"version\") = "
    "'integer' AND \"source\" IS NOT NULL AND typeof(\"created_at\") = 'integer' AND "
    "typeof(\"updated_at\") = 'integer'";

QString pullBenchCardId(int i) {
    return QStringLiteral("gc-%1").arg(i, 6, 10, QLatin1Char('0'));
}
QString pullBenchCustomerId(int i) {
    return QStringLiteral("cust-%1").arg(i, 6, 10, QLatin1Char('0'));
}

// A register file holding the cards and customers, and the portal's answers listing them unchanged.
struct PullBenchRegister {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> database;
    Json giftCards = Json::array();
    Json customers = Json::array();

    PullBenchRegister() : database(std::make_unique<AppDatabase>([this] { return dir.path(); })) {
        std::vector<GiftCardEntry> cards;
        for (int i = 0; i < kPullBenchGiftCards; ++i) {
            GiftCardEntry c;
            c.id = pullBenchCardId(i);
            c.tenantId = kPullBenchTenant;
            c.code = QStringLiteral("CODE-%1").arg(i, 6, 10, QLatin1Char('0'));
            c.initialValueCents = 2500;
            c.remainingValueCents = 2500;
            c.currencyCode = QStringLiteral("EUR");
            c.status = QStringLiteral("active");
            c.version = 3;
            c.source = QStringLiteral("cloud");
            c.createdAt = kPullBenchTime;
            c.updatedAt = kPullBenchTime;
            cards.push_back(c);
            giftCards.push_back(giftCardCloudJson(c));
        }
        std::vector<CustomerEntry> stored;
        for (int i = 0; i < kPullBenchCustomers; ++i) {
            CustomerEntry c;
            c.id = pullBenchCustomerId(i);
            c.tenantId = kPullBenchTenant;
            c.name = QStringLiteral("Klant %1").arg(i);
            c.email = QStringLiteral("klant%1@example.nl").arg(i);
            c.recordNr = i + 1;
            c.isActive = true;
            c.version = 2;
            c.source = MasterdataSource::cloud;
            c.createdAt = kPullBenchTime;
            c.updatedAt = kPullBenchTime;
            stored.push_back(c);
            customers.push_back(Json{{"id", c.id},
                                     {"version", 2},
                                     {"name", c.name},
                                     {"email", *c.email},
                                     {"record_nr", c.recordNr},
                                     {"is_active", true},
                                     {"updated_at", "2026-03-02T11:00:00Z"}});
        }
        database
            ->run([cards, stored](AppDatabase& d) {
                d.connection().transaction([&] {
                    // Written as rows: the store's per-card code check would make the set-up quadratic, and
                    // the codes are distinct by construction.
                    for (const GiftCardEntry& c : cards)
                        schema::giftCardsTable().insert(
                            d.connection(),
                            schema::GiftCard{c.id, c.tenantId, c.locationId, c.code, c.initialValueCents,
                                             c.remainingValueCents, c.currencyCode, c.status, c.expiresAt,
                                             std::nullopt, c.issuedByProductId, std::nullopt,
                                             c.linkedProductId, c.version, c.source, c.createdAt,
                                             c.updatedAt});
                    CustomerRepository customersStore(d);
                    for (const CustomerEntry& customer : stored)
                        customersStore.create(customer);
                });
            })
            .waitForFinished();
    }
};

void BM_PortalPullUnchangedGiftCards(benchmark::State& state) {
    runOrSkip(state, [&] {
        PullBenchRegister reg;
        int changed = 0;
        for (auto _ : state) {
            const PulledGiftCardsOutcome outcome =
                reg.database
                    ->run([&reg](AppDatabase& d) {
                        return storePulledGiftCards(d, reg.giftCards, kPullBenchTenant, kPullBenchTime);
                    })
                    .result();
            changed += outcome.inserted + outcome.updated + static_cast<int>(outcome.skipped.size());
        }
        if (changed != 0)
            throw RawSqliteError("unchanged gift cards were written");
        state.SetItemsProcessed(state.iterations() * kPullBenchGiftCards);
    });
}
BENCHMARK(BM_PortalPullUnchangedGiftCards)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PortalPullUnchangedCustomers(benchmark::State& state) {
    runOrSkip(state, [&] {
        PullBenchRegister reg;
        std::size_t changed = 0;
        for (auto _ : state) {
            const PulledCustomersOutcome outcome =
                reg.database
                    ->run([&reg](AppDatabase& d) {
                        return storePulledCustomers(d, reg.customers, kPullBenchTenant, kPullBenchTime);
                    })
                    .result();
            changed += outcome.stored.size() + static_cast<std::size_t>(outcome.skipped.size());
        }
        if (changed != 0)
            throw RawSqliteError("unchanged customers were written");
        state.SetItemsProcessed(state.iterations() * kPullBenchCustomers);
    });
}
BENCHMARK(BM_PortalPullUnchangedCustomers)->Unit(benchmark::kMillisecond)->UseRealTime();

// The twin: the stored version of every row in one statement, into a map, and every listed id looked up.
void pullBenchRawTwin(benchmark::State& state, const char* sql, int rows, QString (*idOf)(int)) {
    runOrSkip(state, [&] {
        PullBenchRegister reg;
        const std::string path = reg.database->filePath().toStdString();
        reg.database.reset();
        sqlite3* db = openChecked(path);
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> closing(db, sqlite3_close);
        std::vector<std::string> ids;
        for (int i = 0; i < rows; ++i)
            ids.push_back(idOf(i).toStdString());
        RawStatement stored(db, sql);
        for (auto _ : state) {
            execChecked(db, "BEGIN");
            std::unordered_map<std::string, std::int64_t> versions;
            sqlite3_stmt* st = stored.handle();
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                versions.emplace(std::string(id, static_cast<std::size_t>(sqlite3_column_bytes(st, 0))),
                                 sqlite3_column_int64(st, 1));
                benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
            }
            sqlite3_reset(st);
            execChecked(db, "COMMIT");
            int unchanged = 0;
            for (const std::string& id : ids) {
                const auto found = versions.find(id);
                unchanged += found != versions.end() && found->second >= 2;
            }
            if (unchanged != rows)
                throw RawSqliteError("twin did not find every row");
        }
        state.SetItemsProcessed(state.iterations() * rows);
    });
}

void BM_PortalPullUnchangedGiftCardsRawTwin(benchmark::State& state) {
    // The program's statement, with its condition that the row can be read.
    pullBenchRawTwin(state, kGiftCardStampsSql, kPullBenchGiftCards, pullBenchCardId);
}
BENCHMARK(BM_PortalPullUnchangedGiftCardsRawTwin)->Unit(benchmark::kMillisecond);

void BM_PortalPullUnchangedCustomersRawTwin(benchmark::State& state) {
    pullBenchRawTwin(state, "SELECT \"id\", \"version\", \"source\" FROM \"customers\"", kPullBenchCustomers,
                     pullBenchCustomerId);
}
BENCHMARK(BM_PortalPullUnchangedCustomersRawTwin)->Unit(benchmark::kMillisecond);

} // namespace portal_sync_pull_bench
