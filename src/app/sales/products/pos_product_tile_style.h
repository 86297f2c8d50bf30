#pragma once

// The product tile of the sales grid: its measures by the space it gets (three size classes and a name size
// that grows while the longest word still fits), the word-fit rule the category buttons share, the stock
// badge and the colours of the tile, its price pill and its stock pill.

#include "app/pos_shell/pos_shell_views.h"
#include "core/settings/venquil_settings_enums.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <optional>

namespace venquil {

struct ProductAvailabilityEntry;
struct VenquilThemeData;

// The sales screen's one font at a given size and weight.
QFont posTegelLettertype(double pixelSize = 14, int gewicht = 700);

// The largest font size at which the longest word of `text` fits `availableWidth` on one line, measured at
// size 100 with weight `gewicht` and the text scale; positive infinity without a limit (no width, a blank
// text, or words of no width).
double posGrootteVoorLangsteWoord(const QFont& style, const QString& text, double textScale,
                                  double availableWidth, int gewicht = 700);

// The stock badge of a tile.
struct PosTegelVoorraad {
    bool uitverkocht = false;
    std::optional<qint64> resterend;
    bool kort = false;

    // The badge of a stock entry: none without entry or when in stock.
    static std::optional<PosTegelVoorraad> van(const std::optional<ProductAvailabilityEntry>& entry,
                                               bool kort = false);
    // "Op" / "Uitverkocht" when sold out, else "Bijna op" or "Nog " and the count.
    QString label() const;

    bool operator==(const PosTegelVoorraad&) const = default;
};
size_t qHash(const PosTegelVoorraad& voorraad, size_t seed = 0) noexcept;

enum class PosBeeldPassing { cover, contain };

// The measures of one tile for its available width and height.
struct TegelMaten {
    double rand = 0;
    std::optional<double> tekstGrootte; // none: the default text size
    double naamGrootte = 0;
    double pilRandH = 0;
    double pilRandV = 0;
    double kleinGrootte = 0;
    PosBeeldPassing beeldPassing = PosBeeldPassing::cover;
    int naamRegels = 1;

    // The default text size when `tekstGrootte` is none.
    static constexpr double standaardTekstGrootte = 14;

    static TegelMaten voor(double width, double height, const QFont& style, bool isModifierTile,
                           const QString& name, double textScale = 1.0);
    // The class values with the name size and line count for the tile.
    TegelMaten _metGrotereNaam(double width, double height, const QFont& style, bool isModifierTile,
                               const QString& name, double textScale) const;

    bool operator==(const TegelMaten&) const = default;
};

// The price a tile shows: the override when set, else the product price; none when the product takes an
// open price and that price is 0.
std::optional<qint64> posTegelPrijs(const PosProductView& product, std::optional<qint64> priceOverrideCents);

// Whether the tile shows a photo.
bool posTegelHeeftBeeld(const PosProductView& product, VenquilPosProductTileVisualMode visualMode,
                        bool allowImage);
// The photo address with every white-space character removed.
QString posTegelBeeldAdres(const std::optional<QString>& imageUrl);

// The colours of a tile.
struct PosTegelKleuren {
    QColor achtergrond;
    QColor rand;
    double randBreedte = 1;
    double beeldRadius = 7; // clip radius of the photo
    QColor naam;
    QColor modifier; // the "Modifier" line
    QColor prijsPil;
    QColor prijsTekst;
    bool schaduw = false; // the texts lie on a photo
    // The black gradient over a photo at 0 %, 45 %, 70 % and 100 % of the height (empty without photo).
    QList<double> verloop;

    bool operator==(const PosTegelKleuren&) const = default;
};
PosTegelKleuren posTegelKleuren(VenquilPosProductTileVisualMode visualMode, bool heeftBeeld,
                                std::optional<qint64> slotColorArgb, std::optional<qint64> accentColorArgb,
                                const VenquilThemeData& theme);

// The stock pill: danger when sold out, warning otherwise; text in the fill's contrast colour.
struct PosVoorraadPilKleuren {
    QColor vulling;
    QColor tekst;

    bool operator==(const PosVoorraadPilKleuren&) const = default;
};
PosVoorraadPilKleuren posVoorraadPilKleuren(const PosTegelVoorraad& voorraad, const VenquilThemeData& theme);

// A 32-bit ARGB value as a colour (alpha in the top byte).
QColor posArgbKleur(qint64 argb);
// The colour with its alpha times `opacity`.
QColor posMetDekking(QColor colour, double opacity);

} // namespace venquil
