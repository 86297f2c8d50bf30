// The accounts-receivable client against the fake customer API on a real register file: customers and
// invoice statuses pulled, payments pushed in batches of 100, refused customer and invoice pushes kept and
// sent again by the portal cycle, and nothing at all without a cloud tenant.

#include "core/database/app_database.h"
#include "core/domain/money/invoice_entries.h"
#include "core/portal_sync/pending_ar_pushes.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/gift_card_repository.h"
#include "core/repositories/money/invoice_payment_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/runtime/clock.h"
#include "core/use_cases/customers/customer_ar_json.h"
#include "services/customer_api/customer_api_client.h"
#include "services/customer_api/customer_ar_cloud_push.h"
#include "services/customer_api/customer_ar_cloud_push_slot.h"
#include "services/portal_sync/portal_sync_service.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace venquil;

namespace customer_ar_cloud_push_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::RecordedRequest;
using venquil::testing::TempAppDatabase;

namespace {

// Runs a CustomerArCloudPush against a FakeCustomerApi and checks both the requests it recorded
// and the rows left in a temporary database. The pull tests seed rows, prepare an answer, pull and
// read the rows back; the push tests seed payments or an invoice and inspect the bodies that went
// out. The two cycle tests register the client with setProcessCustomerArCloudPush before calling
// PortalSyncService::runCycle and reset it to nullptr afterwards, because the client points at the
// fixture's database. Coroutines are driven to their end with QCoro::waitFor, so the expectations
// run only after the work has finished.
const QString kTenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");
// Base time of the seeded rows. Payments are offset from it, and a stored updatedAt still equal to
// it shows that a pull left the row alone.
const QDateTime kCreated = QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
const QString kPaymentsPath = QStringLiteral("/customer/v1/ar/device/invoice-payments");

// Pins the time given to pushUnsyncedInvoicePayments to noon on 1 May 2026, later than any seeded
// payment, so the results don't depend on the machine's clock.
class FixedClock : public Clock {
public:
    QDateTime nowUtc() const override { return QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC); }
};

// Builds a complete customer whose version is the value a pull competes with. The billing fields
// are filled because the pulled rows lack them: finding them afterwards proves they were kept
// rather than never set.
CustomerEntry customer(const QString& id, qint64 version) {
    CustomerEntry c;
    c.id = id;
    c.tenantId = kTenant;
    c.name = QStringLiteral("Bakkerij Vos");
    c.billingName = QStringLiteral("Vos Holding BV");
    c.billingAddress = QStringLiteral("Postbus 12, Utrecht");
    c.email = QStringLiteral("info@vos.example");
    // This limit and the record number below differ from the pulled 50000 and 9, so a replaced
    // value can't be mistaken for a kept one.
    c.creditLimitCents = 100;
    c.isActive = true;
    c.recordNr = 4;
    c.version = version;
    c.createdAt = kCreated;
    c.updatedAt = kCreated;
    return c;
}

// Builds an invoice of 10000 + 2100 = 12100 cents. Only the status and the paid amount vary, the
// two values that a status pull may change.
InvoiceEntry invoice(const QString& id, const QString& status, qint64 paid) {
    InvoiceEntry i;
    i.id = id;
    i.tenantId = kTenant;
    i.customerId = QStringLiteral("c-1");
    i.invoiceNumber = QStringLiteral("F-") + id;
    i.invoiceDate = kCreated;
    i.dueDate = kCreated.addDays(14);
    i.status = status;
    i.subtotalCents = 10000;
    i.taxCents = 2100;
    i.totalCents = 12100;
    i.paidCents = paid;
    i.currencyCode = QStringLiteral("EUR");
    i.version = 1;
    i.createdAt = kCreated;
    i.updatedAt = kCreated;
    return i;
}

// Builds a payment of 500 cents whose age is set by secondsAfter: an offset of 0 gives 08:00:00
// and 149 gives 08:02:29. Each test stores the invoice before the payments that refer to it.
InvoicePaymentEntry payment(const QString& id, qint64 secondsAfter, const QString& invoiceId = "inv-1") {
    InvoicePaymentEntry p;
    p.id = id;
    p.tenantId = kTenant;
    p.invoiceId = invoiceId;
    p.customerId = QStringLiteral("c-1");
    p.amountCents = 500;
    p.paidVia = QStringLiteral("cash");
    p.receivedAt = kCreated.addSecs(secondsAfter);
    // Derived from the id, so payments with different ids also have different command ids.
    p.commandId = QStringLiteral("cmd-") + id;
    p.createdAt = p.receivedAt;
    return p;
}

// Joins one database, one fake API and one fixed clock per test. The stored and pending helpers
// read the database itself, so expectations see what was persisted and not what the client
// remembers.
class CustomerArCloudPushTest : public ::testing::Test {
protected:
    // Gives a client aimed at the fake API and the fixture's database. The tenant is a parameter
    // so that a test can build a client without a cloud tenant while the stored rows keep kTenant.
    CustomerArCloudPush push(const QString& tenant = kTenant) {
        return CustomerArCloudPush(std::make_unique<CustomerApiClient>(api.baseUrl(), "device-1", tenant),
                                   &db.database());
    }
    // Returns nothing when the id has no row. Tests that dereference the result directly depend on
    // the row being there.
    std::optional<CustomerEntry> storedCustomer(const QString& id) {
        return db.run([id](AppDatabase& d) { return CustomerRepository(d).findById(id); });
    }
    std::optional<InvoiceEntry> storedInvoice(const QString& id) {
        return db.run([id](AppDatabase& d) { return InvoiceRepository(d).findById(id); });
    }
    // Reads the refused pushes from the database, which is also where a later cycle has to find
    // them.
    std::vector<PendingArPush> pending() {
        return db.run([](AppDatabase& d) { return readPendingArPushes(d); });
    }

    // A client made in a test body is destroyed before these members, so the raw database pointer
    // it holds stays valid for its whole life.
    TempAppDatabase db;
    FakeCustomerApi api;
    FixedClock clock;
};

} // namespace

// Both seeded customers have version 3. The row that arrives with version 3 changes nothing
// although its name differs, while version 4 replaces the stored one. Three more rows cover a
// wrong type, missing fields and a missing id.
TEST_F(CustomerArCloudPushTest, PulledCustomersReplaceOnlyOlderVersionsAndKeepWhatTheRowNeverCarries) {
    db.run([](AppDatabase& d) {
        CustomerRepository(d).create(customer("c-same", 3));
        CustomerRepository(d).create(customer("c-newer", 3));
    });
    // The rows also probe number reading: the credit limit comes as text and the discount as a
    // fraction. The row with a number for its e-mail stands before a usable one, to show that one
    // bad row doesn't end the pull.
    api.respondJson("GET", "/customer/v1/ar/device/customers", 200,
                    R"({"customers":[)"
                    R"({"id":"c-same","version":3,"name":"Anders"},)"
                    R"({"id":"c-newer","version":4,"name":"Vos & Zn","credit_limit_cents":"50000",)"
                    R"("allow_account_sales":true,"record_nr":9,"created_at":"2020-01-01T00:00:00Z",)"
                    R"("updated_at":"2026-04-01T10:00:00Z","discount_percent_bps":250.7},)"
                    R"({"id":"c-bad","version":1,"email":12},)"
                    R"({"id":"c-new"},)"
                    R"({"name":"zonder id"}]})");
    auto ar = push();
    std::vector<QString> handed;
    // The callback captures a local by reference, which holds because waitFor returns only once
    // the pull is done.
    QCoro::waitFor(
        ar.pullCustomers([&](const CustomerEntry& c) { handed.push_back(c.id); }, db.database(), kTenant));

    // Equal versions count as not newer, so "Anders" is ignored.
    EXPECT_EQ(storedCustomer("c-same")->name, "Bakkerij Vos");
    const CustomerEntry newer = *storedCustomer("c-newer");
    EXPECT_EQ(newer.name, "Vos & Zn");
    EXPECT_EQ(newer.version, 4);
    EXPECT_EQ(newer.creditLimitCents, 50000);
    // 250.7 is cut to 250; rounding would have given 251.
    EXPECT_EQ(newer.discountPercentBps, 250);
    EXPECT_EQ(newer.recordNr, 9);
    EXPECT_TRUE(newer.allowAccountSales);
    EXPECT_FALSE(newer.isActive); // no "is_active"
    // The seeded row had an e-mail address and the pulled one has none, so absence clears it. The
    // billing fields below are absent too, yet survive.
    EXPECT_EQ(newer.email, std::nullopt);
    EXPECT_EQ(newer.source, MasterdataSource::cloud);
    EXPECT_EQ(newer.updatedAt, QDateTime(QDate(2026, 4, 1), QTime(10, 0), Qt::UTC));
    // Kept: id, tenant, creation time and the billing fields.
    EXPECT_EQ(newer.tenantId, kTenant);
    // The answer did carry a created_at in 2020, and the stored time wins over it.
    EXPECT_EQ(newer.createdAt, kCreated);
    EXPECT_EQ(newer.billingName, std::optional<QString>("Vos Holding BV"));
    EXPECT_EQ(newer.billingAddress, std::optional<QString>("Postbus 12, Utrecht"));
    // A row of the wrong type is skipped; the row after it is stored with the defaults.
    EXPECT_FALSE(storedCustomer("c-bad").has_value());
    // This row held nothing but an id, so every value below is a default. The missing version
    // becomes 1.
    const CustomerEntry fresh = *storedCustomer("c-new");
    EXPECT_EQ(fresh.name, "Klant");
    EXPECT_EQ(fresh.version, 1);
    EXPECT_EQ(fresh.recordNr, 0);
    EXPECT_FALSE(fresh.isActive);
    // Only customers that were really stored reach the callback, in the order of the answer: the
    // equal version, the bad row and the row without an id are left out.
    EXPECT_EQ(handed, (std::vector<QString>{"c-newer", "c-new"}));
}

// Each seeded invoice stands for one case: paid without an amount, a new amount under the same
// status, no change at all, a local payment still unsent, and an amount sent as text.
TEST_F(CustomerArCloudPushTest, PulledInvoiceStatusesUpdateStatusOrAmountButNeverOverAnUnsentLocalPayment) {
    db.run([](AppDatabase& d) {
        InvoiceRepository invoices(d);
        invoices.create(invoice("inv-paid", "open", 0));
        invoices.create(invoice("inv-part", "partially_paid", 2000));
        invoices.create(invoice("inv-same", "partially_paid", 2000));
        invoices.create(invoice("inv-local", "open", 0));
        invoices.create(invoice("inv-text", "open", 0));
        // This unsent payment is what holds back the cloud's status for inv-local.
        InvoicePaymentRepository(d).create(payment("p-local", 10, "inv-local"));
    });
    // The last two rows must do no harm: inv-unknown matches no seeded invoice, and the second
    // inv-paid row has a number as its status, so the update made by the first one has to stand.
    api.respondJson("GET", "/customer/v1/ar/device/invoice-status", 200,
                    R"({"invoices":[)"
                    R"({"id":"inv-paid","status":"paid"},)"
                    R"({"id":"inv-part","status":"partially_paid","paidCents":5000},)"
                    R"({"id":"inv-same","status":"partially_paid","paidCents":2000},)"
                    R"({"id":"inv-local","status":"paid","paidCents":12100},)"
                    R"({"id":"inv-text","status":"partially_paid","paidCents":"700"},)"
                    R"({"id":"inv-unknown","status":"paid"},)"
                    R"({"id":"inv-paid","status":7}]})");
    auto ar = push();
    QCoro::waitFor(ar.pullInvoiceStatuses(db.database()));

    EXPECT_EQ(storedInvoice("inv-paid")->status, "paid");
    EXPECT_EQ(storedInvoice("inv-paid")->paidCents, 12100); // the invoice total
    EXPECT_EQ(storedInvoice("inv-part")->paidCents, 5000);  // same status, new amount
    // An untouched updatedAt shows that an equal status and amount cause no write; comparing the
    // amount alone couldn't tell.
    EXPECT_EQ(storedInvoice("inv-same")->updatedAt, kCreated);
    // The answer said paid with 12100 cents, but the row keeps open and 0.
    EXPECT_EQ(storedInvoice("inv-local")->status, "open"); // waits for its local payment
    EXPECT_EQ(storedInvoice("inv-local")->paidCents, 0);
    // Text is accepted for the amount: "700" is stored as 700.
    EXPECT_EQ(storedInvoice("inv-text")->paidCents, 700);
}

// With 150 unsent payments the first call sends 100, the second the remaining 50 and the third
// sends no request. Progress depends on the marks: without them the second call would pick the
// same oldest hundred again.
TEST_F(CustomerArCloudPushTest, PaymentsGoInBatchesOfTheOldestHundredAndOnlyAcceptedIdsAreMarked) {
    db.run([](AppDatabase& d) {
        InvoiceRepository(d).create(invoice("inv-1", "open", 0));
        // Ids are padded to three digits, p000 to p149, so that their order matches the order in
        // time and the first and last id of a batch can be predicted.
        for (int i = 0; i < 150; ++i)
            InvoicePaymentRepository(d).create(
                payment(QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')), i));
    });
    // Every sent id is accepted, whatever the status, as long as the body carries the list.
    api.respondWith("POST", kPaymentsPath, [](const RecordedRequest& request) {
        // Echoes the ids of the request as the accepted list, so each batch gets an answer that
        // fits its own contents.
        const Json body = Json::parse(request.body.toStdString());
        Json accepted = Json::array();
        for (const Json& p : body["payments"])
            accepted.push_back(p["id"]);
        return CannedResponse{207, QByteArray::fromStdString(Json{{"accepted", accepted}}.dump())};
    });
    auto ar = push();
    const auto first = QCoro::waitFor(pushUnsyncedInvoicePayments(db.database(), ar, kTenant, clock));
    EXPECT_EQ(first.sent, 100);
    EXPECT_EQ(first.marked, 100);
    const auto second = QCoro::waitFor(pushUnsyncedInvoicePayments(db.database(), ar, kTenant, clock));
    EXPECT_EQ(second.sent, 50);
    const auto bodies = api.requestsTo(kPaymentsPath);
    // Stops the test here if a request is missing, since both bodies are indexed below.
    ASSERT_EQ(bodies.size(), 2u);
    const Json firstBody = Json::parse(bodies[0].body.toStdString());
    EXPECT_EQ(firstBody["payments"][0]["id"], "p000");
    EXPECT_EQ(firstBody["payments"][99]["id"], "p099");
    EXPECT_EQ(Json::parse(bodies[1].body.toStdString())["payments"][0]["id"], "p100");
    // Nothing is left unsent, and the request count stays at two: an empty batch isn't posted.
    EXPECT_EQ(QCoro::waitFor(pushUnsyncedInvoicePayments(db.database(), ar, kTenant, clock)).sent, 0);
    EXPECT_EQ(api.requestsTo(kPaymentsPath).size(), 2u);
}

// Two payments go out and one is accepted. The other has to stay unsent through that answer and
// through a failing one, and be offered again on its own.
TEST_F(CustomerArCloudPushTest, APartlyAcceptedBatchMarksOnlyTheAcceptedPayment) {
    db.run([](AppDatabase& d) {
        InvoiceRepository(d).create(invoice("inv-1", "open", 0));
        InvoicePaymentRepository(d).create(payment("a", 1));
        InvoicePaymentRepository(d).create(payment("b", 2));
    });
    // The two answers are used in order: the first push gets the 200, the second the 500. The id
    // "elders" belongs to no payment in the batch.
    api.respondJson("POST", kPaymentsPath, 200, R"({"accepted":["a","elders"]})");
    api.respondJson("POST", kPaymentsPath, 500, R"({"error":"kapot"})");
    auto ar = push();
    // Two ids were listed as accepted, yet the count is 1, because only "a" was among the payments
    // sent.
    EXPECT_EQ(QCoro::waitFor(pushUnsyncedInvoicePayments(db.database(), ar, kTenant, clock)).marked, 1);
    const auto unsent =
        db.run([](AppDatabase& d) { return InvoicePaymentRepository(d).listNietGesynct(kTenant); });
    ASSERT_EQ(unsent.size(), 1u);
    EXPECT_EQ(unsent[0].id, "b");
    // The 500 has no accepted list, so "b" isn't marked.
    EXPECT_EQ(QCoro::waitFor(pushUnsyncedInvoicePayments(db.database(), ar, kTenant, clock)).marked, 0);
    const auto again = api.requestsTo(kPaymentsPath);
    ASSERT_EQ(again.size(), 2u);
    // The second body holds one payment, which shows that the marked "a" wasn't sent again.
    EXPECT_EQ(Json::parse(again[1].body.toStdString())["payments"].size(), 1u);
}

// Calls each kind of operation on a client built for "tenant-1". Mail and customer pushes give
// false, and the pulls and the payment push end quietly without an error.
TEST_F(CustomerArCloudPushTest, WithoutACloudTenantNothingIsSentAndTheMailOperationsGiveFalse) {
    db.run([](AppDatabase& d) {
        InvoiceRepository(d).create(invoice("inv-1", "open", 0));
        InvoicePaymentRepository(d).create(payment("a", 1));
    });
    // Every request would succeed, so a false result can only come from the client's own refusal
    // and not from a failing server.
    api.respondToOthers([](const RecordedRequest&) { return CannedResponse{200, "{}"}; });
    auto ar = push(QStringLiteral("tenant-1"));
    EXPECT_FALSE(QCoro::waitFor(ar.sendInvoiceEmail("inv-1")));
    EXPECT_FALSE(QCoro::waitFor(ar.sendInvoiceReminder("inv-1")));
    EXPECT_FALSE(QCoro::waitFor(ar.pushCustomer(customerArJson(customer("c-1", 1)))));
    // An empty callback will do here, as no customer arrives to be handed over.
    QCoro::waitFor(ar.pullCustomers({}, db.database(), kTenant));
    QCoro::waitFor(ar.pullInvoiceStatuses(db.database()));
    EXPECT_EQ(QCoro::waitFor(pushUnsyncedInvoicePayments(db.database(), ar, kTenant, clock)).marked, 0);
    EXPECT_TRUE(api.requests().empty());
}

// Follows one invoice through a refusal, a local change and a portal cycle. The resend must
// combine the sale id of the first attempt with the amounts the row has by then.
TEST_F(CustomerArCloudPushTest, ARefusedInvoicePushIsSentAgainByTheNextCycleFromTheStoredRow) {
    db.run([](AppDatabase& d) { InvoiceRepository(d).create(invoice("inv-1", "open", 0)); });
    const QString upsert = QStringLiteral("/customer/v1/ar/invoices/upsert");
    // The first upsert is refused with 503 and the next one is accepted.
    api.respondJson("POST", upsert, 503, "{}");
    api.respondJson("POST", upsert, 200, "{}");
    auto ar = std::make_shared<CustomerArCloudPush>(
        std::make_unique<CustomerApiClient>(api.baseUrl(), "device-1", kTenant), &db.database());
    EXPECT_FALSE(
        QCoro::waitFor(ar->pushInvoice(invoiceArJson(*storedInvoice("inv-1"), QStringLiteral("sale-9")))));
    ASSERT_EQ(pending().size(), 1u);
    // The pending entry holds the kind, the invoice id and the sale id, but no amounts. The sale
    // id was passed to invoiceArJson separately from the invoice, so it has to be kept here to be
    // sent again.
    EXPECT_EQ(pending()[0], (PendingArPush{PendingArPush::Kind::invoice, "inv-1", QStringLiteral("sale-9")}));

    // The invoice changes before the next cycle: the stored row goes out.
    db.run([](AppDatabase& d) {
        // The first body had 0 cents paid and status open. Seeing 100 and partially_paid in the
        // second body therefore proves that it was built anew from the row.
        InvoiceRepository(d).updatePaymentStatus("inv-1", 100, "partially_paid", kCreated.addDays(1));
    });
    // The service below gets a CustomerApiClient of its own and never sees this object, so the
    // cycle can reach it only through this registration. It has to happen before runCycle.
    setProcessCustomerArCloudPush(db.database(), ar);
    PortalSyncService sync(
        std::make_unique<CustomerApiClient>(api.baseUrl(), "device-1", kTenant), db.database(),
        std::make_unique<GiftCardRepository>(db.database()), "loc-1", kTenant, std::chrono::hours(1),
        [] { return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{}); });
    QCoro::waitFor(sync.runCycle());
    // Cleared before the expectations, so that a failing ASSERT can't leave a client registered
    // that points at this fixture's database.
    setProcessCustomerArCloudPush(db.database(), nullptr);

    const auto sent = api.requestsTo(upsert);
    // Exactly two requests: the refused one and a single resend by the cycle.
    ASSERT_EQ(sent.size(), 2u);
    const Json again = Json::parse(sent[1].body.toStdString())["invoices"][0];
    EXPECT_EQ(again["id"], "inv-1");
    EXPECT_EQ(again["saleId"], "sale-9");
    EXPECT_EQ(again["paidCents"], 100);
    EXPECT_EQ(again["status"], "partially_paid");
    // The accepted push has removed its entry, so a later cycle has nothing to repeat.
    EXPECT_TRUE(pending().empty());
    for (const auto& request : sent)
        EXPECT_EQ(request.header("x-device-id"), "device-1");
}

// Runs two cycles over the same answer. The first stores c-9 with version 2 and hands it on; in
// the second the stored version equals the pulled one, so the callback stays silent.
TEST_F(CustomerArCloudPushTest, ACustomerPulledByTheCycleIsHandedToTheCallback) {
    api.respondJson("GET", "/customer/v1/ar/device/customers", 200,
                    R"({"customers":[{"id":"c-9","version":2}]})");
    auto ar = std::make_shared<CustomerArCloudPush>(
        std::make_unique<CustomerApiClient>(api.baseUrl(), "device-1", kTenant), &db.database());
    setProcessCustomerArCloudPush(db.database(), ar);
    PortalSyncService sync(
        std::make_unique<CustomerApiClient>(api.baseUrl(), "device-1", kTenant), db.database(),
        std::make_unique<GiftCardRepository>(db.database()), "loc-1", kTenant, std::chrono::hours(1),
        [] { return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{}); });
    std::vector<CustomerEntry> handed;
    // Set before the first cycle, because that is the only one in which this customer is new.
    sync.onCustomerPulled = [&](const CustomerEntry& c) { handed.push_back(c); };
    QCoro::waitFor(sync.runCycle());
    QCoro::waitFor(sync.runCycle()); // the same version again: not handed twice
    setProcessCustomerArCloudPush(db.database(), nullptr);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].id, "c-9");
    // The pulled row names no tenant, so the value must have been filled in on this side.
    EXPECT_EQ(handed[0].tenantId, kTenant);
}

} // namespace customer_ar_cloud_push_test
