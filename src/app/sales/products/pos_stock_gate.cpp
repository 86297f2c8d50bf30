/*
 * Turns stock statuses into verdicts, Dutch texts and sorted lists, with no state between calls,
 * so each result depends on the arguments alone. A report starts as raw sheet input in
 * voorraadMeldKeuze, and the VoorraadMelding it yields is what the two notice functions put into
 * words. Current statuses arrive as a map by product id and become either the rows of deviating
 * products or the chips of the choice articles. keuzeArtikelenUit picks and sorts those articles
 * first, since both voorraadNamen and voorraadKeuzeChips take its list.
 */
#include "app/sales/products/pos_stock_gate.h"

#include <algorithm>

namespace venquil {

UitverkochtAanslaan uitverkochtAanslaan(bool uitverkocht, bool kiosk, bool tochVerkopen) {
    if (!uitverkocht)
        return UitverkochtAanslaan::gewoon;
    // The kiosk test outranks tochVerkopen: sold out with kiosk and tochVerkopen both true still
    // gives weigeren, and only a non-kiosk with tochVerkopen true reaches waarschuwen.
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
    if (status == QLatin1String("soldOut"))
        return VoorraadMelding{S::soldOut, std::nullopt};
    if (status == QLatin1String("inStock")) {
        // Only inStock is compared with the current status. Reporting low again must stay
        // possible, because the count may have changed, for example from 4 to 3.
        if (current == S::inStock)
            return std::nullopt;
        return VoorraadMelding{S::inStock, std::nullopt};
    }
    if (status == QLatin1String("low")) {
        bool ok = false;
        // Empty text, letters and numbers too large for qint64 all leave ok false. " 4 " gives 4,
        // while "0" and "-2" parse but fall to the count test below.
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
        // voorraadMeldKeuze gives low a count in every case, but a melding built elsewhere may
        // lack one and then gets the wording without a number.
        if (melding.aantal)
            return name + QStringLiteral(": nog ") + QString::number(*melding.aantal) + QStringLiteral(".");
        return name + QStringLiteral(" is bijna op.");
    case ProductAvailabilityStatus::inStock:
        break;
    }
    return name + QStringLiteral(" is weer op voorraad.");
}

QString voorraadRegelOndertitel(const ProductAvailabilityEntry& entry) {
    QString status;
    // Sold out is tested first, so a count left on such an entry is not shown. In-stock entries
    // must be filtered out beforehand, as voorraadLijstRegels does, because they would end in the
    // low wording.
    if (entry.status == ProductAvailabilityStatus::soldOut)
        status = QStringLiteral("Uitverkocht");
    else if (entry.remainingCount)
        status = QStringLiteral("Bijna op, nog ") + QString::number(*entry.remainingCount);
    else
        status = QStringLiteral("Bijna op");
    // An absent, empty or blank name all come out empty here, which drops the whole suffix instead
    // of leaving a loose "door".
    const QString door = entry.updatedByName.value_or(QString()).trimmed();
    if (door.isEmpty())
        return status;
    return status + QStringLiteral(" \u00b7 door ") + door;
}

QList<VoorraadLijstRegel> voorraadLijstRegels(const QMap<QString, ProductAvailabilityEntry>& standen,
                                              const QMap<QString, QString>& names) {
    // The sort key is kept apart from the row because the row may hold the placeholder name.
    // Sorting on the empty key puts unnamed products at the front of their status group, not under
    // the O.
    struct Sorteer {
        QString sleutel;
        VoorraadLijstRegel regel;
    };
    QList<Sorteer> rows;
    for (auto it = standen.cbegin(); it != standen.cend(); ++it) {
        if (it->status == ProductAvailabilityStatus::inStock)
            continue;
        // QMap::value returns an empty string for an unknown id, so a missing name and an empty
        // name are treated alike.
        const QString name = names.value(it.key());
        rows.append({name,
                     {it.key(), name.isEmpty() ? QStringLiteral("Onbekend artikel") : name, it->status,
                      voorraadRegelOndertitel(*it)}});
    }
    // In-stock rows are already gone, so when two statuses differ the sold-out row goes first.
    // Rows with equal names keep the map's order, which is by product id.
    std::stable_sort(rows.begin(), rows.end(), [](const Sorteer& a, const Sorteer& b) {
        if (a.regel.status != b.regel.status)
            return a.regel.status == ProductAvailabilityStatus::soldOut;
        return a.sleutel < b.sleutel;
    });
    QList<VoorraadLijstRegel> out;
    for (const Sorteer& row : rows)
        out.append(row.regel);
    return out;
}

QString voorraadAfwijkingKop(int count) {
    if (count == 1)
        return QStringLiteral("E\u00e9n artikel wijkt af");
    return QString::number(count) + QStringLiteral(" artikelen wijken af");
}

QString voorraadTeruggezetTekst(std::optional<int> count) {
    // No count means failure, which differs from a count of 0: that reads "0 artikelen weer op
    // voorraad."
    if (!count)
        return QStringLiteral("Terugzetten mislukt.");
    if (*count == 1)
        return QStringLiteral("E\u00e9n artikel weer op voorraad.");
    return QString::number(*count) + QStringLiteral(" artikelen weer op voorraad.");
}

QList<VoorraadKeuzeArtikel> keuzeArtikelenUit(const std::vector<ProductEntry>& products) {
    QList<VoorraadKeuzeArtikel> out;
    for (const ProductEntry& product : products) {
        if (!product.isActive || product.deletedAt)
            continue;
        if (product.productRole != QLatin1String("condiment") &&
            product.productRole != QLatin1String("hidden"))
            continue;
        out.append({product.id, product.name});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const VoorraadKeuzeArtikel& a, const VoorraadKeuzeArtikel& b) {
                         // Both sides are lowered so that "appel" comes before "Banaan";
                         // voorraadLijstRegels compares its names with case instead. Equal names
                         // keep the order of the products.
                         return a.naam.toLower() < b.naam.toLower();
                     });
    return out;
}

QMap<QString, QString> voorraadNamen(const QList<VoorraadKeuzeArtikel>& keuzes,
                                     const QMap<QString, QString>& given) {
    QMap<QString, QString> names;
    for (const VoorraadKeuzeArtikel& keuze : keuzes)
        names.insert(keuze.productId, keuze.naam);
    // The order of the two loops sets the priority: insert replaces the value of an existing key,
    // so a given name overwrites the article's own, even when the given one is empty.
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        names.insert(it.key(), it.value());
    return names;
}

QString voorraadKeuzeLabel(const QString& name, ProductAvailabilityStatus status,
                           std::optional<qint64> aantal) {
    switch (status) {
    case ProductAvailabilityStatus::soldOut:
        return name + QStringLiteral(" \u00b7 op");
    case ProductAvailabilityStatus::low:
        return aantal ? name + QStringLiteral(" \u00b7 nog ") + QString::number(*aantal)
                      : name + QStringLiteral(" \u00b7 bijna op");
    case ProductAvailabilityStatus::inStock:
        break;
    }
    return name;
}

QList<VoorraadKeuzeChip> voorraadKeuzeChips(const QList<VoorraadKeuzeArtikel>& keuzes,
                                            const QMap<QString, ProductAvailabilityEntry>& standen) {
    QList<VoorraadKeuzeChip> chips;
    for (const VoorraadKeuzeArtikel& keuze : keuzes) {
        // A product without an entry counts as in stock, so its chip shows the bare name. Unlike
        // the stock list, in-stock articles stay in the result: three articles give three chips.
        const auto entry = standen.constFind(keuze.productId);
        const ProductAvailabilityStatus status =
            entry == standen.constEnd() ? ProductAvailabilityStatus::inStock : entry->status;
        const std::optional<qint64> aantal =
            entry == standen.constEnd() ? std::nullopt : entry->remainingCount;
        chips.append({keuze.productId, voorraadKeuzeLabel(keuze.naam, status, aantal), status});
    }
    return chips;
}

QString voorraadKeuzeGemeldTekst(const QString& name, const VoorraadMelding& melding) {
    // Only the sold-out wording is shorter for choice articles; the other statuses share the
    // general notice, so a change there shows in both.
    if (melding.status == ProductAvailabilityStatus::soldOut)
        return name + QStringLiteral(" is op.");
    return voorraadGemeldTekst(name, melding);
}

QString voorraadHuidigeStandTekst(ProductAvailabilityStatus status, std::optional<qint64> aantal) {
    switch (status) {
    case ProductAvailabilityStatus::soldOut:
        return QStringLiteral("Staat nu op uitverkocht");
    case ProductAvailabilityStatus::low:
        return aantal ? QStringLiteral("Staat nu op bijna op, nog ") + QString::number(*aantal)
                      : QStringLiteral("Staat nu op bijna op");
    case ProductAvailabilityStatus::inStock:
        break;
    }
    return QStringLiteral("Staat nu gewoon te koop");
}

QString voorraadTelVraag(const QString& name) {
    return QStringLiteral("Hoeveel zijn er nog van ") + name + QStringLiteral("?");
}

} // namespace venquil
