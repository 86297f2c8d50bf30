#pragma once

// The stock rules of the sales page: whether a product may be rung up now (the verdict of the stock gate),
// the texts of the gate's dialogs and notices, the choices of the stock report sheet and the rows of the
// stock list. Pure functions; the page and its dialogs layer read them.

#include "core/domain/catalogue/product_availability.h"
#include "core/domain/catalogue/product_entry.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

// The stock gate's verdict, in this order.
enum class UitverkochtAanslaan { gewoon, waarschuwen, weigeren };

// Not sold out → ring up; sold out on a kiosk → refuse; sold out elsewhere → ask first when the location
// allows selling sold-out products, else refuse.
UitverkochtAanslaan uitverkochtAanslaan(bool uitverkocht, bool kiosk, bool tochVerkopen);

// "<name> is uitverkocht." (the refusal) and "<name> is uitverkocht. Toch verkopen?" (the question).
QString voorraadUitverkochtTekst(const QString& name);
QString voorraadTochVerkopenVraag(const QString& name);

// A stock report as the report sheet answers it: the chosen status and, for nearly out, the count.
struct VoorraadMelding {
    ProductAvailabilityStatus status = ProductAvailabilityStatus::inStock;
    std::optional<qint64> aantal;

    bool operator==(const VoorraadMelding&) const = default;
};

// The report sheet's choice read from its name ("soldOut", "low", "inStock") and the typed count; none when
// the name is unknown, when nearly out comes without a count above 0, or when "inStock" is chosen for a
// product that is already in stock.
std::optional<VoorraadMelding> voorraadMeldKeuze(const QString& status, const QString& countText,
                                                 ProductAvailabilityStatus current);

// The notice after a successful report: "<name> staat op uitverkocht.", "<name>: nog 4.", "<name> is bijna
// op." or "<name> is weer op voorraad.".
QString voorraadGemeldTekst(const QString& name, const VoorraadMelding& melding);

// One row of the stock list: a product that deviates from in stock.
struct VoorraadLijstRegel {
    QString productId;
    QString naam;
    ProductAvailabilityStatus status = ProductAvailabilityStatus::inStock;
    // "Uitverkocht", "Bijna op" or "Bijna op, nog 4", then " · door <name>" when a name is known.
    QString ondertitel;

    bool operator==(const VoorraadLijstRegel&) const = default;
};

// The deviating products: sold out first, then nearly out, each by name in plain text order (a product
// without a name sorts as the empty text and reads "Onbekend artikel").
QList<VoorraadLijstRegel> voorraadLijstRegels(const QMap<QString, ProductAvailabilityEntry>& standen,
                                              const QMap<QString, QString>& names);
QString voorraadRegelOndertitel(const ProductAvailabilityEntry& entry);

// "Eén artikel wijkt af" or "<n> artikelen wijken af".
QString voorraadAfwijkingKop(int count);
// The notice after "Alles weer op voorraad": "Terugzetten mislukt." without a count, "Eén artikel weer op
// voorraad." or "<n> artikelen weer op voorraad.".
QString voorraadTeruggezetTekst(std::optional<int> count);

// A choice article (a product without its own button: role "condiment" or "hidden") for the stock list.
struct VoorraadKeuzeArtikel {
    QString productId;
    QString naam;

    bool operator==(const VoorraadKeuzeArtikel&) const = default;
};

// The active, not deleted products with role "condiment" or "hidden", by name in lower case.
QList<VoorraadKeuzeArtikel> keuzeArtikelenUit(const std::vector<ProductEntry>& products);

// The names the list shows: the choice articles' names, then `given` over them (a given name wins).
QMap<QString, QString> voorraadNamen(const QList<VoorraadKeuzeArtikel>& keuzes,
                                     const QMap<QString, QString>& given);

// A choice article's chip: "<name> · op", "<name> · nog 4", "<name> · bijna op" or the name alone.
QString voorraadKeuzeLabel(const QString& name, ProductAvailabilityStatus status,
                           std::optional<qint64> aantal);
// A chip of the choice articles section.
struct VoorraadKeuzeChip {
    QString productId;
    QString label;
    ProductAvailabilityStatus status = ProductAvailabilityStatus::inStock;

    bool operator==(const VoorraadKeuzeChip&) const = default;
};
// One chip per choice article, in the articles' order, with its state from `standen`.
QList<VoorraadKeuzeChip> voorraadKeuzeChips(const QList<VoorraadKeuzeArtikel>& keuzes,
                                            const QMap<QString, ProductAvailabilityEntry>& standen);

// The notice after reporting a choice article: "<name> is op.", "<name>: nog 4.", "<name> is bijna op." or
// "<name> is weer op voorraad.".
QString voorraadKeuzeGemeldTekst(const QString& name, const VoorraadMelding& melding);

// The report sheet's line about the current state: "Staat nu op uitverkocht", "Staat nu op bijna op" (", nog
// 4" with a count) or "Staat nu gewoon te koop".
QString voorraadHuidigeStandTekst(ProductAvailabilityStatus status, std::optional<qint64> aantal);
// "Hoeveel zijn er nog van <name>?"
QString voorraadTelVraag(const QString& name);

} // namespace venquil
