/*
 * Exercises the customer admin service on a temporary database, with a fake portal server and a
 * recording changelog around it. A test builds the service for one register role through the
 * fixture, runs a command, and then reads back the stored row and what reached the portal, the LAN
 * changelog or the outbox table. The service holds pointers and callbacks into the fixture, so a
 * test can change the signed-in user, the clock or the fakes while it runs. Roles must be chosen
 * through service(), because that call also sets the shared authority flag.
 */
#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/repositories/money/customer_repository.h"
#include "core/use_cases/customers/customer_snapshot.h"
#include "services/backoffice/backoffice_test_support.h"
#include "services/backoffice/masterdata_change_ports.h"
#include "services/backoffice/venquil_customer_admin_service.h"
#include "services/customer_api/customer_api_client.h"
#include "services/customer_api/customer_ar_cloud_push.h"
#include "support/fake_customer_api.h"
#include "support/temp_database.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace venquil;

namespace venquil_customer_admin_service_test {

using venquil::testing::awaitResult;
using venquil::testing::FakeCustomerApi;
using venquil::testing::ScriptedHoofdkassa;
using venquil::testing::TempAppDatabase;

namespace {

// The deletedAt texts in the delete test are this instant written in UTC, so changing it means
// changing those literals too.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'765'200'000, Qt::UTC);

class FakeAuthority : public MasterdataAuthorityGuard {
public:
    bool canWrite() const override { return authority; }
    bool authority = false;
};

// Keeps hub changes in memory. With fail set it also throws, so a test can tell a changelog that
// was called and broke from one that was not called.
class RecordingDistribution : public MasterdataDistributionService {
public:
    struct Change {
        QString entityId, entityType;
        std::optional<QString> locationId;
        Json payload;
        QString sourceDeviceId, tenantId;
        qint64 version;
        MasterdataChangeSource source;
    };
    QCoro::Task<void> recordHubChange(QString entityId, QString entityType, std::optional<QString> locationId,
                                      Json payload, QString sourceDeviceId, QString tenantId, qint64 version,
                                      MasterdataChangeSource source) override {
        // Stored before the throw below, so a failing call still shows up in changes.
        changes.push_back(
            {entityId, entityType, locationId, payload, sourceDeviceId, tenantId, version, source});
        // In a coroutine the exception is held in the task and comes out where the caller awaits
        // it, not at the call itself.
        if (fail)
            throw std::runtime_error("changelog kapot");
        co_return;
    }
    std::vector<Change> changes;
    bool fail = false;
};

// The wiring in service() sets the roles apart: extra gets a route to a main register, main gets
// write authority, and single gets neither.
enum class Role { single, main, extra };

class CustomerAdminServiceTest : public ::testing::Test {
protected:
    CustomerAdminServiceTest() {
        api.respondJson("POST", "/customer/v1/ar/customers/upsert", 200, R"({"ok":true})");
    }

    // The context holds raw pointers and lambdas over this, so the service must not outlive the
    // fixture. The authority flag is shared: a later call with another role changes it for a
    // service made earlier too.
    VenquilCustomerAdminService service(Role role = Role::single) {
        BackofficeServiceContext context;
        context.tenantId = QStringLiteral("tenant-1");
        context.locationId = QStringLiteral("loc-1");
        context.deviceId = QStringLiteral("device-1");
        // Returns a copy of the user as it is at the moment of asking, so changing user affects
        // later calls of an existing service.
        context.signedInUser = [this] { return user; };
        context.clock = &clock;
        context.ids = &ids;
        // The portal is set for an extra register as well, so the delete test can show that it
        // stays unused even when it is available.
        if (role == Role::extra)
            context.hoofdkassaRoute = [this] { return &hoofdkassa; };
        context.portal = &portal;
        authority.authority = role == Role::main;
        return VenquilCustomerAdminService(db.database(), std::move(context), &authority, &distribution);
    }

    // Reads straight from the repository, past the service's permission check and its filter on
    // deleted customers. The id must exist, since the optional is dereferenced directly.
    CustomerEntry stored(const QString& id) {
        return *db.run([id](AppDatabase& d) { return CustomerRepository(d).findById(id); });
    }
    // Goes through the repository instead of the service, so a test can choose versions, tenants
    // and deletion times that a create command would set itself.
    void insert(const CustomerEntry& customer) {
        db.run([customer](AppDatabase& d) { CustomerRepository(d).create(customer); });
    }
    std::vector<schema::SyncEventOutboxData> outbox() {
        return db.run([](AppDatabase& d) {
            return schema::syncEventOutboxTable().select(d.connection(), "ORDER BY rowid");
        });
    }
    // Returns the id of a customer with just a first name. A refusal marks the test failed but
    // goes on with an empty id, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    QString create(VenquilCustomerAdminService& s, const char* firstName) {
        CustomerCreateFields fields;
        fields.firstName = QString::fromUtf8(firstName);
        const auto result = awaitResult(s.createCustomer(fields));
        EXPECT_TRUE(result.isSuccess()) << result.error().message.toStdString();
        return result.valueOrNull().value_or(QString());
    }

    TempAppDatabase db;
    FixedClock clock{kNow};
    SequenceIdSource ids{QStringLiteral("id")};
    BackofficeUser user = venquil::testing::managerUser();
    QNetworkAccessManager network;
    // Must stay above portal: members are built in declaration order, and portal takes its base
    // URL from api.
    FakeCustomerApi api;
    // The portal's own tenant: only a UUID tenant talks to the customer API.
    CustomerArCloudPush portal{std::make_unique<CustomerApiClient>(
        api.baseUrl(), QStringLiteral("device-1"), QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b"))};
    ScriptedHoofdkassa hoofdkassa;
    FakeAuthority authority;
    RecordingDistribution distribution;
};

} // namespace

// Anna gets 1 and Bob 2. After Bob is deleted Cor still gets 3; counting just the remaining
// customers would hand out 2 again.
TEST_F(CustomerAdminServiceTest, RecordNumbersCountDeletedCustomersToo) {
    auto s = service();
    const QString first = create(s, "Anna");
    const QString second = create(s, "Bob");
    EXPECT_EQ(stored(first).recordNr, 1);
    EXPECT_EQ(stored(second).recordNr, 2);

    ASSERT_TRUE(awaitResult(s.deleteCustomer(stored(second))).isSuccess());
    const QString third = create(s, "Cor");
    EXPECT_EQ(stored(third).recordNr, 3);

    const CustomerEntry c = stored(first);
    EXPECT_EQ(c.name, "Anna");
    EXPECT_EQ(c.tenantId, "tenant-1");
    // No location although the context names loc-1: a new customer belongs to the whole tenant.
    EXPECT_EQ(c.locationId, std::nullopt);
    EXPECT_EQ(c.version, 1);
    EXPECT_EQ(c.createdAt, kNow);
}

// Three of the six rows remain: those of tenant-1 that are not deleted and have either loc-1 or no
// location. Zus goes in first and must come out last, so the expected order does not follow from
// insertion order.
TEST_F(CustomerAdminServiceTest, ListsTheLocationsUndeletedCustomersByName) {
    auto s = service();
    auto customer = [](const char* id, const char* name, std::optional<QString> location, bool active,
                       bool deleted, const char* tenant = "tenant-1") {
        CustomerEntry c;
        c.id = QString::fromUtf8(id);
        c.tenantId = QString::fromUtf8(tenant);
        c.name = QString::fromUtf8(name);
        c.locationId = std::move(location);
        c.isActive = active;
        c.version = 1;
        c.createdAt = kNow;
        c.updatedAt = kNow;
        if (deleted)
            c.deletedAt = kNow;
        return c;
    };
    insert(customer("c-1", "Zus", QStringLiteral("loc-1"), true, false));
    insert(customer("c-2", "Anders", QStringLiteral("loc-2"), true, false)); // other location
    insert(customer("c-3", "Bert", std::nullopt, true, false));              // whole tenant
    insert(customer("c-4", "Daan", QStringLiteral("loc-1"), false, true));   // soft-deleted
    insert(customer("c-5", "Eva", QStringLiteral("loc-1"), false, false));   // inactive stays
    insert(customer("c-6", "Frits", std::nullopt, true, false, "tenant-2")); // other tenant

    QStringList names;
    for (const auto& c : QCoro::waitFor(s.listCustomers()))
        names << c.name;
    EXPECT_EQ(names, (QStringList{"Bert", "Eva", "Zus"}));
}

// Runs as main register, where a successful create would reach both the portal and the changelog.
// Empty records afterwards therefore show that the refusal came first.
TEST_F(CustomerAdminServiceTest, RefusalsOfTheCommandsArePassedOnAndNothingIsSent) {
    auto s = service(Role::main);
    struct Case {
        const char* name;
        CustomerCreateFields fields;
        const char* message;
    };
    CustomerCreateFields noName;
    noName.email = QStringLiteral("a@b.nl");
    // Spaces alone do not count as a name, and the e-mail address does not make up for it.
    noName.firstName = QStringLiteral("   ");
    CustomerCreateFields badMail;
    badMail.companyName = QStringLiteral("Zoet");
    badMail.email = QStringLiteral("zoet@");
    CustomerCreateFields negativeTerm;
    negativeTerm.lastName = QStringLiteral("Visser");
    negativeTerm.defaultPaymentTermDays = -1;
    CustomerCreateFields negativeLimit;
    negativeLimit.lastName = QStringLiteral("Visser");
    negativeLimit.creditLimitCents = -100;
    const std::vector<Case> cases{{"no name", noName, "Customer name is required."},
                                  {"bad e-mail", badMail, "Invalid email format."},
                                  {"negative term", negativeTerm, "Default payment term days must be >= 0."},
                                  {"negative limit", negativeLimit, "Credit limit cents must be >= 0."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = awaitResult(s.createCustomer(c.fields));
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().message, c.message);
    }
    EXPECT_TRUE(QCoro::waitFor(s.listCustomers()).empty());
    EXPECT_TRUE(api.requests().empty());
    EXPECT_TRUE(distribution.changes.empty());
}

// A field that is not set (phone) keeps its value, while one set to an empty text (street) or
// explicitly cleared (credit limit) ends up without a value. The display name is rebuilt from its
// parts: Jan plus the new last name gives Jan de Vries.
TEST_F(CustomerAdminServiceTest, UpdateKeepsAbsentClearsEmptiedAndRefusesAStaleCopy) {
    auto s = service();
    CustomerCreateFields fields;
    fields.firstName = QStringLiteral("Jan");
    fields.lastName = QStringLiteral("Jansen");
    fields.phone = QStringLiteral("0612345678");
    fields.street = QStringLiteral("Dorpsstraat");
    fields.creditLimitCents = 50'000;
    const QString id = awaitResult(s.createCustomer(fields)).value();
    // Serves as the editor's copy at version 1, and is used again after the row has moved on to
    // version 2.
    const CustomerEntry original = stored(id);

    clock.advanceSeconds(60);
    CustomerUpdateFields change;
    change.lastName = QStringLiteral("de Vries");
    change.street = QString();                                        // emptied in the editor
    change.creditLimitCents = CustomerFieldUpdate<qint64>::cleared(); // no limit
    const auto result = awaitResult(s.updateCustomer(original, change));
    ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    const CustomerEntry updated = stored(id);
    EXPECT_EQ(updated.name, "Jan de Vries");
    EXPECT_EQ(updated.phone, QStringLiteral("0612345678"));
    EXPECT_EQ(updated.street, std::nullopt);
    EXPECT_EQ(updated.creditLimitCents, std::nullopt);
    EXPECT_EQ(updated.version, 2);
    EXPECT_EQ(updated.updatedAt, kNow.addSecs(60));
    EXPECT_EQ(updated.recordNr, original.recordNr);

    // The copy from before the change is stale now.
    CustomerUpdateFields other;
    other.phone = QStringLiteral("000");
    const auto stale = awaitResult(s.updateCustomer(original, other));
    ASSERT_TRUE(stale.isFailure());
    EXPECT_EQ(stale.error(), (CommandError{"validation.invalid_version", "Version must increase."}));
    // Compares the whole row, so the refused change has touched no field, phone included.
    EXPECT_EQ(stored(id), updated);
}

// A deletion travels as a normal customer record with isActive false and a deletedAt, one version
// up, here from 3 to 4. The role decides who hears of it: the portal, the portal and the LAN, or
// the main register through the outbox.
TEST_F(CustomerAdminServiceTest, DeletePassesTheInactiveCustomerOnByRole) {
    struct Case {
        const char* name;
        Role role;
        bool portalPush;
        bool lanChange;
        bool outboxEvent;
    };
    const std::vector<Case> cases{{"single register", Role::single, true, false, false},
                                  {"main register", Role::main, true, true, false},
                                  {"extra register", Role::extra, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomerEntry customer;
        customer.id = QStringLiteral("cust-") + QString::fromUtf8(c.name);
        customer.tenantId = QStringLiteral("tenant-1");
        customer.name = QStringLiteral("Jan");
        customer.firstName = QStringLiteral("Jan");
        customer.isActive = true;
        customer.version = 3;
        customer.createdAt = kNow;
        customer.updatedAt = kNow;
        insert(customer);
        // The cases share one fixture, so records of the previous case must go first. The outbox
        // is not emptied; its growth is measured instead.
        api.clearRequests();
        distribution.changes.clear();
        const auto outboxBefore = outbox().size();

        auto s = service(c.role);
        const auto result = awaitResult(s.deleteCustomer(customer));
        ASSERT_TRUE(result.isSuccess());
        EXPECT_EQ(result.value(), customer.id);
        const CustomerEntry deleted = stored(customer.id);
        EXPECT_FALSE(deleted.isActive);
        EXPECT_EQ(deleted.version, 4);
        EXPECT_EQ(deleted.deletedAt, kNow);

        // An ASSERT, because the lines after it index the first element.
        ASSERT_EQ(api.requests().size(), c.portalPush ? 1u : 0u);
        if (c.portalPush) {
            EXPECT_EQ(api.requests()[0].path, "/customer/v1/ar/customers/upsert");
            const Json body = Json::parse(api.requests()[0].body.toStdString());
            ASSERT_EQ(body["customers"].size(), 1u);
            EXPECT_EQ(body["customers"][0]["id"], customer.id.toStdString());
            EXPECT_EQ(body["customers"][0]["isActive"], false);
            EXPECT_EQ(body["customers"][0]["version"], 4);
            EXPECT_EQ(body["customers"][0]["deletedAt"], "2025-12-08T13:20:00.000Z");
        }
        ASSERT_EQ(distribution.changes.size(), c.lanChange ? 1u : 0u);
        if (c.lanChange) {
            const auto& change = distribution.changes[0];
            EXPECT_EQ(change.entityType, "customer");
            EXPECT_EQ(change.entityId, customer.id);
            EXPECT_EQ(change.version, 4);
            EXPECT_EQ(change.sourceDeviceId, "device-1");
            EXPECT_EQ(change.source, MasterdataChangeSource::hub);
            // The payload must match the row as stored after the deletion, not the older copy that
            // the caller passed in.
            EXPECT_EQ(change.payload, customerSnapshot(deleted));
        }
        const auto rows = outbox();
        ASSERT_EQ(rows.size() - outboxBefore, c.outboxEvent ? 1u : 0u);
        if (c.outboxEvent) {
            EXPECT_EQ(rows.back().eventType, "customer.upserted.satellite");
            // With the version in the key, a repeat of the same change gets the same key and a
            // later change gets another one.
            EXPECT_EQ(rows.back().idempotencyKey, QStringLiteral("klant:%1:v4").arg(customer.id));
            EXPECT_EQ(Json::parse(rows.back().payloadJson.toStdString())["deletedAt"],
                      "2025-12-08T13:20:00.000Z");
        }
    }
}

// The changelog throws, yet the create succeeds, which create() itself checks. The one recorded
// change shows that the failing call really took place.
TEST_F(CustomerAdminServiceTest, AFailingChangelogLeavesTheCustomerStored) {
    distribution.fail = true;
    auto s = service(Role::main);
    const QString id = create(s, "Anna");
    EXPECT_EQ(distribution.changes.size(), 1u);
    EXPECT_EQ(stored(id).name, "Anna");
}

TEST_F(CustomerAdminServiceTest, ACashierWithoutTheSettingsRightIsRefused) {
    CustomerEntry existing;
    existing.id = QStringLiteral("cust-1");
    existing.tenantId = QStringLiteral("tenant-1");
    existing.name = QStringLiteral("Jan");
    existing.isActive = true;
    existing.version = 1;
    existing.createdAt = kNow;
    existing.updatedAt = kNow;
    insert(existing);

    user = venquil::testing::cashierUser();
    auto s = service(Role::main);
    CustomerCreateFields fields;
    fields.firstName = QStringLiteral("Piet");
    const CommandError denied{"customer.permission_denied",
                              "Je hebt geen recht om klanten en facturen te beheren."};
    EXPECT_EQ(awaitResult(s.createCustomer(fields)).error(), denied);
    CustomerUpdateFields change;
    change.phone = QStringLiteral("1");
    EXPECT_EQ(awaitResult(s.updateCustomer(existing, change)).error(), denied);
    EXPECT_EQ(awaitResult(s.deleteCustomer(existing)).error(), denied);
    // The list carries no error, so a refusal shows as an empty list although cust-1 exists.
    EXPECT_TRUE(QCoro::waitFor(s.listCustomers()).empty());

    EXPECT_EQ(stored(existing.id), existing);
    // Counts in the table itself, because the list is empty for this user anyway. A query without
    // a result gives -1, which cannot pass for the expected 1.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM customers").value_or(-1);
    }),
              1);
    EXPECT_TRUE(api.requests().empty());
    EXPECT_TRUE(distribution.changes.empty());

    // The system owner may, whatever the role's flags.
    user.user.isSystemOwner = true;
    // Same service object and same cashier permissions: the user is read again for this command,
    // so the owner flag counts at once.
    EXPECT_TRUE(awaitResult(s.createCustomer(fields)).isSuccess());
}

} // namespace venquil_customer_admin_service_test
