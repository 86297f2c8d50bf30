/*
 * Turns bills, tables and receipt lines into rows that a chooser can draw, and turns the counts
 * chosen in the split sheet back into selections on order lines. The functions keep no state of
 * their own, so a result depends on the arguments alone. posSplitRegels and posSplitSelecties
 * belong together: both judge a line with isWholeQuantity, so a line offered as one indivisible
 * piece is also taken as one. Amounts stay in whole cents until formatEuroNl makes text of them.
 */
#include "app/sales/tables/pos_table_choice.h"

#include "app/sales/page/pos_display_formats.h"
#include "core/use_cases/sales/tables/split_order_lines_command.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace venquil {

namespace pos_table_choice_detail {

// A bill paid beyond its total has nothing open rather than a negative amount: total 1000 and paid
// 1250 give 0.
qint64 openCents(qint64 total, qint64 paid) {
    return std::max<qint64>(0, total - paid);
}

// Without the isfinite test infinity would pass, since its floor equals itself. Zero and negative
// whole numbers do pass, so callers test the sign separately.
bool isWholeQuantity(double quantity) {
    return std::isfinite(quantity) && std::floor(quantity) == quantity;
}

} // namespace pos_table_choice_detail

qint64 posVolgendRekeningNummer(const QList<PosTafelRekening>& bills) {
    // Gaps are not filled: bills 1 and 4 give 5, not 2.
    qint64 highest = 0;
    for (const PosTafelRekening& bill : bills)
        highest = std::max(highest, bill.tableBillNumber);
    return highest + 1;
}

QList<PosRekeningTegel> posRekeningTegels(const QString& tableName, const QList<PosTafelRekening>& bills,
                                          const std::function<QString(const PosTafelRekening&)>& label) {
    QList<PosRekeningTegel> tiles;
    for (const PosTafelRekening& bill : bills) {
        PosRekeningTegel tile;
        tile.key = QStringLiteral("rekening-kies-") + QString::number(bill.tableBillNumber);
        // The function object itself is tested first, because calling an empty std::function
        // throws.
        tile.label =
            label ? label(bill) : tableName + QLatin1Char('-') + QString::number(bill.tableBillNumber);
        tile.bezet = true;
        // A name of only spaces counts as no name and leaves klantnaam unset.
        const QString customer = bill.customerName.value_or(QString()).trimmed();
        if (!customer.isEmpty())
            tile.klantnaam = customer;
        // The open amount comes first and the paid amount only when there is one: total 2500 and
        // paid 1000 give a line for 1500 and a "betaald" line for 1000.
        tile.regels << formatEuroNl(pos_table_choice_detail::openCents(bill.totalCents, bill.paidCents));
        if (bill.paidCents > 0)
            tile.regels << QStringLiteral("betaald ") + formatEuroNl(bill.paidCents);
        tile.answer = bill.tableBillNumber;
        tiles << tile;
    }
    PosRekeningTegel nieuw;
    nieuw.key = QStringLiteral("rekening-kies-nieuw");
    nieuw.label = QStringLiteral("+ ") + tableName + QLatin1Char('-') +
                  QString::number(posVolgendRekeningNummer(bills));
    nieuw.bezet = false;
    nieuw.regels << QStringLiteral("Nieuwe rekening");
    // Cannot be mistaken for a number from posVolgendRekeningNummer, which is at least 1.
    nieuw.answer = 0;
    tiles << nieuw;
    return tiles;
}

double posRekeningInhoudBreedte(int billCount, double screenWidth) {
    // Two bills give 3 columns and 3 × 150 + 2 × 10 = 470; from three bills on it stays at 4
    // columns and 630.
    const int columns = std::clamp(billCount + 1, 1, 4);
    const double wanted = columns * 150.0 + (columns - 1) * 10.0;
    return std::min(wanted, screenWidth - 128.0);
}

PosRekeningTegelKleuren posRekeningTegelKleuren(bool bezet) {
    return posTafelBezetKleuren(bezet);
}

QList<PosDoelTafelRij> posDoelTafels(const QList<PosTableView>& tables,
                                     const std::optional<QString>& activeTableId) {
    QList<PosDoelTafelRij> rows;
    for (const PosTableView& table : tables) {
        if (activeTableId && table.id == *activeTableId)
            continue;
        if (table.isLocked && !table.isLockedByThisRegister)
            continue;
        // Every status other than exactly "occupied" is listed as "Vrij".
        const bool bezet = table.status == QLatin1String("occupied");
        rows << PosDoelTafelRij{
            table.id, table.name,
            bezet ? QStringLiteral("Bezet · ") +
                        formatEuroNl(pos_table_choice_detail::openCents(table.totalCents, table.paidCents))
                  : QStringLiteral("Vrij")};
    }
    return rows;
}

bool posPagerModusVraagt(VenquilBuzzerMode mode, bool tableOrder) {
    switch (mode) {
    case VenquilBuzzerMode::off:
        return false;
    case VenquilBuzzerMode::directSalesOnly:
        return !tableOrder;
    case VenquilBuzzerMode::everyOrder:
        return true;
    }
    // Reached only by a value outside the three cases; such a mode asks nothing.
    return false;
}

bool posPagerRollenVragen(const QStringList& roleKeys, const std::optional<QSet<QString>>& orderRoles) {
    // This test must stay ahead of the lambda, which dereferences orderRoles. A set that is
    // present but empty does not stop here and ends in false.
    if (roleKeys.isEmpty() || !orderRoles)
        return true;
    return std::any_of(roleKeys.cbegin(), roleKeys.cend(),
                       [&orderRoles](const QString& key) { return orderRoles->contains(key); });
}

QList<PosSplitRegel> posSplitRegels(const QList<PosReceiptLineView>& receiptLines) {
    QList<PosSplitRegel> rows;
    for (const PosReceiptLineView& line : receiptLines) {
        PosSplitRegel row;
        row.key = line.id;
        row.label = line.name;
        row.aantalTekst = formatAantalMetEenheid(line.isWeightLine, line.quantity);
        row.heel = pos_table_choice_detail::isWholeQuantity(line.quantity);
        // The negated comparison also catches NaN, for which every comparison is false. Together
        // with the cap of 9999 this keeps the cast to int in range: 3 gives 3, 12000 gives 9999,
        // 0.35 gives 1 and -2 gives 0.
        if (!(line.quantity > 0) || !std::isfinite(line.quantity))
            row.maximum = 0;
        else
            row.maximum = row.heel ? static_cast<int>(std::min(line.quantity, 9999.0)) : 1;
        rows << row;
    }
    return rows;
}

QList<PosSplitModus> posSplitModi(bool tableOrder) {
    QList<PosSplitModus> modes;
    if (tableOrder)
        modes << PosSplitModus{QStringLiteral("nieuwe_rekening"), QStringLiteral("Nieuwe rekening"),
                               QStringLiteral("split-mode-nieuwe_rekening")};
    modes << PosSplitModus{QStringLiteral("afrekenen"), QStringLiteral("Afrekenen"),
                           QStringLiteral("split-mode-afrekenen")};
    modes << PosSplitModus{QStringLiteral("verhuizen"), QStringLiteral("Verhuizen"),
                           QStringLiteral("split-mode-verhuizen")};
    return modes;
}

QList<SplitLineSelection> posSplitSelecties(const QList<PosReceiptLineView>& receiptLines,
                                            const QList<PosOrderLineView>& orderLines,
                                            const QHash<QString, int>& counts) {
    // Looked up by order line id; if an id occurs twice, the last quantity counts.
    QHash<QString, double> quantities;
    for (const PosOrderLineView& line : orderLines)
        quantities.insert(line.id, line.quantity);
    QList<SplitLineSelection> selections;
    for (const PosReceiptLineView& line : receiptLines) {
        const int count = counts.value(line.id, 0);
        if (count <= 0)
            continue;
        const bool whole = pos_table_choice_detail::isWholeQuantity(line.quantity);
        // A fractional line goes whole; a whole one at most its own quantity.
        double remaining = whole ? std::min<double>(count, line.quantity) : line.quantity;
        // A count of 3 over order lines of 2 and 2 takes 2 from the first and 1 from the second,
        // then stops.
        for (const QString& id : line.lineIds) {
            if (!(remaining > 0))
                break;
            // An id without an order line reads as 0 and is passed over, so the remainder moves on
            // to the next id.
            const double available = quantities.value(id, 0.0);
            if (!(available > 0))
                continue;
            const double taken = std::min(available, remaining);
            selections << SplitLineSelection{id, taken};
            remaining -= taken;
        }
    }
    return selections;
}

} // namespace venquil
