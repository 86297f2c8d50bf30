// The main register's side of customers, invoices and invoice payments of other registers, over a real
// register database: record number arbitration, repeats, payments and their order, the follow-up queue
// around failed transactions and the invoice list.

#include "core/use_cases/invoices/klant_factuur_op_hoofdkassa.h"

#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/domain/money/invoice_entries.h"
#include "core/domain/sales/customer_entry.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_payment_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/use_cases/customers/customer_snapshot.h"
#include "core/use_cases/invoices/factuur_maps.h"
#include "core/use_cases/invoices/klant_factuur_naar_hoofdkassa.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace klant_factuur_op_hoofdkassa_test {

using venquil::testing::TempAppDatabase;

// Later than the dates in the event payloads below (10 and 11 January), so a time taken from the
// clock can be told apart from one taken from an event.
const QDateTime kNow = QDateTime(QDate(2026, 1, 12), QTime(9, 30), Qt::UTC);
const QString kCustomerEvent = QStringLiteral("customer.upserted.satellite");
const QString kInvoiceEvent = QStringLiteral("invoice.issued.satellite");
const QString kPaymentEvent = QStringLiteral("invoice.payment.satellite");

// Tenant, location and source differ on purpose from what the service under test is given
// (tenant-1, loc-1), so a test can see that the receiver replaces them. A recordNr of 0 means that
// the sender has no number yet.
Json klantMap(const char* id, qint64 recordNr, qint64 version, const char* name = "Klant") {
    Json m = Json::parse(R"({"tenantId":"tenant-sat","locationId":"loc-sat",
        "createdAt":"2026-01-10T08:00:00.000Z","updatedAt":"2026-01-11T08:00:00.000Z","isActive":true,
        "source":"hub"})");
    m["id"] = id;
    m["name"] = name;
    m["recordNr"] = recordNr;
    m["version"] = version;
    return m;
}

// The subtotal equals the total because the tax is 0. Tenant, location and creation time are
// absent, so the receiver has to supply them; a test that needs a foreign location adds it itself.
Json factuurMap(const char* id, qint64 totalCents, const char* date = "2026-01-10T10:00:00.000Z") {
    Json m = Json::parse(
        R"({"customerId":"klant-1","invoiceNumber":"INV-00000000","dueDate":"2026-02-10T10:00:00.000Z",
        "status":"issued","taxCents":0,"paidCents":0,"currencyCode":"EUR","version":1})");
    m["id"] = id;
    m["invoiceDate"] = date;
    m["totalCents"] = totalCents;
    m["subtotalCents"] = totalCents;
    return m;
}

// The payment id follows from the command id ("cmd-1" gives "pay-cmd-1"), so repeating a command
// repeats the whole payment. The device in the payload is a decoy: the stored payment must carry
// the register that sent the event.
Json ontvangstMap(const char* commandId, const char* invoiceId, qint64 amountCents,
                  const char* receivedAt = "2026-01-11T12:00:00.000Z") {
    Json m = Json::parse(R"({"customerId":"klant-1","deviceId":"in-de-payload","paidVia":"card"})");
    m["id"] = std::string("pay-") + commandId;
    m["commandId"] = commandId;
    m["invoiceId"] = invoiceId;
    m["amountCents"] = amountCents;
    m["receivedAt"] = receivedAt;
    return m;
}

// Builds a record for direct storage through the repository, past the service. Passing
// std::nullopt as location gives an invoice that belongs to the tenant as a whole.
InvoiceEntry invoiceRecord(const char* id, const char* status, const QDateTime& date,
                           std::optional<QString> locationId = QStringLiteral("loc-1"),
                           const char* customerId = "klant-1", const char* tenantId = "tenant-1") {
    InvoiceEntry e;
    e.id = QString::fromLatin1(id);
    e.tenantId = QString::fromLatin1(tenantId);
    e.locationId = std::move(locationId);
    e.customerId = QString::fromLatin1(customerId);
    e.invoiceDate = date;
    e.dueDate = date.addDays(30);
    e.status = QString::fromLatin1(status);
    e.totalCents = 1000;
    e.subtotalCents = 1000;
    e.currencyCode = QStringLiteral("EUR");
    e.version = 1;
    e.createdAt = date;
    e.updatedAt = date;
    return e;
}

// Runs the service on a temporary database with a fixed clock and predictable ids. Events go in
// through apply, and the follow-up they leave behind is run separately through runNawerk, which
// lets a test look at the moment between commit and follow-up.
class KlantFactuurOpHoofdkassaTest : public ::testing::Test {
protected:
    KlantFactuurOpHoofdkassaTest()
        : service(
              db.database(), [] { return QStringLiteral("tenant-1"); },
              [] { return QStringLiteral("loc-1"); }, recordingNawerk(), clock, ids) {}

    // Each callback adds one line of text to ran instead of doing real work. Comparing the list
    // therefore checks the order of the follow-up as well as its content: "klant klant-a nr12 v3"
    // is customer klant-a with record number 12 and version 3, and a "-" after an invoice id means
    // that no sale was passed.
    KlantFactuurOpHoofdkassa::Nawerk recordingNawerk() {
        KlantFactuurOpHoofdkassa::Nawerk n;
        n.klant = [this](CustomerEntry c) {
            ran.push_back(QStringLiteral("klant %1 nr%2 v%3").arg(c.id).arg(c.recordNr).arg(c.version));
        };
        n.factuur = [this](QString id, std::optional<QString> sale) {
            ran.push_back(QStringLiteral("factuur %1 %2").arg(id, sale.value_or(QStringLiteral("-"))));
        };
        n.ontvangsten = [this] { ran.push_back(QStringLiteral("ontvangsten")); };
        return n;
    }

    // One event in its own transaction, as the receiver runs it.
    bool apply(const QString& type, const Json& payload, const QString& device = QStringLiteral("kassa-2")) {
        // The result is that of verwerk: false for a refused event, true for a handled one,
        // including a repeat that changes nothing. An exception passes through the transaction,
        // which rolls back, and reaches the test.
        return db.run([&](AppDatabase& d) {
            return d.connection().transaction([&] { return service.verwerk(device, type, payload); });
        });
    }
    // The follow-up of the events so far, as it ran.
    std::vector<QString> runNawerk() {
        // Cleared first, so the result holds only what this call ran and not the lines of earlier
        // calls. The follow-up is started outside the event's transaction.
        ran.clear();
        service.nawerk();
        return ran;
    }
    std::optional<CustomerEntry> customer(const char* id) {
        return db.run(
            [id](AppDatabase& d) { return CustomerRepository(d).findById(QString::fromLatin1(id)); });
    }
    std::optional<InvoiceEntry> invoice(const char* id) {
        return db.run(
            [id](AppDatabase& d) { return InvoiceRepository(d).findById(QString::fromLatin1(id)); });
    }

    // Members are constructed in the order of declaration. The service comes last because its
    // constructor arguments use the database, the clock and the ids.
    TempAppDatabase db;
    FixedClock clock{kNow};
    SequenceIdSource ids{QStringLiteral("hk")};
    std::vector<QString> ran;
    KlantFactuurOpHoofdkassa service;
};

using Ran = std::vector<QString>;

// Neither half of the name is enough: "customer.upserted" lacks the suffix, and
// "gift_card.issued.satellite" has the suffix but is another kind of event.
TEST(KlantFactuurEventTypes, OnlyTheThreeMainRegisterEventsCount) {
    for (const char* type :
         {"customer.upserted.satellite", "invoice.issued.satellite", "invoice.payment.satellite"})
        EXPECT_TRUE(isKlantFactuurVoorHoofdkassa(QString::fromLatin1(type))) << type;
    for (const char* type : {"customer.upserted", "sale.finalized", "gift_card.issued.satellite", ""})
        EXPECT_FALSE(isKlantFactuurVoorHoofdkassa(QString::fromLatin1(type))) << type;
}

TEST_F(KlantFactuurOpHoofdkassaTest, TheMainRegisterSettlesRecordNumbers) {
    // A new customer without a number in an empty tenant gets 1, and outranks the proposer's copy.
    EXPECT_TRUE(apply(kCustomerEvent, klantMap("klant-0", 0, 1)));
    // Two registers propose 12 for two new customers: the first keeps it, the second gets the highest + 1.
    EXPECT_TRUE(apply(kCustomerEvent, klantMap("klant-a", 12, 1), QStringLiteral("kassa-2")));
    EXPECT_TRUE(apply(kCustomerEvent, klantMap("klant-b", 12, 4), QStringLiteral("kassa-3")));
    // The version goes up by one exactly where the settled number differs from the one sent.
    // klant-0 sent 0 and got 1, so version 1 becomes 2; klant-a kept 12 and stays at 1; klant-b
    // sent 12 with version 4 and got 13, so it becomes 5. The higher version lets the corrected
    // record win over the copy at the sender.
    EXPECT_EQ(runNawerk(), (Ran{"klant klant-0 nr1 v2", "klant klant-a nr12 v1", "klant klant-b nr13 v5"}));

    // A newer version of a stored customer sent without its number keeps the stored one.
    EXPECT_TRUE(apply(kCustomerEvent, klantMap("klant-a", 0, 2, "Nieuwe naam")));
    // Sent as version 2 with number 0, stored with number 12: the number differs from the one
    // sent, so the stored version is 2 + 1 = 3.
    EXPECT_EQ(runNawerk(), (Ran{"klant klant-a nr12 v3"}));
    const auto a = customer("klant-a");
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->name, "Nieuwe naam");
    // Tenant and location are those of the main register, not the tenant-sat and loc-sat of the
    // payload, and the source "hub" has become local.
    EXPECT_EQ(a->tenantId, "tenant-1");
    EXPECT_EQ(a->locationId, QStringLiteral("loc-1"));
    EXPECT_EQ(a->source, MasterdataSource::local);
    // The later change to klant-a leaves the number and version of klant-b alone.
    EXPECT_EQ(customer("klant-b")->recordNr, 13);
    EXPECT_EQ(customer("klant-b")->version, 5);
}

TEST_F(KlantFactuurOpHoofdkassaTest, AStoredVersionIsNotAppliedAgain) {
    ASSERT_TRUE(apply(kCustomerEvent, klantMap("klant-1", 5, 3, "Eerst")));
    runNawerk();
    // An equal and a lower version are both skipped. The event still counts as handled, so the
    // result is true, but nothing is queued and the first name stays. Number 5 was free, which is
    // why the stored version is the 3 that was sent.
    for (qint64 version : {3, 2}) {
        EXPECT_TRUE(apply(kCustomerEvent, klantMap("klant-1", 5, version, "Later")));
        EXPECT_EQ(runNawerk(), Ran{}) << version;
    }
    EXPECT_EQ(customer("klant-1")->name, "Eerst");
}

// A missing key and an explicit null mean the same. The receiver replaces a location that was sent
// by its own, as the record number test shows, but does not invent one where there was none; the
// tenant is filled in either way.
TEST_F(KlantFactuurOpHoofdkassaTest, ACustomerWithoutLocationStaysWithoutOne) {
    Json withoutKey = klantMap("klant-1", 1, 1);
    withoutKey.erase("locationId");
    Json withNull = klantMap("klant-2", 2, 1);
    withNull["locationId"] = nullptr;
    ASSERT_TRUE(apply(kCustomerEvent, withoutKey));
    ASSERT_TRUE(apply(kCustomerEvent, withNull));
    EXPECT_EQ(customer("klant-1")->locationId, std::nullopt);
    EXPECT_EQ(customer("klant-2")->locationId, std::nullopt);
    EXPECT_EQ(customer("klant-2")->tenantId, "tenant-1");
}

// Tells two kinds of bad input apart. Some events are refused with false, others throw and take
// the transaction with them; neither kind may leave stored data or follow-up behind.
TEST_F(KlantFactuurOpHoofdkassaTest, MalformedEventsAreRefusedOrFailTheTransaction) {
    Json noId = klantMap("x", 1, 1);
    noId.erase("id");
    Json numericCreated = klantMap("klant-1", 1, 1);
    // A creation time that is not text leads to a refusal, whereas a version of the wrong type,
    // further down, throws.
    numericCreated["createdAt"] = 5;
    Json noInvoice = Json::object({{"lines", Json::array()}});
    Json rejectedInvoice = Json::object({{"invoice", factuurMap("f-1", 100)}});
    // The total is one of the fields an invoice cannot do without, so removing it is enough for
    // the whole invoice to be refused.
    rejectedInvoice["invoice"].erase("totalCents");
    Json badPayment = ontvangstMap("cmd-1", "f-1", 100);
    badPayment["amountCents"] = "100";

    // The last pair has a payload that is valid for a customer, which shows that the event type
    // alone is reason enough to refuse.
    const std::vector<std::pair<QString, Json>> refused{
        {kCustomerEvent, noId},
        {kCustomerEvent, numericCreated},
        {kCustomerEvent, Json::array()},
        {kInvoiceEvent, noInvoice},
        {kInvoiceEvent, rejectedInvoice},
        {kPaymentEvent, badPayment},
        {QStringLiteral("sale.finalized"), klantMap("k", 1, 1)}};
    for (const auto& [type, payload] : refused)
        EXPECT_FALSE(apply(type, payload)) << type.toStdString() << " " << payload.dump();
    EXPECT_EQ(runNawerk(), Ran{});

    // An optional key of the wrong type fails the event as a whole.
    Json wrongVersion = klantMap("klant-9", 1, 1);
    wrongVersion["version"] = "2";
    EXPECT_THROW(apply(kCustomerEvent, wrongVersion), std::invalid_argument);
    Json wrongNumber = Json::object({{"invoice", factuurMap("f-2", 100)}});
    wrongNumber["invoice"]["invoiceNumber"] = 17;
    EXPECT_THROW(apply(kInvoiceEvent, wrongNumber), std::invalid_argument);
    // The exception left the transaction, so no customer was stored and no follow-up remains
    // queued from either failed event.
    EXPECT_EQ(customer("klant-9"), std::nullopt);
    EXPECT_EQ(runNawerk(), Ran{});
}

TEST_F(KlantFactuurOpHoofdkassaTest, AnInvoiceIsStoredWithItsLinesSalesAndCustomerOnce) {
    Json event = Json::object();
    event["invoice"] = factuurMap("f-1", 4400);
    event["invoice"]["locationId"] = "loc-sat";
    // Only the first line is usable: the second has nothing but an id and the third is not an
    // object. Such entries are left out without refusing the invoice, and so is the number among
    // the sale ids. That leaves one line and two sale links.
    event["lines"] =
        Json::array({Json::parse(R"({"id":"r-1","name":"Koffie","quantity":2,"unitPriceCents":2200,
                                   "totalCents":4400,"saleId":"sale-1"})"),
                     Json::parse(R"({"id":"r-2"})"), 7});
    event["saleIds"] = Json::array({"sale-1", 5, "sale-2"});
    event["customer"] = klantMap("klant-1", 3, 1);
    ASSERT_TRUE(apply(kInvoiceEvent, event));
    // The embedded customer is reported before the invoice that refers to it. Two sales are
    // linked, but the invoice callback receives a single sale id.
    EXPECT_EQ(runNawerk(), (Ran{"klant klant-1 nr3 v1", "factuur f-1 sale-1"}));

    // Invoice, lines and links are read in one go, so the checks below look at the same state of
    // the database.
    const auto [stored, lines, links] = db.run([](AppDatabase& d) {
        return std::tuple(InvoiceRepository(d).findById(QStringLiteral("f-1")),
                          InvoiceLineRepository(d).listByInvoiceId(QStringLiteral("f-1")),
                          InvoiceSalesRepository(d).listSalesForInvoice(QStringLiteral("f-1")));
    });
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->tenantId, "tenant-1");
    EXPECT_EQ(stored->locationId, QStringLiteral("loc-1"));
    EXPECT_EQ(stored->invoiceNumber, QStringLiteral("INV-00000000"));
    EXPECT_EQ(stored->totalCents, 4400);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].tenantId, "tenant-1");
    ASSERT_EQ(links.size(), 2u);
    // A sale link has no time of its own in the event; it takes the creation time of its invoice.
    EXPECT_EQ(links[0].createdAt, stored->createdAt);

    // The same invoice again changes nothing, not even its newer embedded customer.
    event["customer"] = klantMap("klant-1", 3, 2, "Andere naam");
    // A known invoice ends the handling before the embedded customer is looked at. Sent as an
    // event of its own, version 2 of this customer would have been applied.
    EXPECT_TRUE(apply(kInvoiceEvent, event));
    EXPECT_EQ(runNawerk(), Ran{});
    EXPECT_EQ(customer("klant-1")->version, 1);
}

TEST_F(KlantFactuurOpHoofdkassaTest, PaymentsAddUpOnceEach) {
    ASSERT_TRUE(apply(kInvoiceEvent, Json::object({{"invoice", factuurMap("f-1", 10000)}})));
    runNawerk();
    // The field paid is the running total on the invoice after the step, not the amount of the
    // step itself; queued tells whether the step should leave follow-up.
    struct Step {
        const char* commandId;
        qint64 amount;
        qint64 paid;
        const char* status;
        bool queued;
    };
    // Against a total of 10000: 3000 is a part payment, the repeat adds nothing, 3000 + 7000
    // reaches the total and gives "paid", and 500 more gives 10500. Overpayment is neither refused
    // nor cut off at the total, and the status stays "paid".
    const Step steps[] = {{"cmd-1", 3000, 3000, "partially_paid", true},
                          {"cmd-1", 3000, 3000, "partially_paid", false}, // the same command again
                          {"cmd-2", 7000, 10000, "paid", true},
                          {"cmd-3", 500, 10500, "paid", true}};
    for (const Step& step : steps) {
        // The time is written without milliseconds here, unlike the default of the helper; the
        // reader has to accept both forms.
        EXPECT_TRUE(
            apply(kPaymentEvent, ontvangstMap(step.commandId, "f-1", step.amount, "2026-01-11T12:00:00Z")));
        EXPECT_EQ(runNawerk(), step.queued ? Ran{"ontvangsten"} : Ran{}) << step.commandId;
        const auto stored = invoice("f-1");
        EXPECT_EQ(stored->paidCents, step.paid) << step.commandId;
        EXPECT_EQ(stored->status, step.status) << step.commandId;
        // The invoice takes the time at which the payment was received, not the clock, which
        // stands a day later.
        EXPECT_EQ(stored->updatedAt, QDateTime(QDate(2026, 1, 11), QTime(12, 0), Qt::UTC));
    }
    const auto payments = db.run(
        [](AppDatabase& d) { return InvoicePaymentRepository(d).listByInvoice(QStringLiteral("f-1")); });
    // Four events, three rows: the repeated command was not stored a second time.
    ASSERT_EQ(payments.size(), 3u);
    EXPECT_EQ(payments[0].deviceId, QStringLiteral("kassa-2")); // the sending register, not the payload's
    EXPECT_EQ(payments[0].tenantId, "tenant-1");
    EXPECT_EQ(payments[0].syncedAt, std::nullopt);
}

// Events may arrive in the wrong order. A payment for an unknown invoice is stored and reported
// all the same, and is counted once the invoice arrives.
TEST_F(KlantFactuurOpHoofdkassaTest, PaymentsThatArriveBeforeTheirInvoiceCountWhenItComes) {
    EXPECT_TRUE(apply(kPaymentEvent, ontvangstMap("cmd-1", "f-9", 2500)));
    EXPECT_TRUE(apply(kPaymentEvent, ontvangstMap("cmd-2", "f-9", 1500)));
    // Follow-up is not merged: two payments handled before the queue is run give two entries.
    EXPECT_EQ(runNawerk(), (Ran{"ontvangsten", "ontvangsten"}));
    EXPECT_EQ(invoice("f-9"), std::nullopt);

    ASSERT_TRUE(apply(kInvoiceEvent, Json::object({{"invoice", factuurMap("f-9", 10000)}})));
    // The invoice itself says that nothing was paid. The 4000 is the sum of the waiting payments,
    // 2500 + 1500, and the status follows from that sum: less than 10000, so partly paid.
    EXPECT_EQ(invoice("f-9")->paidCents, 4000);
    EXPECT_EQ(invoice("f-9")->status, "partially_paid");
    // Later payments add to that.
    ASSERT_TRUE(apply(kPaymentEvent, ontvangstMap("cmd-3", "f-9", 6000)));
    // 4000 + 6000 = 10000, exactly the total, which is enough for "paid".
    EXPECT_EQ(invoice("f-9")->paidCents, 10000);
    EXPECT_EQ(invoice("f-9")->status, "paid");
}

// The queue lives in the service and not in the database, so a rollback does not empty it. This
// test fixes what must happen to entries of committed and of failed transactions when they stand
// in the queue together.
TEST_F(KlantFactuurOpHoofdkassaTest, FollowUpOfAFailedTransactionNeverRuns) {
    // A committed event whose follow-up has not run yet when the next events arrive.
    ASSERT_TRUE(apply(kCustomerEvent, klantMap("klant-a", 1, 1)));
    // An event whose transaction fails after it was applied.
    EXPECT_THROW(db.run([this](AppDatabase& d) {
        d.connection().transaction([&] {
            service.verwerk(
                QStringLiteral("kassa-2"), kInvoiceEvent,
                Json::object({{"invoice", factuurMap("f-x", 100)}, {"customer", klantMap("klant-x", 2, 1)}}));
            // Thrown after verwerk has returned, so the event itself went well and has already
            // queued follow-up for a customer and an invoice. Only the rollback undoes the data.
            throw std::runtime_error("schijf vol");
        });
    }),
                 std::runtime_error);
    EXPECT_EQ(invoice("f-x"), std::nullopt);
    // The receiver drops what is queued: nothing runs now, also not the committed customer ...
    service.verwerpNawerk();
    EXPECT_EQ(runNawerk(), Ran{});
    // ... which comes back with the next event, while the failed invoice's follow-up is gone.
    ASSERT_TRUE(apply(kCustomerEvent, klantMap("klant-b", 2, 1)));
    // The committed customer still comes first, so the order of the events is kept. klant-b gets
    // number 2 without a raised version, although the failed event had used 2 for klant-x: a
    // number from a rolled back transaction is free again.
    EXPECT_EQ(runNawerk(), (Ran{"klant klant-a nr1 v1", "klant klant-b nr2 v1"}));

    // Without the receiver dropping it, the next event still clears a failed event's follow-up.
    EXPECT_THROW(db.run([this](AppDatabase& d) {
        d.connection().transaction([&] {
            // Invoice f-1 does not exist here, but a payment without its invoice would normally
            // queue follow-up, so there is something to clear.
            service.verwerk(QStringLiteral("kassa-2"), kPaymentEvent, ontvangstMap("cmd-x", "f-1", 100));
            throw std::runtime_error("schijf vol");
        });
    }),
                 std::runtime_error);
    ASSERT_TRUE(apply(kCustomerEvent, klantMap("klant-c", 3, 1)));
    // The two customers reported above do not return either: follow-up that has run is gone from
    // the queue.
    EXPECT_EQ(runNawerk(), (Ran{"klant klant-c nr3 v1"}));
}

// Fills the database directly through the repositories, with one invoice for each reason to be
// shown or left out, and then varies customer, open-only and limit.
TEST_F(KlantFactuurOpHoofdkassaTest, TheInvoiceListFiltersAndCarriesLinesPaymentsAndSales) {
    const QDateTime day = QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC);
    db.run([&](AppDatabase& d) {
        InvoiceRepository invoices(d);
        invoices.create(invoiceRecord("open-old", "issued", day));
        invoices.create(invoiceRecord("open-new", "partially_paid", day.addDays(3)));
        invoices.create(invoiceRecord("paid", "paid", day.addDays(1)));
        invoices.create(invoiceRecord("cancelled", "cancelled", day.addDays(1)));
        invoices.create(invoiceRecord("draft", "draft", day.addDays(1)));
        // Has no location. Such an invoice belongs in the list of this location too, unlike the
        // one of loc-2 below.
        invoices.create(invoiceRecord("tenant-wide", "issued", day.addDays(2), std::nullopt));
        invoices.create(
            invoiceRecord("other-customer", "issued", day.addDays(2), QStringLiteral("loc-1"), "klant-2"));
        invoices.create(invoiceRecord("other-location", "issued", day, QStringLiteral("loc-2")));
        invoices.create(
            invoiceRecord("other-tenant", "issued", day, QStringLiteral("loc-1"), "klant-1", "tenant-2"));
        InvoiceEntry deleted = invoiceRecord("deleted", "issued", day);
        deleted.deletedAt = day;
        invoices.create(deleted);

        // A line with a fractional quantity: 1.5 times 400 cents is 600. The list must give the
        // quantity back as 1.5 and not round it.
        InvoiceLineEntry line{QStringLiteral("r-1"),
                              QStringLiteral("tenant-1"),
                              QStringLiteral("open-old"),
                              std::nullopt,
                              QStringLiteral("sale-1"),
                              std::nullopt,
                              QStringLiteral("Soep"),
                              1.5,
                              400,
                              600,
                              std::nullopt,
                              std::nullopt,
                              day};
        InvoiceLineRepository(d).create(line);
        InvoiceSalesRepository(d).create({QStringLiteral("l-1"), QStringLiteral("tenant-1"),
                                          QStringLiteral("open-old"), QStringLiteral("sale-1"), day});
        // The later payment is stored first, so the order in the list can only be right if it does
        // not follow the order of storing. They are received at 15:00 and 11:00.
        for (const auto& [id, hours] : {std::pair{"late", 5}, std::pair{"early", 1}}) {
            InvoicePaymentEntry p;
            p.id = QString::fromLatin1(id);
            p.tenantId = QStringLiteral("tenant-1");
            p.invoiceId = QStringLiteral("open-old");
            p.customerId = QStringLiteral("klant-1");
            p.amountCents = 100;
            p.paidVia = QStringLiteral("cash");
            p.receivedAt = day.addSecs(3600 * hours);
            p.createdAt = p.receivedAt;
            p.commandId = QStringLiteral("cmd-") + p.id;
            InvoicePaymentRepository(d).create(p);
        }
    });
    const auto idsOf = [](const std::vector<Json>& list) {
        std::vector<std::string> out;
        for (const Json& j : list)
            out.push_back(j["id"].get<std::string>());
        return out;
    };
    using Ids = std::vector<std::string>;
    const auto list = [this](std::optional<QString> customerId, bool alleenOpen, int limiet) {
        return db.run([&](AppDatabase&) { return service.facturen(customerId, alleenOpen, limiet); });
    };

    // Newest invoice date first. Open means issued or partly paid, so the paid, cancelled and
    // draft invoices drop out, as do the deleted one and those of another tenant or location. Two
    // invoices share 3 January, and their mutual order is fixed here as well.
    EXPECT_EQ(idsOf(list(std::nullopt, true, 200)),
              (Ids{"open-new", "other-customer", "tenant-wide", "open-old"}));
    // The spaces around the customer id are ignored; without that, this filter would match
    // nothing.
    EXPECT_EQ(idsOf(list(QStringLiteral(" klant-1 "), true, 200)),
              (Ids{"open-new", "tenant-wide", "open-old"}));
    // An empty customer id counts as no filter and gives the same four open invoices as
    // std::nullopt.
    EXPECT_EQ(idsOf(list(QStringLiteral(""), true, 200)).size(), 4u);
    const auto all = idsOf(list(QStringLiteral("klant-1"), false, 200));
    // Three open invoices of this customer plus the paid, cancelled and draft ones.
    EXPECT_EQ(all.size(), 6u);
    // The three invoices in between share one date, so only both ends of the list are checked.
    EXPECT_EQ(Ids(all.begin(), all.begin() + 2), (Ids{"open-new", "tenant-wide"}));
    EXPECT_EQ(all.back(), "open-old");
    // The limit is applied after sorting: the two newest remain, not the two stored first.
    EXPECT_EQ(idsOf(list(std::nullopt, false, 2)), (Ids{"open-new", "other-customer"}));

    const Json oldest = list(QStringLiteral("klant-1"), true, 200).back();
    // The two payments of 100 do not show in the status, because they were stored directly and did
    // not pass through the service.
    EXPECT_EQ(oldest["status"], "issued");
    EXPECT_FALSE(oldest.contains("deletedAt"));
    ASSERT_EQ(oldest["lines"].size(), 1u);
    EXPECT_EQ(oldest["lines"][0]["quantity"], 1.5);
    EXPECT_EQ(oldest["lines"][0]["saleId"], "sale-1");
    EXPECT_EQ(oldest["payments"].size(), 2u);
    EXPECT_EQ(oldest["payments"][0]["id"], "early");
    EXPECT_EQ(oldest["saleIds"], Json::array({"sale-1"}));

    // A deleted invoice is left out of the list but still counts as known.
    EXPECT_TRUE(db.run([this](AppDatabase&) { return service.factuurBekend(QStringLiteral("deleted")); }));
    EXPECT_FALSE(db.run([this](AppDatabase&) { return service.factuurBekend(QStringLiteral("nope")); }));
}

// Follows one invoice the whole way: stored at an extra register, queued by the sender, read as
// text from the outbox and applied by the main register. Sender and receiver have to agree on the
// payload, which the tests with handwritten JSON cannot show.
TEST_F(KlantFactuurOpHoofdkassaTest, WhatAnExtraRegisterReportsIsAppliedHere) {
    // The extra register's own store: an invoice of its customer, a line and a sale link.
    TempAppDatabase extra;
    CustomerEntry klant;
    klant.id = QStringLiteral("klant-1");
    klant.tenantId = QStringLiteral("tenant-1");
    klant.locationId = QStringLiteral("loc-1");
    klant.name = QStringLiteral("Jansen");
    klant.recordNr = 4;
    klant.version = 2;
    klant.isActive = true;
    klant.createdAt = kNow;
    klant.updatedAt = kNow;
    // Tenant and location match those of the main register, so the substitution there changes
    // nothing and the stored invoice can be compared with this one as a whole.
    InvoiceEntry f = invoiceRecord("f-1", "issued", kNow);
    f.invoiceNumber = QStringLiteral("INV-f-1");
    const auto rows = extra.run([&](AppDatabase& d) {
        InvoiceRepository(d).create(f);
        InvoiceLineRepository(d).create({QStringLiteral("r-1"), f.tenantId, f.id, QStringLiteral("sl-1"),
                                         QStringLiteral("sale-1"), QStringLiteral("p-1"),
                                         QStringLiteral("Thee"), 3, 250, 750, QStringLiteral("btw-9"),
                                         std::nullopt, kNow});
        InvoiceSalesRepository(d).create(
            {QStringLiteral("l-1"), f.tenantId, f.id, QStringLiteral("sale-1"), kNow});
        KlantFactuurNaarHoofdkassa sender(d, QStringLiteral("tenant-1"), QStringLiteral("loc-1"),
                                          QStringLiteral("kassa-2"), clock, ids);
        // Only the invoice and the customer are passed. The sender reads lines and sale links from
        // the database, so they have to be stored before this call.
        sender.meldFactuur(f, klant);
        sender.meldFactuur(f, std::nullopt); // the same key again is ignored
        return schema::syncEventOutboxTable().select(d.connection(), "ORDER BY rowid");
    });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].eventType, kInvoiceEvent);
    EXPECT_EQ(rows[0].idempotencyKey, "factuur:f-1");
    EXPECT_EQ(rows[0].eventVersion, 1);
    const Json payload = Json::parse(rows[0].payloadJson.toStdString());
    EXPECT_EQ(payload["invoice"], factuurNaarMap(f));
    EXPECT_EQ(payload["saleIds"], Json::array({"sale-1"}));
    // The customer is still in the payload, so the second call, which had none, did not overwrite
    // the queued event.
    EXPECT_EQ(payload["customer"], customerSnapshot(klant));

    ASSERT_TRUE(apply(kInvoiceEvent, payload));
    // Number 4 is free at the main register, so the customer keeps both its number and version 2.
    EXPECT_EQ(runNawerk(), (Ran{"klant klant-1 nr4 v2", "factuur f-1 sale-1"}));
    const auto [stored, lines] = db.run([](AppDatabase& d) {
        return std::pair(InvoiceRepository(d).findById(QStringLiteral("f-1")),
                         InvoiceLineRepository(d).listByInvoiceId(QStringLiteral("f-1")));
    });
    EXPECT_EQ(stored, f);
    ASSERT_EQ(lines.size(), 1u);
    // The whole line must be equal in both databases, including its id, the references to product,
    // sale and tax rate, and the creation time.
    EXPECT_EQ(lines[0], extra.run([](AppDatabase& d) {
        return InvoiceLineRepository(d).listByInvoiceId(QStringLiteral("f-1")).front();
    }));
}

} // namespace klant_factuur_op_hoofdkassa_test
