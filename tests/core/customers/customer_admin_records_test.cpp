/*
 * Checks the functions that build customer records in memory: deriving the display name and making
 * the new, updated and deleted copy of a customer. Each function gets its ids and time as
 * arguments and returns a record, so the tests compare plain values without a database. The update
 * and delete tests start from one stored customer and check both what changes and what must stay.
 */
#include "core/use_cases/customers/customer_admin_records.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace customer_admin_records_test {

namespace {

const QDateTime kThen = QDateTime::fromSecsSinceEpoch(1'765'000'000, Qt::UTC);
// One hour after kThen, so a creation time that was kept can be told from an update time that was
// set.
const QDateTime kNow = kThen.addSecs(3600);

// A null pointer would give an optional holding a null QString, not an empty optional, so the
// tests write std::nullopt for an absent text.
std::optional<QString> text(const char* value) {
    return QString::fromUtf8(value);
}

CustomerEntry storedCustomer() {
    CustomerCreateFields fields;
    fields.firstName = text("Jan");
    fields.lastName = text("Jansen");
    fields.companyName = text("Jansen BV");
    fields.phone = text("0612345678");
    fields.email = text("jan@example.nl");
    fields.creditLimitCents = 50'000;
    fields.defaultPaymentTermDays = 14;
    fields.allowAccountSales = true;
    CustomerEntry c = newCustomerFrom(fields, QStringLiteral("cust-1"), QStringLiteral("tenant-1"), 7, kThen);
    // Location and VAT number are set afterwards so the update test can see that values outside
    // its fields are kept.
    c.locationId = QStringLiteral("loc-1");
    c.vatNumber = QStringLiteral("NL001");
    return c;
}

} // namespace

TEST(CustomerAdminRecordsTest, DerivesTheName) {
    struct Case {
        std::optional<QString> company, first, last;
        QString expected;
    };
    // A person's name wins over the company name. Parts are trimmed and joined by one space, so "
    // Anna " and " de Boer " give "Anna de Boer". Blank parts count as absent, which brings back
    // the trimmed company name, and with nothing left the name is empty.
    const std::vector<Case> cases{
        {text("Bakkerij Zoet"), std::nullopt, std::nullopt, "Bakkerij Zoet"},
        {std::nullopt, text("  Piet  "), text(""), "Piet"},
        {text("Firma"), text(" Anna "), text(" de Boer "), "Anna de Boer"},
        {text("  Firma  "), text("  "), text(" "), "Firma"},
        {std::nullopt, std::nullopt, text("Visser"), "Visser"},
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deriveCustomerName(c.company, c.first, c.last), c.expected) << c.expected.toStdString();
}

TEST(CustomerAdminRecordsTest, NewCustomerIsActiveVersionOneOfTheWholeTenant) {
    CustomerCreateFields fields;
    fields.companyName = text("Bakkerij Zoet");
    fields.street = text("  ");
    fields.note = text("vaste klant");
    const CustomerEntry c =
        newCustomerFrom(fields, QStringLiteral("id-9"), QStringLiteral("tenant-1"), 3, kNow);
    EXPECT_EQ(c.id, "id-9");
    EXPECT_EQ(c.tenantId, "tenant-1");
    EXPECT_EQ(c.name, "Bakkerij Zoet");
    EXPECT_EQ(c.recordNr, 3);
    EXPECT_EQ(c.street, std::nullopt); // a blank text is no value
    EXPECT_EQ(c.note, text("vaste klant"));
    EXPECT_EQ(c.locationId, std::nullopt);
    EXPECT_TRUE(c.isActive);
    EXPECT_EQ(c.version, 1);
    EXPECT_EQ(c.source, MasterdataSource::local);
    EXPECT_EQ(c.createdAt, kNow);
    EXPECT_EQ(c.updatedAt, kNow);
    EXPECT_EQ(c.deletedAt, std::nullopt);
}

TEST(CustomerAdminRecordsTest, UpdateKeepsAbsentFieldsAndClearsEmptiedOnes) {
    const CustomerEntry stored = storedCustomer();

    // A field has three states: not set keeps the stored value, cleared or blank text removes it,
    // and other values replace it.
    CustomerUpdateFields fields;
    fields.lastName = QStringLiteral("  ");                           // emptied: cleared
    fields.email = QStringLiteral("nieuw@example.nl");                // given
    fields.creditLimitCents = CustomerFieldUpdate<qint64>::cleared(); // no limit
    fields.allowAccountSales = false;
    const CustomerEntry c = updatedCustomerFrom(stored, fields, kNow);

    EXPECT_EQ(c.phone, stored.phone); // absent: kept
    EXPECT_EQ(c.defaultPaymentTermDays, 14);
    EXPECT_EQ(c.lastName, std::nullopt);
    EXPECT_EQ(c.firstName, text("Jan"));
    // The name is derived again from the merged fields: "Jan Jansen" loses its last name and
    // becomes "Jan", not the company name.
    EXPECT_EQ(c.name, "Jan");
    EXPECT_EQ(c.email, text("nieuw@example.nl"));
    EXPECT_EQ(c.creditLimitCents, std::nullopt);
    EXPECT_FALSE(c.allowAccountSales);
    EXPECT_EQ(c.version, stored.version + 1);
    EXPECT_EQ(c.updatedAt, kNow);
    // Identity, number, location, billing and creation stay.
    EXPECT_EQ(c.id, stored.id);
    EXPECT_EQ(c.recordNr, 7);
    EXPECT_EQ(c.locationId, stored.locationId);
    EXPECT_EQ(c.vatNumber, stored.vatNumber);
    EXPECT_EQ(c.createdAt, kThen);

    // Clearing the person's names leaves the company name as the name.
    CustomerUpdateFields names;
    // A null QString that is assigned counts as emptied, not as absent, so it works like cleared()
    // on the next line.
    names.firstName = QString();
    names.lastName = CustomerFieldUpdate<QString>::cleared();
    EXPECT_EQ(updatedCustomerFrom(stored, names, kNow).name, "Jansen BV");

    // Nothing given: only version and time change.
    CustomerEntry expected = stored;
    expected.version += 1;
    expected.updatedAt = kNow;
    // Comparing the whole record also catches changes to fields that the checks above do not name.
    EXPECT_EQ(updatedCustomerFrom(stored, {}, kNow), expected);
}

TEST(CustomerAdminRecordsTest, DeletedCopyIsInactiveWithARaisedVersion) {
    const CustomerEntry stored = storedCustomer();
    // The expected record starts as a copy of the stored one, so names, phone and the other fields
    // must survive the deletion.
    CustomerEntry expected = stored;
    expected.isActive = false;
    expected.deletedAt = kNow;
    expected.updatedAt = kNow;
    expected.version = stored.version + 1;
    EXPECT_EQ(deletedCustomerFrom(stored, kNow), expected);
}

} // namespace customer_admin_records_test
