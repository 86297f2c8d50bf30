/*
 * Turns a product tile's size, product, stock and theme into plain values for drawing it. A size
 * class picks fixed margins and text sizes, after which the name size is raised as far as the
 * remaining height and the longest word allow. Whether a photo is shown is a separate question,
 * and its answer is an input of the colour choice, which takes a different path with and without
 * one. Nothing is kept between calls except one compiled pattern.
 */
#include "app/sales/products/pos_product_tile_style.h"

#include "app/branding/venquil_app_theme.h"
#include "core/domain/catalogue/product_availability.h"
#include "core/ui/venquil_on_color_contrast.h"

#include <QFontMetricsF>
#include <QHashFunctions>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace venquil {

namespace pos_product_tile_style_detail {

// The price pill without a tile colour.
constexpr qint64 kStandaardPilGroen = 0xFF2E7D32;

// Compiled on the first call and then shared by the word split of the fit rule and the clean-up of
// photo addresses.
const QRegularExpression& witruimte() {
    static const QRegularExpression value(QStringLiteral("\\s+"));
    return value;
}

struct TegelKlasse {
    double rand;
    std::optional<double> tekstGrootte;
    double pilRandH;
    double pilRandV;
    double kleinGrootte;
    PosBeeldPassing beeldPassing;
    int naamRegels;
};

// Height is tested first, so a wide but low tile still gets the smallest class: 200 x 60 has one
// name line, 100 x 120 lands in the middle class because of its width, and 110 x 92 is just enough
// for the largest. Only the largest class leaves the text size empty, so that the default size
// applies.
TegelKlasse tegelKlasseVoor(double width, double height) {
    if (height < 62)
        return {4, 10.0, 4, 1, 8.5, PosBeeldPassing::cover, 1};
    if (height < 92 || width < 110)
        return {6, 11.5, 5, 2, 9.5, PosBeeldPassing::cover, 2};
    return {8, std::nullopt, 7, 3, 11, PosBeeldPassing::contain, 2};
}

} // namespace pos_product_tile_style_detail

QFont posTegelLettertype(double pixelSize, int gewicht) {
    // The theme's one packaged font.
    QFont font(QStringLiteral("DejaVu Sans"));
    // Qt takes whole pixel sizes above zero only: 9.6 becomes 10, and 0.3 would round to 0 and is
    // raised to 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setWeight(static_cast<QFont::Weight>(gewicht));
    return font;
}

double posGrootteVoorLangsteWoord(const QFont& style, const QString& text, double textScale,
                                  double availableWidth, int gewicht) {
    using namespace pos_product_tile_style_detail;
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const QString trimmed = text.trimmed();
    // Written as a negation so that a NaN width also counts as no width. Infinity then drops out
    // of the caller's minimum by itself.
    if (!(availableWidth > 0) || trimmed.isEmpty())
        return infinity;
    QFont font(style);
    // Text width grows practically in proportion to the size, so one measurement at 100 is enough:
    // a word 250 wide here, with 100 available, fits at 100 * 100 / 250 = 40.
    font.setPixelSize(100);
    font.setWeight(static_cast<QFont::Weight>(gewicht));
    const QFontMetricsF metrics(font);
    const double scale = textScale > 0 ? textScale : 1.0;
    double widest = 0;
    // A name can wrap between words but not inside one, so the widest single word sets the limit,
    // not the whole text.
    for (const QString& word : trimmed.split(witruimte(), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word) * scale);
    return widest > 0 ? availableWidth * 100 / widest : infinity;
}

std::optional<PosTegelVoorraad> PosTegelVoorraad::van(const std::optional<ProductAvailabilityEntry>& entry,
                                                      bool kort) {
    if (!entry)
        return std::nullopt;
    switch (entry->status) {
    case ProductAvailabilityStatus::soldOut:
        return PosTegelVoorraad{true, std::nullopt, kort};
    case ProductAvailabilityStatus::low:
        // The short form exists for sold out only; fixing it to false keeps low-stock badges equal
        // whatever the caller passed.
        return PosTegelVoorraad{false, entry->remainingCount, false};
    case ProductAvailabilityStatus::inStock:
        break;
    }
    return std::nullopt;
}

QString PosTegelVoorraad::label() const {
    if (uitverkocht)
        return kort ? QStringLiteral("Op") : QStringLiteral("Uitverkocht");
    if (!resterend)
        return QStringLiteral("Bijna op");
    return QStringLiteral("Nog ") + QString::number(*resterend);
}

size_t qHash(const PosTegelVoorraad& voorraad, size_t seed) noexcept {
    // Covers the same fields as operator==. The has_value flag keeps a badge without a count apart
    // from one with count 0, which value_or alone would merge.
    return qHashMulti(seed, voorraad.uitverkocht, voorraad.resterend.has_value(),
                      voorraad.resterend.value_or(0), voorraad.kort);
}

TegelMaten TegelMaten::voor(double width, double height, const QFont& style, bool isModifierTile,
                            const QString& name, double textScale) {
    using namespace pos_product_tile_style_detail;
    const TegelKlasse klasse = tegelKlasseVoor(width, height);
    TegelMaten maten;
    maten.rand = klasse.rand;
    maten.tekstGrootte = klasse.tekstGrootte;
    maten.pilRandH = klasse.pilRandH;
    maten.pilRandV = klasse.pilRandV;
    maten.kleinGrootte = klasse.kleinGrootte;
    maten.beeldPassing = klasse.beeldPassing;
    maten.naamRegels = klasse.naamRegels;
    maten.naamGrootte = maten.tekstGrootte.value_or(standaardTekstGrootte);
    // The class values must be filled in first, because the name size is calculated from the
    // margins, text size and line count set above.
    return maten._metGrotereNaam(width, height, style, isModifierTile, name, textScale);
}

TegelMaten TegelMaten::_metGrotereNaam(double width, double height, const QFont& style, bool isModifierTile,
                                       const QString& name, double textScale) const {
    const double basis = tekstGrootte.value_or(standaardTekstGrootte);
    // The height the name cannot use: pill padding, tile margins and one text line, counted as
    // 1.35 times its size. In the largest class that is 6 + 16 + 18.9 = 40.9, so a tile 100 high
    // leaves 59.1. A modifier tile gives up one more small line.
    double vast = 2 * pilRandV + 2 * rand + 1.35 * basis;
    if (isModifierTile)
        vast += 1.35 * kleinGrootte + 2;
    const double ruimte = height - vast;
    int regels = naamRegels;
    // Two lines are kept only if they fit at the basic size. In the middle class at height 62,
    // 30.475 is left while two lines of 11.5 need 31.05, so the name gets one line.
    if (1.35 * basis * regels > ruimte)
        regels = 1;
    const double woordGrens = posGrootteVoorLangsteWoord(style, name, textScale, width - 2 * rand - 2);
    TegelMaten maten = *this;
    // The smallest of three limits wins: 1.4 times the basic size, the height per line, and the
    // longest word. With 59.1 left and two lines these are 19.6, about 20.8 and the word limit, so
    // a short name gets 19.6. The floor of 9 is applied last and holds even when the height left
    // is negative or a long word does not fit.
    maten.naamGrootte = std::max(9.0, std::min({1.4 * basis, (ruimte - 3) / regels / 1.35, woordGrens}));
    maten.naamRegels = regels;
    return maten;
}

std::optional<qint64> posTegelPrijs(const PosProductView& product, std::optional<qint64> priceOverrideCents) {
    // An override of 0 is still an override and hides the product price; only an absent one falls
    // through.
    const qint64 shown = priceOverrideCents.value_or(product.priceCents);
    if (product.allowOpenPrice && shown == 0)
        return std::nullopt;
    return shown;
}

bool posTegelHeeftBeeld(const PosProductView& product, VenquilPosProductTileVisualMode visualMode,
                        bool allowImage) {
    return allowImage && !product.imageUrl.value_or(QString()).trimmed().isEmpty() &&
           visualMode != VenquilPosProductTileVisualMode::colorOnly;
}

QString posTegelBeeldAdres(const std::optional<QString>& imageUrl) {
    using namespace pos_product_tile_style_detail;
    QString address = imageUrl.value_or(QString());
    address.remove(witruimte());
    return address;
}

PosTegelKleuren posTegelKleuren(VenquilPosProductTileVisualMode visualMode, bool heeftBeeld,
                                std::optional<qint64> slotColorArgb, std::optional<qint64> accentColorArgb,
                                const VenquilThemeData& theme) {
    using namespace pos_product_tile_style_detail;
    const VenquilColorScheme& scheme = theme.colorScheme;
    const QColor outline = QColor::fromRgba(scheme.outline);
    const QColor surface = QColor::fromRgba(scheme.surface);
    const QColor white(Qt::white);
    const QColor pilGroen = posArgbKleur(kStandaardPilGroen);
    PosTegelKleuren kleuren;
    kleuren.rand = outline;
    kleuren.randBreedte = 1;
    kleuren.prijsPil = pilGroen;

    // On a photo the texts are white whatever the theme, and the gradient and shadow keep them
    // readable. The slot or accent colour can only show as a border here, never as a fill.
    if (heeftBeeld) {
        kleuren.achtergrond = surface;
        kleuren.naam = white;
        kleuren.modifier = posMetDekking(white, 0.9);
        kleuren.prijsTekst = white;
        kleuren.schaduw = true;
        if (visualMode == VenquilPosProductTileVisualMode::imageOnly) {
            kleuren.verloop = {0.55, 0.12, 0.40, 0.78};
        } else {
            kleuren.verloop = {0.55, 0.12, 0.35, 0.72};
            // The colour of the grid slot goes before the product's accent. The thicker border
            // comes with a smaller photo radius, so border plus radius stays 8: 1 + 7 without a
            // colour, 3 + 5 with one.
            const std::optional<qint64> eigen = slotColorArgb ? slotColorArgb : accentColorArgb;
            if (eigen) {
                kleuren.rand = posArgbKleur(*eigen);
                kleuren.randBreedte = 3;
                kleuren.beeldRadius = 5;
            }
        }
        return kleuren;
    }

    // colorOnly, or a mode with photos for a tile without one: imageOnly ignores the product's colour.
    const std::optional<qint64> eigen = visualMode == VenquilPosProductTileVisualMode::imageOnly
                                            ? slotColorArgb
                                            : (slotColorArgb ? slotColorArgb : accentColorArgb);
    kleuren.achtergrond = eigen ? posArgbKleur(*eigen) : surface;
    // Taken from the background just chosen, so it must follow that assignment; name, modifier
    // line and tinted pill all build on it.
    const QColor contrast =
        QColor::fromRgba(venquilOnColorForContrast(static_cast<quint32>(kleuren.achtergrond.rgba())));
    kleuren.naam = contrast;
    kleuren.modifier = posMetDekking(contrast, 0.82);
    // On a coloured tile the pill is a faint tint of the contrast colour, as the green could clash
    // with the fill. In imageOnly the green pill with white text stays, even when a slot colour
    // fills the tile.
    if (eigen && visualMode != VenquilPosProductTileVisualMode::imageOnly) {
        kleuren.prijsPil = posMetDekking(contrast, 0.18);
        kleuren.prijsTekst = contrast;
    } else {
        kleuren.prijsTekst = visualMode == VenquilPosProductTileVisualMode::imageOnly
                                 ? white
                                 : QColor::fromRgba(scheme.onPrimary);
    }
    return kleuren;
}

PosVoorraadPilKleuren posVoorraadPilKleuren(const PosTegelVoorraad& voorraad, const VenquilThemeData& theme) {
    const VenquilSemanticColors semantic = VenquilSemanticColors::of(theme);
    const QRgb fill = voorraad.uitverkocht ? semantic.danger : semantic.warning;
    return {QColor::fromRgba(fill), QColor::fromRgba(venquilOnColorForContrast(fill))};
}

QColor posArgbKleur(qint64 argb) {
    // Keeps the low 32 bits. A value such as 0xFF2E7D32 does not fit a signed 32-bit integer,
    // hence the qint64; fromRgba is needed because the plain QRgb constructor of QColor drops the
    // alpha.
    return QColor::fromRgba(static_cast<QRgb>(static_cast<quint32>(argb)));
}

QColor posMetDekking(QColor colour, double opacity) {
    // Multiplies instead of replacing, so a colour that is already half transparent becomes
    // fainter still: 0.5 * 0.82 = 0.41.
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

} // namespace venquil
