/*
 * Works out the texts, amounts and order line selections of a split from its arguments alone,
 * without stored state. Amounts are whole cents and quantities are doubles; `chosen` maps a bill
 * line's id to the quantity picked from it, and a missing id counts as 0.
 */
#include "app/sales/tables/pos_split_bill_rules.h"

#include "app/pos_shell/pos_shell_views.h"
#include "core/use_cases/sales/tables/split_order_lines_command.h"

#include <algorithm>
#include <cmath>

namespace venquil {

QString splitAantalTekst(double quantity) {
    // The bound keeps the cast within the range of qint64, and NaN and infinity never reach it.
    if (std::isfinite(quantity) && quantity == std::floor(quantity) && std::abs(quantity) < 9.0e15)
        return QString::number(static_cast<qint64>(quantity));
    return QString::number(quantity, 'g', 15);
}

QString splitEuro(qint64 cents) {
    const bool negative = cents < 0;
    // Through unsigned so the smallest value has a magnitude too.
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    // The cents are padded to two digits: 1205 gives "€ 12,05".
    return (negative ? QStringLiteral("-") : QString()) + QStringLiteral("€ ") +
           QString::number(magnitude / 100) + QLatin1Char(',') +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

qint64 splitStuksprijs(const PosReceiptLineView& line) {
    // Written as a negated comparison so that NaN is refused too, along with 0 and negative
    // quantities.
    if (!(line.quantity > 0) || !std::isfinite(line.quantity))
        return 0;
    // std::llround rounds halves away from zero.
    return std::llround(static_cast<double>(line.totalCents) / line.quantity);
}

qint64 splitDeelBedrag(const PosReceiptLineView& line, double chosen) {
    if (!(chosen > 0))
        return 0;
    // Avoids the rounding of the unit price: 3 pieces for 1000 cents cost 333 each, and 3 times
    // 333 would give 999. Choosing all 3 returns 1000, choosing 2 returns 666.
    if (chosen == line.quantity)
        return line.totalCents;
    return std::llround(static_cast<double>(splitStuksprijs(line)) * chosen);
}

double splitGewijzigd(double current, double step, double lineQuantity) {
    // Never below 0, because std::clamp needs a lower bound that does not exceed the upper one.
    // With a quantity of 2.5, a step up from 2 stops at 2.5.
    const double upper = std::isfinite(lineQuantity) ? std::max(0.0, lineQuantity) : 0.0;
    const double from = std::isfinite(current) ? current : 0.0;
    return std::clamp(from + step, 0.0, upper);
}

qint64 splitGeselecteerdTotaal(const QList<PosReceiptLineView>& lines, const QHash<QString, double>& chosen) {
    qint64 total = 0;
    for (const PosReceiptLineView& line : lines) {
        const double part = chosen.value(line.id, 0.0);
        if (part > 0)
            total += splitDeelBedrag(line, part);
    }
    return total;
}

bool splitIetsGekozen(const QHash<QString, double>& chosen) {
    return std::any_of(chosen.cbegin(), chosen.cend(), [](double part) { return part > 0; });
}

QList<SplitLineSelection> splitNaarSelecties(const QList<PosReceiptLineView>& lines,
                                             const QList<PosOrderLineView>& orderLines,
                                             const QHash<QString, double>& chosen) {
    QHash<QString, double> available;
    for (const PosOrderLineView& line : orderLines)
        available.insert(line.id, line.quantity);
    QList<SplitLineSelection> selections;
    for (const PosReceiptLineView& line : lines) {
        double remaining = chosen.value(line.id, 0.0);
        for (const QString& id : line.lineIds) {
            if (!(remaining > 0))
                break;
            const auto found = available.constFind(id);
            // A selection of nothing would be refused by the split; such a line gives nothing.
            if (found == available.cend() || !(*found > 0))
                continue;
            // A choice of 3 over order lines of 2 and 2 takes 2 from the first and 1 from the
            // second.
            const double taken = std::min(remaining, *found);
            selections << SplitLineSelection{id, taken};
            remaining -= taken;
        }
    }
    return selections;
}

} // namespace venquil
