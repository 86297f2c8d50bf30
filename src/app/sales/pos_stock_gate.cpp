/*
 * Decides what tapping a product does when it may be sold out, reads the answer of the stock
 * report sheet, and words the results for the screen. The functions keep no state and work from
 * their arguments alone. A report runs from voorraadMeldKeuze, which yields a VoorraadMelding or
 * nothing, to voorraadGemeldTekst, which words that report. The list rows take their label from
 * voorraadStatusLabel, so list and dialogs show a status alike.
 */
#include "app/sales/pos_stock_gate.h"

#include <algorithm>

namespace venquil {

UitverkochtAanslaan uitverkochtAanslaan(bool uitverkocht, bool kiosk, bool tochVerkopen) {
    if (!uitverkocht)
        return UitverkochtAanslaan::gewoon;
    if (kiosk || !tochVerkopen)
        return UitverkochtAanslaan::weigeren;
    return UitverkochtAanslaan::waarschuwen;
}

QString voorraadUitverkochtTekst(const QString& name) {
    return name + QStringLiteral(" is uitverkocht.");
}

QString voorraadTochVerkopenVraag(const QString& name) {
    return name + QStringLiteral(" is uitverkocht. Toch verkopen?");
}

std::optional<VoorraadMelding> voorraadMeldKeuze(const QString& status, const QString& countText,
                                                 ProductAvailabilityStatus current) {
    using S = ProductAvailabilityStatus;
    // Accepted whatever the current status is, and the typed count is ignored.
    if (status == QLatin1String("soldOut"))
        return VoorraadMelding{S::soldOut, std::nullopt};
    if (status == QLatin1String("inStock")) {
        if (current == S::inStock)
            return std::nullopt;
        return VoorraadMelding{S::inStock, std::nullopt};
    }
    if (status == QLatin1String("low")) {
        bool ok = false;
        // Empty text, letters, "4,5" and numbers too large for qint64 all leave ok false; " 4 "
        // gives 4.
        const qint64 count = countText.trimmed().toLongLong(&ok);
        if (!ok || count <= 0)
            return std::nullopt;
        return VoorraadMelding{S::low, count};
    }
    return std::nullopt;
}

QString voorraadGemeldTekst(const QString& name, const VoorraadMelding& melding) {
    switch (melding.status) {
    case ProductAvailabilityStatus::soldOut:
        return name + QStringLiteral(" staat op uitverkocht.");
    case ProductAvailabilityStatus::low:
        if (melding.aantal)
            return name + QStringLiteral(": nog ") + QString::number(*melding.aantal) + QStringLiteral(".");
        return name + QStringLiteral(" is bijna op.");
    case ProductAvailabilityStatus::inStock:
        // In stock leaves the switch for the closing return, which also catches a value outside
        // the enum.
        break;
    }
    return name + QStringLiteral(" is weer op voorraad.");
}

QString voorraadStatusLabel(ProductAvailabilityStatus status, std::optional<qint64> aantal) {
    switch (status) {
    case ProductAvailabilityStatus::soldOut:
        return QStringLiteral("Uitverkocht");
    case ProductAvailabilityStatus::low:
        return aantal ? QStringLiteral("Nog ") + QString::number(*aantal) : QStringLiteral("Bijna op");
    case ProductAvailabilityStatus::inStock:
        break;
    }
    return QStringLiteral("Op voorraad");
}

QList<VoorraadLijstRegel> voorraadLijstRegels(const QMap<QString, ProductAvailabilityEntry>& standen,
                                              const QMap<QString, QString>& names) {
    QList<VoorraadLijstRegel> rows;
    for (auto it = standen.cbegin(); it != standen.cend(); ++it) {
        if (it->status == ProductAvailabilityStatus::inStock)
            continue;
        // The second argument of value() is the fallback, so an unknown product shows its id as
        // its name.
        rows.append({it.key(), names.value(it.key(), it.key()), it->status,
                     voorraadStatusLabel(it->status, it->remainingCount)});
    }
    // Only sold out and low get this far, so differing statuses need a single test. Names equal
    // but for case keep the map's order, by product id.
    std::stable_sort(rows.begin(), rows.end(), [](const VoorraadLijstRegel& a, const VoorraadLijstRegel& b) {
        if (a.status != b.status)
            return a.status == ProductAvailabilityStatus::soldOut;
        return a.naam.compare(b.naam, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

} // namespace venquil
