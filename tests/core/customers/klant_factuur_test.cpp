/*
 * Covers the extra register's side of invoices: taking over the list of the main register and
 * queueing its own events for that register. The mirror tests feed a JSON list to spiegelFacturen
 * and read the invoices, lines, sale links and payments back from a temporary database. The sender
 * test goes the other way, from records to outbox rows, and gives the queued payment back to the
 * reader to show that both sides use the same form. A separate test fixes which invoice fields are
 * required and what the others fall back to.
 */
#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/domain/sales/customer_entry.h"
#include "core/repositories/money/invoice_payment_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/use_cases/customers/customer_snapshot.h"
#include "core/use_cases/invoices/klant_factuur_naar_hoofdkassa.h"
#include "core/use_cases/invoices/spiegel_facturen.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace klant_factuur_test {

using venquil::testing::TempAppDatabase;

namespace {

// 7 December 2025, 09:33:20 UTC, later than the times in the JSON below, so a value taken from the
// clock is recognisable.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'765'100'000, Qt::UTC);

// The amounts agree: 4000 + 400 tax = 4400. Tenant and location are absent, because the mirror
// receives them as arguments.
Json invoiceMap(const char* id, qint64 paid = 0) {
    Json m = Json::parse(
        R"({"customerId":"cust-1","invoiceNumber":"INV-abc","invoiceDate":"2025-12-01T10:00:00.000Z",
        "dueDate":"2025-12-15T10:00:00.000Z","status":"issued","subtotalCents":4000,"taxCents":400,
        "totalCents":4400,"currencyCode":"EUR","version":2,"createdAt":"2025-12-01T10:00:00.000Z",
        "updatedAt":"2025-12-02T10:00:00.000Z"})");
    m["id"] = id;
    m["paidCents"] = paid;
    return m;
}

// Names no invoice: a line belongs to the invoice in whose "lines" array it stands.
Json lineMap(const char* id, const char* name) {
    Json m = Json::parse(R"({"sourceSaleLineId":"sl-1","saleId":"sale-1","productId":"p-1","quantity":2,
        "unitPriceCents":2200,"totalCents":4400,"taxRateId":"tax-9","revenueGroupId":null,
        "createdAt":"2025-12-01T10:00:00.000Z"})");
    m["id"] = id;
    m["name"] = name;
    return m;
}

Json paymentMap(const char* id, const char* commandId) {
    Json m =
        Json::parse(R"({"invoiceId":"inv-1","customerId":"cust-1","deviceId":"main-device","amountCents":1000,
        "paidVia":"card","paymentMethodId":null,"receivedAt":"2025-12-03T10:00:00.000Z","actorUserId":null,
        "note":null,"createdAt":"2025-12-03T10:00:00.000Z"})");
    m["id"] = id;
    m["commandId"] = commandId;
    return m;
}

// Gives each test its own database, a fixed clock and predictable ids, which both the mirror and
// the sender take.
class KlantFactuurTest : public ::testing::Test {
protected:
    // Returns the number of invoices taken over. No transaction is opened here, so the
    // all-or-nothing behaviour checked below is that of spiegelFacturen itself.
    int mirror(const Json& list) {
        return db.run([=, this](AppDatabase& d) {
            return spiegelFacturen(d, list, QStringLiteral("loc-1"), QStringLiteral("tenant-1"), clock, ids);
        });
    }
    std::vector<schema::SyncEventOutboxData> outbox() {
        return db.run([](AppDatabase& d) {
            // Sorted by rowid, so the rows come back in the order in which they were queued.
            return schema::syncEventOutboxTable().select(d.connection(), "ORDER BY rowid");
        });
    }

    TempAppDatabase db;
    FixedClock clock{kNow};
    SequenceIdSource ids{QStringLiteral("id")};
};

} // namespace

TEST_F(KlantFactuurTest, MirrorCopiesInvoicesLinesLinksAndPayments) {
    Json first = invoiceMap("inv-1", 1000);
    // The second line has only an id and is skipped, while its invoice is still taken over. The
    // same goes for the number among the sale ids.
    first["lines"] = Json::array({lineMap("l-1", "Koffie"), Json::parse(R"({"id":"l-bad"})")});
    first["saleIds"] = Json::array({"sale-1", 7});
    first["payments"] = Json::array({paymentMap("pay-1", "cmd-1")});
    Json rejected = invoiceMap("inv-x");
    rejected.erase("totalCents");
    const Json list = Json::array({first, rejected, "not an object", invoiceMap("inv-2")});

    // Two of the four entries count: the invoice without a total and the plain text are skipped
    // and do not stop the rest.
    EXPECT_EQ(mirror(list), 2);
    const auto [invoice, lines, links, payments, second] = db.run([](AppDatabase& d) {
        return std::tuple(InvoiceRepository(d).findById(QStringLiteral("inv-1")),
                          InvoiceLineRepository(d).listByInvoiceId(QStringLiteral("inv-1")),
                          InvoiceSalesRepository(d).listSalesForInvoice(QStringLiteral("inv-1")),
                          InvoicePaymentRepository(d).listByInvoice(QStringLiteral("inv-1")),
                          InvoiceRepository(d).findById(QStringLiteral("inv-2")));
    });
    ASSERT_TRUE(invoice.has_value());
    EXPECT_EQ(invoice->tenantId, "tenant-1");
    EXPECT_EQ(invoice->locationId, QStringLiteral("loc-1"));
    // The 1000 is the paid amount of the main register. The payment of 1000 that comes along is
    // already part of it and is not added again, which would give 2000.
    EXPECT_EQ(invoice->paidCents, 1000);
    EXPECT_EQ(invoice->totalCents, 4400);
    EXPECT_EQ(invoice->invoiceNumber, QStringLiteral("INV-abc"));
    EXPECT_EQ(invoice->version, 2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, "Koffie");
    EXPECT_EQ(lines[0].quantity, 2.0);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].saleId, "sale-1");
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].deviceId, QStringLiteral("main-device"));
    EXPECT_EQ(payments[0].syncedAt, kNow); // copies count as passed on
    EXPECT_TRUE(second.has_value());

    // A second copy replaces the invoice and its lines, adds no second link and no second payment.
    first["paidCents"] = 4400;
    first["status"] = "paid";
    first["lines"] = Json::array({lineMap("l-2", "Thee")});
    first["payments"] = Json::array({paymentMap("pay-1", "cmd-1"), paymentMap("pay-2", "cmd-2")});
    EXPECT_EQ(mirror(Json::array({first})), 1);
    const auto [again, newLines, newLinks, newPayments] = db.run([](AppDatabase& d) {
        return std::tuple(InvoiceRepository(d).findById(QStringLiteral("inv-1")),
                          InvoiceLineRepository(d).listByInvoiceId(QStringLiteral("inv-1")),
                          InvoiceSalesRepository(d).listSalesForInvoice(QStringLiteral("inv-1")),
                          InvoicePaymentRepository(d).listByInvoice(QStringLiteral("inv-1")));
    });
    EXPECT_EQ(again->status, "paid");
    EXPECT_EQ(again->paidCents, 4400);
    ASSERT_EQ(newLines.size(), 1u);
    // Line l-1 is gone. Lines are replaced as a set, whereas pay-1 is recognised as already stored
    // and only pay-2 is added.
    EXPECT_EQ(newLines[0].name, "Thee");
    EXPECT_EQ(newLinks.size(), 1u);
    EXPECT_EQ(newPayments.size(), 2u);
}

TEST_F(KlantFactuurTest, MirrorIsOneTransaction) {
    // An optional key of the wrong type fails the whole copy: the first invoice is not kept either.
    Json bad = invoiceMap("inv-2");
    bad["invoiceNumber"] = 12;
    // A wrong type in an optional key throws, unlike a missing required key, which only skips that
    // one invoice.
    EXPECT_THROW(mirror(Json::array({invoiceMap("inv-1"), bad})), std::invalid_argument);
    EXPECT_EQ(db.run([](AppDatabase& d) { return InvoiceRepository(d).findById(QStringLiteral("inv-1")); }),
              std::nullopt);
}

TEST_F(KlantFactuurTest, MirroredNewInvoicesCountPaymentsStoredBeforeThem) {
    // A payment stored here before its invoice reaches this register, and a stored invoice whose paid
    // amount the main register decides.
    Json known = invoiceMap("inv-1", 0);
    EXPECT_EQ(mirror(Json::array({known})), 1);
    db.run([](AppDatabase& d) {
        for (const auto& [id, invoiceId] : {std::pair{"pay-1", "inv-1"}, std::pair{"pay-2", "inv-2"}}) {
            // The same text serves as payment id and command id, so the two payments differ in
            // both. The map names inv-1, which is why the invoice id is set separately below.
            auto payment = ontvangstUitMap(paymentMap(id, id), QStringLiteral("loc-1"),
                                           QStringLiteral("tenant-1"), std::nullopt, std::nullopt);
            payment->invoiceId = QString::fromLatin1(invoiceId);
            InvoicePaymentRepository(d).create(*payment);
        }
    });
    // The same list holds an invoice that is already stored and one that is new here, which are
    // treated differently.
    EXPECT_EQ(mirror(Json::array({known, invoiceMap("inv-2", 0)})), 2);
    const auto [first, second] = db.run([](AppDatabase& d) {
        return std::pair(InvoiceRepository(d).findById(QStringLiteral("inv-1")),
                         InvoiceRepository(d).findById(QStringLiteral("inv-2")));
    });
    // For a stored invoice the amount of the main register is decisive: it says 0, so the local
    // payment of 1000 is not added.
    EXPECT_EQ(first->paidCents, 0);
    EXPECT_EQ(first->status, "issued");
    // New at this register, so the waiting payment counts: 0 + 1000 of 4400 makes it partly paid.
    EXPECT_EQ(second->paidCents, 1000);
    EXPECT_EQ(second->status, "partially_paid");
}

TEST_F(KlantFactuurTest, InvoiceReaderDefaults) {
    const Json minimal = Json::parse(R"({"id":"inv-1","customerId":"c","invoiceDate":"2025-12-01T10:00:00Z",
        "dueDate":"2025-12-15T10:00:00Z","totalCents":500})");
    // An empty location is passed and comes back as no location, not as an empty text.
    const auto invoice = factuurUitMap(minimal, QString(), QStringLiteral("t"));
    ASSERT_TRUE(invoice.has_value());
    EXPECT_EQ(invoice->status, "issued");
    // Without a subtotal the total is used, here 500.
    EXPECT_EQ(invoice->subtotalCents, 500);
    EXPECT_EQ(invoice->currencyCode, "EUR");
    EXPECT_EQ(invoice->version, 1);
    EXPECT_EQ(invoice->locationId, std::nullopt);
    // The times fall back in steps: createdAt takes the invoice date, and updatedAt then takes
    // createdAt.
    EXPECT_EQ(invoice->createdAt, invoice->invoiceDate);
    EXPECT_EQ(invoice->updatedAt, invoice->createdAt);

    // Removes one key at a time from a fresh copy, so each of the five is shown to be required by
    // itself.
    for (const char* key : {"id", "customerId", "invoiceDate", "dueDate", "totalCents"}) {
        Json missing = minimal;
        missing.erase(key);
        EXPECT_EQ(factuurUitMap(missing, QString(), QStringLiteral("t")), std::nullopt) << key;
    }
    Json badDate = minimal;
    badDate["dueDate"] = "gisteren";
    // A date that cannot be read counts as missing, so the invoice is refused and gets no
    // substitute date.
    EXPECT_EQ(factuurUitMap(badDate, QString(), QStringLiteral("t")), std::nullopt);
}

TEST_F(KlantFactuurTest, SenderQueuesCustomerAndPaymentEvents) {
    CustomerEntry customer;
    customer.id = QStringLiteral("cust-1");
    customer.tenantId = QStringLiteral("tenant-1");
    customer.name = QStringLiteral("Jan");
    customer.version = 3;
    customer.createdAt = kNow;
    customer.updatedAt = kNow;

    // Tenant, location and device stay empty on purpose; the comparison at the end shows where
    // they are filled in.
    InvoicePaymentEntry payment;
    payment.id = QStringLiteral("pay-1");
    payment.invoiceId = QStringLiteral("inv-1");
    payment.customerId = QStringLiteral("cust-1");
    payment.amountCents = 700;
    payment.paidVia = QStringLiteral("cash");
    payment.receivedAt = kNow;
    payment.createdAt = kNow;
    payment.commandId = QStringLiteral("cmd-7");

    db.run([&, this](AppDatabase& d) {
        KlantFactuurNaarHoofdkassa sender(d, QStringLiteral("tenant-1"), QStringLiteral("loc-1"),
                                          QStringLiteral("dev-2"), clock, ids);
        sender.meldKlant(customer);
        sender.meldOntvangst(payment);
        sender.meldOntvangst(payment); // the same key again is ignored
    });
    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].eventType, "customer.upserted.satellite");
    // The version is part of the key, so a later version of the same customer gets its own row and
    // only a repeat of version 3 is ignored. For a payment the command id plays that part.
    EXPECT_EQ(rows[0].idempotencyKey, "klant:cust-1:v3");
    EXPECT_EQ(rows[0].eventVersion, 1);
    EXPECT_EQ(rows[0].id, rows[0].eventId);
    EXPECT_EQ(rows[0].syncStatus, "pending");
    // These values come from the constructor of the sender, not from the customer, which has no
    // location here.
    EXPECT_EQ((std::tuple(rows[0].tenantId, rows[0].locationId, rows[0].deviceId)),
              (std::tuple(QStringLiteral("tenant-1"), QStringLiteral("loc-1"), QStringLiteral("dev-2"))));
    EXPECT_EQ(Json::parse(rows[0].payloadJson.toStdString()), customerSnapshot(customer));
    EXPECT_EQ(rows[1].eventType, "invoice.payment.satellite");
    EXPECT_EQ(rows[1].idempotencyKey, "ontvangst:cmd-7");
    const Json sent = Json::parse(rows[1].payloadJson.toStdString());
    EXPECT_EQ(sent, ontvangstNaarMap(payment));

    // What the extra register sends, the reader accepts again.
    const auto read = ontvangstUitMap(sent, QStringLiteral("loc-1"), QStringLiteral("tenant-1"),
                                      QStringLiteral("dev-2"), std::nullopt);
    ASSERT_TRUE(read.has_value());
    // The reader fills in tenant, location and device from its arguments; the rest must come back
    // exactly as it was sent.
    InvoicePaymentEntry expected = payment;
    expected.tenantId = QStringLiteral("tenant-1");
    expected.locationId = QStringLiteral("loc-1");
    expected.deviceId = QStringLiteral("dev-2");
    EXPECT_EQ(*read, expected);
}

} // namespace klant_factuur_test
