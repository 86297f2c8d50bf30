/*
 * Checks that plain data records can be compared by value and begin life with usable contents. One
 * typed test is instantiated for each type in a list and compares a default record with its copy.
 * Plain tests then change a single field in a few records and read back several initial values. No
 * state is shared between the tests.
 */
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/domain/catalogue/pos_product_grid_entry.h"
#include "core/domain/catalogue/product_availability.h"
#include "core/domain/catalogue/product_barcode_entry.h"
#include "core/domain/catalogue/product_entry.h"
#include "core/domain/catalogue/product_price_entry.h"
#include "core/domain/catalogue/product_prompt_entries.h"
#include "core/domain/catalogue/tax_rate_entry.h"
#include "core/domain/journal_entries.h"
#include "core/domain/masterdata_entry.h"
#include "core/domain/money/invoice_entries.h"
#include "core/domain/print_entries.h"
#include "core/domain/sales/customer_entry.h"
#include "core/domain/sales/gift_card_entry.h"
#include "core/domain/sales/order_entries.h"
#include "core/domain/sales/sale_entries.h"

#include <gtest/gtest.h>

namespace venquil::shared_records_test {
namespace {

// Every record compares by value: a defaulted comparison that a member type cannot support would be
// silently deleted, so each record is compared here once.
template <typename T> class SharedRecords : public ::testing::Test {};

using AllRecords = ::testing::Types<
    OrderFoundationEntry, OrderLineEntry, OrderLockEntry, OrderTotalsEntry, OpenTableStateEntry,
    TableFoundationEntry, CustomerEntry, PaymentAttemptEntry, SaleEntry, SaleLineEntry, SalePaymentEntry,
    InvoiceEntry, InvoiceSaleEntry, InvoiceLineEntry, InvoicePaymentEntry, FiscalJournalEntry,
    PrintDocumentEntry, PrintJournalEntry, PrintTargetEntry, PrintRoutingSettingEntry, PrintCategoryEntry,
    ProductPrintRoutingEntry, ReportJournalEntry, EmailDeliveryJournalEntry, ProductPriceEntry,
    ProductModifierLinkEntry, ProductPromptGroupEntry, ProductPromptOptionEntry, ProductPromptLinkEntry,
    ProductEntry, ProductBarcodeEntry, TaxRateEntry, PaymentMethodEntry, MasterdataEntry, GiftCardEntry,
    GiftCardTransactionEntry, ProductAvailabilityEntry, PosProductGridLayoutEntry, PosProductGridSlotEntry,
    PosProductGridCellSnapshot>;
// A record type is covered only once it is named in AllRecords. This registration has to stand
// before the first TYPED_TEST of the suite.
TYPED_TEST_SUITE(SharedRecords, AllRecords);

// A deleted comparison shows up as a build error here, not as a failed run. The type must also be
// default constructible and copyable.
TYPED_TEST(SharedRecords, CopiesCompareEqual) {
    const TypeParam record{};
    const TypeParam copy = record;
    EXPECT_TRUE(copy == record);
    EXPECT_FALSE(copy != record);
}

// Two default records would compare equal even if a field were left out of the comparison, so here
// one field at a time is made to differ.
TEST(SharedRecordsFields, ValueDifferencesAreSeen) {
    PrintRoutingSettingEntry routing;
    PrintRoutingSettingEntry other = routing;
    other.revenueGroupTargetMapping["rg-1"] = "kitchen";
    EXPECT_NE(routing, other);

    ProductPromptLinkEntry link;
    ProductPromptLinkEntry limited = link;
    limited.channels = std::set<SalesChannel>{SalesChannel::pos};
    EXPECT_NE(link, limited); // none (every channel) differs from a set

    OpenTableStateEntry state;
    OpenTableStateEntry occupied = state;
    occupied.activeOrderIds = QStringList{QStringLiteral("o-1"), QStringLiteral("o-2")};
    EXPECT_NE(state, occupied);
}

// A default constructed JSON value is null, for which is_object() is false, so the routing record
// has to set its mapping to an object itself.
TEST(SharedRecordsFields, NewRecordsStartFromTheStoredDefaults) {
    EXPECT_EQ(SaleEntry{}.saleType, SaleType::normal);
    EXPECT_EQ(TableFoundationEntry{}.planShape, QStringLiteral("rect"));
    EXPECT_EQ(TableFoundationEntry{}.planRotation, 0);
    EXPECT_TRUE(PrintRoutingSettingEntry{}.revenueGroupTargetMapping.is_object());
}

} // namespace
} // namespace venquil::shared_records_test
