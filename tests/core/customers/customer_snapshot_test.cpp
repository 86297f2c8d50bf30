/*
 * Checks two JSON forms of a customer and one of an invoice payment against fixed expectations.
 * The snapshot form goes through a real temporary database: it is written with upsertFromSnapshot
 * and read back with findById, and the result must equal the record it started from. The other
 * form is compared as complete text with a literal object, so a key that appears, disappears or
 * changes type fails the test. One richly filled customer serves both customer tests, next to a
 * sparse one that covers unset fields.
 */
#include "core/database/app_database.h"
#include "core/domain/money/invoice_entries.h"
#include "core/repositories/money/customer_repository.h"
#include "core/use_cases/customers/customer_ar_json.h"
#include "core/use_cases/customers/customer_snapshot.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace customer_snapshot_test {

using venquil::testing::TempAppDatabase;

namespace {

// The stored name deliberately differs from first and last name, so a test can tell which of them
// ends up in the JSON. The two e-mail addresses differ for the same reason: a mix-up of email and
// invoiceEmail would show.
CustomerEntry fullCustomer() {
    CustomerEntry c;
    c.id = QStringLiteral("cust-1");
    c.tenantId = QStringLiteral("tenant-1");
    c.customerNumber = QStringLiteral("K-12");
    c.name = QStringLiteral("stored name");
    c.email = QStringLiteral("jan@example.nl");
    c.phone = QStringLiteral("0612345678");
    c.billingName = QStringLiteral("Jansen BV");
    c.billingAddress = QStringLiteral("Dorpsstraat 1");
    c.vatNumber = QStringLiteral("NL001");
    c.defaultPaymentTermDays = 30;
    c.allowAccountSales = true;
    c.creditLimitCents = 100'000;
    c.invoiceEmail = QStringLiteral("facturen@example.nl");
    c.locationId = QStringLiteral("loc-1");
    c.recordNr = 12;
    c.firstName = QStringLiteral("Jan");
    c.lastName = QStringLiteral("Jansen");
    c.companyName = QStringLiteral("Jansen BV");
    c.street = QStringLiteral("Dorpsstraat");
    c.houseNumber = QStringLiteral("1a");
    c.postalCode = QStringLiteral("1234 AB");
    c.city = QStringLiteral("Utrecht");
    c.note = QStringLiteral("vaste klant");
    c.allergens = QStringLiteral("gluten, noten");
    c.priceListId = QStringLiteral("pl-1");
    c.discountPercentBps = 500;
    c.isActive = false;
    c.version = 4;
    c.source = MasterdataSource::cloud;
    c.createdAt = QDateTime::fromSecsSinceEpoch(1'765'000'000, Qt::UTC);
    // Ten minutes after createdAt: 1'765'000'000 is 2025-12-06T05:46:40Z, so these 600 extra
    // seconds give the 05:56:40 that the expected texts below contain.
    c.updatedAt = QDateTime::fromSecsSinceEpoch(1'765'000'600, Qt::UTC);
    c.deletedAt = QDateTime::fromSecsSinceEpoch(1'765'000'600, Qt::UTC);
    return c;
}

} // namespace

TEST(CustomerSnapshotTest, RoundTripsThroughTheRepository) {
    TempAppDatabase db;
    // Leaves the optional fields unset, so the round trip also shows that absent values come back
    // as absent.
    CustomerEntry bare;
    bare.id = QStringLiteral("cust-2");
    bare.tenantId = QStringLiteral("tenant-1");
    bare.name = QStringLiteral("Piet");
    bare.isActive = true;
    bare.version = 1;
    bare.createdAt = QDateTime::fromSecsSinceEpoch(1'765'000'000, Qt::UTC);
    bare.updatedAt = bare.createdAt;

    for (const CustomerEntry& customer : {fullCustomer(), bare}) {
        SCOPED_TRACE(customer.id.toStdString());
        const auto back = db.run([customer](AppDatabase& d) {
            CustomerRepository(d).upsertFromSnapshot(customerSnapshot(customer));
            // The full customer has a deletedAt, so this lookup has to return deleted customers
            // too.
            return CustomerRepository(d).findById(customer.id);
        });
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->createdAt.toUTC(), customer.createdAt);
        EXPECT_EQ(back->updatedAt.toUTC(), customer.updatedAt);
        // The timestamps were compared in UTC above. Copying them from the stored record leaves
        // the whole-record comparison to judge the other fields; for deletedAt the loop checks
        // only whether it is present.
        CustomerEntry expected = customer;
        expected.createdAt = back->createdAt;
        expected.updatedAt = back->updatedAt;
        expected.deletedAt = back->deletedAt;
        EXPECT_EQ(*back, expected);
        EXPECT_EQ(back->deletedAt.has_value(), customer.deletedAt.has_value());
    }
    EXPECT_EQ(customerSnapshot(fullCustomer())["deletedAt"], "2025-12-06T05:56:40.000Z");
}

TEST(CustomerSnapshotTest, PortalCustomerCarriesTheDisplayNameAndEveryKey) {
    const Json json = customerArJson(fullCustomer());
    // The name comes out as "Jan Jansen", built from first and last name, not as the stored name.
    // Comparing dumps is stricter than comparing Json values, which treat 500 and 500.0 as equal.
    // Tenant, billing fields, source and the created and updated times are expected to stay out.
    EXPECT_EQ(json.dump(),
              Json::parse(R"({"id":"cust-1","locationId":"loc-1","recordNr":12,"name":"Jan Jansen",
                "firstName":"Jan","lastName":"Jansen","companyName":"Jansen BV","email":"jan@example.nl",
                "phone":"0612345678","street":"Dorpsstraat","houseNumber":"1a","postalCode":"1234 AB",
                "city":"Utrecht","vatNumber":"NL001","customerNumber":"K-12","note":"vaste klant",
                "allergens":"gluten, noten","priceListId":"pl-1","discountPercentBps":500,
                "allowAccountSales":true,"invoiceEmail":"facturen@example.nl","defaultPaymentTermDays":30,
                "creditLimitCents":100000,"isActive":false,"version":4,
                "deletedAt":"2025-12-06T05:56:40.000Z"})")
                  .dump());

    CustomerEntry bare;
    bare.id = QStringLiteral("c");
    // Unset fields must still be present as null. The object is const, and operator[] on a const
    // Json may only be used with a key that exists.
    const Json empty = customerArJson(bare);
    EXPECT_TRUE(empty["locationId"].is_null());
    EXPECT_TRUE(empty["creditLimitCents"].is_null());
    EXPECT_TRUE(empty["deletedAt"].is_null());
}

// Unset device, payment method, user and note are written as null rather than left out, while
// tenantId and createdAt, though filled in, do not appear in the object.
TEST(CustomerSnapshotTest, PortalPaymentObject) {
    InvoicePaymentEntry p;
    p.id = QStringLiteral("pay-1");
    p.tenantId = QStringLiteral("tenant-1");
    p.locationId = QStringLiteral("loc-1");
    p.invoiceId = QStringLiteral("inv-1");
    p.customerId = QStringLiteral("cust-1");
    p.amountCents = 1250;
    p.paidVia = QStringLiteral("card");
    p.receivedAt = QDateTime::fromSecsSinceEpoch(1'765'000'000, Qt::UTC);
    p.commandId = QStringLiteral("cmd-1");
    p.createdAt = p.receivedAt;
    EXPECT_EQ(invoicePaymentArJson(p).dump(),
              Json::parse(R"({"id":"pay-1","locationId":"loc-1","deviceId":null,"invoiceId":"inv-1",
                "customerId":"cust-1","amountCents":1250,"paidVia":"card","paymentMethodId":null,
                "receivedAt":"2025-12-06T05:46:40.000Z","actorUserId":null,"commandId":"cmd-1","note":null})")
                  .dump());
}

} // namespace customer_snapshot_test
