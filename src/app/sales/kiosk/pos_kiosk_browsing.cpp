/*
 * Turns order, catalogue and kiosk display data into the texts, sizes, colours and lookup tables
 * that the kiosk draws. The functions keep no state of their own beyond one compiled pattern, so a
 * caller has to call them again after its data changes. `kioskBeeldVelden` is the shared base for
 * every picture: rail tiles, product cards and receipt lines each start from its map and add their
 * own keys.
 */
#include "app/sales/kiosk/pos_kiosk_browsing.h"

#include "app/pos_shell/catalogue/kiosk_display_notifier.h"
#include "app/pos_shell/receipt_line_consolidation.h"
#include "app/sales/page/pos_display_formats.h"
#include "app/sales/products/pos_product_tile_style.h"
#include "core/domain/catalogue/product_availability.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace venquil {

QString kioskQtyString(double quantity) {
    // The finite test comes first because an infinite value equals its own truncation, and casting
    // it to an integer is undefined. 2.0 gives "2", 1.5 gives "1.50", and 1.999 gives "2.00" since
    // it is not whole.
    if (std::isfinite(quantity) && quantity == std::trunc(quantity))
        return QString::number(static_cast<qint64>(quantity));
    return QString::number(quantity, 'f', 2);
}

QString kioskArtikelTekst(double count) {
    if (count == 1.0)
        return QStringLiteral("1 artikel");
    return kioskQtyString(count) + QStringLiteral(" artikelen");
}

QString kioskInitialen(const QString& label) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList words = label.trimmed().split(whiteSpace, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("\u00B7");
    QString initials;
    // "Cola zero groot" gives "CZ"; a single word such as "Friet" gives just "F".
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i)
        initials += words[i].left(1);
    return initials.toUpper();
}

QString kioskBeeldAdres(const std::optional<QString>& imageUrl) {
    return posTegelBeeldAdres(imageUrl);
}

QVariantMap kioskBeeldVelden(const std::optional<QString>& imageUrl, const QString& label,
                             const std::optional<qint64>& colourArgb) {
    // One base colour feeds all three shades, so a product with its own colour keeps it in the
    // box, the letters and the loading state alike.
    const QColor colour = posArgbKleur(colourArgb.value_or(kKioskAccentArgb));
    return {{QStringLiteral("imageSource"), kioskBeeldAdres(imageUrl)},
            {QStringLiteral("initials"), kioskInitialen(label)},
            {QStringLiteral("pictureFill"), posMetDekking(colour, 0.12)},
            {QStringLiteral("pictureText"), posMetDekking(colour, 0.75)},
            {QStringLiteral("pictureLoading"), posMetDekking(colour, 0.08)}};
}

KioskGridMaten kioskGridMaten(double beschikbareBreedte) {
    KioskGridMaten maten;
    const double breedte = std::max(0.0, beschikbareBreedte);
    // 650 wide gives 2 columns and 1000 gives 3; below 600 it stays at 2, and from 1500 on at 5.
    maten.kolommen = std::clamp(static_cast<int>(std::floor(breedte / 300.0)), 2, 5);
    maten.groot = breedte >= 1000;
    maten.afstand = maten.groot ? 18 : 14;
    maten.verhouding = maten.groot ? 0.78 : 0.76;
    // The gaps lie between columns, one fewer than there are columns. At 1000 wide: (1000 - 18 ×
    // 2) / 3 = 321.3 wide and 321.3 / 0.78 = 412 high. The lower bound matters for a grid without
    // a width yet, where 0 - 14 would make the cell negative.
    maten.celBreedte = std::max(0.0, (breedte - maten.afstand * (maten.kolommen - 1)) / maten.kolommen);
    maten.celHoogte = maten.celBreedte / maten.verhouding;
    return maten;
}

QMap<QString, double> kioskHoeveelheden(const QList<PosOrderLineView>& lines) {
    QMap<QString, double> quantities;
    for (const PosOrderLineView& line : lines)
        if (line.productId && !line.parentOrderLineId)
            quantities[*line.productId] += line.quantity;
    return quantities;
}

QSet<QString> kioskUitverkocht(const QMap<QString, ProductAvailabilityEntry>& standen) {
    QSet<QString> soldOut;
    for (auto it = standen.constBegin(); it != standen.constEnd(); ++it)
        if (it->status == ProductAvailabilityStatus::soldOut)
            soldOut.insert(it.key());
    return soldOut;
}

QMap<QString, QString> kioskBeeldKaart(const QList<PosProductView>& products,
                                       const QList<KioskProductDisplayView>& kioskProducts) {
    QMap<QString, QString> images;
    for (const PosProductView& product : products)
        if (product.imageUrl && !product.imageUrl->isEmpty())
            images.insert(product.id, *product.imageUrl);
    // Inserting replaces the sales image under the same id. A kiosk product with a missing or
    // empty address is skipped, so it leaves the sales image in place.
    for (const KioskProductDisplayView& product : kioskProducts)
        if (product.imageUrl && !product.imageUrl->isEmpty())
            images.insert(product.productId, *product.imageUrl);
    return images;
}

std::optional<QString> beeldVoorRegel(const PosReceiptLineView& line, const QList<PosOrderLineView>& lines,
                                      const QMap<QString, QString>& beeldKaart) {
    // The order of `lineIds` decides which image wins. An id that is not among the order lines, a
    // line without a product and a product without an image are each passed over, so one gap does
    // not end the search.
    for (const QString& id : line.lineIds) {
        const auto order =
            std::find_if(lines.begin(), lines.end(), [&id](const auto& l) { return l.id == id; });
        if (order == lines.end() || !order->productId)
            continue;
        const auto image = beeldKaart.constFind(*order->productId);
        if (image != beeldKaart.constEnd())
            return *image;
    }
    return std::nullopt;
}

bool kioskFotoIndeling(const KioskDisplayState& display) {
    // False both while the display is still loading and when it loaded without categories; the
    // caller has to look at `isLoaded` to tell these apart.
    return display.isLoaded && !display.categories.isEmpty();
}

PosProductView kioskProductAlsView(const KioskProductDisplayView& product,
                                   const std::optional<QString>& categoryId) {
    PosProductView view;
    // Fields that are not set here keep the defaults of `PosProductView`. The id is the product's
    // own id, which lets quantities and sold-out states, both keyed by product id, be looked up
    // for kiosk cards too.
    view.id = product.productId;
    view.name = product.name;
    view.priceCents = product.priceCents;
    view.categoryId = categoryId;
    view.sortOrder = product.sortOrder;
    view.productRole = QStringLiteral("normal");
    view.imageUrl = product.imageUrl;
    view.accentColorArgb = product.accentColorArgb;
    return view;
}

std::optional<QString> kioskTerugvalKop(const QList<PosProductCategoryView>& railCategories,
                                        const std::optional<QString>& selectedId) {
    if (!selectedId)
        return QStringLiteral("Alles");
    for (const PosProductCategoryView& category : railCategories)
        if (category.id == *selectedId)
            return category.name;
    // No value means a selection that is not in the given list, which differs from no selection at
    // all ("Alles" above).
    return std::nullopt;
}

QString kioskBedrijfsnaam(const std::optional<QString>& companyName) {
    const QString name = companyName.value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("Bestel hier") : name;
}

QUrl kioskLogoBron(const QStringList& appFolders) {
    for (const QString& folder : appFolders) {
        // A folder that carries this name does not count as a hit, and the path is made absolute
        // because a relative entry in `appFolders` would not give a usable file address.
        const QFileInfo file(QDir(folder).filePath(QStringLiteral("assets/branding/logo2026_icon.png")));
        if (file.isFile())
            return QUrl::fromLocalFile(file.absoluteFilePath());
    }
    return {};
}

QVariantMap kioskBonRegelMap(const PosReceiptLineView& line, const std::optional<QString>& imageUrl) {
    QVariantList options;
    for (const PosOrderLineView& child : line.children) {
        const QString caption = posReceiptChildCaptionForUi(child);
        // `hasAmount` tells the view whether to show the price of an option. `amountText` is
        // filled for a zero amount as well, so the view has to go by the flag and not by an empty
        // text.
        const qint64 amount = posReceiptLineGrossCents(child);
        options.append(
            QVariantMap{{QStringLiteral("id"), child.id},
                        {QStringLiteral("caption"), caption},
                        {QStringLiteral("hasAmount"), amount != 0},
                        {QStringLiteral("amountText"), QStringLiteral("+ ") + formatEuroNl(amount)},
                        {QStringLiteral("removeTip"), QStringLiteral("Verwijder ") + caption}});
    }
    // Receipt lines pass no colour of their own, so the initials picture gets the kiosk accent.
    // The keys added below differ from the picture keys, so none of those is overwritten.
    QVariantMap map = kioskBeeldVelden(imageUrl, line.name, std::nullopt);
    map.insert({{QStringLiteral("key"), line.id},
                {QStringLiteral("name"), line.name},
                {QStringLiteral("qtyText"), kioskQtyString(line.quantity)},
                {QStringLiteral("unitText"),
                 kioskQtyString(line.quantity) + QStringLiteral(" × ") + formatEuroNl(line.unitPriceCents)},
                {QStringLiteral("totalText"), formatEuroNl(line.totalCents)},
                {QStringLiteral("options"), options}});
    return map;
}

} // namespace venquil
