// The main register's follow-up of customers, invoices and payments of other registers, over a real
// register database, the real master-data distribution and a fake portal on loopback.

#include "app/network/klant_factuur_nawerk.h"
#include "core/use_cases/customers/customer_ar_json.h"

#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/domain/money/invoice_entries.h"
#include "core/domain/sales/customer_entry.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/repositories/money/invoice_payment_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/use_cases/invoices/klant_factuur_op_hoofdkassa.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "services/printing/print_event_publisher.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <set>

#include <gtest/gtest.h>

using namespace venquil;

namespace klant_factuur_nawerk_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::RecordedRequest;
using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

// The tenant and location of the main register. The JSON fixtures below carry "t" and "l" in those
// fields instead, so an assertion that finds these values shows that the main register put in its
// own ids.
const QString kTenant = QStringLiteral("5d2f8b3c-1a4e-4c7d-9b6a-2e3f4a5b6c7d");
const QString kLocation = QStringLiteral("8a7b6c5d-4e3f-4a2b-9c1d-0e9f8a7b6c5d");
const QString kMainRegister = QStringLiteral("1b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0");

// Runs the event loop between checks, since replies and follow-up work are delivered through it.
// The condition is evaluated once more at the end, so one that came true in the last pass still
// counts. It is called many times and must therefore have no side effects.
template <typename Done> bool waitUntil(Done done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A customer as another register sends it. Version 1 and record number 4 are asserted again later,
// in the changelog and in the portal body.
Json klantMap(const char* id, const char* email) {
    Json m = Json::parse(R"({"tenantId":"t","locationId":"l","name":"Bakkerij Vos","recordNr":4,"version":1,
        "isActive":true,"allowAccountSales":true,"createdAt":"2026-01-10T08:00:00.000Z",
        "updatedAt":"2026-01-10T08:00:00.000Z"})");
    m["id"] = id;
    // A null pointer becomes an explicit JSON null, so the key stays present. Building the value
    // from the null pointer as a string would be undefined.
    m["email"] = email ? Json(email) : Json(nullptr);
    return m;
}

// An issued invoice with its customer embedded, so applying this one event stores both. The
// amounts add up (9000 + 1000 = 10000) and nothing is paid yet. The customer is always klant-1 and
// the sale sale-1; only the invoice id and the e-mail address vary.
Json factuurEvent(const char* id, const char* customerEmail) {
    Json invoice = Json::parse(R"({"customerId":"klant-1","invoiceNumber":"INV-12345678",
        "invoiceDate":"2026-01-10T10:00:00.000Z","dueDate":"2026-02-10T10:00:00.000Z","status":"issued",
        "subtotalCents":9000,"taxCents":1000,"totalCents":10000,"paidCents":0,"currencyCode":"EUR","version":1})");
    invoice["id"] = id;
    return Json::object({{"invoice", invoice},
                         {"lines", Json::array()},
                         {"saleIds", Json::array({"sale-1"})},
                         {"customer", klantMap("klant-1", customerEmail)}});
}

// A bank payment, always on invoice f-1 of klant-1, so the tests apply the event for f-1 first.
// The command id is derived from the payment id: "pay-a" gives "cmd-pay-a", which keeps two
// payments distinct as commands too.
Json ontvangst(const char* id, qint64 amountCents, const char* receivedAt = "2026-01-11T09:00:00.000Z") {
    Json m = Json::parse(R"({"invoiceId":"f-1","customerId":"klant-1","paidVia":"bank"})");
    m["receivedAt"] = receivedAt;
    m["id"] = id;
    m["commandId"] = std::string("cmd-") + id;
    m["amountCents"] = amountCents;
    return m;
}

// The main register: its database, its dependency holder (with or without a portal), the master-data
// distribution without a running hub, and the service with the real follow-up actions.
class Hoofdkassa {
public:
    explicit Hoofdkassa(bool withPortal) {
        // Both upsert paths get their answers before the dependencies exist, so no push can arrive
        // ahead of them. Mail, reminder and payment paths are left to the test that needs them.
        portal.respondJson(QStringLiteral("POST"), QStringLiteral("/customer/v1/ar/customers/upsert"), 200,
                           "{}");
        portal.respondJson(QStringLiteral("POST"), QStringLiteral("/customer/v1/ar/invoices/upsert"), 200,
                           "{}");
        PosShellRootOptions root;
        // The portal object exists either way; with an empty address the register simply never
        // learns where it listens.
        root.customerApiBaseUrl = withPortal ? portal.baseUrl() : QString();
        root.documentsFolder = db.folder();
        // Far longer than the waits in these tests, so no periodic sync falls due midway and adds
        // to the request counts they assert.
        root.portalSyncInterval = std::chrono::hours(1);
        deps = createPosShellDependencies(db.database(), kMainRegister, QStringLiteral("Kassa 1"), kLocation,
                                          kTenant, publisher, root);

        MasterdataDistributionParts parts;
        parts.database = &db.database();
        parts.guard = &guard;
        parts.applyRegistry = &registry;
        // No hub access is offered, so what is distributed shows up in this register's own
        // changelog, where the tests look for it.
        parts.hubStore = []() -> std::optional<MasterdataHubAccess> { return std::nullopt; };
        distribution = std::make_unique<RuntimeMasterdataDistributionService>(parts);
        // The distribution is looked up through this object at the moment an action asks for it.
        // The lambda holds a bare pointer to the fixture, which must therefore stay in place as
        // long as the actions can run.
        nawerk = klantFactuurNawerk(
            *deps, [this]() -> MasterdataDistributionService* { return distribution.get(); });
        service = std::make_unique<KlantFactuurOpHoofdkassa>(
            db.database(), [] { return kTenant; }, [] { return kLocation; }, nawerk);
    }

    // Pushes still under way get their answers before the register goes: a reply dropped with its network
    // manager never finishes, and the push waiting for it would be stranded.
    ~Hoofdkassa() {
        // This runs before the members are destroyed, so the network manager still exists. Replies
        // are its children, and the wait lasts until they are deleted, not merely finished. The
        // constructor may have left the holder or its manager empty, hence the check.
        if (deps && deps->network) {
            EXPECT_TRUE(QTest::qWaitFor(
                [this] { return deps->network->findChildren<QNetworkReply*>().isEmpty(); }, 5000));
        }
    }

    // One event as the receiver runs it: applied in a transaction, then the follow-up.
    void apply(const QString& type, const Json& payload) {
        const bool applied = db.run([&](AppDatabase& d) {
            return d.connection().transaction(
                [&] { return service->verwerk(QStringLiteral("kassa-2"), type, payload); });
        });
        // A fatal assertion in a helper leaves only the helper: the follow-up is skipped, but the
        // calling test goes on.
        ASSERT_TRUE(applied) << payload.dump();
        // Called after the transaction has ended, so a follow-up that reads the database finds the
        // customer, invoice or payment already stored.
        service->nawerk();
    }
    // Compares the path alone, not the method, and returns copies that stay valid while further
    // requests come in.
    std::vector<RecordedRequest> requestsTo(const QString& path) const {
        std::vector<RecordedRequest> found;
        for (const RecordedRequest& request : portal.requests()) {
            if (request.path == path)
                found.push_back(request);
        }
        return found;
    }
    std::optional<schema::MasterdataChangelogData> changelogOf(const char* customerId) {
        return db.run([customerId](AppDatabase& d) {
            return MasterdataChangelogRepository(d).latestFor(QString::fromLatin1(customerId),
                                                              QStringLiteral("customer"));
        });
    }

    // The order of these members matters, because they are destroyed in reverse: the service and
    // distribution go first, then the dependencies that use the database and publisher, and the
    // portal last.
    FakeCustomerApi portal;
    TempAppDatabase db;
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
    // Always answers that this register is the authority for master data, whatever the settings
    // say.
    RuntimeMasterdataAuthorityGuard guard{[] { return RuntimeMasterdataAuthority::authority; }};
    MasterdataApplyRegistry registry;
    std::unique_ptr<RuntimeMasterdataDistributionService> distribution;
    KlantFactuurOpHoofdkassa::Nawerk nawerk;
    std::unique_ptr<KlantFactuurOpHoofdkassa> service;
};

TEST(KlantFactuurNawerk, AnInvoiceReachesTheRegistersAndThePortalAndIsMailed) {
    Hoofdkassa hoofdkassa(true);
    const QString mailPath = QStringLiteral("/customer/v1/ar/invoices/f-1/send-email");
    hoofdkassa.portal.respondJson(QStringLiteral("POST"), mailPath, 200, "{}");

    hoofdkassa.apply(QStringLiteral("invoice.issued.satellite"), factuurEvent("f-1", "vos@example.nl"));
    // Mail and changelog are waited for separately, as the arrival of one says nothing about the
    // other.
    ASSERT_TRUE(waitUntil([&] { return !hoofdkassa.requestsTo(mailPath).empty(); }));
    ASSERT_TRUE(waitUntil([&] { return hoofdkassa.changelogOf("klant-1").has_value(); }));

    // The customer as a master-data change for every register, with the main register's ids.
    const auto change = hoofdkassa.changelogOf("klant-1");
    EXPECT_EQ(change->version, 1);
    EXPECT_EQ(change->sourceDeviceId, kMainRegister);
    EXPECT_EQ(change->tenantId, kTenant);
    EXPECT_EQ(Json::parse(change->snapshotJson.toStdString())["locationId"], kLocation.toStdString());

    // The customer (by its own follow-up and with the invoice) and the invoice with its sale to the portal.
    ASSERT_TRUE(waitUntil([&] {
        return hoofdkassa.requestsTo(QStringLiteral("/customer/v1/ar/customers/upsert")).size() == 2;
    }));
    const Json customerBody = Json::parse(
        hoofdkassa.requestsTo(QStringLiteral("/customer/v1/ar/customers/upsert"))[0].body.toStdString());
    EXPECT_EQ(customerBody["customers"][0]["id"], "klant-1");
    EXPECT_EQ(customerBody["customers"][0]["recordNr"], 4);
    const auto invoices = hoofdkassa.requestsTo(QStringLiteral("/customer/v1/ar/invoices/upsert"));
    ASSERT_EQ(invoices.size(), 1u);
    const auto stored = hoofdkassa.db.run(
        [](AppDatabase& d) { return InvoiceRepository(d).findById(QStringLiteral("f-1")); });
    ASSERT_TRUE(stored.has_value());
    // The expected body is built from the stored row with the same JSON function, so this
    // comparison follows its format. The literal checks on the sale and location ids further down
    // pin two fields independently of it.
    const Json expected =
        Json::object({{"invoices", Json::array({invoiceArJson(*stored, QStringLiteral("sale-1"))})}});
    EXPECT_EQ(Json::parse(invoices[0].body.toStdString()), expected);
    EXPECT_EQ(expected["invoices"][0]["saleId"], "sale-1");
    EXPECT_EQ(expected["invoices"][0]["locationId"], kLocation.toStdString());
    EXPECT_EQ(hoofdkassa.requestsTo(mailPath).size(), 1u);
}

TEST(KlantFactuurNawerk, PaymentsAreMarkedOnlyWhenThePortalAcceptedThem) {
    Hoofdkassa hoofdkassa(true);
    const QString path = QStringLiteral("/customer/v1/ar/device/invoice-payments");
    // The answer names pay-a alone, whichever payments a push carries, so pay-b can never count as
    // accepted here.
    hoofdkassa.portal.respondJson(QStringLiteral("POST"), path, 200, R"({"accepted":["pay-a"]})");
    hoofdkassa.apply(QStringLiteral("invoice.issued.satellite"), factuurEvent("f-1", nullptr));
    hoofdkassa.apply(QStringLiteral("invoice.payment.satellite"), ontvangst("pay-a", 4000));
    hoofdkassa.apply(QStringLiteral("invoice.payment.satellite"),
                     ontvangst("pay-b", 1000, "2026-01-11T10:00:00.000Z"));

    const auto syncedOf = [&] {
        return hoofdkassa.db.run(
            [](AppDatabase& d) { return InvoicePaymentRepository(d).listByInvoice(QStringLiteral("f-1")); });
    };
    // The size is tested first, so that index 0 is only read once both payments are stored.
    ASSERT_TRUE(waitUntil([&] { return syncedOf().size() == 2 && syncedOf()[0].syncedAt.has_value(); }));
    // pay-a may be marked before the push with pay-b has gone out, so the second request needs its
    // own wait.
    ASSERT_TRUE(waitUntil([&] { return hoofdkassa.requestsTo(path).size() >= 2; }));
    const auto payments = syncedOf();
    EXPECT_EQ(payments[0].id, "pay-a");
    EXPECT_EQ(payments[1].id, "pay-b");
    EXPECT_EQ(payments[1].syncedAt, std::nullopt); // goes along with the next push
    // Every push sends what is still unsent; pay-b went along with each one after it was stored.
    std::set<std::string> sentIds;
    // The ids are gathered in a set because a payment may travel more than once: if the second
    // push starts before pay-a is marked, it carries both.
    for (const RecordedRequest& request : hoofdkassa.requestsTo(path)) {
        const Json body = Json::parse(request.body.toStdString());
        for (const Json& payment : body["payments"])
            sentIds.insert(payment["id"].get<std::string>());
    }
    EXPECT_EQ(sentIds, (std::set<std::string>{"pay-a", "pay-b"}));
    const Json first = Json::parse(hoofdkassa.requestsTo(path).front().body.toStdString())["payments"][0];
    EXPECT_EQ(first["id"], "pay-a");
    // The device is the register that sent the event, while the location is the main register's.
    EXPECT_EQ(first["deviceId"], "kassa-2");
    EXPECT_EQ(first["locationId"], kLocation.toStdString());
    // No e-mail address: no mail request.
    EXPECT_TRUE(hoofdkassa.requestsTo(QStringLiteral("/customer/v1/ar/invoices/f-1/send-email")).empty());
}

TEST(KlantFactuurNawerk, ACustomerThatIsNotStoredIsNotAnnounced) {
    Hoofdkassa hoofdkassa(true);
    CustomerEntry ghost;
    ghost.id = QStringLiteral("klant-spook");
    ghost.tenantId = kTenant;
    ghost.version = 1;
    // The action is called directly, past the service, so no row for this customer was ever
    // written.
    hoofdkassa.nawerk.klant(ghost);
    // A later customer that is stored passes, so the ghost's check has finished by then.
    hoofdkassa.apply(QStringLiteral("customer.upserted.satellite"), klantMap("klant-2", nullptr));
    ASSERT_TRUE(waitUntil([&] { return hoofdkassa.changelogOf("klant-2").has_value(); }));
    // An announced ghost would have made a second request here.
    ASSERT_TRUE(waitUntil([&] {
        return hoofdkassa.requestsTo(QStringLiteral("/customer/v1/ar/customers/upsert")).size() == 1;
    }));
    EXPECT_FALSE(hoofdkassa.changelogOf("klant-spook").has_value());
    EXPECT_EQ(Json::parse(hoofdkassa.requestsTo(QStringLiteral("/customer/v1/ar/customers/upsert"))[0]
                              .body.toStdString())["customers"][0]["id"],
              "klant-2");
}

TEST(KlantFactuurNawerk, MailGoesThroughThePortalForKnownInvoicesOnly) {
    Hoofdkassa hoofdkassa(true);
    const QString reminderPath = QStringLiteral("/customer/v1/ar/invoices/f-1/send-reminder");
    hoofdkassa.portal.respondJson(QStringLiteral("POST"),
                                  QStringLiteral("/customer/v1/ar/invoices/f-1/send-email"), 200, "{}");
    // Two answers are queued for the same path: the first reminder gets 200, the second 500.
    hoofdkassa.portal.respond(QStringLiteral("POST"), reminderPath, CannedResponse{200, "{}"});
    hoofdkassa.portal.respond(QStringLiteral("POST"), reminderPath, CannedResponse{500, "{}"});
    // The customer has no e-mail address, so applying the event sends no mail by itself; the
    // requests below come from the explicit calls.
    hoofdkassa.apply(QStringLiteral("invoice.issued.satellite"), factuurEvent("f-1", nullptr));

    // A refusal or an unknown invoice is a false value and not a failed task, so the task itself
    // must succeed every time.
    const auto mail = [&](const char* id, bool herinnering) {
        const TaskOutcome<bool> sent =
            runToEnd(hoofdkassa.service->mail(QString::fromLatin1(id), herinnering));
        EXPECT_TRUE(sent.ok()) << sent.errorMessage().toStdString();
        return sent.ok() && sent.value();
    };
    EXPECT_FALSE(mail("f-onbekend", false));
    EXPECT_TRUE(
        hoofdkassa.requestsTo(QStringLiteral("/customer/v1/ar/invoices/f-onbekend/send-email")).empty());
    EXPECT_TRUE(mail("f-1", false));
    EXPECT_TRUE(mail("f-1", true));
    EXPECT_FALSE(mail("f-1", true)); // the portal refused
    // Both reminders reached the portal, so the last false came from its 500 and not from a
    // request that was held back.
    EXPECT_EQ(hoofdkassa.requestsTo(reminderPath).size(), 2u);
}

TEST(KlantFactuurNawerk, WithoutAPortalOnlyTheRegistersHearOfIt) {
    Hoofdkassa hoofdkassa(false);
    EXPECT_EQ(hoofdkassa.deps->customerArCloudPush, nullptr);
    hoofdkassa.apply(QStringLiteral("invoice.issued.satellite"), factuurEvent("f-1", "vos@example.nl"));
    hoofdkassa.apply(QStringLiteral("invoice.payment.satellite"), ontvangst("pay-a", 4000));
    ASSERT_TRUE(waitUntil([&] { return hoofdkassa.changelogOf("klant-1").has_value(); }));
    // Without a portal the mail task still completes normally and gives false.
    const TaskOutcome<bool> sent = runToEnd(hoofdkassa.service->mail(QStringLiteral("f-1"), false));
    ASSERT_TRUE(sent.ok());
    EXPECT_FALSE(sent.value());
    EXPECT_TRUE(hoofdkassa.portal.requests().empty());
}

} // namespace klant_factuur_nawerk_test
