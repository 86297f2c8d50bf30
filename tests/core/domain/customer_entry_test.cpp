/*
 * Checks which name a customer is shown under and what copyWith changes or leaves alone. Each test
 * starts from the same filled-in customer, alters it or copies it, and compares the outcome with
 * the expected text or with the original's fields.
 */
#include "core/domain/sales/customer_entry.h"

#include <gtest/gtest.h>

namespace venquil::customer_entry_test {
namespace {

// Builds the shared starting point. The stored name differs from first plus last name, so a
// displayName result shows which of the two it came from. The company name, invoice email,
// allergens and deletion time are not set here; tests that need them supply them.
CustomerEntry sampleCustomer() {
    CustomerEntry c;
    c.id = QStringLiteral("c-1");
    c.tenantId = QStringLiteral("t-1");
    c.customerNumber = QStringLiteral("K-100");
    c.name = QStringLiteral("Stored Name");
    c.email = QStringLiteral("old@example.test");
    c.billingName = QStringLiteral("Billing BV");
    c.vatNumber = QStringLiteral("NL000");
    c.defaultPaymentTermDays = 14;
    c.allowAccountSales = true;
    // Amounts are in cents, so this is 500.00; the discount further down is in basis points, where
    // 500 means 5%.
    c.creditLimitCents = 50000;
    c.locationId = QStringLiteral("loc-1");
    c.recordNr = 7;
    c.firstName = QStringLiteral("Anna");
    c.lastName = QStringLiteral("Jansen");
    c.street = QStringLiteral("Dorpsstraat");
    c.houseNumber = QStringLiteral("1a");
    c.postalCode = QStringLiteral("1234 AB");
    c.city = QStringLiteral("Ergens");
    c.priceListId = QStringLiteral("pl-1");
    c.discountPercentBps = 500;
    c.isActive = true;
    c.version = 3;
    c.source = MasterdataSource::cloud;
    // Fixed instants in UTC keep the comparisons independent of the clock and time zone of the
    // machine.
    c.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    c.updatedAt = QDateTime::fromSecsSinceEpoch(1'700'000'100, Qt::UTC);
    return c;
}

// The order of preference is first and last name, then company name, then the stored name. Each
// part is trimmed first, and one that is blank after trimming counts as absent: "   " with "
// Jansen" gives "Jansen", without a leading space.
TEST(CustomerEntry, DisplayName) {
    const struct {
        const char* label;
        std::optional<QString> firstName;
        std::optional<QString> lastName;
        std::optional<QString> companyName;
        QString expected;
    } cases[] = {
        {"both names", QStringLiteral("Anna"), QStringLiteral("Jansen"), QStringLiteral("Bakkerij"),
         QStringLiteral("Anna Jansen")},
        {"first name trimmed, no last name", QStringLiteral("  Anna  "), std::nullopt, std::nullopt,
         QStringLiteral("Anna")},
        {"blank first name", QStringLiteral("   "), QStringLiteral(" Jansen"), std::nullopt,
         QStringLiteral("Jansen")},
        {"company when no names", std::nullopt, std::nullopt, QStringLiteral("  Bakkerij  "),
         QStringLiteral("Bakkerij")},
        {"blank company falls back to name", std::nullopt, std::nullopt, QStringLiteral("   "),
         QStringLiteral("Stored Name")},
        {"nothing at all", QString(), QString(), std::nullopt, QStringLiteral("Stored Name")},
    };
    for (const auto& c : cases) {
        // A fresh sample for each row, so that no row sees the names set by the one before it.
        CustomerEntry customer = sampleCustomer();
        customer.firstName = c.firstName;
        customer.lastName = c.lastName;
        customer.companyName = c.companyName;
        EXPECT_EQ(customer.displayName(), c.expected) << c.label;
    }
}

TEST(CustomerEntry, CopyWithOnlyTimeAndVersionKeepsEverythingElse) {
    const CustomerEntry original = sampleCustomer();
    const QDateTime later = original.updatedAt.addSecs(60);
    const CustomerEntry copy = original.copyWith(later, 4);

    // The expected value is the original with just the two arguments applied. Comparing whole
    // objects lets a field that copyWith drops show up without being named here, as far as
    // operator== compares it.
    CustomerEntry expected = original;
    expected.updatedAt = later;
    expected.version = 4;
    EXPECT_EQ(copy, expected);
}

// An empty optional in the changes means "leave as is", so copyWith has no way to erase a value
// that is already set. Deleting therefore marks the record as inactive with a deletion time, and
// the address stays readable.
TEST(CustomerEntry, CopyWithSoftDeleteKeepsAddressAndCannotClear) {
    const CustomerEntry original = sampleCustomer();
    const QDateTime deletedAt = original.updatedAt.addSecs(120);
    const CustomerEntry copy =
        original.copyWith(deletedAt, 4, {.email = std::nullopt, .isActive = false, .deletedAt = deletedAt});

    EXPECT_FALSE(copy.isActive);
    EXPECT_EQ(copy.deletedAt, deletedAt);
    EXPECT_EQ(copy.street, original.street);
    EXPECT_EQ(copy.houseNumber, original.houseNumber);
    EXPECT_EQ(copy.postalCode, original.postalCode);
    EXPECT_EQ(copy.city, original.city);
    EXPECT_EQ(copy.email, original.email); // "absent" keeps the old value
    EXPECT_EQ(copy.source, MasterdataSource::cloud);
}

// Covers both overwriting a set value and filling one that the sample leaves empty, such as the
// invoice email. A false must count as given: allowAccountSales goes from true to false here,
// unlike an absent value.
TEST(CustomerEntry, CopyWithReplacesGivenFields) {
    const CustomerEntry original = sampleCustomer();
    const CustomerEntry copy = original.copyWith(original.updatedAt, 4,
                                                 {.name = QStringLiteral("Nieuw"),
                                                  .defaultPaymentTermDays = 30,
                                                  .allowAccountSales = false,
                                                  .invoiceEmail = QStringLiteral("factuur@example.test"),
                                                  .allergens = QStringLiteral("gluten")});
    EXPECT_EQ(copy.name, QStringLiteral("Nieuw"));
    EXPECT_EQ(copy.defaultPaymentTermDays, 30);
    EXPECT_FALSE(copy.allowAccountSales);
    EXPECT_EQ(copy.invoiceEmail, QStringLiteral("factuur@example.test"));
    EXPECT_EQ(copy.allergens, QStringLiteral("gluten"));
    // Fields not named in the changes come over from the original.
    EXPECT_EQ(copy.creditLimitCents, original.creditLimitCents);
    EXPECT_EQ(copy.customerNumber, original.customerNumber);
    EXPECT_EQ(copy.discountPercentBps, original.discountPercentBps);
}

} // namespace
} // namespace venquil::customer_entry_test
