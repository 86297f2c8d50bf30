/*
 * Turns the stored lines of a sale or order into what the journal shows: product lines merged by
 * key, for a sale with their options beneath, and VAT totals per rate. Both line types are first
 * reduced to one common set of facts, so the grouping and the VAT arithmetic exist once. Amounts
 * on journal lines are gross, worked out per stored line and then summed, while a VAT line sums
 * the stored totals as they are. Nothing is kept between calls.
 */
#include "app/pos_shell/cash_journal/cash_journal_lines.h"

#include "core/domain/sales/order_entries.h"
#include "core/domain/sales/sale_entries.h"
#include "core/domain/sales/tax_amount_math.h"

#include <QHashFunctions>

#include <cmath>

namespace venquil {

namespace cash_journal_lines_detail {

// quantity × unit price in whole cents, as the VAT arithmetic rounds it.
qint64 cashJournalCatalogCents(double quantity, qint64 unitPriceCents) {
    const double product = quantity * static_cast<double>(unitPriceCents);
    // Casting NaN, infinity or a value beyond the qint64 range (about 9.22e18) is undefined, so
    // such a product becomes 0 before the cast.
    if (!std::isfinite(product) || std::fabs(product) >= 9.2e18) {
        return 0;
    }
    // Halves round away from zero: 1.5 × 333 = 499.5 gives 500, and -1.5 × 333 gives -500.
    return static_cast<qint64>(std::round(product));
}

// A stored total equal to quantity × price marks a net-priced line, whose VAT comes on top;
// otherwise the VAT is taken out of the catalogue amount, not out of the stored total. At 2100
// basis points, 1 × 1000 with total 1000 gives 210 over the net 1000, and 1 × 1210 with total 1000
// gives 210 out of the gross 1210. The choice has to stay in step with cashJournalLineGrossCents,
// or VAT lines and line amounts drift apart.
qint64 cashJournalLineTaxCents(double quantity, qint64 unitPriceCents, qint64 totalCents,
                               std::optional<qint64> basisPoints) {
    if (basisPoints.value_or(0) <= 0) {
        return 0;
    }
    const qint64 catalog = cashJournalCatalogCents(quantity, unitPriceCents);
    if (totalCents == catalog) {
        return TaxAmountMath::taxCentsFromNetTaxableBase(totalCents, basisPoints);
    }
    return TaxAmountMath::taxCentsFromGrossInclusiveLine(catalog, basisPoints);
}

// The fields of a sale or order line the journal reads.
struct CashJournalLineFacts {
    // Both cashJournalFactsOf overloads fill these fields by position. The two cent amounts share
    // a type, so swapping them here would still compile and mix up price and total.
    CashJournalLineGroupKey key;
    double quantity = 0;
    qint64 unitPriceCents = 0;
    qint64 totalCents = 0;
    std::optional<QString> taxRateId;
    std::optional<qint64> basisPoints;
};

CashJournalLineFacts cashJournalFactsOf(const SaleLineEntry& line) {
    return {CashJournalLineGroupKey::fromSaleLine(line),
            line.quantity,
            line.unitPriceCents,
            line.totalCents,
            line.taxRateId,
            line.taxRatePercentBasisPoints};
}

CashJournalLineFacts cashJournalFactsOf(const OrderLineEntry& line) {
    return {CashJournalLineGroupKey::fromOrderLine(line),
            line.quantity,
            line.unitPriceCents,
            line.totalCents,
            line.taxRateId,
            line.taxRatePercentBasisPoints};
}

// Groups the lines by key in order of first appearance and makes one view per group.
QList<PosCashJournalLineView> cashJournalGroupedViews(const QList<CashJournalLineFacts>& lines,
                                                      bool isChild) {
    // A QHash has no dependable iteration order, so this list records when each key first appeared
    // and drives the output.
    QList<CashJournalLineGroupKey> order;
    QHash<CashJournalLineGroupKey, QList<CashJournalLineFacts>> groups;
    for (const CashJournalLineFacts& line : lines) {
        auto found = groups.find(line.key);
        if (found == groups.end()) {
            order.append(line.key);
            groups.insert(line.key, {line});
        } else {
            found->append(line);
        }
    }
    QList<PosCashJournalLineView> views;
    views.reserve(order.size());
    for (const CashJournalLineGroupKey& key : order) {
        const QList<CashJournalLineFacts>& group = groups[key];
        double quantity = 0;
        qint64 total = 0;
        for (const CashJournalLineFacts& line : group) {
            quantity += line.quantity;
            total += cashJournalLineGrossCents(line.quantity, line.unitPriceCents, line.totalCents,
                                               line.basisPoints);
        }
        // A group is created with its first line in it, so it is never empty here.
        const CashJournalLineFacts& first = group.first();
        PosCashJournalLineView view;
        view.name = first.key.name;
        view.quantity = quantity;
        // The key leaves out the total, so lines with different totals can share a group and the
        // price shown is the gross average. Without VAT, two lines of 1 × 1000 with totals 1000
        // and 800 show quantity 2, total 1800 and unit price 900. The average is rounded, so price
        // × quantity may miss the total by some cents. A summed quantity of zero or less cannot
        // give a sensible average and falls back to the stored price.
        view.unitPriceCents =
            quantity > 0 ? std::llround(static_cast<double>(total) / quantity) : first.unitPriceCents;
        view.totalCents = total;
        view.lineType = first.key.lineType;
        view.isChild = isChild;
        views.append(view);
    }
    return views;
}

// The cashJournalFactsOf overloads must be declared above this template: they sit in the detail
// namespace, where argument-dependent lookup on a line type from the outer namespace would not
// find them later.
template <typename Line>
QList<PosCashJournalTaxLineView> cashJournalTaxLinesOf(const std::vector<Line>& lines) {
    QList<QString> order;
    QHash<QString, PosCashJournalTaxLineView> groups;
    for (const Line& line : lines) {
        const CashJournalLineFacts facts = cashJournalFactsOf(line);
        const qint64 basisPoints = facts.basisPoints.value_or(0);
        // An absent rate counts as 0 basis points, so a line with neither id nor rate lands under
        // "unknown|0". With the basis points in the key, one rate id stored with two percentages
        // gives two VAT lines.
        const QString key = facts.taxRateId.value_or(QStringLiteral("unknown")) + QLatin1Char('|') +
                            QString::number(basisPoints);
        auto found = groups.find(key);
        if (found == groups.end()) {
            order.append(key);
            found = groups.insert(key, PosCashJournalTaxLineView{basisPoints, 0, 0});
        }
        found->lineTotalCents += facts.totalCents;
        // VAT is rounded per line and then added up, which can differ by some cents from VAT over
        // the summed total.
        found->taxCents += cashJournalLineTaxCents(facts.quantity, facts.unitPriceCents, facts.totalCents,
                                                   facts.basisPoints);
    }
    QList<PosCashJournalTaxLineView> views;
    views.reserve(order.size());
    for (const QString& key : order) {
        views.append(groups.value(key));
    }
    return views;
}

} // namespace cash_journal_lines_detail

CashJournalLineGroupKey CashJournalLineGroupKey::fromSaleLine(const SaleLineEntry& line) {
    return {line.productId, line.name,           line.unitPriceCents,
            line.taxRateId, line.revenueGroupId, line.lineType};
}

CashJournalLineGroupKey CashJournalLineGroupKey::fromOrderLine(const OrderLineEntry& line) {
    return {line.productId, line.name,           line.unitPriceCents,
            line.taxRateId, line.revenueGroupId, line.lineType};
}

// The "1" and "0" prefixes keep an absent id apart from an empty one, as operator== does: absent
// hashes as "0", empty as "1". Hash no field that the comparison ignores, or equal keys could end
// up in separate groups.
size_t qHash(const CashJournalLineGroupKey& key, size_t seed) {
    const auto optionalText = [](const std::optional<QString>& value) {
        return value ? QStringLiteral("1") + *value : QStringLiteral("0");
    };
    return qHashMulti(seed, optionalText(key.productId), key.name, key.unitPriceCents,
                      optionalText(key.taxRateId), optionalText(key.revenueGroupId), key.lineType);
}

qint64 cashJournalLineGrossCents(double quantity, qint64 unitPriceCents, qint64 totalCents,
                                 std::optional<qint64> basisPoints) {
    // The quantity goes last here, unlike in this function's own parameter list.
    return TaxAmountMath::grossPayableCentsForCatalogBackedLine(unitPriceCents, totalCents, basisPoints,
                                                                quantity);
}

QList<PosCashJournalLineView> consolidateCashJournalLines(const std::vector<SaleLineEntry>& lines) {
    using namespace cash_journal_lines_detail;
    // The pointers refer to elements of the caller's vector, which stays unchanged during the
    // call.
    QHash<QString, QList<const SaleLineEntry*>> optionsByParent;
    QList<CashJournalLineFacts> products;
    QList<const SaleLineEntry*> productLines;
    for (const SaleLineEntry& line : lines) {
        if (line.parentSaleLineId) {
            optionsByParent[*line.parentSaleLineId].append(&line);
        } else {
            products.append(cashJournalFactsOf(line));
            productLines.append(&line);
        }
    }

    // The product groups, each remembering the ids of its lines so their options can follow it.
    QList<CashJournalLineGroupKey> order;
    // This walks the same product lines with the same keys as cashJournalGroupedViews, so position
    // i in this order and in productViews is the same group. Changing the grouping in one place
    // only would put options under the wrong product.
    QHash<CashJournalLineGroupKey, QStringList> lineIdsByKey;
    for (const SaleLineEntry* line : productLines) {
        const CashJournalLineGroupKey key = CashJournalLineGroupKey::fromSaleLine(*line);
        auto found = lineIdsByKey.find(key);
        if (found == lineIdsByKey.end()) {
            order.append(key);
            lineIdsByKey.insert(key, {line->id});
        } else {
            found->append(line->id);
        }
    }

    const QList<PosCashJournalLineView> productViews = cashJournalGroupedViews(products, false);
    QList<PosCashJournalLineView> views;
    for (qsizetype i = 0; i < order.size(); ++i) {
        views.append(productViews.at(i));
        QList<CashJournalLineFacts> options;
        // Options of all lines merged into this product are pooled before grouping. Two equal
        // product lines, each with one equal option, give one product of quantity 2 followed by
        // one option of quantity 2.
        for (const QString& parentId : lineIdsByKey.value(order.at(i))) {
            for (const SaleLineEntry* option : optionsByParent.value(parentId)) {
                options.append(cashJournalFactsOf(*option));
            }
        }
        views.append(cashJournalGroupedViews(options, true));
    }
    return views;
}

QList<PosCashJournalLineView> consolidateCashJournalOrderLines(const std::vector<OrderLineEntry>& lines) {
    using namespace cash_journal_lines_detail;
    QList<CashJournalLineFacts> products;
    for (const OrderLineEntry& line : lines) {
        // The amounts of skipped options are not added to their product, but
        // buildCashJournalOrderTaxLines does count them.
        if (!line.parentOrderLineId) {
            products.append(cashJournalFactsOf(line));
        }
    }
    return cashJournalGroupedViews(products, false);
}

QList<PosCashJournalTaxLineView> buildCashJournalTaxLines(const std::vector<SaleLineEntry>& lines) {
    return cash_journal_lines_detail::cashJournalTaxLinesOf(lines);
}

QList<PosCashJournalTaxLineView> buildCashJournalOrderTaxLines(const std::vector<OrderLineEntry>& lines) {
    return cash_journal_lines_detail::cashJournalTaxLinesOf(lines);
}

QString cashJournalPaymentDisplayName(const QString& paymentMethodId, const QHash<QString, QString>& names) {
    const auto found = names.constFind(paymentMethodId);
    // Trimming only tests for a blank name; the stored name is returned with its spaces.
    if (found != names.constEnd() && !found->trimmed().isEmpty()) {
        return *found;
    }
    if (paymentMethodId == QLatin1String("cash")) {
        return QStringLiteral("Contant");
    }
    if (paymentMethodId == QLatin1String("card")) {
        return QStringLiteral("Pin");
    }
    if (paymentMethodId == QLatin1String("voucher")) {
        return QStringLiteral("Voucher");
    }
    if (paymentMethodId == QLatin1String("account")) {
        return QStringLiteral("Op rekening");
    }
    return paymentMethodId;
}

} // namespace venquil
