#pragma once

// The lines and VAT lines of the cash journal's detail of a sale or an order, and the display name of a
// payment method. Pure: no store, no clock, no state.

#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

struct OrderLineEntry;
struct SaleLineEntry;

// Lines that are shown as one journal line: same product, name, unit price, VAT rate, revenue group and
// line type.
struct CashJournalLineGroupKey {
    std::optional<QString> productId;
    QString name;
    qint64 unitPriceCents = 0;
    std::optional<QString> taxRateId;
    std::optional<QString> revenueGroupId;
    QString lineType;

    static CashJournalLineGroupKey fromSaleLine(const SaleLineEntry& line);
    static CashJournalLineGroupKey fromOrderLine(const OrderLineEntry& line);
    bool operator==(const CashJournalLineGroupKey&) const = default;
};

size_t qHash(const CashJournalLineGroupKey& key, size_t seed = 0);

// What the customer pays for a line, VAT included: the stored total at a rate of 0 (or none); otherwise,
// with c = quantity × unit price rounded, the stored total plus its VAT when it equals c (a net-priced
// line), else c (the catalogue price holds the VAT).
qint64 cashJournalLineGrossCents(double quantity, qint64 unitPriceCents, qint64 totalCents,
                                 std::optional<qint64> basisPoints);

// The product lines grouped by key in order of first appearance, each followed by its option lines grouped
// the same way (isChild true). Option lines whose product line is not among the lines are left out.
QList<PosCashJournalLineView> consolidateCashJournalLines(const std::vector<SaleLineEntry>& lines);

// Only the product lines, grouped by key in order of first appearance; options are not shown.
QList<PosCashJournalLineView> consolidateCashJournalOrderLines(const std::vector<OrderLineEntry>& lines);

// One VAT line per tax rate id ("unknown" when absent) and basis points, over every line (options
// included), in order of first appearance.
QList<PosCashJournalTaxLineView> buildCashJournalTaxLines(const std::vector<SaleLineEntry>& lines);
QList<PosCashJournalTaxLineView> buildCashJournalOrderTaxLines(const std::vector<OrderLineEntry>& lines);

// The stored name when not blank; else "Contant", "Pin", "Voucher" or "Op rekening" for the built-in ids
// "cash", "card", "voucher" and "account"; else the id itself.
QString cashJournalPaymentDisplayName(const QString& paymentMethodId, const QHash<QString, QString>& names);

} // namespace venquil
