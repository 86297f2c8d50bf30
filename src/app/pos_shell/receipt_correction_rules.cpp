/*
 * Decides whether a paid table receipt may be recalled and builds the payment text and the table
 * label of such a receipt. The functions share no state, and only the recall check uses the
 * repository.
 */
#include "app/pos_shell/receipt_correction_rules.h"

#include "core/use_cases/sales/linked_retour_helpers.h"
#include "core/use_cases/sales/linked_retour_line_rules.h"

#include <QStringList>

namespace venquil {

std::optional<QString> corrigeerBonBlokkade(const std::vector<SaleLineEntry>& lines, const SaleEntry& sale,
                                            SalesRepository& sales) {
    // Settled first, so another kind of sale is refused without looking at its lines or at earlier
    // returns.
    if (sale.orderTypeSnapshot != QStringLiteral("table")) {
        const QString number = sale.receiptNumber ? QString::number(*sale.receiptNumber) : QString();
        return QStringLiteral("Bon ") + number +
               QStringLiteral(" is geen tafelbon. Wil je geld teruggeven, gebruik dan \"Retour op bon\".");
    }
    std::vector<SaleLineEntry> articles;
    for (const SaleLineEntry& line : lines)
        if (isRetourneerbareArtikelregel(line) && line.productId && !line.productId->isEmpty())
            articles.push_back(line);
    // The chosen articles go in together with the full list of lines, from which the helper can
    // add their children.
    return retourBovenVerkochtMelding(sale.id, linkedRetourRegelsVoor(lines, articles), sales);
}

QString betaalwijzenVan(const std::vector<SalePaymentEntry>& payments,
                        const PaymentMethodNameLookup& nameOf) {
    QStringList names;
    for (const SalePaymentEntry& payment : payments) {
        if (!isGeboekteBetaling(payment))
            continue;
        // The lookup itself may be empty, and calling an empty std::function throws; every payment
        // then takes the fallback names.
        std::optional<QString> name = nameOf ? nameOf(payment.paymentMethodId) : std::nullopt;
        if (!name) {
            if (payment.paymentMethodId == QStringLiteral("cash"))
                name = QStringLiteral("Contant");
            else if (payment.paymentMethodId == QStringLiteral("card"))
                name = QStringLiteral("Pin");
            else
                name = payment.paymentMethodId;
        }
        // Compares the names shown, not the ids: two methods both named "Pin" appear once, and
        // cash, card, cash gives "Contant + Pin".
        if (!names.contains(*name))
            names.append(*name);
    }
    return names.isEmpty() ? QStringLiteral("—") : names.join(QStringLiteral(" + "));
}

QString afgerekendeTafelLabel(const std::optional<QString>& tableName, std::optional<qint64> billNumber) {
    const QString trimmed = tableName.value_or(QString()).trimmed();
    QString label = trimmed.isEmpty() ? QStringLiteral("Tafel") : trimmed;
    // Bill 2 of "Terras 4" becomes "Terras 4-2"; bill 1 or no bill number adds nothing.
    if (billNumber && *billNumber > 1)
        label += QStringLiteral("-") + QString::number(*billNumber);
    return label;
}

} // namespace venquil
