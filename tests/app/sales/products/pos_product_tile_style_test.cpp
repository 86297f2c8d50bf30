/*
 * Checks the plain rules behind a product tile: padding and text sizes from the tile's dimensions,
 * the stock badge, the price, the colours and whether a photo is shown. The tests call the style
 * functions with literal input and compare the results, without a page or a database. Name sizes
 * are recomputed here with the same arithmetic, and wordLimit supplies the part that depends on
 * the font, so no glyph widths are written down. A change to a size constant in the style code
 * therefore has to be repeated in the formulas of these tests.
 */
#include "app/branding/venquil_app_theme.h"
#include "app/sales/products/pos_product_tile_style.h"
#include "core/domain/catalogue/product_availability.h"

#include "support/qstring_print.h"

#include <QFontMetricsF>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace venquil;

namespace pos_product_tile_style_test {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Uses text scale 1.0 and leaves the weight at its default, which the measuring test below pins to
// bold.
double wordLimit(const QString& name, double width) {
    return posGrootteVoorLangsteWoord(posTegelLettertype(), name, 1.0, width);
}

TEST(PosTegelMaten, SizeClassesByTheTileSize) {
    struct Case {
        double width;
        double height;
        double rand;
        std::optional<double> tekstGrootte;
        PosBeeldPassing passing;
    };
    const Case cases[] = {
        {150, 55, 4, 10.0, PosBeeldPassing::cover},
        {150, 80, 6, 11.5, PosBeeldPassing::cover},
        {90, 150, 6, 11.5, PosBeeldPassing::cover}, // tall but narrow: medium
        {120, 100, 8, std::nullopt, PosBeeldPassing::contain},
    };
    for (const Case& c : cases) {
        // The four heights differ, so the height alone identifies the failing row.
        SCOPED_TRACE(c.height);
        const TegelMaten maten =
            TegelMaten::voor(c.width, c.height, posTegelLettertype(), false, QStringLiteral("Cola"));
        EXPECT_DOUBLE_EQ(maten.rand, c.rand);
        // The large tile leaves this size unset, which is not the same as 0; the optional
        // comparison keeps the two apart.
        EXPECT_EQ(maten.tekstGrootte, c.tekstGrootte);
        EXPECT_EQ(maten.beeldPassing, c.passing);
    }
    const TegelMaten small = TegelMaten::voor(150, 55, posTegelLettertype(), false, QStringLiteral("Cola"));
    EXPECT_EQ(small.naamRegels, 1);
    EXPECT_DOUBLE_EQ(small.pilRandH, 4);
    EXPECT_DOUBLE_EQ(small.pilRandV, 1);
    EXPECT_DOUBLE_EQ(small.kleinGrootte, 8.5);
}

TEST(PosTegelMaten, NameGrowsWhileTheLongestWordFits) {
    const QString word = QStringLiteral("Cola");
    // Large, 100 high: F = 6 + 16 + 18.9, R = 59.1, two lines fit.
    const TegelMaten large = TegelMaten::voor(300, 100, posTegelLettertype(), false, word);
    EXPECT_EQ(large.naamRegels, 2);
    // The name size is the smallest of a cap, a height limit and a word limit, with 9 as the
    // floor. The height limit takes 3 off R and divides by the lines and the line height 1.35:
    // (59.1 - 3) / 2 / 1.35 is about 20.8, so the cap of 19.6 is lower.
    EXPECT_NEAR(large.naamGrootte,
                std::max(9.0, std::min({19.6, (59.1 - 3) / 2 / 1.35, wordLimit(word, 300 - 18)})), 1e-9);
    // Pins the outcome itself: the formula above would also pass if the word limit had won, this
    // line would not.
    EXPECT_DOUBLE_EQ(large.naamGrootte, 19.6);

    // Medium, 64 high: R = 32.475, two lines stay.
    const TegelMaten medium = TegelMaten::voor(150, 64, posTegelLettertype(), false, word);
    EXPECT_EQ(medium.naamRegels, 2);
    // Here the height decides: 29.475 / 2 / 1.35 is about 10.9. The word limit is left out because
    // a short word in a tile 150 wide does not come near it.
    EXPECT_NEAR(medium.naamGrootte, (32.475 - 3) / 2 / 1.35, 1e-9);

    // The same as a modifier tile: R = 17.65, one line.
    const TegelMaten modifier = TegelMaten::voor(150, 64, posTegelLettertype(), true, word);
    EXPECT_EQ(modifier.naamRegels, 1);
    // With 14.65 left for a single line the size is about 10.85, between the floor of 9 and the
    // cap of 16.1.
    EXPECT_NEAR(modifier.naamGrootte, std::max(9.0, std::min(16.1, (17.65 - 3) / 1 / 1.35)), 1e-9);

    // A long word in a narrow tile: the word limit decides, never below 9.
    const QString longWord = QStringLiteral("Uitsmijterspecial");
    const QString word12 = QStringLiteral("Kaasstengels");
    const TegelMaten narrow = TegelMaten::voor(100, 120, posTegelLettertype(), false, word12);
    // The word gets 100 - 14 = 86 of the width; the tile 300 wide above gave up 18.
    EXPECT_NEAR(narrow.naamGrootte, std::max(9.0, wordLimit(word12, 100 - 12 - 2)), 1e-9);
    // Shows that the word limit really was the lower bound and that the cap did not decide.
    EXPECT_LT(narrow.naamGrootte, 16.1);
    // The floor wins over fitting: 17 letters do not fit the 26 left of a width of 40, yet the
    // size stays 9.
    EXPECT_DOUBLE_EQ(TegelMaten::voor(40, 120, posTegelLettertype(), false, longWord).naamGrootte, 9);
}

TEST(PosGrootteVoorLangsteWoord, MeasuresTheWidestWordAtSizeOneHundred) {
    // Without a word or without width there is no limit. Infinity lets the caller's std::min fall
    // through to the other bounds, where 0 would force the smallest size.
    EXPECT_EQ(wordLimit(QStringLiteral("   "), 100), kInfinity);
    EXPECT_EQ(wordLimit(QString(), 100), kInfinity);
    EXPECT_EQ(wordLimit(QStringLiteral("Cola"), 0), kInfinity);

    // Repeats the measurement independently. Width grows in proportion to size, so the limit is
    // width * 100 / advance at size 100: an advance of 600 and a width of 120 would give 20.
    QFont font = posTegelLettertype();
    font.setPixelSize(100);
    font.setWeight(QFont::Bold);
    const double widest = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Bitterballen"));
    // Runs of spaces and a tab both separate words, and the short words beside the longest one do
    // not affect the result.
    EXPECT_NEAR(wordLimit(QStringLiteral("  8   Bitterballen\tst "), 120), 120 * 100 / widest, 1e-9);
    // A larger text scale lowers the limit in proportion.
    EXPECT_NEAR(posGrootteVoorLangsteWoord(posTegelLettertype(), QStringLiteral("Bitterballen"), 2.0, 120),
                120 * 100 / widest / 2, 1e-9);
    // The lighter weight is narrower, so it allows a larger size.
    EXPECT_GT(posGrootteVoorLangsteWoord(posTegelLettertype(), QStringLiteral("Bitterballen"), 1.0, 120, 400),
              wordLimit(QStringLiteral("Bitterballen"), 120));
}

TEST(PosTegelVoorraadTest, BadgesOfStockEntriesAndTheirTexts) {
    // Builds an entry in which only status and count vary; the return type is optional because van
    // also accepts "no entry".
    const auto entry = [](ProductAvailabilityStatus status, std::optional<qint64> count) {
        ProductAvailabilityEntry e;
        e.productId = QStringLiteral("p");
        e.status = status;
        e.remainingCount = count;
        return std::optional<ProductAvailabilityEntry>(e);
    };
    EXPECT_FALSE(PosTegelVoorraad::van(std::nullopt));
    EXPECT_FALSE(PosTegelVoorraad::van(entry(ProductAvailabilityStatus::inStock, 5)));
    // A sold-out badge drops the remaining count, so a stale 4 never shows.
    EXPECT_EQ(PosTegelVoorraad::van(entry(ProductAvailabilityStatus::soldOut, 4)),
              (PosTegelVoorraad{true, std::nullopt, false}));
    EXPECT_EQ(PosTegelVoorraad::van(entry(ProductAvailabilityStatus::soldOut, 4), true),
              (PosTegelVoorraad{true, std::nullopt, true}));
    // The flag passed to van is kept for sold-out badges only; a low badge comes back with false,
    // so equal-looking badges compare equal.
    EXPECT_EQ(PosTegelVoorraad::van(entry(ProductAvailabilityStatus::low, 3), true),
              (PosTegelVoorraad{false, 3, false}));

    // The extra parentheses keep the preprocessor from splitting the macro arguments at the commas
    // inside the braces.
    EXPECT_EQ((PosTegelVoorraad{true, std::nullopt, false}).label(), QStringLiteral("Uitverkocht"));
    EXPECT_EQ((PosTegelVoorraad{true, std::nullopt, true}).label(), QStringLiteral("Op"));
    EXPECT_EQ((PosTegelVoorraad{false, 3, false}).label(), QStringLiteral("Nog 3"));
    EXPECT_EQ((PosTegelVoorraad{false, std::nullopt, false}).label(), QStringLiteral("Bijna op"));

    // Hash and equality have to agree: the duplicate collapses, while a count of 0 and no count
    // stay different badges.
    const QSet<PosTegelVoorraad> badges{
        {false, 3, false}, {false, 3, false}, {false, 0, false}, {false, std::nullopt, false}};
    EXPECT_EQ(badges.size(), 3);
}

TEST(PosTegelPrijs, OpenPriceAtZeroHidesThePrice) {
    PosProductView product;
    product.priceCents = 0;
    product.allowOpenPrice = true;
    EXPECT_FALSE(posTegelPrijs(product, std::nullopt));
    // A price passed in replaces the product's own, so 150 shows even on an open-price product at
    // 0.
    EXPECT_EQ(posTegelPrijs(product, 150), 150);
    product.allowOpenPrice = false;
    // Zero is a real price when the product is not open-priced; nothing but the combination hides
    // it.
    EXPECT_EQ(posTegelPrijs(product, std::nullopt), 0);
}

TEST(PosTegelKleurenTest, ColoursByVisualModeAndTileColour) {
    const VenquilThemeData theme = venquilAppTheme(VenquilBrightness::light);
    const QColor surface = QColor::fromRgba(theme.colorScheme.surface);
    const QColor outline = QColor::fromRgba(theme.colorScheme.outline);
    const QColor green(0xFF2E7D32u);
    const QColor nearBlack(0xFF111827u);
    using M = VenquilPosProductTileVisualMode;
    // Stored as 64-bit because an ARGB value with full alpha does not fit a signed 32-bit integer.
    const qint64 yellow = 0xFFFDE047; // light: dark text
    const qint64 navy = 0xFF1E3A8A;   // dark: white text

    // Slot colour over product colour; pill in the contrast colour at 18 %.
    const auto slot = posTegelKleuren(M::colorOnly, false, yellow, navy, theme);
    EXPECT_EQ(slot.achtergrond, QColor(0xFFFDE047u));
    EXPECT_EQ(slot.naam, nearBlack);
    EXPECT_EQ(slot.prijsTekst, nearBlack);
    // The tolerance covers rounding, as QColor stores its channels as integers.
    EXPECT_NEAR(slot.prijsPil.alphaF(), 0.18, 0.01);
    EXPECT_EQ(slot.rand, outline);
    EXPECT_NEAR(slot.modifier.alphaF(), 0.82, 0.01);
    // Without a slot colour the product's navy applies, and the dark background turns the name
    // white.
    EXPECT_EQ(posTegelKleuren(M::colorAndImage, false, std::nullopt, navy, theme).naam, QColor(Qt::white));

    // No colour: surface, green pill with the on-primary text.
    const auto plain = posTegelKleuren(M::colorOnly, false, std::nullopt, std::nullopt, theme);
    EXPECT_EQ(plain.achtergrond, surface);
    EXPECT_EQ(plain.prijsPil, green);
    EXPECT_EQ(plain.prijsTekst, QColor::fromRgba(theme.colorScheme.onPrimary));

    // imageOnly without photo ignores the product colour and keeps the default pill.
    const auto photoless = posTegelKleuren(M::imageOnly, false, std::nullopt, navy, theme);
    EXPECT_EQ(photoless.achtergrond, surface);
    EXPECT_EQ(photoless.prijsPil, green);
    EXPECT_EQ(photoless.prijsTekst, QColor(Qt::white));

    // With a photo: white texts with shadow over the gradient; colorAndImage borders in the tile colour.
    const auto photo = posTegelKleuren(M::imageOnly, true, yellow, navy, theme);
    // The slot and product colours are passed here too, but under imageOnly they do not reach the
    // border, which stays the 1 wide outline.
    EXPECT_EQ(photo.verloop, (QList<double>{0.55, 0.12, 0.40, 0.78}));
    EXPECT_TRUE(photo.schaduw);
    EXPECT_EQ(photo.rand, outline);
    EXPECT_DOUBLE_EQ(photo.randBreedte, 1);
    const auto framed = posTegelKleuren(M::colorAndImage, true, std::nullopt, navy, theme);
    EXPECT_EQ(framed.verloop, (QList<double>{0.55, 0.12, 0.35, 0.72}));
    EXPECT_EQ(framed.rand, QColor(0xFF1E3A8Au));
    EXPECT_DOUBLE_EQ(framed.randBreedte, 3);
    EXPECT_DOUBLE_EQ(framed.beeldRadius, 5);
    // With no colour to frame the photo in, the border falls back from 3 to 1.
    EXPECT_DOUBLE_EQ(posTegelKleuren(M::colorAndImage, true, std::nullopt, std::nullopt, theme).randBreedte,
                     1);
}

TEST(PosTegelBeeld, PhotoOnlyInPhotoModesWithAnAddress) {
    PosProductView product;
    // Surrounding spaces and the line break inside the address are both removed before use; an
    // address of spaces alone counts as no photo.
    product.imageUrl = QStringLiteral(" https://cdn.example/cola\n.png ");
    using M = VenquilPosProductTileVisualMode;
    EXPECT_TRUE(posTegelHeeftBeeld(product, M::imageOnly, true));
    EXPECT_TRUE(posTegelHeeftBeeld(product, M::colorAndImage, true));
    EXPECT_FALSE(posTegelHeeftBeeld(product, M::colorOnly, true));
    EXPECT_FALSE(posTegelHeeftBeeld(product, M::imageOnly, false));
    EXPECT_EQ(posTegelBeeldAdres(product.imageUrl), QStringLiteral("https://cdn.example/cola.png"));
    product.imageUrl = QStringLiteral("  ");
    EXPECT_FALSE(posTegelHeeftBeeld(product, M::imageOnly, true));

    const VenquilThemeData theme = venquilAppTheme(VenquilBrightness::light);
    const VenquilSemanticColors semantic = VenquilSemanticColors::of(theme);
    EXPECT_EQ(posVoorraadPilKleuren({true, std::nullopt, false}, theme).vulling,
              QColor::fromRgba(semantic.danger));
    EXPECT_EQ(posVoorraadPilKleuren({false, 3, false}, theme).vulling, QColor::fromRgba(semantic.warning));
}

} // namespace pos_product_tile_style_test
