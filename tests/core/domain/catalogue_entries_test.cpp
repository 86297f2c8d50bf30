/*
 * Checks the small value types of the catalogue: labels, status texts, activity rules, grid sizes
 * and above all the copyWith methods. The copyWith tests share one pattern: fill an entry, make
 * the copy, then build the expected entry from the original with just the intended changes.
 * Comparing whole entries also catches a field that was lost or changed by mistake. Some copyWith
 * methods take fixed arguments and carry out one particular change; others take a set of optional
 * fields.
 */
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/domain/catalogue/pos_product_grid_entry.h"
#include "core/domain/catalogue/product_availability.h"
#include "core/domain/catalogue/product_entry.h"
#include "core/domain/catalogue/tax_rate_entry.h"
#include "core/domain/masterdata_entry.h"
#include "core/domain/sales/gift_card_entry.h"

#include <gtest/gtest.h>

namespace venquil::catalogue_entries_test {
namespace {

// Counts seconds from a fixed moment in UTC, so the tests do not depend on the clock or the time
// zone.
QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(1'700'000'000 + seconds, Qt::UTC);
}

// The rate is in hundredths of a percent. Whole percentages are shown without decimals and others
// with exactly two: 2100 gives "21%", 550 gives "5,50%" and 1 gives "0,01%". A negative rate gives
// "-".
TEST(CatalogueEntries, TaxRatePercentageLabel) {
    const struct {
        qint64 rateBps;
        QString expected;
    } cases[] = {
        {2100, QStringLiteral("21%")},  {0, QStringLiteral("0%")},       {550, QStringLiteral("5,50%")},
        {925, QStringLiteral("9,25%")}, {1, QStringLiteral("0,01%")},    {-1, QStringLiteral("-")},
        {910, QStringLiteral("9,10%")}, {10000, QStringLiteral("100%")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TaxRateEntry::formatPercentageLabel(c.rateBps), c.expected) << c.rateBps;
}

// Three conditions must hold together: the status is exactly "active", there is a balance above
// zero, and the expiry, if set, lies after now. A card that expires at this very moment is no
// longer active.
TEST(CatalogueEntries, GiftCardIsActive) {
    const QDateTime now = at(1000);
    const struct {
        const char* label;
        QString status;
        qint64 remaining;
        std::optional<QDateTime> expiresAt;
        bool expected;
    } cases[] = {
        {"active, no expiry", QStringLiteral("active"), 1, std::nullopt, true},
        {"expired a second ago", QStringLiteral("active"), 1, now.addSecs(-1), false},
        {"expires exactly now", QStringLiteral("active"), 1, now, false},
        {"expires later", QStringLiteral("active"), 500, now.addSecs(1), true},
        {"empty balance", QStringLiteral("active"), 0, std::nullopt, false},
        {"negative balance", QStringLiteral("active"), -5, std::nullopt, false},
        {"redeemed with balance", QStringLiteral("redeemed"), 2500, std::nullopt, false},
        {"status in capitals", QStringLiteral("ACTIVE"), 2500, std::nullopt, false},
    };
    for (const auto& c : cases) {
        GiftCardEntry card;
        card.status = c.status;
        card.remainingValueCents = c.remaining;
        card.expiresAt = c.expiresAt;
        EXPECT_EQ(card.isActive(now), c.expected) << c.label;
    }
}

TEST(CatalogueEntries, GiftCardCopyWithMarksLocal) {
    GiftCardEntry card;
    card.id = QStringLiteral("g-1");
    card.code = QStringLiteral("ABC");
    card.initialValueCents = 2500;
    card.remainingValueCents = 2500;
    card.status = QStringLiteral("active");
    card.source = QStringLiteral("cloud");
    card.version = 2;
    card.createdAt = at(0);
    card.updatedAt = at(0);
    card.linkedProductId = QStringLiteral("p-1");

    // The arguments are the remaining value, status, update time and version. The source is not
    // among them: the copy becomes "local" by itself, even when the card came from the cloud.
    const GiftCardEntry copy = card.copyWith(0, QStringLiteral("redeemed"), at(50), 3);
    GiftCardEntry expected = card;
    expected.remainingValueCents = 0;
    expected.status = QStringLiteral("redeemed");
    expected.updatedAt = at(50);
    expected.version = 3;
    expected.source = QStringLiteral("local");
    EXPECT_EQ(copy, expected);
}

// Spaces and tabs around the text are ignored, but case is not. Whatever is not recognised counts
// as in stock, so an unknown status does not block a product. The stored form is "sold_out"; the
// enum's own name "soldOut" is not understood.
TEST(CatalogueEntries, AvailabilityStatusParse) {
    const struct {
        std::optional<QString> value;
        ProductAvailabilityStatus expected;
    } cases[] = {
        {QStringLiteral("sold_out"), ProductAvailabilityStatus::soldOut},
        {QStringLiteral("  sold_out \t"), ProductAvailabilityStatus::soldOut},
        {QStringLiteral("low"), ProductAvailabilityStatus::low},
        {QStringLiteral("in_stock"), ProductAvailabilityStatus::inStock},
        {QStringLiteral("SOLD_OUT"), ProductAvailabilityStatus::inStock},
        {QStringLiteral("soldOut"), ProductAvailabilityStatus::inStock},
        {QStringLiteral("gone"), ProductAvailabilityStatus::inStock},
        {QString(), ProductAvailabilityStatus::inStock},
        {std::nullopt, ProductAvailabilityStatus::inStock},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseProductAvailabilityStatus(c.value), c.expected)
            << c.value.value_or("<none>").toStdString();
    EXPECT_EQ(toString(ProductAvailabilityStatus::soldOut), QStringLiteral("sold_out"));
    EXPECT_EQ(toString(ProductAvailabilityStatus::inStock), QStringLiteral("in_stock"));
}

TEST(CatalogueEntries, AvailabilityCopyWithPutsBackInStock) {
    ProductAvailabilityEntry entry;
    entry.id = QStringLiteral("a-1");
    entry.productId = QStringLiteral("p-1");
    entry.status = ProductAvailabilityStatus::low;
    entry.remainingCount = 3;
    entry.updatedByUserId = QStringLiteral("u-1");
    entry.updatedByName = QStringLiteral("Anna");
    entry.updatedAt = at(0);
    entry.version = 5;

    // Takes just a time. Status goes to in stock and the remaining count is removed, since a
    // leftover 3 would no longer belong to that status; the version and the user stay as they
    // were.
    const ProductAvailabilityEntry copy = entry.copyWith(at(10));
    ProductAvailabilityEntry expected = entry;
    expected.status = ProductAvailabilityStatus::inStock;
    expected.remainingCount.reset();
    expected.updatedAt = at(10);
    EXPECT_EQ(copy, expected);
}

// Every drawer field is filled, so a test can see whether copyWith cleared or kept it.
PaymentMethodEntry samplePaymentMethod() {
    PaymentMethodEntry m;
    m.id = QStringLiteral("pm-1");
    m.tenantId = QStringLiteral("t-1");
    m.locationId = QStringLiteral("loc-1");
    m.name = QStringLiteral("Pin");
    m.behavior = QStringLiteral("electronic");
    m.changeDrawerPaymentMethodId = QStringLiteral("cash");
    m.receiptDrawerPaymentMethodId = QStringLiteral("cash");
    m.drawerLabel = QStringLiteral("Lade");
    m.isBuiltIn = true;
    m.isActive = true;
    m.version = 1;
    m.createdAt = at(0);
    m.updatedAt = at(0);
    return m;
}

// The behaviour alone decides. The sample refers to the "cash" drawer in its other fields, yet
// with "electronic" it has no physical drawer of its own.
TEST(CatalogueEntries, PaymentMethodPhysicalDrawer) {
    const struct {
        QString behavior;
        bool expected;
    } cases[] = {{QStringLiteral("cash"), true},
                 {QStringLiteral("electronic"), false},
                 {QStringLiteral("voucher"), false},
                 {QStringLiteral("CASH"), false}};
    for (const auto& c : cases) {
        PaymentMethodEntry m = samplePaymentMethod();
        m.behavior = c.behavior;
        EXPECT_EQ(m.hasPhysicalDrawer(), c.expected) << c.behavior.toStdString();
    }
}

TEST(CatalogueEntries, PaymentMethodCopyWith) {
    const PaymentMethodEntry original = samplePaymentMethod();

    // Leaving a field out means "keep it", so emptying one needs a separate clear flag. Designated
    // initialisers must follow the order in which the struct declares its fields.
    const PaymentMethodEntry cleared = original.copyWith({.drawerLabel = QStringLiteral("Nieuw"),
                                                          .clearReceiptDrawerPaymentMethodId = true,
                                                          .clearDrawerLabel = true});
    EXPECT_EQ(cleared.drawerLabel, std::nullopt); // clearing wins over a given value
    EXPECT_EQ(cleared.receiptDrawerPaymentMethodId, std::nullopt);
    EXPECT_EQ(cleared.changeDrawerPaymentMethodId, original.changeDrawerPaymentMethodId);

    const PaymentMethodEntry renamed = original.copyWith({.name = QStringLiteral("Kaart"),
                                                          .behavior = QStringLiteral("cash"),
                                                          .drawerLabel = QStringLiteral("Kaslade"),
                                                          .version = 2,
                                                          .updatedAt = at(30),
                                                          .source = MasterdataSource::cloud});
    PaymentMethodEntry expected = original;
    expected.name = QStringLiteral("Kaart");
    expected.behavior = QStringLiteral("cash");
    expected.drawerLabel = QStringLiteral("Kaslade");
    expected.version = 2;
    expected.updatedAt = at(30);
    expected.source = MasterdataSource::cloud;
    EXPECT_EQ(renamed, expected);

    // An empty set of changes gives an equal copy; even the version and the update time are not
    // touched.
    EXPECT_EQ(original.copyWith({}), original);
}

TEST(CatalogueEntries, TaxRateCopyWithReplacesOnlyGivenFields) {
    TaxRateEntry rate;
    rate.id = QStringLiteral("tr-1");
    rate.name = QStringLiteral("Hoog");
    rate.rateBps = 2100;
    rate.priceIncludesTax = true;
    rate.isActive = true;
    rate.version = 1;

    // A given false must be told apart from a field that was not given, otherwise a rate could
    // never be switched off through copyWith.
    const TaxRateEntry copy = rate.copyWith({.rateBps = 900, .isActive = false, .deletedAt = at(5)});
    TaxRateEntry expected = rate;
    expected.rateBps = 900;
    expected.isActive = false;
    expected.deletedAt = at(5);
    EXPECT_EQ(copy, expected);
}

TEST(CatalogueEntries, MasterdataCopyWithTabColour) {
    MasterdataEntry group;
    group.id = QStringLiteral("rg-1");
    group.name = QStringLiteral("Dranken");
    // The highest byte is the opacity, FF for fully opaque. Such values are too large for a signed
    // 32-bit integer.
    group.tabColorArgb = 0xFF336699;

    EXPECT_EQ(group.copyWith({.tabColorArgb = 0xFF000000}).tabColorArgb, 0xFF000000);
    // The clear flag wins over a colour given in the same call, as it does for payment methods.
    EXPECT_EQ(group.copyWith({.tabColorArgb = 0xFF000000, .clearTabColorArgb = true}).tabColorArgb,
              std::nullopt);
    EXPECT_EQ(group.copyWith({.name = QStringLiteral("Eten")}).tabColorArgb, 0xFF336699);
}

TEST(CatalogueEntries, ProductCopyWithIsTheSoftDeletedCopy) {
    ProductEntry product;
    product.id = QStringLiteral("p-1");
    product.name = QStringLiteral("Cola");
    product.productRole = QStringLiteral("normal");
    product.shelfLabel = true;
    product.contentAmount = 330;
    product.contentUnit = QStringLiteral("ml");
    product.isActive = true;
    product.recordNr = 42;
    product.version = 3;
    product.source = MasterdataSource::cloud;
    product.updatedAt = at(0);

    // The arguments are a version and two times, yet more changes than that: the copy becomes
    // inactive, its record number goes back to 0 and its source becomes local. Name, content and
    // shelf label remain, so the deleted product can still be recognised.
    const ProductEntry copy = product.copyWith(4, at(20), at(20));
    ProductEntry expected = product;
    expected.isActive = false;
    expected.recordNr = 0;
    expected.version = 4;
    expected.source = MasterdataSource::local;
    expected.updatedAt = at(20);
    expected.deletedAt = at(20);
    EXPECT_EQ(copy, expected);
}

TEST(CatalogueEntries, DefaultGridSizePerProfile) {
    const struct {
        PosProductGridViewportProfile profile;
        QString key;
        PosGridSize expected;
    } cases[] = {
        {PosProductGridViewportProfile::phone, QStringLiteral("phone"), {3, 7}},
        {PosProductGridViewportProfile::tablet, QStringLiteral("tablet"), {4, 6}},
        {PosProductGridViewportProfile::standard_4_3, QStringLiteral("standard_4_3"), {6, 4}},
        {PosProductGridViewportProfile::wide_16_9, QStringLiteral("wide_16_9"), {8, 4}},
    };
    // A profile added to the enum fails here until it has a row in the table. Stopping matters,
    // since the loop uses one index for both lists and so also checks the order of the profiles.
    ASSERT_EQ(allValues<PosProductGridViewportProfile>().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(allValues<PosProductGridViewportProfile>()[i], c.profile);
        EXPECT_EQ(toString(c.profile), c.key);
        EXPECT_EQ(defaultPosGridSize(c.profile), c.expected) << c.key.toStdString();
    }
}

} // namespace
} // namespace venquil::catalogue_entries_test
