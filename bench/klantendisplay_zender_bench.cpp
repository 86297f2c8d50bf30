// The customer-display sender on a sale of 60 lines (a sub-line on every third, a discount line): the
// message built from the sales state and compared with the text sent last, once with a state that changed
// (a new text goes out) and once with the same state (skipped as unchanged); against the raw floor, the same
// lines written by hand as compact JSON with nlohmann and compared with the last text.

#include "app/customer_display/klantendisplay_zender.h"
#include "app/pos_shell/pos_shell_state.h"
#include "core/database/app_database.h"
#include "support/bench_application.h"

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

using namespace venquil;

namespace klantendisplay_zender_bench {

constexpr int kLines = 60;

PosReceiptLineView saleLine(int i) {
    PosReceiptLineView view;
    view.id = QStringLiteral("line-%1").arg(i);
    view.name =
        i == kLines - 1 ? QStringLiteral("Korting") : QStringLiteral("Artikel met een naam %1").arg(i);
    view.lineType = i == kLines - 1 ? QStringLiteral("discount") : QStringLiteral("product");
    view.quantity = 1 + i % 3;
    view.totalCents = i == kLines - 1 ? -500 : 250 + i * 10;
    view.lineIds = {view.id};
    if (i % 3 == 0) {
        PosOrderLineView extra;
        extra.name = QStringLiteral("Extra saus");
        extra.totalCents = 50;
        view.children = {extra};
    }
    return view;
}

PosShellState saleState(qint64 extraCents) {
    QList<PosReceiptLineView> lines;
    qint64 total = extraCents;
    for (int i = 0; i < kLines; ++i) {
        lines.append(saleLine(i));
        total += lines.last().totalCents;
    }
    lines.last().totalCents -= extraCents; // a changed line, so the message differs
    return PosShellState().copyWith({.receiptLines = lines}).copyWith({.totalCents = total});
}

struct Host {
    qint64 sent = 0;
    KlantendisplayVerbinding verbinding{[] { return true; },
                                        [this](const QString&) {
                                            ++sent;
                                            return true;
                                        },
                                        [] { return std::optional<QString>(); }};
};

void senderRun(benchmark::State& state, bool changing) {
    bench::ensureBenchApplication();
    QTemporaryDir dir;
    AppDatabase database([&] { return dir.path(); });
    Host host;
    KlantendisplayZender sender(database, host.verbinding);
    const PosShellState states[2] = {saleState(0), saleState(1)};
    const std::optional<QString> company = QStringLiteral("Café De Hoek");
    sender.toon(states[0], company).waitForFinished();
    qint64 turn = 0;
    for (auto _ : state) {
        sender.toon(states[changing ? ++turn % 2 : 0], company).waitForFinished();
    }
    if (host.sent != (changing ? 1 + static_cast<qint64>(state.iterations()) : 1))
        state.SkipWithError("the sender did not send exactly the changed messages");
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_KlantendisplaySenderChangedSale(benchmark::State& state) {
    senderRun(state, true);
}
BENCHMARK(BM_KlantendisplaySenderChangedSale)->Unit(benchmark::kMicrosecond);

void BM_KlantendisplaySenderUnchangedSale(benchmark::State& state) {
    senderRun(state, false);
}
BENCHMARK(BM_KlantendisplaySenderUnchangedSale)->Unit(benchmark::kMicrosecond);

// The same lines dumped by hand and compared with the last text.
void BM_KlantendisplayRawJsonDump(benchmark::State& state) {
    const PosShellState sale = saleState(0);
    std::string last;
    qint64 changed = 0;
    for (auto _ : state) {
        nlohmann::ordered_json lines = nlohmann::ordered_json::array();
        for (const PosReceiptLineView& line : sale.receiptLines()) {
            nlohmann::ordered_json object = {{"naam", line.name.toStdString()},
                                             {"aantal", static_cast<double>(line.quantity)},
                                             {"totaalCent", line.totalCents}};
            if (!line.children.isEmpty()) {
                nlohmann::ordered_json under = nlohmann::ordered_json::array();
                for (const PosOrderLineView& child : line.children)
                    under.push_back({{"tekst", child.name.toStdString()}, {"bedragCent", child.totalCents}});
                object["onder"] = std::move(under);
            }
            if (line.lineType != QStringLiteral("product"))
                object["soort"] = line.lineType.toStdString();
            lines.push_back(std::move(object));
        }
        const nlohmann::ordered_json message = {{"regels", std::move(lines)},
                                                {"totaalCent", sale.totalCents()},
                                                {"bedrijfsnaam", "Café De Hoek"}};
        std::string text = message.dump();
        if (text != last) {
            last = std::move(text);
            ++changed;
        }
    }
    benchmark::DoNotOptimize(changed);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_KlantendisplayRawJsonDump)->Unit(benchmark::kMicrosecond);

} // namespace klantendisplay_zender_bench
