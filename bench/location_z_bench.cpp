// The location payload over 5 000 open receipts (realistic snapshots: 3-5 lines, one or two payments, VAT
// rows and a settlement) against its floor: decoding the same receipt JSON texts alone, which the hub does
// before the builder sees them. And the hub's half of a location Z: the open receipts read from the hub
// database with their payloads and then marked closed, in one job, against raw SQLite reading the same rows
// with one prepared statement, decoding the same JSON texts and stamping the same rows.

#include "core/use_cases/reports/locatie_z_payload.h"
#include "raw_insert.h"
#include "support/hub_bench_store.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

using namespace venquil;

namespace location_z_bench {

// Sets the size for both pairs of benchmarks. The checks below compare against texts().size(), so
// a new value needs no change there.
constexpr int kReceipts = 5000;

// "<prefix><n>", built by appending (GCC 12 warns falsely on a literal added to a temporary string).
std::string numbered(const char* prefix, int n) {
    std::string text(prefix);
    text += std::to_string(n);
    return text;
}

// Every value follows from the index i, with no clock or random source, so each benchmark and its
// floor work on the same bytes in each run.
std::vector<std::string> receiptTexts() {
    std::vector<std::string> texts;
    texts.reserve(kReceipts);
    for (int i = 0; i < kReceipts; ++i) {
        Json lines = Json::array();
        // Gives 3, 4 or 5 lines in turn: receipt 0 has 3, receipt 1 has 4, receipt 2 has 5.
        const int count = 3 + i % 3;
        qint64 net = 0;
        for (int l = 0; l < count; ++l) {
            // Prices run from 250 to 550 in steps of 50. Receipt 0 gets 250, 300 and 350, so its
            // net is 900.
            const qint64 unit = 250 + 50 * ((i + l) % 7);
            // A deposit needs a fourth line (l == 3), which receipts with i divisible by 3 lack.
            // So receipt 10, with 4 lines, has one, while receipts 0 and 30 have none.
            lines.push_back(Json{{"lineType", l == 3 && i % 10 == 0 ? "deposit" : "product"},
                                 {"totalCents", unit},
                                 {"quantity", 1},
                                 {"unitPriceCents", unit},
                                 {"taxRatePercentBasisPoints", l % 2 ? 900 : 2100},
                                 {"taxRateId", l % 2 ? "laag" : "hoog"},
                                 {"revenueGroupId", numbered("g", (i + l) % 10)},
                                 {"productId", numbered("p", (i * 7 + l) % 300)},
                                 {"name", numbered("Artikel ", (i * 7 + l) % 300)}});
            net += unit;
        }
        // Json::array makes the list explicit, so a single payment is still stored as an array of
        // one object.
        Json payments = Json::array({Json{{"paymentMethodId", i % 2 ? "pin" : "cash"},
                                          {"paymentMethodDisplayName", i % 2 ? "Pin" : "Contant"},
                                          {"amountCents", net}}});
        // One receipt in five gets a second payment, which carries no display name, so both
        // payment shapes occur in the data.
        if (i % 5 == 0)
            payments.push_back(Json{{"paymentMethodId", "gift"}, {"amountCents", 100}});
        // The VAT amounts are whole-cent shares of net by integer division, not sums over the
        // lines. For receipt 0, net 900 gives two rows with base 450 and tax 45 and 40.
        const Json receipt{
            {"saleId", numbered("s", i)},
            {"sourceDeviceId", numbered("kassa-", i % 4)},
            {"deviceLabel", numbered("Kassa ", i % 4)},
            {"createdAt", "2026-03-05T10:00:00.000Z"},
            {"totalCents", net},
            {"receiptPayload",
             Json{{"totals", {{"totalCents", net}, {"taxCents", net / 10}}},
                  {"taxesExcludeOutOfScope", true},
                  {"taxes", Json::array({Json{{"taxRateId", "hoog"},
                                              {"taxRatePercentBasisPoints", 2100},
                                              {"baseCents", net / 2},
                                              {"taxCents", net / 20}},
                                         Json{{"taxRateId", "laag"},
                                              {"taxRatePercentBasisPoints", 900},
                                              {"baseCents", net / 2},
                                              {"taxCents", net / 22}}})},
                  {"lines", lines},
                  {"payments", payments},
                  {"settlement", {{"changeCents", 0}, {"tipCents", i % 3}, {"roundingCents", 0}}}}}};
        texts.push_back(receipt.dump());
    }
    return texts;
}

// The list is built at the first call and kept until the program ends, so the reference stays
// valid. The database jobs call this too, and C++ lets just one thread initialize a function-local
// static.
const std::vector<std::string>& texts() {
    static const std::vector<std::string> all = receiptTexts();
    return all;
}

void BM_LocatieZPayloadUitBonnen(benchmark::State& state) {
    const Json base{{"locationName", "Zaak"}, {"dagStartUur", 0}};
    // A fixed moment on the same day as the receipts' createdAt, so the input does not depend on
    // when the benchmark runs.
    const QDateTime reportTime(QDate(2026, 3, 5), QTime(22, 0), Qt::UTC);
    for (auto _ : state) {
        // Decoding is repeated in each iteration and lies inside the timing, as in the floor
        // below. The difference between the two results is the cost of building the payload.
        std::vector<Json> decoded;
        decoded.reserve(texts().size());
        for (const std::string& text : texts())
            decoded.push_back(Json::parse(text));
        benchmark::DoNotOptimize(buildLocatieZPayloadUitBonnen(base, reportTime, {}, decoded));
    }
}
BENCHMARK(BM_LocatieZPayloadUitBonnen)->Unit(benchmark::kMillisecond);

// The floor: the same texts decoded, nothing built.
void BM_LocatieZPayloadUitBonnen_DecodeFloor(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<Json> decoded;
        decoded.reserve(texts().size());
        for (const std::string& text : texts())
            decoded.push_back(Json::parse(text));
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_LocatieZPayloadUitBonnen_DecodeFloor)->Unit(benchmark::kMillisecond);

// The hub's 5 000 open receipts as the registers posted them: the payload as JSON text beside the summary.
void seedHubReceipts(bench::HubBenchStore& hub) {
    hub.database()
        .run([&hub](HubDatabase& d) {
            // One transaction around all rows, since SQLite would otherwise commit each statement
            // separately and make the seeding slow.
            d.connection().transaction([&] {
                for (const std::string& text : texts()) {
                    // Decodes a private copy, because the fields are changed below and the shared
                    // texts must stay as they are.
                    Json receipt = Json::parse(text);
                    receipt["locationId"] = "loc-1";
                    // The payload is stored as a string holding JSON, not as a nested object. It
                    // must be dumped before the erase on the next line removes it.
                    receipt["receiptPayloadJson"] = receipt["receiptPayload"].dump();
                    receipt.erase("receiptPayload");
                    hub.store().upsertSaleReceipt(receipt);
                }
            });
        })
        .waitForFinished();
}

void BM_LocatieZHubBonnenLezenEnSluiten(benchmark::State& state) {
    bench::HubBenchStore hub;
    seedHubReceipts(hub);
    const QDateTime closedAt = bench::hubBenchStart().addSecs(3600);
    for (auto _ : state) {
        // result() blocks until the job is done, so the references captured by the job stay valid
        // and both the read and the closing count in the time.
        const std::size_t read =
            hub.database()
                .run([&hub, closedAt](HubDatabase& d) {
                    std::vector<Json> open = hub.store().listOpenSaleReceipts();
                    std::vector<QString> ids;
                    ids.reserve(open.size());
                    for (const Json& receipt : open)
                        ids.push_back(QString::fromStdString(receipt["saleId"].get<std::string>()));
                    // All ids are stamped in a single transaction, which the raw floor matches
                    // with its BEGIN and COMMIT.
                    d.connection().transaction([&] { hub.store().markSaleReceiptsClosed(ids, closedAt); });
                    return open.size();
                })
                .result();
        // Also catches a reset that failed in the previous iteration, as the closed receipts would
        // then be missing from this read.
        if (read != texts().size())
            state.SkipWithError("not every receipt was open");
        state.PauseTiming();
        // Reopens every row outside the timing. Without this the second iteration would find no
        // open receipts.
        hub.database()
            .run([](HubDatabase& d) {
                d.connection().execute("UPDATE hub_sale_receipt_rows SET closed_at = NULL");
            })
            .waitForFinished();
        state.ResumeTiming();
    }
    state.counters["receipts"] = static_cast<double>(texts().size());
}
BENCHMARK(BM_LocatieZHubBonnenLezenEnSluiten)->Unit(benchmark::kMillisecond);

// The floor: the same rows read with one prepared statement, their JSON texts decoded, and the same rows
// stamped closed in one transaction.
void BM_LocatieZHubBonnenLezenEnSluiten_RawFloor(benchmark::State& state) {
    bench::HubBenchStore hub;
    seedHubReceipts(hub);
    // The path is taken first, then the store is closed, so the raw connection below works on the
    // file without the store beside it.
    const std::string file = hub.file();
    hub.close();
    bench::runOrSkip(state, [&] {
        sqlite3* db = bench::openChecked(file);
        {
            // Both statements live in this inner block so that they are gone before sqlite3_close,
            // which refuses a connection with unfinalized statements.
            bench::RawStatement select(
                db, "SELECT sale_id, location_id, source_device_id, total_cents, created_at, summary_json, "
                    "receipt_payload_json FROM hub_sale_receipt_rows WHERE closed_at IS NULL "
                    "ORDER BY created_at ASC");
            bench::RawStatement stamp(db, "UPDATE hub_sale_receipt_rows SET closed_at = ? WHERE sale_id = ?");
            for (auto _ : state) {
                std::vector<std::string> ids;
                std::vector<Json> payloads;
                sqlite3_stmt* st = select.handle();
                // The loop ends on an error as well as on the last row. The count check further
                // down reveals a read that stopped early.
                while (sqlite3_step(st) == SQLITE_ROW) {
                    ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                    // Copies the column into a string of its own, because SQLite's pointer is no
                    // longer valid after the next step or reset.
                    const auto text = [st](int column) {
                        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                                           static_cast<std::size_t>(sqlite3_column_bytes(st, column)));
                    };
                    // The summary is decoded and dropped, so that its parsing cost counts too,
                    // while the payloads are kept for the whole iteration.
                    Json summary = Json::parse(text(5));
                    benchmark::DoNotOptimize(summary);
                    payloads.push_back(Json::parse(text(6)));
                }
                // Ends the read before the write transaction starts and rewinds the prepared
                // statement for the next iteration.
                sqlite3_reset(st);
                bench::execChecked(db, "BEGIN");
                for (const std::string& id : ids) {
                    stamp.bind(1, std::string("2026-03-02T13:00:00.000Z")).bind(2, id);
                    stamp.run();
                }
                bench::execChecked(db, "COMMIT");
                if (ids.size() != texts().size())
                    state.SkipWithError("not every receipt was open");
                benchmark::DoNotOptimize(payloads);
                state.PauseTiming();
                bench::execChecked(db, "UPDATE hub_sale_receipt_rows SET closed_at = NULL");
                state.ResumeTiming();
            }
        }
        sqlite3_close(db);
    });
}
BENCHMARK(BM_LocatieZHubBonnenLezenEnSluiten_RawFloor)->Unit(benchmark::kMillisecond);

} // namespace location_z_bench
