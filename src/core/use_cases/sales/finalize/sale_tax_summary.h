#pragma once

// The tax summary by rate that every sale document carries: net base and VAT per (tax rate, rate) pair, in
// the order in which the pairs first occur. Deposit and gift-card lines are outside VAT and stay out.

#include "core/domain/sales/order_entries.h"
#include "core/json/qt_json.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace venquil {

struct SaleTaxGroup {
    std::optional<QString> taxRateId; // that of the group's first line; none for lines without a rate
    qint64 taxRatePercentBasisPoints = 0;
    qint64 baseCents = 0;
    qint64 taxCents = 0;

    bool operator==(const SaleTaxGroup&) const = default;
};

// Collects amounts into groups keyed by tax rate id (a missing or empty id counts as "unknown") and rate (a
// missing rate counts as 0). Also used by documents whose amounts do not come from order lines.
class SaleTaxSummary {
public:
    void add(const std::optional<QString>& taxRateId, std::optional<qint64> basisPoints, qint64 baseCents,
             qint64 taxCents);

    // The groups in order of first occurrence, without the groups that have no tax rate id and both amounts
    // 0.
    std::vector<SaleTaxGroup> groups() const;

private:
    std::vector<QString> _keys;
    std::vector<SaleTaxGroup> _groups;
};

// Whether a line type is outside VAT ("deposit", "gift_card") and therefore not in the tax summary.
bool isOutsideTaxSummary(const QString& lineType);

// The tax summary of an order's lines: lines with a deletion time and out-of-scope lines skipped, base the
// net line total, tax the line VAT (orderLineTaxCents).
std::vector<SaleTaxGroup> saleTaxSummaryOf(const std::vector<OrderLineEntry>& lines);

// {"taxRateId", "taxRatePercentBasisPoints", "baseCents", "taxCents"}, the rate id null when none.
Json saleTaxGroupJson(const SaleTaxGroup& group);

} // namespace venquil
