// The location payload over 5 000 open receipts (realistic snapshots: 3-5 lines, one or two payments, VAT
// rows and a settlement) against its floor: decoding the same receipt JSON texts alone, which the hub does
// before the builder sees them.

#include "core/use_cases/reports/locatie_z_payload.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace venquil;

namespace {

constexpr int kReceipts = 5000;

std::vector<std::string> receiptTexts() {
    std::vector<std::string> texts;
    texts.reserve(kReceipts);
    for (int i = 0; i < kReceipts; ++i) {
        Json lines = Json::array();
        const int count = 3 + i % 3;
        qint64 net = 0;
        for (int l = 0; l < count; ++l) {
            const qint64 unit = 250 + 50 * ((i + l) % 7);
            lines.push_back(Json{{"lineType", l == 3 && i % 10 == 0 ? "deposit" : "product"},
                                 {"totalCents", unit},
                                 {"quantity", 1},
                                 {"unitPriceCents", unit},
                                 {"taxRatePercentBasisPoints", l % 2 ? 900 : 2100},
                                 {"taxRateId", l % 2 ? "laag" : "hoog"},
                                 {"revenueGroupId", "g" + std::to_string((i + l) % 10)},
                                 {"productId", "p" + std::to_string((i * 7 + l) % 300)},
                                 {"name", "Artikel " + std::to_string((i * 7 + l) % 300)}});
            net += unit;
        }
        Json payments = Json::array({Json{{"paymentMethodId", i % 2 ? "pin" : "cash"},
                                          {"paymentMethodDisplayName", i % 2 ? "Pin" : "Contant"},
                                          {"amountCents", net}}});
        if (i % 5 == 0)
            payments.push_back(Json{{"paymentMethodId", "gift"}, {"amountCents", 100}});
        const Json receipt{
            {"saleId", "s" + std::to_string(i)},
            {"sourceDeviceId", "kassa-" + std::to_string(i % 4)},
            {"deviceLabel", "Kassa " + std::to_string(i % 4)},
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

const std::vector<std::string>& texts() {
    static const std::vector<std::string> all = receiptTexts();
    return all;
}

void BM_LocatieZPayloadUitBonnen(benchmark::State& state) {
    const Json base{{"locationName", "Zaak"}, {"dagStartUur", 0}};
    const QDateTime reportTime(QDate(2026, 3, 5), QTime(22, 0), Qt::UTC);
    for (auto _ : state) {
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

} // namespace
