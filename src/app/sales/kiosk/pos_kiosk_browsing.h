#pragma once

// The rules of the kiosk's ordering page: the quantity and count texts, the initials picture, the grid's
// columns and card sizes, the quantities on the order, the sold-out set, the image of a receipt line, the
// choice between the photo layout (kiosk categories) and the fallback layout (sales-screen categories), and
// what one order-bar line shows. Pure functions; the view models read them.

#include "app/pos_shell/pos_shell_views.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace venquil {

struct KioskDisplayState;
struct KioskProductDisplayView;
struct ProductAvailabilityEntry;

// The kiosk's accent colour (green).
inline constexpr qint64 kKioskAccentArgb = 0xFF2E7D32;
// From this logical width on the kiosk uses its wide measures.
inline constexpr double kKioskWideWidth = 1200;

// A whole quantity without decimals ("2"), any other with two decimals and a point ("1.50").
QString kioskQtyString(double quantity);
// "1 artikel" for exactly one, else the quantity text followed by " artikelen".
QString kioskArtikelTekst(double count);
// The first letters of the first two words (trimmed, split on white space), upper-cased; "·" without words.
QString kioskInitialen(const QString& label);
// The photo address to load: the address without white space, empty when none or blank (then the
// initials picture is shown).
QString kioskBeeldAdres(const std::optional<QString>& imageUrl);

// What a kiosk picture draws: the photo address (empty: the initials picture), the initials, and the
// colours of the fallback box (the colour at 12 %), its letters (75 %) and the box while loading (8 %).
// The colour is the ARGB value, else the kiosk accent. Keys: imageSource, initials, pictureFill,
// pictureText, pictureLoading.
QVariantMap kioskBeeldVelden(const std::optional<QString>& imageUrl, const QString& label,
                             const std::optional<qint64>& colourArgb);

// The grid of product cards for an available width.
struct KioskGridMaten {
    int kolommen = 2;
    bool groot = false;
    double afstand = 14;
    // Width over height of one cell.
    double verhouding = 0.76;
    double celBreedte = 0;
    double celHoogte = 0;

    bool operator==(const KioskGridMaten&) const = default;
};
// Columns: the width divided by 300, rounded down, held between 2 and 5; large from 1000 wide.
KioskGridMaten kioskGridMaten(double beschikbareBreedte);

// Product id → the summed quantity of the order lines with a product and no parent (options do not count).
QMap<QString, double> kioskHoeveelheden(const QList<PosOrderLineView>& lines);
// The product ids whose stock status is sold out (low or no entry is not sold out).
QSet<QString> kioskUitverkocht(const QMap<QString, ProductAvailabilityEntry>& standen);
// Product id → image address: the sales products first, then the kiosk products (which win).
QMap<QString, QString> kioskBeeldKaart(const QList<PosProductView>& products,
                                       const QList<KioskProductDisplayView>& kioskProducts);
// The first address any of the receipt line's order lines yields through the image map; none otherwise.
std::optional<QString> beeldVoorRegel(const PosReceiptLineView& line, const QList<PosOrderLineView>& lines,
                                      const QMap<QString, QString>& beeldKaart);

// The photo layout is used once the kiosk display has loaded at least one kiosk category.
bool kioskFotoIndeling(const KioskDisplayState& display);
// A kiosk product as a sellable product of the selected kiosk category (never open price or weighed).
PosProductView kioskProductAlsView(const KioskProductDisplayView& product,
                                   const std::optional<QString>& categoryId);
// The fallback layout's heading: the selected rail category's name; "Alles" without selection; none for
// a selection that is not on the rail.
std::optional<QString> kioskTerugvalKop(const QList<PosProductCategoryView>& railCategories,
                                        const std::optional<QString>& selectedId);
// The trimmed business name, or "Bestel hier" when it is missing or blank.
QString kioskBedrijfsnaam(const std::optional<QString>& companyName);

// The logo "assets/branding/logo2026_icon.png" in the first of `appFolders` that has it; empty when none
// has (the top bar then shows its storefront sign).
QUrl kioskLogoBron(const QStringList& appFolders);

// One line of the order as the order bar's list and the kiosk checkout show it: key, name, qtyText,
// unitText ("2 × € 3,50"), totalText, imageSource, initials, and options (each id, caption, hasAmount,
// amountText "+ € 0,50", removeTip "Verwijder <caption>").
// The picture keys of kioskBeeldVelden are included (with the accent colour).
QVariantMap kioskBonRegelMap(const PosReceiptLineView& line, const std::optional<QString>& imageUrl);

} // namespace venquil
