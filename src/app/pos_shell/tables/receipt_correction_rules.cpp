/*
 * Decides whether a paid table receipt may be recalled and turns its flat list of sale lines into
 * plans for rebuilding each article. Lines are tied together by parentSaleLineId, and the article
 * filter supplies the roots that the block check works from. The key of an article's kind line
 * identifies the order line that the plan function takes as an optional argument, so a plan can
 * still be made without it. Two text helpers format the payment methods and the table label.
 * Nothing here keeps state between calls.
 */
#include "app/pos_shell/tables/receipt_correction_rules.h"

#include "core/use_cases/sales/returns/linked_retour_helpers.h"
#include "core/use_cases/sales/returns/linked_retour_line_rules.h"

#include <QStringList>

#include <cmath>

namespace venquil {

// The order type is tested first, so a sale that is not a table sale gets its message without
// `sales` being consulted. For a table sale the outcome of the over-return check is passed on
// unchanged.
std::optional<QString> corrigeerBonBlokkade(const std::vector<SaleLineEntry>& lines, const SaleEntry& sale,
                                            SalesRepository& sales) {
    if (sale.orderTypeSnapshot != QStringLiteral("table")) {
        const QString number = sale.receiptNumber ? QString::number(*sale.receiptNumber) : QString();
        return QStringLiteral("Bon ") + number +
               QStringLiteral(" is geen tafelbon. Wil je geld teruggeven, gebruik dan \"Retour op bon\".");
    }
    return retourBovenVerkochtMelding(sale.id, linkedRetourRegelsVoor(lines, tafelbonArtikelregels(lines)),
                                      sales);
}

// Children are not collected here; they are looked up later by parent id. That is why the full
// `lines` list has to travel along with the filtered articles.
std::vector<SaleLineEntry> tafelbonArtikelregels(const std::vector<SaleLineEntry>& lines) {
    std::vector<SaleLineEntry> articles;
    for (const SaleLineEntry& line : lines)
        if (isRetourneerbareArtikelregel(line) && line.productId && !line.productId->isEmpty())
            articles.push_back(line);
    return articles;
}

namespace receipt_correction_rules_detail {

// Amounts at or above this are no real prices; they are left out rather than overflow.
constexpr double kMaxCents = 9.0e15;

bool isReasonType(const QString& lineType) {
    return lineType == QLatin1String("representation") || lineType == QLatin1String("own_use") ||
           lineType == QLatin1String("waste");
}

} // namespace receipt_correction_rules_detail

std::optional<QString> tafelbonSoortregelSleutel(const std::vector<SaleLineEntry>& lines,
                                                 const SaleLineEntry& article) {
    // The loop has no break, so a later match replaces an earlier one. With the children "waste"
    // and then "own_use", only the key of "own_use" counts, and an empty key there gives none even
    // if the "waste" line had one.
    const SaleLineEntry* kind = nullptr;
    for (const SaleLineEntry& line : lines)
        if (line.parentSaleLineId == article.id &&
            receipt_correction_rules_detail::isReasonType(line.lineType))
            kind = &line;
    if (!kind || kind->sourceOrderLineId.isEmpty())
        return std::nullopt;
    return kind->sourceOrderLineId;
}

TafelbonHerstelregel tafelbonHerstelregel(const std::vector<SaleLineEntry>& lines,
                                          const SaleLineEntry& article,
                                          const std::optional<OrderLineEntry>& kindOrderLine) {
    using receipt_correction_rules_detail::isReasonType;
    TafelbonHerstelregel plan;
    plan.article = article;
    bool hasKind = false;
    for (const SaleLineEntry& line : lines)
        hasKind = hasKind || (line.parentSaleLineId == article.id && isReasonType(line.lineType));
    // priceCents starts out as none and stays so when there is a kind line but no order line, no
    // price delta or a zero quantity.
    if (!hasKind) {
        plan.priceCents = article.unitPriceCents;
    } else if (kindOrderLine && kindOrderLine->priceDeltaCents && article.quantity != 0.0) {
        // The delta covers the whole line, hence the division: 1000 cents over quantity 3 is
        // 333.33 and becomes 333, while 525 over 2 is 262.5 and becomes 263.
        const double perUnit = double(*kindOrderLine->priceDeltaCents) / article.quantity;
        // The range is tested before rounding because llround has no defined result for a value
        // that does not fit its return type.
        if (std::isfinite(perUnit) && std::abs(perUnit) < receipt_correction_rules_detail::kMaxCents)
            plan.priceCents = qint64(std::llround(perUnit));
    }
    for (const SaleLineEntry& child : lines) {
        if (child.parentSaleLineId != article.id)
            continue;
        if (child.lineType == QLatin1String("modifier") || child.lineType == QLatin1String("deposit")) {
            plan.options.push_back(child);
        } else if (child.lineType == QLatin1String("discount")) {
            // The sign is dropped and the quantity is folded into the amount: -150 cents times 2
            // becomes one discount of 300 with quantity 1.0, so it must not be multiplied again.
            const double gross = std::abs(double(child.unitPriceCents)) * std::abs(child.quantity);
            if (child.unitPriceCents == 0 || !std::isfinite(gross) ||
                gross >= receipt_correction_rules_detail::kMaxCents)
                continue;
            plan.attached.push_back(
                {child.lineType, child.name, 1.0, qint64(std::llround(gross)), std::nullopt, std::nullopt});
        } else if (child.lineType == QLatin1String("note")) {
            plan.attached.push_back(
                {child.lineType, child.name, 1.0, std::nullopt, std::nullopt, std::nullopt});
        } else if (isReasonType(child.lineType)) {
            // Several reason children under one article all get the same code and text, since
            // there is just one `kindOrderLine`.
            plan.attached.push_back({child.lineType, child.name, article.quantity, std::nullopt,
                                     kindOrderLine ? kindOrderLine->reasonCode : std::nullopt,
                                     kindOrderLine ? kindOrderLine->reasonText : std::nullopt});
        }
    }
    return plan;
}

QString betaalwijzenVan(const std::vector<SalePaymentEntry>& payments,
                        const PaymentMethodNameLookup& nameOf) {
    QStringList names;
    for (const SalePaymentEntry& payment : payments) {
        if (!isGeboekteBetaling(payment))
            continue;
        // An empty lookup function is allowed and counts as finding no name, which leads to the
        // fixed names below.
        std::optional<QString> name = nameOf ? nameOf(payment.paymentMethodId) : std::nullopt;
        if (!name) {
            if (payment.paymentMethodId == QStringLiteral("cash"))
                name = QStringLiteral("Contant");
            else if (payment.paymentMethodId == QStringLiteral("card"))
                name = QStringLiteral("Pin");
            else
                name = payment.paymentMethodId;
        }
        // Duplicates are judged by the displayed name, not the id: "cash", "card", "cash" without
        // known names gives "Contant + Pin", and two ids sharing a name appear once.
        if (!names.contains(*name))
            names.append(*name);
    }
    return names.isEmpty() ? QStringLiteral("—") : names.join(QStringLiteral(" + "));
}

QString afgerekendeTafelLabel(const std::optional<QString>& tableName, std::optional<qint64> billNumber) {
    const QString trimmed = tableName.value_or(QString()).trimmed();
    QString label = trimmed.isEmpty() ? QStringLiteral("Tafel") : trimmed;
    // Bill 1 gets no suffix: " Terras " with bill 2 reads "Terras-2", with bill 1 or no bill just
    // "Terras".
    if (billNumber && *billNumber > 1)
        label += QStringLiteral("-") + QString::number(*billNumber);
    return label;
}

} // namespace venquil
