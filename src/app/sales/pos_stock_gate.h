#pragma once

// The stock rules of the sales page: whether a product may be rung up now (the verdict of the stock gate),
// the texts of the gate's dialogs and notices, the choices of the stock report sheet and the rows of the
// stock list. Pure functions; the page and its dialogs layer read them.

#include "core/domain/product_availability.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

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

// The status as the stock dialogs show it: "Op voorraad", "Bijna op" ("Nog 4" with a count), "Uitverkocht".
QString voorraadStatusLabel(ProductAvailabilityStatus status, std::optional<qint64> aantal = std::nullopt);

// One row of the stock list: a product that deviates from in stock.
struct VoorraadLijstRegel {
    QString productId;
    QString naam;
    ProductAvailabilityStatus status = ProductAvailabilityStatus::inStock;
    QString statusLabel;

    bool operator==(const VoorraadLijstRegel&) const = default;
};

// The deviating products: sold out first, then nearly out, each by name (ignoring case); a product unknown
// to `names` is listed by its id.
QList<VoorraadLijstRegel> voorraadLijstRegels(const QMap<QString, ProductAvailabilityEntry>& standen,
                                              const QMap<QString, QString>& names);

} // namespace venquil
