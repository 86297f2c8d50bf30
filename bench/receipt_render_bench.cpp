// A 40-line customer receipt rendered to ESC/POS bytes by the receipt renderer, with a header logo (a
// 384 x 120 PNG read and rasterised on every render, as the printer path does) and without one.

#include "core/json/qt_json.h"
#include "core/printing/print_document_renderer.h"
#include "core/use_cases/printing/receipt_renderers.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace receipt_render_bench {

using namespace venquil;

constexpr int kLines = 40;

// A logo of black text and a frame on white, the kind of picture a shop puts above its receipts.
QString writeLogo(const QTemporaryDir& dir) {
    // A new QImage holds uninitialised pixels, so the fill on the next line has to come before any
    // drawing.
    QImage logo(384, 120, QImage::Format_ARGB32);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setPen(QPen(Qt::black, 6));
    // The 6 pixel pen straddles the outline, 3 pixels to each side. With the rectangle starting at
    // 8, the frame covers 5 to 11 and stays clear of the picture's edge.
    painter.drawRect(8, 8, 368, 104);
    painter.fillRect(40, 40, 304, 40, Qt::black);
    // Ends the painting explicitly, so that the image is complete and no painter is still active
    // on it when it is saved.
    painter.end();
    const QString path = dir.filePath(QStringLiteral("header-logo.png"));
    logo.save(path, "PNG");
    return path;
}

// A receipt snapshot as sale finalization stores it: 40 different lines at two VAT rates, paid by card.
QString receiptPayload(const std::optional<QString>& logoPath) {
    Json header{
        {"storeName", nullptr},
        {"locationName", nullptr},
        {"brandLines", Json::array({"Eetcafé De Gouden Leeuw", "Oudegracht 112", "3511 AX Utrecht"})}};
    // Without a logo the key is left out altogether, unlike the two names above, which are present
    // as null.
    if (logoPath)
        header["logoPath"] = *logoPath;
    Json lines = Json::array();
    qint64 total = 0;
    qint64 lowBase = 0;
    qint64 highBase = 0;
    for (int i = 0; i < kLines; ++i) {
        const bool high = i % 3 == 0;
        const qint64 unit = 250 + 35 * i;
        const int quantity = 1 + i % 3;
        const qint64 lineTotal = unit * quantity;
        total += lineTotal;
        (high ? highBase : lowBase) += lineTotal;
        lines.push_back(Json{{"id", "line-" + std::to_string(i)},
                             {"parentOrderLineId", nullptr},
                             {"productId", "product-" + std::to_string(i)},
                             {"lineType", "product"},
                             {"name", "Artikel nummer " + std::to_string(i + 1)},
                             {"quantity", double(quantity)},
                             {"unitPriceCents", unit},
                             {"totalCents", lineTotal},
                             {"taxRateId", high ? "tax-21" : "tax-9"},
                             {"taxRatePercentBasisPoints", high ? 2100 : 900},
                             {"revenueGroupId", "rg-1"},
                             {"reasonCode", nullptr},
                             {"reasonText", nullptr},
                             {"appliedProductPriceId", nullptr},
                             {"appliedPriceType", nullptr},
                             {"isWeightLine", false}});
    }
    // Takes the VAT out of a gross amount. The division cuts the net down to whole cents, so the
    // fraction lands in the tax: 13055 gross at 2100 gives 10789 net and 2266 tax. The payload
    // takes each base as gross minus this tax, so base and tax add up to the gross exactly.
    const auto tax = [](qint64 gross, qint64 bps) { return gross - gross * 10000 / (10000 + bps); };
    const Json payload{
        {"saleId", "5c1e7a93-8d42-4f0b-9a6e-2b7d4c8e1f05"},
        {"receiptNumber", 1234},
        {"deviceNumber", 3},
        {"orderNumber", 42},
        {"orderId", "order-1"},
        {"header", header},
        {"footer", Json{{"brandLines", Json::array({"Bedankt en tot ziens!"})}}},
        {"format", Json{{"paperWidthMm", 80}, {"charsPerLine", 40}}},
        {"createdAt", "2025-12-15T09:22:07.000Z"},
        {"lines", lines},
        {"totals", Json{{"totalCents", total}}},
        {"taxes", Json::array({Json{{"taxRatePercentBasisPoints", 900},
                                    {"baseCents", lowBase - tax(lowBase, 900)},
                                    {"taxCents", tax(lowBase, 900)}},
                               Json{{"taxRatePercentBasisPoints", 2100},
                                    {"baseCents", highBase - tax(highBase, 2100)},
                                    {"taxCents", tax(highBase, 2100)}}})},
        {"payments", Json::array({Json{{"paymentMethodId", "pm-card"},
                                       {"paymentMethodDisplayName", "Pin"},
                                       {"amountCents", total},
                                       {"currencyCode", "EUR"}}})},
        {"cashier", Json{{"userId", "user-1"}, {"displayName", "Anna"}}},
        {"deviceLabel", "Kassa 3"},
    };
    return QString::fromStdString(payload.dump());
}

void renderReceipts(benchmark::State& state, bool withLogo) {
    // Must live until the last render: its destructor deletes the folder, and the payload carries
    // only the path of the logo in it.
    QTemporaryDir dir;
    const std::optional<QString> logo = withLogo ? std::optional(writeLogo(dir)) : std::nullopt;
    // The seconds value is the same instant as createdAt in the payload, 2025-12-15 09:22:07 UTC.
    // A fixed time keeps the input equal from run to run.
    const PrintDocumentEntry document{QStringLiteral("doc-1"), QStringLiteral("receipt"),
                                      QStringLiteral("sale-1"), receiptPayload(logo),
                                      QDateTime::fromSecsSinceEpoch(1765790527, Qt::UTC)};
    const ReceiptEscPosRenderer renderer;
    // One render ahead of the timing supplies the bytes for the check below and for the counter at
    // the end.
    const PrintRenderPayload first = renderer.render(document, PrintTransport::network);
    // GS v 0: the logo really is in the bytes.
    if (withLogo != first.bytes.contains(QByteArray("\x1D\x76\x30", 3))) {
        // Reached in both directions: a logo was asked for and its raster is absent, or none was
        // asked for and a raster turned up. SkipWithError does not leave the function by itself,
        // hence the return.
        state.SkipWithError("the logo raster is not where it should be");
        return;
    }
    // The payload is created and destroyed within the loop, so freeing its bytes is part of the
    // measured time.
    for (auto _ : state) {
        PrintRenderPayload payload = renderer.render(document, PrintTransport::network);
        benchmark::DoNotOptimize(payload.bytes.data());
    }
    state.counters["bytes"] = double(first.bytes.size());
}

void BM_RenderReceiptWithLogo(benchmark::State& state) {
    // Differs from the benchmark below only in this flag, so the gap between the two times is the
    // cost of the logo.
    renderReceipts(state, true);
}
BENCHMARK(BM_RenderReceiptWithLogo)->Unit(benchmark::kMicrosecond);

void BM_RenderReceiptWithoutLogo(benchmark::State& state) {
    renderReceipts(state, false);
}
BENCHMARK(BM_RenderReceiptWithoutLogo)->Unit(benchmark::kMicrosecond);

} // namespace receipt_render_bench
