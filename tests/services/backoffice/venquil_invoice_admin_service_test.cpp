/*
 * Runs the invoice admin service on a temporary database that starts with one customer and one
 * open invoice of 5000 cents, inv-1. Tests pick a register role through the fixture and check
 * where lists, mails and payments go: to the portal over a fake HTTP server, or to a scripted main
 * register and the outbox table. The service reaches the signed-in user and the main register
 * through callbacks into the fixture, so a test may switch the connection off halfway. Open
 * amounts and customer lookups are also checked on rows built by hand.
 */
#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_payment_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "services/backoffice/backoffice_test_support.h"
#include "services/backoffice/venquil_invoice_admin_service.h"
#include "services/customer_api/customer_api_client.h"
#include "services/customer_api/customer_ar_cloud_push.h"
#include "support/fake_customer_api.h"
#include "support/temp_database.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace venquil;

namespace venquil_invoice_admin_service_test {

using venquil::testing::awaitResult;
using venquil::testing::FakeCustomerApi;
using venquil::testing::ScriptedHoofdkassa;
using venquil::testing::TempAppDatabase;

namespace {

// Invoice dates are counted back from here. The default inv-1 is a day old and so older than inv-9
// in the list test, whose literal date lies some seven hours before this instant; moving kNow can
// swap their order.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'765'300'000, Qt::UTC);

// The payment term is 14 days, so with the default daysAgo of 1 the invoice is dated yesterday and
// due in 13 days. Status and paid amount are not derived from each other; a caller that wants a
// paid invoice passes both. daysAgo also fixes the place in a list, newest first.
InvoiceEntry invoice(const char* id, const char* customerId, qint64 total, qint64 paid = 0,
                     const char* status = "issued", qint64 daysAgo = 1) {
    InvoiceEntry e;
    e.id = QString::fromUtf8(id);
    e.tenantId = QStringLiteral("tenant-1");
    e.locationId = QStringLiteral("loc-1");
    e.customerId = QString::fromUtf8(customerId);
    e.invoiceNumber = QStringLiteral("INV-") + e.id;
    e.invoiceDate = kNow.addDays(-daysAgo);
    e.dueDate = kNow.addDays(14 - daysAgo);
    e.status = QString::fromUtf8(status);
    e.subtotalCents = total;
    e.totalCents = total;
    e.paidCents = paid;
    e.currencyCode = QStringLiteral("EUR");
    e.version = 1;
    e.createdAt = e.invoiceDate;
    e.updatedAt = e.invoiceDate;
    return e;
}

// A payment on inv-1 that has yet to reach the portal: syncedAt stays unset, which makes it part
// of the next push. secondsAgo sets its place there, oldest first.
InvoicePaymentEntry unsentPayment(const char* id, qint64 secondsAgo) {
    InvoicePaymentEntry p;
    p.id = QString::fromUtf8(id);
    p.tenantId = QStringLiteral("tenant-1");
    p.locationId = QStringLiteral("loc-1");
    p.invoiceId = QStringLiteral("inv-1");
    p.customerId = QStringLiteral("cust-1");
    p.amountCents = 100;
    p.paidVia = QStringLiteral("cash");
    p.receivedAt = kNow.addSecs(-secondsAgo);
    p.commandId = QStringLiteral("cmd-") + p.id;
    p.createdAt = p.receivedAt;
    return p;
}

// Here main and single give the same service, as there is no authority guard to tell them apart.
// Extra differs by its route to the main register.
enum class Role { single, main, extra };

class InvoiceAdminServiceTest : public ::testing::Test {
protected:
    // Gives each test cust-1 and inv-1 with 5000 cents open, the amount against which the bookings
    // below are measured.
    InvoiceAdminServiceTest() {
        db.run([](AppDatabase& d) {
            CustomerEntry c;
            c.id = QStringLiteral("cust-1");
            c.tenantId = QStringLiteral("tenant-1");
            c.name = QStringLiteral("Jan Jansen");
            c.firstName = QStringLiteral("Jan");
            c.lastName = QStringLiteral("Jansen");
            c.isActive = true;
            c.version = 1;
            c.createdAt = kNow;
            c.updatedAt = kNow;
            CustomerRepository(d).create(c);
            InvoiceRepository(d).create(invoice("inv-1", "cust-1", 5000));
        });
    }

    // With withPortal false the portal pointer keeps its default, which gives a main register that
    // has no way to mail. The context points into the fixture, so the service must not outlive it.
    std::unique_ptr<VenquilInvoiceAdminService> service(Role role, bool withPortal = true) {
        BackofficeServiceContext context;
        context.tenantId = QStringLiteral("tenant-1");
        context.locationId = QStringLiteral("loc-1");
        context.deviceId = QStringLiteral("device-2");
        context.signedInUser = [this] { return user; };
        context.clock = &clock;
        context.ids = &ids;
        if (role == Role::extra)
            context.hoofdkassaRoute = [this] { return hoofdkassaOnline ? &hoofdkassa : nullptr; };
        if (withPortal)
            context.portal = &portal;
        return std::make_unique<VenquilInvoiceAdminService>(db.database(), std::move(context));
    }

    // The id doubles as the name, so the a-, b- and c- prefixes used below give the same order by
    // either field.
    void addMethod(const char* id, const char* behavior, std::optional<QString> location,
                   bool active = true) {
        PaymentMethodEntry m;
        m.id = QString::fromUtf8(id);
        m.tenantId = QStringLiteral("tenant-1");
        m.locationId = std::move(location);
        m.name = QString::fromUtf8(id);
        m.behavior = QString::fromUtf8(behavior);
        m.isActive = active;
        m.version = 1;
        m.createdAt = kNow;
        m.updatedAt = kNow;
        db.run([m](AppDatabase& d) { PaymentMethodRepository(d).create(m); });
    }
    std::vector<InvoicePaymentEntry> payments() {
        return db.run([](AppDatabase& d) {
            return InvoicePaymentRepository(d).listByInvoice(QStringLiteral("inv-1"));
        });
    }
    std::vector<schema::SyncEventOutboxData> outbox() {
        return db.run([](AppDatabase& d) {
            return schema::syncEventOutboxTable().select(d.connection(), "ORDER BY rowid");
        });
    }
    // Keeps the order of the rows, so comparing the result checks sorting as well as content.
    static QStringList ids_of(const std::vector<FactuurRegel>& rows) {
        QStringList out;
        for (const auto& row : rows)
            out << row.factuur.id;
        return out;
    }

    TempAppDatabase db;
    FixedClock clock{kNow};
    SequenceIdSource ids{QStringLiteral("id")};
    BackofficeUser user = venquil::testing::managerUser();
    QNetworkAccessManager network;
    // Must stay above portal, which takes its base URL from api while the members are built in
    // declaration order.
    FakeCustomerApi api;
    // The portal's own tenant: only a UUID tenant talks to the customer API.
    CustomerArCloudPush portal{std::make_unique<CustomerApiClient>(
        api.baseUrl(), QStringLiteral("device-2"), QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b"))};
    ScriptedHoofdkassa hoofdkassa;
    bool hoofdkassaOnline = true;
};

} // namespace

// The result is the other side's verdict: the portal's 202 gives true and its 500 gives false, and
// an extra register passes on what its main register answered.
TEST_F(InvoiceAdminServiceTest, MailGoesToTheMainRegisterOrThePortal) {
    api.respondJson("POST", "/customer/v1/ar/invoices/inv-1/send-email", 202, "{}");
    api.respondJson("POST", "/customer/v1/ar/invoices/inv-1/send-reminder", 500, "{}");

    // Without a route and without a customer API address nothing can be mailed and nothing is asked.
    auto bare = service(Role::main, false);
    EXPECT_FALSE(bare->kanMailen());
    EXPECT_FALSE(QCoro::waitFor(bare->mailFactuur(QStringLiteral("inv-1"))));
    EXPECT_TRUE(api.requests().empty());

    auto main = service(Role::main);
    EXPECT_TRUE(main->kanMailen());
    EXPECT_TRUE(QCoro::waitFor(main->mailFactuur(QStringLiteral("inv-1"))));
    EXPECT_FALSE(QCoro::waitFor(main->mailHerinnering(QStringLiteral("inv-1"))));
    ASSERT_EQ(api.requests().size(), 2u);
    EXPECT_EQ(api.requests()[0].path, "/customer/v1/ar/invoices/inv-1/send-email");
    EXPECT_EQ(api.requests()[0].body, "{}");
    EXPECT_EQ(api.requests()[1].path, "/customer/v1/ar/invoices/inv-1/send-reminder");

    // An extra register mails through its main register only, also with a portal configured.
    api.clearRequests();
    auto extra = service(Role::extra);
    EXPECT_TRUE(QCoro::waitFor(extra->mailHerinnering(QStringLiteral("inv-1"))));
    hoofdkassa.mailAccepted = false;
    // The scripted register notes the request before it refuses, so this mail still appears in the
    // list below.
    EXPECT_FALSE(QCoro::waitFor(extra->mailFactuur(QStringLiteral("inv-1"))));
    EXPECT_EQ(hoofdkassa.mailed, (QStringList{"inv-1:herinnering", "inv-1:factuur"}));
    hoofdkassaOnline = false;
    // Without its main register the mail fails. It does not fall back to the portal, as the empty
    // request list confirms.
    EXPECT_FALSE(QCoro::waitFor(extra->mailFactuur(QStringLiteral("inv-1"))));
    EXPECT_TRUE(api.requests().empty());
}

// hoofdkassaWeg() speaks about the latest list call: set when the rows come from the local copy
// alone, cleared when an answer was copied in. The calls go through no answer, a good answer, an
// unusable one and no client.
TEST_F(InvoiceAdminServiceTest, ExtraRegisterListsItsLocalCopyWhileTheMainRegisterIsAway) {
    auto s = service(Role::extra);

    // No answer: the local invoices, flagged.
    auto rows = QCoro::waitFor(s->listFacturen(true));
    EXPECT_EQ(ids_of(rows), QStringList{"inv-1"});
    EXPECT_TRUE(s->hoofdkassaWeg());
    ASSERT_EQ(hoofdkassa.asked.size(), 1u);
    EXPECT_TRUE(hoofdkassa.asked[0].alleenOpen);
    EXPECT_EQ(hoofdkassa.asked[0].customerId, std::nullopt);
    // The service passes this wait limit along; the scripted client records it and answers at
    // once.
    EXPECT_EQ(hoofdkassa.asked[0].wachttijd, std::chrono::milliseconds(8000));

    // An answer is copied in first and clears the flag.
    hoofdkassa.invoices =
        Json::parse(R"([{"id":"inv-9","customerId":"cust-1","invoiceDate":"2025-12-09T10:00:00.000Z",
        "dueDate":"2025-12-23T10:00:00.000Z","status":"issued","totalCents":1200,"paidCents":0,
        "lines":[],"saleIds":[],"payments":[]}])");
    rows = QCoro::waitFor(s->listFacturen(false));
    // inv-9 has the later invoice date and therefore comes first. It is now stored locally, which
    // is why the calls after this one still list it.
    EXPECT_EQ(ids_of(rows), (QStringList{"inv-9", "inv-1"}));
    EXPECT_FALSE(s->hoofdkassaWeg());
    // Both invoices have an open amount, so the rows would be the same for true; the flag shows
    // just in what was asked.
    EXPECT_FALSE(hoofdkassa.asked.back().alleenOpen);

    // A list that cannot be copied leaves the local copy as it was.
    hoofdkassa.invoices =
        Json::parse(R"([{"id":"inv-8","customerId":"cust-1","invoiceDate":"2025-12-09T10:00:00.000Z",
        "dueDate":"2025-12-23T10:00:00.000Z","totalCents":1200,"invoiceNumber":17}])");
    rows = QCoro::waitFor(s->listFacturen(false));
    // The unusable answer has a number as invoiceNumber and no status. inv-8 does not appear and
    // inv-9 is still there, and the flag goes up although the main register did answer.
    EXPECT_EQ(ids_of(rows), (QStringList{"inv-9", "inv-1"}));
    EXPECT_TRUE(s->hoofdkassaWeg());

    // No client while the LAN runtime has none.
    hoofdkassaOnline = false;
    rows = QCoro::waitFor(s->listFacturen(true));
    // inv-9 has 1200 cents open and inv-1 5000, so both pass the filter on open invoices.
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_TRUE(s->hoofdkassaWeg());
}

TEST_F(InvoiceAdminServiceTest, ListRowsNameTheirCustomerAndLookEachUpOnce) {
    db.run([](AppDatabase& d) {
        InvoiceRepository(d).create(invoice("inv-2", "cust-1", 800, 0, "issued", 2));
        // No customer has the id ghost, so this row has to get the fallback name.
        InvoiceRepository(d).create(invoice("inv-3", "ghost", 800, 0, "issued", 3));
        InvoiceRepository(d).create(invoice("inv-4", "cust-1", 800, 800, "paid", 4));
        // A soft-deleted customer keeps its name in the list.
        CustomerEntry gone;
        gone.id = QStringLiteral("cust-gone");
        gone.tenantId = QStringLiteral("tenant-1");
        gone.name = QStringLiteral("Oud");
        // Differs from name on purpose: the list must show the company name when there is one.
        gone.companyName = QStringLiteral("Oude Firma");
        gone.version = 2;
        gone.createdAt = kNow;
        gone.updatedAt = kNow;
        gone.deletedAt = kNow;
        CustomerRepository(d).create(gone);
        InvoiceRepository(d).create(invoice("inv-5", "cust-gone", 800, 0, "issued", 5));
    });
    auto s = service(Role::main);
    const auto rows = QCoro::waitFor(s->listFacturen(true));
    // The ages of one to five days give this order. inv-4 is paid in full, 800 of 800, and drops
    // out, so index 3 is inv-5.
    ASSERT_EQ(ids_of(rows), (QStringList{"inv-1", "inv-2", "inv-3", "inv-5"}));
    EXPECT_EQ(rows[0].klantNaam, "Jan Jansen");
    EXPECT_EQ(rows[2].klantNaam, "Onbekende klant");
    EXPECT_EQ(rows[3].klantNaam, "Oude Firma");
    EXPECT_FALSE(s->hoofdkassaWeg());

    QStringList lookups;
    // Calls the row builder directly, because a lookup function that keeps a log can show how
    // often a customer is fetched, which the finished rows cannot.
    const auto built = factuurRegelsVoor({invoice("a", "cust-1", 1), invoice("b", "ghost", 1),
                                          invoice("c", "cust-1", 1), invoice("d", "ghost", 1)},
                                         [&](const QString& id) -> std::optional<CustomerEntry> {
                                             lookups << id;
                                             if (id != QLatin1String("cust-1"))
                                                 return std::nullopt;
                                             CustomerEntry c;
                                             c.name = QStringLiteral("Klant Een");
                                             return c;
                                         });
    // Four invoices with two customer ids lead to two lookups, in order of first use. That ghost
    // is asked for once shows that a miss is remembered too, and its second row still gets the
    // fallback name.
    EXPECT_EQ(lookups, (QStringList{"cust-1", "ghost"}));
    ASSERT_EQ(built.size(), 4u);
    EXPECT_EQ(built[2].klantNaam, "Klant Een");
    EXPECT_EQ(built[3].klantNaam, "Onbekende klant");
}

// The open amount is total minus paid with zero as its floor: 500 with 600 paid gives 0, not -100.
// An invoice is overdue when its due moment has passed and something is open, so at 0 seconds it
// is not and at -1 it is. Draft and cancelled invoices are not overdue even with 500 open.
TEST_F(InvoiceAdminServiceTest, OpenAmountAndOverdue) {
    struct Case {
        const char* status;
        qint64 total, paid;
        qint64 dueInSeconds;
        qint64 open;
        bool overdue;
    };
    const std::vector<Case> cases{
        {"issued", 5000, 1000, -1, 4000, true},     {"issued", 5000, 1000, 0, 4000, false},
        {"partially_paid", 500, 499, -60, 1, true}, {"paid", 500, 500, -60, 0, false},
        {"issued", 500, 600, -60, 0, false},        {"draft", 500, 0, -60, 500, false},
        {"cancelled", 500, 0, -60, 500, false}};
    for (const auto& c : cases) {
        FactuurRegel row{invoice("x", "c", c.total, c.paid, c.status), QString()};
        // Replaces the builder's 14-day term, because the boundary is tested to the second.
        row.factuur.dueDate = kNow.addSecs(c.dueInSeconds);
        EXPECT_EQ(row.openCents(), c.open) << c.status;
        EXPECT_EQ(row.isVervallen(kNow), c.overdue) << c.status << " " << c.dueInSeconds;
    }
}

// Of the three cash methods just c-cash is both active and meant for loc-1. The other two are
// added first and sort first, so simply taking the first cash method would give the wrong id.
TEST_F(InvoiceAdminServiceTest, PaymentMethodOfAPaymentFollowsTheLocationsActiveMethods) {
    addMethod("a-cash-elsewhere", "cash", QStringLiteral("loc-2"));
    addMethod("b-cash-inactive", "cash", std::nullopt, false);
    addMethod("c-cash", "cash", QStringLiteral("loc-1"));
    auto s = service(Role::main);
    struct Case {
        FactuurBetaalwijze betaalwijze;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{{FactuurBetaalwijze::contant, QStringLiteral("c-cash")},
                                  {FactuurBetaalwijze::pin, std::nullopt}, // no card method at this location
                                  {FactuurBetaalwijze::bank, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(QCoro::waitFor(s->betaalwijzeIdVoor(c.betaalwijze)), c.expected);

    // There is no card method here, and the payment is booked all the same: paidVia says card and
    // the method id stays empty.
    const auto result =
        awaitResult(s->boekOntvangst(1500, FactuurBetaalwijze::pin, false, QStringLiteral("inv-1")));
    ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    const auto stored = payments();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].paidVia, "card");
    EXPECT_EQ(stored[0].paymentMethodId, std::nullopt);
    EXPECT_EQ(stored[0].commandId, result.value()); // the success value is the command id
    EXPECT_EQ(stored[0].actorUserId, QStringLiteral("user-manager"));
    EXPECT_EQ(stored[0].deviceId, QStringLiteral("device-2"));
}

TEST_F(InvoiceAdminServiceTest, ExtraRegisterReportsAPaymentOnceToTheMainRegisterAndNeverToThePortal) {
    auto s = service(Role::extra);
    const auto result =
        awaitResult(s->boekOntvangst(2000, FactuurBetaalwijze::bank, false, QStringLiteral("inv-1")));
    ASSERT_TRUE(result.isSuccess());

    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].eventType, "invoice.payment.satellite");
    // The command id ties the key to this one booking, so a repeated report of it carries the same
    // key.
    EXPECT_EQ(rows[0].idempotencyKey, QStringLiteral("ontvangst:") + result.value());
    EXPECT_EQ(rows[0].deviceId, "device-2");
    const Json payload = Json::parse(rows[0].payloadJson.toStdString());
    EXPECT_EQ(payload["amountCents"], 2000);
    EXPECT_EQ(payload["paidVia"], "bank");

    const auto stored = payments();
    ASSERT_EQ(stored.size(), 1u);
    // Marked at booking: for an extra register, writing the outbox row counts as passing the
    // payment on.
    EXPECT_EQ(stored[0].syncedAt, kNow);
    EXPECT_TRUE(api.requests().empty());
    // 2000 of the 5000 cents are paid, and the local invoice shows it at once, without an answer
    // from the main register.
    EXPECT_EQ(QCoro::waitFor(s->factuur(QStringLiteral("inv-1")))->status, "partially_paid");
}

// A booking on the main register also takes along older payments that were not accepted before.
// What gets marked follows the ids in the reply, not the mere success of the request.
TEST_F(InvoiceAdminServiceTest, MainRegisterPushesUnsentPaymentsAndMarksOnlyTheAcceptedOnes) {
    db.run([](AppDatabase& d) {
        InvoicePaymentRepository(d).create(unsentPayment("pay-old-1", 600));
        InvoicePaymentRepository(d).create(unsentPayment("pay-old-2", 300));
    });
    // The reply names one of the three payments sent, plus an id this register does not have,
    // which must be passed over.
    api.respondJson("POST", "/customer/v1/ar/device/invoice-payments", 200,
                    R"({"accepted":["pay-old-1","elders"]})");
    auto s = service(Role::main);
    const auto result =
        awaitResult(s->boekOntvangst(1000, FactuurBetaalwijze::contant, false, QStringLiteral("inv-1")));
    ASSERT_TRUE(result.isSuccess());

    ASSERT_EQ(api.requests().size(), 1u);
    EXPECT_EQ(api.requests()[0].path, "/customer/v1/ar/device/invoice-payments");
    const Json body = Json::parse(api.requests()[0].body.toStdString());
    // The two old payments and the new one, oldest first: 600 seconds, 300 seconds, now. The new
    // one is recognised by its command id, since that is what the booking returns.
    ASSERT_EQ(body["payments"].size(), 3u);
    EXPECT_EQ(body["payments"][0]["id"], "pay-old-1");
    EXPECT_EQ(body["payments"][2]["commandId"], result.value().toStdString());

    QStringList synced;
    for (const auto& p : payments()) {
        if (p.syncedAt)
            synced << p.id;
    }
    // pay-old-2 and the new payment are missing from the reply and stay unsent, so a later push
    // can offer them again.
    EXPECT_EQ(synced, QStringList{"pay-old-1"});
    EXPECT_TRUE(outbox().empty());
}

// One cent above the 5000 that are open is the smallest amount to be refused. The booking stops
// before the payment is stored, so there is nothing to push.
TEST_F(InvoiceAdminServiceTest, RefusalsOfThePaymentCommandAreReturnedAndNothingIsPassedOn) {
    auto s = service(Role::main);
    const auto result =
        awaitResult(s->boekOntvangst(5001, FactuurBetaalwijze::contant, false, QStringLiteral("inv-1")));
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error().code, "invoice.amount_exceeds_open");
    EXPECT_TRUE(payments().empty());
    EXPECT_TRUE(api.requests().empty());
}

TEST_F(InvoiceAdminServiceTest, ACashierWithoutTheSettingsRightIsRefused) {
    user = venquil::testing::cashierUser();
    // An empty array is a valid answer, so the extra register would have something to fetch. That
    // asked stays empty shows that the permission check comes before any contact.
    hoofdkassa.invoices = Json::array();
    for (Role role : {Role::main, Role::extra}) {
        auto s = service(role);
        const auto result =
            awaitResult(s->boekOntvangst(1000, FactuurBetaalwijze::contant, true, QStringLiteral("inv-1")));
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error(), (CommandError{"invoice.permission_denied",
                                                "Je hebt geen recht om klanten en facturen te beheren."}));
        // inv-1 exists and a manager would see it here and in the next check, so these empty
        // results come from the refusal and not from missing data.
        EXPECT_TRUE(QCoro::waitFor(s->listFacturen(false)).empty());
        EXPECT_EQ(QCoro::waitFor(s->factuur(QStringLiteral("inv-1"))), std::nullopt);
        EXPECT_TRUE(QCoro::waitFor(s->regels(QStringLiteral("inv-1"))).empty());
        EXPECT_TRUE(QCoro::waitFor(s->ontvangsten(QStringLiteral("inv-1"))).empty());
        EXPECT_FALSE(QCoro::waitFor(s->mailFactuur(QStringLiteral("inv-1"))));
    }
    EXPECT_TRUE(payments().empty());
    EXPECT_TRUE(outbox().empty());
    EXPECT_TRUE(api.requests().empty());
    EXPECT_TRUE(hoofdkassa.asked.empty());
    EXPECT_TRUE(hoofdkassa.mailed.isEmpty());
    // A refused booking leaves no audit event either. A query without a result gives -1, so it
    // cannot be mistaken for a count of zero.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM audit_events").value_or(-1);
    }),
              0);
}

} // namespace venquil_invoice_admin_service_test
