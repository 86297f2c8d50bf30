/*
 * Checks the rules behind the kiosk screen as plain functions, without a register, a database or
 * an event loop. The tests build small views by hand and compare the texts, sizes, pictures,
 * colours and maps that the functions return. Together they cover the way from stored data to
 * display: order lines become quantities and receipt rows, product pictures become one lookup by
 * product id, and a kiosk product becomes a view that can be sold. Many cases deal with blank,
 * missing or unknown input, where a fixed fallback is expected.
 */
#include "app/pos_shell/catalogue/kiosk_display_notifier.h"
#include "app/sales/kiosk/pos_kiosk_browsing.h"
#include "core/domain/catalogue/product_availability.h"
#include "support/qstring_print.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantList>

#include <gtest/gtest.h>

namespace pos_kiosk_browsing_rules_test {

using namespace venquil;

// Builds an order line with just the fields these rules look at. A line with a parent id is an
// option of that parent; a line without a product id belongs to no product.
PosOrderLineView orderLine(const QString& id, std::optional<QString> productId, double quantity,
                           std::optional<QString> parent = std::nullopt) {
    PosOrderLineView line;
    line.id = id;
    line.productId = std::move(productId);
    line.quantity = quantity;
    line.parentOrderLineId = std::move(parent);
    return line;
}

TEST(KioskBrowsingRules, QuantityAndCountTexts) {
    const struct {
        double quantity;
        const char* qty;
        const char* count;
    } cases[] = {{2, "2", "2 artikelen"},          {1, "1", "1 artikel"},
                 {0, "0", "0 artikelen"},          {1.5, "1.50", "1.50 artikelen"},
                 {0.25, "0.25", "0.25 artikelen"}, {0.5, "0.50", "0.50 artikelen"},
                 {3, "3", "3 artikelen"}};
    for (const auto& c : cases) {
        EXPECT_EQ(kioskQtyString(c.quantity), QString::fromUtf8(c.qty)) << c.quantity;
        EXPECT_EQ(kioskArtikelTekst(c.quantity), QString::fromUtf8(c.count)) << c.quantity;
    }
}

// Takes the first letter of at most the first two words, in upper case. Runs of spaces and tabs
// separate words but a hyphen does not, so "é-taart" gives a single É. A label without letters to
// take yields a middle dot, which keeps the picture area from being empty.
TEST(KioskBrowsingRules, InitialsOfALabel) {
    const struct {
        const char* label;
        const char* initials;
    } cases[] = {{"   warme  dranken van het huis", "WD"},
                 {"Bier", "B"},
                 {"   ", "\u00B7"},
                 {"", "\u00B7"},
                 {"ijs\tmet slagroom", "IM"},
                 {"é-taart", "É"}};
    for (const auto& c : cases)
        EXPECT_EQ(kioskInitialen(QString::fromUtf8(c.label)), QString::fromUtf8(c.initials)) << c.label;
}

// The column count stays between 2 and 5: a width of 0 still gives 2, and 3000 gives no more than
// 1700 does. The rows at 950 and 1000 lie on either side of the switch to large cards, which
// widens the gap from 14 to 18 but leaves the count at 3.
TEST(KioskBrowsingRules, GridColumnsAndCardSizes) {
    const struct {
        double width;
        int columns;
        bool large;
        double spacing;
    } cases[] = {{950, 3, false, 14}, {500, 2, false, 14}, {1700, 5, true, 18}, {0, 2, false, 14},
                 {1000, 3, true, 18}, {1199, 3, true, 18}, {3000, 5, true, 18}};
    for (const auto& c : cases) {
        const KioskGridMaten maten = kioskGridMaten(c.width);
        EXPECT_EQ(maten.kolommen, c.columns) << c.width;
        EXPECT_EQ(maten.groot, c.large) << c.width;
        EXPECT_EQ(maten.afstand, c.spacing) << c.width;
    }
    // The cells and their gaps fill the width; the height follows the ratio.
    const KioskGridMaten narrow = kioskGridMaten(950);
    // Three cells and two gaps of 14 make up 950, so a cell is (950 - 28) / 3 ≈ 307.33 wide and,
    // at the ratio 0.76, about 404.4 high. Large cards use 0.78 instead.
    EXPECT_NEAR(narrow.celBreedte * 3 + 14 * 2, 950, 1e-9);
    EXPECT_NEAR(narrow.celHoogte, narrow.celBreedte / 0.76, 1e-9);
    EXPECT_NEAR(kioskGridMaten(1700).celHoogte, kioskGridMaten(1700).celBreedte / 0.78, 1e-9);
}

// Lines l1 and l2 add up to 2 for cola. Line o1 carries the same product but hangs under l2 as an
// option, so counting it would wrongly give 3. Line n1 has no product and must not create an
// entry, which the size of 2 confirms.
TEST(KioskBrowsingRules, QuantitiesCountProductLinesWithoutTheirOptions) {
    const QList<PosOrderLineView> lines{
        orderLine("l1", QStringLiteral("cola"), 1), orderLine("l2", QStringLiteral("cola"), 1),
        orderLine("o1", QStringLiteral("cola"), 1, QStringLiteral("l2")),
        orderLine("l3", QStringLiteral("kaas"), 1.5), orderLine("n1", std::nullopt, 1)};
    const QMap<QString, double> quantities = kioskHoeveelheden(lines);
    EXPECT_EQ(quantities.value(QStringLiteral("cola")), 2.0);
    EXPECT_EQ(quantities.value(QStringLiteral("kaas")), 1.5);
    EXPECT_EQ(quantities.size(), 2);
}

// Low stock can still be sold, so only the soldOut status puts a product in the set.
TEST(KioskBrowsingRules, OnlySoldOutIsSoldOut) {
    QMap<QString, ProductAvailabilityEntry> standen;
    const auto put = [&standen](const char* id, ProductAvailabilityStatus status) {
        ProductAvailabilityEntry entry;
        entry.productId = QString::fromLatin1(id);
        entry.status = status;
        standen.insert(entry.productId, entry);
    };
    put("op", ProductAvailabilityStatus::soldOut);
    put("weinig", ProductAvailabilityStatus::low);
    put("genoeg", ProductAvailabilityStatus::inStock);
    EXPECT_EQ(kioskUitverkocht(standen), QSet<QString>{QStringLiteral("op")});
    EXPECT_TRUE(kioskUitverkocht({}).isEmpty());
}

TEST(KioskBrowsingRules, TheImageOfAReceiptLine) {
    PosProductView cola;
    cola.id = QStringLiteral("cola");
    cola.imageUrl = QStringLiteral("https://beeld.test/cola-grid.png");
    PosProductView kaas;
    kaas.id = QStringLiteral("kaas");
    kaas.imageUrl = QString();
    PosProductView thee;
    thee.id = QStringLiteral("thee");
    thee.imageUrl = QStringLiteral("https://beeld.test/thee.png");
    KioskProductDisplayView kioskCola;
    kioskCola.productId = QStringLiteral("cola");
    kioskCola.imageUrl = QStringLiteral("https://beeld.test/cola-kiosk.png");
    KioskProductDisplayView kioskKaas;
    kioskKaas.productId = QStringLiteral("kaas");
    // Merges both sources into one map from product id to address. Cola has a picture in each,
    // thee only in the product list, and kaas in neither.
    const QMap<QString, QString> images = kioskBeeldKaart({cola, kaas, thee}, {kioskCola, kioskKaas});
    // The kiosk picture wins; empty addresses are no entry.
    EXPECT_EQ(images.value(QStringLiteral("cola")), QStringLiteral("https://beeld.test/cola-kiosk.png"));
    EXPECT_FALSE(images.contains(QStringLiteral("kaas")));

    const QList<PosOrderLineView> lines{orderLine("l1", QStringLiteral("kaas"), 1),
                                        orderLine("l2", QStringLiteral("thee"), 1)};
    PosReceiptLineView row;
    // A receipt row can stand for several order lines, and the first line whose product has a
    // picture supplies it. For l1 and l2 the kaas line has none, so the picture of thee is used.
    // The id "weg" matches no line and is passed over, and a row without ids has no picture.
    const struct {
        QStringList ids;
        std::optional<QString> image;
    } cases[] = {{{"l1", "l2"}, QStringLiteral("https://beeld.test/thee.png")},
                 {{"weg", "l1"}, std::nullopt},
                 {{}, std::nullopt}};
    for (const auto& c : cases) {
        row.lineIds = c.ids;
        EXPECT_EQ(beeldVoorRegel(row, lines, images), c.image) << c.ids.join(',').toStdString();
    }
}

TEST(KioskBrowsingRules, PicturesFallBackToInitialsInTheirColour) {
    const QVariantMap withPhoto = kioskBeeldVelden(QStringLiteral(" https://beeld.test/a b.png "),
                                                   QStringLiteral("Appel taart"), std::nullopt);
    // White space is removed inside the address as well as around it, so "a b.png" becomes
    // "ab.png".
    EXPECT_EQ(withPhoto.value(QStringLiteral("imageSource")).toString(),
              QStringLiteral("https://beeld.test/ab.png"));
    EXPECT_EQ(withPhoto.value(QStringLiteral("initials")).toString(), QStringLiteral("AT"));
    const QColor fill = withPhoto.value(QStringLiteral("pictureFill")).value<QColor>();
    // rgb() leaves out the transparency, so the colour and its opacity are checked apart. Without
    // an own colour this green is the base for fill, text and loading state, which differ only in
    // opacity.
    EXPECT_EQ(fill.rgb(), QColor::fromRgba(0xFF2E7D32).rgb());
    EXPECT_NEAR(fill.alphaF(), 0.12, 0.01);
    EXPECT_NEAR(withPhoto.value(QStringLiteral("pictureText")).value<QColor>().alphaF(), 0.75, 0.01);
    EXPECT_NEAR(withPhoto.value(QStringLiteral("pictureLoading")).value<QColor>().alphaF(), 0.08, 0.01);

    // A blank address counts as no picture, and a given colour replaces the default one.
    const QVariantMap own = kioskBeeldVelden(QStringLiteral("   "), QStringLiteral("x"), 0xFF1565C0);
    EXPECT_TRUE(own.value(QStringLiteral("imageSource")).toString().isEmpty());
    EXPECT_EQ(own.value(QStringLiteral("pictureFill")).value<QColor>().rgb(),
              QColor::fromRgba(0xFF1565C0).rgb());
}

// The photo layout needs both a loaded display and at least one category; either alone keeps the
// fallback. The fallback heading is "Alles" without a selection, the name of a selected category
// found in the rail, and nothing for an unknown id. A missing, empty or blank business name
// becomes "Bestel hier", and a real one is trimmed.
TEST(KioskBrowsingRules, LayoutChoiceHeadingAndBusinessName) {
    KioskDisplayState display;
    EXPECT_FALSE(kioskFotoIndeling(display));
    display.categories = {{QStringLiteral("kc-1"), QStringLiteral("Ijs"), std::nullopt, 0}};
    EXPECT_FALSE(kioskFotoIndeling(display)) << "not loaded yet";
    display.isLoaded = true;
    EXPECT_TRUE(kioskFotoIndeling(display));
    display.categories.clear();
    EXPECT_FALSE(kioskFotoIndeling(display));

    const QList<PosProductCategoryView> rail{{QStringLiteral("c1"), QStringLiteral("Koffie"), 0, {}, {}}};
    EXPECT_EQ(kioskTerugvalKop(rail, std::nullopt), std::optional<QString>(QStringLiteral("Alles")));
    EXPECT_EQ(kioskTerugvalKop(rail, QStringLiteral("c1")), std::optional<QString>(QStringLiteral("Koffie")));
    EXPECT_EQ(kioskTerugvalKop(rail, QStringLiteral("hoofd")), std::nullopt);

    for (const std::optional<QString>& blank : {std::optional<QString>(), std::optional<QString>(QString()),
                                                std::optional<QString>(QStringLiteral("  \t"))})
        EXPECT_EQ(kioskBedrijfsnaam(blank), QStringLiteral("Bestel hier"));
    EXPECT_EQ(kioskBedrijfsnaam(QStringLiteral("  Café Noord ")), QStringLiteral("Café Noord"));
}

TEST(KioskBrowsingRules, AKioskProductSellsAtItsKioskPriceWithoutPrompts) {
    KioskProductDisplayView kiosk{QStringLiteral("p1"),
                                  QStringLiteral("Softijs"),
                                  QStringLiteral("https://beeld.test/ijs.png"),
                                  275,
                                  3,
                                  0xFF112233};
    // The category comes from the argument, since the kiosk product does not carry one itself.
    const PosProductView view = kioskProductAlsView(kiosk, QStringLiteral("kc-ijs"));
    EXPECT_EQ(view.id, QStringLiteral("p1"));
    EXPECT_EQ(view.priceCents, 275);
    EXPECT_EQ(view.categoryId, std::optional<QString>(QStringLiteral("kc-ijs")));
    EXPECT_EQ(view.productRole, QStringLiteral("normal"));
    EXPECT_EQ(view.sortOrder, 3);
    EXPECT_EQ(view.accentColorArgb, std::optional<qint64>(0xFF112233));
    // One check for everything that must stay off or unset. An open price or a weighed product
    // would need more input from the guest before the sale could go on.
    EXPECT_FALSE(view.allowOpenPrice || view.isWeightBased || view.noDiscount || view.sku || view.barcode);
    EXPECT_TRUE(view.barcodes.isEmpty());
}

TEST(KioskBrowsingRules, AnOrderLineWithItsOptions) {
    PosReceiptLineView row;
    row.id = QStringLiteral("l1|l2");
    row.name = QStringLiteral("Tosti");
    row.quantity = 2;
    row.unitPriceCents = 350;
    // Deliberately not 2 × 350 = 700: the map must show the row's own total, € 8,00, rather than
    // work it out from quantity and unit price.
    row.totalCents = 800;
    PosOrderLineView free = orderLine("o1", QStringLiteral("ui"), 1, QStringLiteral("l2"));
    free.name = QStringLiteral("Ui");
    free.lineType = QStringLiteral("modifier");
    PosOrderLineView paid = orderLine("o2", QStringLiteral("kaas"), 1, QStringLiteral("l2"));
    paid.name = QStringLiteral("Extra kaas");
    paid.lineType = QStringLiteral("modifier");
    paid.unitPriceCents = 50;
    paid.totalCents = 50;
    // The row joins the lines l1 and l2, and both options hang under l2. They are passed on in
    // this order, the first without a price and the second at 50 cents.
    row.children = {free, paid};
    const QVariantMap map = kioskBonRegelMap(row, std::nullopt);
    EXPECT_EQ(map.value(QStringLiteral("key")).toString(), QStringLiteral("l1|l2"));
    EXPECT_EQ(map.value(QStringLiteral("qtyText")).toString(), QStringLiteral("2"));
    EXPECT_EQ(map.value(QStringLiteral("unitText")).toString(), QStringLiteral("2 × € 3,50"));
    EXPECT_EQ(map.value(QStringLiteral("totalText")).toString(), QStringLiteral("€ 8,00"));
    EXPECT_EQ(map.value(QStringLiteral("initials")).toString(), QStringLiteral("T"));
    const QVariantList options = map.value(QStringLiteral("options")).toList();
    ASSERT_EQ(options.size(), 2);
    const QVariantMap first = options[0].toMap();
    EXPECT_EQ(first.value(QStringLiteral("id")).toString(), QStringLiteral("o1"));
    // An option that costs nothing shows no amount, instead of "+ € 0,00".
    EXPECT_FALSE(first.value(QStringLiteral("hasAmount")).toBool());
    const QVariantMap second = options[1].toMap();
    EXPECT_TRUE(second.value(QStringLiteral("hasAmount")).toBool());
    EXPECT_EQ(second.value(QStringLiteral("amountText")).toString(), QStringLiteral("+ € 0,50"));
    // Compares with the caption from the same map, so the tip has to name the option just as the
    // row does.
    EXPECT_EQ(second.value(QStringLiteral("removeTip")).toString(),
              QStringLiteral("Verwijder ") + second.value(QStringLiteral("caption")).toString());
}

// Folders are tried in the order given. The first has no logo, so the search must go on to the
// second, and with only the empty folder the result is an empty address. The file has no content
// because its presence is enough. Both temporary folders are removed at the end of the test.
TEST(KioskBrowsingRules, TheLogoIsFoundInTheApplicationFolder) {
    QTemporaryDir empty;
    QTemporaryDir shipped;
    ASSERT_TRUE(QDir(shipped.path()).mkpath(QStringLiteral("assets/branding")));
    QFile logo(shipped.filePath(QStringLiteral("assets/branding/logo2026_icon.png")));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.close();
    EXPECT_TRUE(kioskLogoBron({empty.path()}).isEmpty());
    EXPECT_EQ(kioskLogoBron({empty.path(), shipped.path()}).toLocalFile(),
              QFileInfo(logo.fileName()).absoluteFilePath());
}

} // namespace pos_kiosk_browsing_rules_test
