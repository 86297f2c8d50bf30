/*
 * Checks how a price is picked from a product's rows for a requested key and date. Most tests pass
 * the rows in memory to resolveFromEntries; one goes through the repository to cover the reading
 * of stored rows. Rows outside their validity period drop out first, then the key is matched
 * against a price list id or a price type, and a default row serves when nothing matches. The
 * result also tells whether that fallback was used and which key was asked for.
 */
#include "core/use_cases/sales/orders/product_price_resolver.h"

#include "core/repositories/catalogue/product_price_repository.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace product_price_resolver_test {

using namespace venquil::testing;

namespace {

const QDateTime kDay = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
const QString kPriceList = QStringLiteral("3f2b6c1e-9a4d-4c1b-8e2f-0a1b2c3d4e5f");

// The rows belong to product p-1, which the repository test relies on when it looks them up.
// Without a price list id a row can be matched by its type alone.
ProductPriceEntry row(const char* id, const char* type, qint64 cents, bool isDefault,
                      std::optional<QString> priceListId = std::nullopt) {
    ProductPriceEntry e = samplePrice(QString::fromLatin1(id), QStringLiteral("p-1"),
                                      QString::fromLatin1(type), cents, isDefault);
    e.priceListId = std::move(priceListId);
    return e;
}

// The expected value reads: cents, price type of the chosen row, its id, whether the key fell
// back, and the key after trimming.
struct ResolveCase {
    const char* name;
    std::vector<ProductPriceEntry> rows;
    QString key;
    ResolvedProductPrice expected;
};

} // namespace

TEST(ProductPriceResolverTest, PicksThePriceForTheKey) {
    const auto a = row("A", "default", 300, true);
    const auto b = row("B", "member", 250, false);
    const auto fixed = row("F", "fixed", 280, false);
    const auto other = row("O", "happy", 200, false);
    // Has the same type as the normal default row but belongs to a price list, so just the list id
    // can tell the two apart.
    const auto listed = row("L", "default", 199, false, kPriceList);
    // Flagged as default under a type that sorts after "default". It comes first in its case's
    // input, which shows that type order decides and not input order.
    const auto defaultZ = row("Z", "zz", 310, true);
    const QString twentyWithDash = QStringLiteral("member-price-type-20");
    auto typedLikeKey = row("T20", "member-price-type-20", 120, false);

    // An empty or blank key becomes "default" and does not count as a fallback. "staff" matches no
    // row, so it yields 300 from row A with the fallback flag set and "staff" kept as the key. If
    // no row is flagged as default, the type "fixed" is preferred, so 280 beats the 200 of
    // "happy"; without that type either, "happy" wins from "member" by name.
    const std::vector<ResolveCase> cases{
        {"price type", {a, b}, "member", {250, "member", "B", false, "member"}},
        {"empty key is the default", {a, b}, "", {300, "default", "A", false, "default"}},
        {"blank key is the default", {a, b}, "   ", {300, "default", "A", false, "default"}},
        {"key is trimmed", {a, b}, "  member ", {250, "member", "B", false, "member"}},
        {"unknown key falls back", {a, b}, "staff", {300, "default", "A", true, "staff"}},
        {"price list id matches the list", {a, listed}, kPriceList, {199, "default", "L", false, kPriceList}},
        {"price list id never matches a type",
         {a, row("X", "3f2b6c1e-9a4d-4c1b-8e2f-0a1b2c3d4e5f", 111, false)},
         kPriceList,
         {300, "default", "A", true, kPriceList}},
        {"twenty characters with a dash is a price type",
         {a, typedLikeKey},
         twentyWithDash,
         {120, twentyWithDash, "T20", false, twentyWithDash}},
        {"two default rows: first price type wins",
         {defaultZ, a},
         "",
         {300, "default", "A", false, "default"}},
        {"no default flag: default key takes the fixed row",
         {other, fixed},
         "default",
         {280, "fixed", "F", false, "default"}},
        {"no default flag nor default-like type: first by type",
         {other, b},
         "",
         {200, "happy", "O", false, "default"}},
        {"fixed key is served like the default", {fixed, a}, "fixed", {300, "default", "A", false, "fixed"}},
    };
    const ProductPriceResolver resolver;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolver.resolveFromEntries(c.key, c.rows, kDay), c.expected);
    }
}

TEST(ProductPriceResolverTest, ValidityBoundsAreInclusive) {
    struct Case {
        const char* name;
        std::optional<QDateTime> from;
        std::optional<QDateTime> to;
        bool valid;
    };
    // The price holds at the exact moment of either bound and is off one second beyond it. A
    // missing bound does not limit that side.
    const std::vector<Case> cases{
        {"open bounds", std::nullopt, std::nullopt, true},
        {"ends on the date", std::nullopt, kDay, true},
        {"starts on the date", kDay, std::nullopt, true},
        {"starts a second later", kDay.addSecs(1), std::nullopt, false},
        {"ended a second before", std::nullopt, kDay.addSecs(-1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto price = row("A", "default", 300, true);
        price.validFrom = c.from;
        price.validTo = c.to;
        EXPECT_EQ(ProductPriceRules::isPriceActiveOnDate(price, kDay), c.valid);
    }
}

TEST(ProductPriceResolverTest, OnlyInvalidRowsIsTheStateError) {
    auto expired = row("A", "default", 300, true);
    expired.validTo = kDay.addDays(-1);
    const ProductPriceResolver resolver;
    // No rows at all and just expired rows must give the same error; an expired default is not
    // used as a last resort.
    for (const auto& rows : {std::vector<ProductPriceEntry>{}, std::vector<ProductPriceEntry>{expired}}) {
        try {
            resolver.resolveFromEntries(QStringLiteral("default"), rows, kDay);
            // Reached if nothing was thrown, which would otherwise let the test pass unnoticed.
            ADD_FAILURE() << "expected the state error";
        } catch (const ProductPriceStateError& error) {
            // The full text is compared, with the error code before the colon, so a change of
            // either part fails here.
            EXPECT_STREQ(error.what(), "validation.related_record_not_found: No active product price found.");
        }
    }
}

// The member row of 250 ended a day earlier, so the key finds no match. The default of 300 is
// returned and marked as a fallback, as for an unknown key.
TEST(ProductPriceResolverTest, ExpiredRowsDoNotCountForTheKey) {
    auto expiredMember = row("B", "member", 250, false);
    expiredMember.validTo = kDay.addDays(-1);
    const auto resolved = ProductPriceResolver().resolveFromEntries(
        QStringLiteral("member"), {row("A", "default", 300, true), expiredMember}, kDay);
    EXPECT_EQ(resolved, (ResolvedProductPrice{300, "default", "A", true, "member"}));
}

TEST(ProductPriceResolverTest, ReadsTheActiveRowsOfTheProduct) {
    TempAppDatabase temp;
    const auto resolved = temp.run([](AppDatabase& d) {
        seedPrice(d, row("A", "default", 300, true));
        auto inactive = row("B", "member", 250, false);
        // This row matches the key and would give 250. Being inactive it must not take part, so
        // the answer falls back to row A.
        inactive.isActive = false;
        seedPrice(d, inactive);
        ProductPriceRepository prices(d);
        return ProductPriceResolver().resolveProductPrice(QStringLiteral("member"), prices,
                                                          QStringLiteral("p-1"), kDay);
    });
    EXPECT_EQ(resolved, (ResolvedProductPrice{300, "default", "A", true, "member"}));
}

// Both conditions count: the first refused key has dashes but just 20 characters, the second has
// 26 characters but no dash. Keys that fail this check are matched as price types.
TEST(ProductPriceResolverTest, UuidKeyNeedsLengthAndDash) {
    EXPECT_TRUE(ProductPriceRules::isUuidKey(kPriceList));
    EXPECT_FALSE(ProductPriceRules::isUuidKey(QStringLiteral("member-price-type-20")));
    EXPECT_FALSE(ProductPriceRules::isUuidKey(QStringLiteral("memberpricetypewithoutdash")));
}

} // namespace product_price_resolver_test
