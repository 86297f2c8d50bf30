/*
 * Adds up base and tax amounts per pair of tax rate id and rate, and turns the groups into JSON
 * rows. saleTaxSummaryOf feeds the lines that count into a SaleTaxSummary through add, then reads
 * the result with groups, which filters out empty unknown groups only at that point.
 */
#include "core/use_cases/sales/finalize/sale_tax_summary.h"

#include "core/domain/sales/statiegeld_regel.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"

#include <algorithm>

namespace venquil {

namespace {

// Makes an empty id equal to a missing one, so both land in the same group and are written as
// null.
std::optional<QString> presentId(const std::optional<QString>& id) {
    if (!id || id->isEmpty())
        return std::nullopt;
    return id;
}

} // namespace

void SaleTaxSummary::add(const std::optional<QString>& taxRateId, std::optional<qint64> basisPoints,
                         qint64 baseCents, qint64 taxCents) {
    const std::optional<QString> id = presentId(taxRateId);
    const qint64 rate = basisPoints.value_or(0);
    // The separator cannot occur in a decimal rate, so no two pairs share a key.
    const QString key = id.value_or(QStringLiteral("unknown")) + QLatin1Char('|') + QString::number(rate);
    // _keys and _groups run in parallel: the position of a key is the position of its group, so
    // both must grow together. Adding 1000/210 and then 500/105 for the same id and rate leaves
    // one group of 1500/315; the same id with another rate starts a new group.
    const auto found = std::find(_keys.begin(), _keys.end(), key);
    if (found == _keys.end()) {
        _keys.push_back(key);
        _groups.push_back(SaleTaxGroup{id, rate, baseCents, taxCents});
        return;
    }
    SaleTaxGroup& group = _groups[static_cast<std::size_t>(found - _keys.begin())];
    group.baseCents += baseCents;
    group.taxCents += taxCents;
}

std::vector<SaleTaxGroup> SaleTaxSummary::groups() const {
    std::vector<SaleTaxGroup> result;
    result.reserve(_groups.size());
    for (const SaleTaxGroup& group : _groups) {
        // The filter sees the final sums, not single amounts: 500 and -500 without a rate id or
        // tax cancel out, and the group is dropped. The stored groups stay untouched, so add may
        // be called again afterwards.
        if (!btwRegelsZonderLegeOnbekende({saleTaxGroupJson(group)}).empty())
            result.push_back(group);
    }
    return result;
}

bool isOutsideTaxSummary(const QString& lineType) {
    return isStatiegeldRegel(lineType) || lineType == QLatin1String("gift_card");
}

std::vector<SaleTaxGroup> saleTaxSummaryOf(const std::vector<OrderLineEntry>& lines) {
    SaleTaxSummary summary;
    for (const OrderLineEntry& line : lines) {
        if (line.deletedAt || isOutsideTaxSummary(line.lineType))
            continue;
        summary.add(line.taxRateId, line.taxRatePercentBasisPoints, line.totalCents, orderLineTaxCents(line));
    }
    return summary.groups();
}

Json saleTaxGroupJson(const SaleTaxGroup& group) {
    Json row = Json::object();
    row["taxRateId"] = group.taxRateId ? Json(*group.taxRateId) : Json(nullptr);
    row["taxRatePercentBasisPoints"] = group.taxRatePercentBasisPoints;
    row["baseCents"] = group.baseCents;
    row["taxCents"] = group.taxCents;
    return row;
}

} // namespace venquil
