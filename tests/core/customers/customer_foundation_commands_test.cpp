/*
 * Sends create, update and soft-delete commands for customers through the handler and checks the
 * returned result, the stored row and the audit events. The fixture wraps each command in a helper
 * that builds a new bus and executor, while the database and the audit id source last for the
 * whole test. A test therefore creates its customer first and then updates or deletes it under
 * another command id. One table of valid and invalid customers serves both the create and the
 * update checks.
 */
#include "core/database/app_database.h"
#include "core/database/schema/audit_tables.h"
#include "core/repositories/money/customer_repository.h"
#include "core/use_cases/customers/customer_foundation_commands.h"
#include "core/use_cases/customers/soft_delete_customer_command.h"
#include "support/command_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace customer_foundation_commands_test {

using venquil::testing::Bus;
using venquil::testing::metadataFor;
using venquil::testing::TempAppDatabase;

namespace {

const QDateTime kCreated = QDateTime::fromSecsSinceEpoch(1'765'000'000, Qt::UTC);

// Each call with the same id gives an equal record, so the tests use it both as input and as the
// expected row. It has version 1, so an accepted update or delete needs at least version 2.
CustomerEntry sampleCustomer(const QString& id = QStringLiteral("cust-1")) {
    CustomerEntry c;
    c.id = id;
    c.tenantId = QStringLiteral("tenant-1");
    c.name = QStringLiteral("Jan Jansen");
    c.firstName = QStringLiteral("Jan");
    c.lastName = QStringLiteral("Jansen");
    c.email = QStringLiteral("jan@example.nl");
    c.phone = QStringLiteral("0612345678");
    c.locationId = QStringLiteral("loc-1");
    c.recordNr = 4;
    c.isActive = true;
    c.version = 1;
    c.createdAt = kCreated;
    c.updatedAt = kCreated;
    return c;
}

// The helpers require idempotency and share one database, so a test that calls a helper twice must
// pass its own command ids. The default ids differ per helper, so one create, one update and one
// delete can follow each other without them.
class CustomerFoundationCommandsTest : public ::testing::Test {
protected:
    CommandResult<QString> create(const CustomerEntry& customer,
                                  const QString& commandId = QStringLiteral("cmd-c")) {
        // The customer and command id are copied into the lambda, while ids is reached through
        // this, so audit ids go on counting from one command to the next.
        return db.run([=, this](AppDatabase& d) {
            Bus bus(d);
            CreateCustomerFoundationCommandExecutor executor(d, ids);
            return bus.handler.run(CreateCustomerFoundationCommand{metadataFor(commandId), customer},
                                   executor, {.runInTransaction = true, .requireIdempotency = true});
        });
    }
    CommandResult<QString> update(const CustomerEntry& customer,
                                  const QString& commandId = QStringLiteral("cmd-u")) {
        return db.run([=, this](AppDatabase& d) {
            Bus bus(d);
            UpdateCustomerFoundationCommandExecutor executor(d, ids);
            return bus.handler.run(UpdateCustomerFoundationCommand{metadataFor(commandId), customer},
                                   executor, {.runInTransaction = true, .requireIdempotency = true});
        });
    }
    CommandResult<QString> softDelete(const CustomerEntry& customer,
                                      const QString& commandId = QStringLiteral("cmd-d")) {
        return db.run([=, this](AppDatabase& d) {
            Bus bus(d);
            SoftDeleteCustomerFoundationCommandExecutor executor(d, ids);
            return bus.handler.run(SoftDeleteCustomerFoundationCommand{metadataFor(commandId), customer},
                                   executor, {.runInTransaction = true, .requireIdempotency = true});
        });
    }
    // Soft-deleted customers are found as well; the delete test reads its row back this way.
    std::optional<CustomerEntry> stored(const QString& id = QStringLiteral("cust-1")) {
        return db.run([=](AppDatabase& d) { return CustomerRepository(d).findById(id); });
    }
    std::vector<schema::AuditEvent> audits() {
        return db.run([](AppDatabase& d) {
            // Sorted by rowid, so the event of the create comes first and tests can address later
            // events by index.
            return schema::auditEventsTable().select(d.connection(), "ORDER BY rowid");
        });
    }

    TempAppDatabase db;
    SequenceIdSource ids{QStringLiteral("audit")};
};

// Each change is applied to an otherwise valid sample, so a refusal can only come from what the
// change broke.
struct ShapeCase {
    const char* name;
    std::function<void(CustomerEntry&)> change;
    const char* code;    // empty: accepted
    const char* message; // of the refusal
};

const std::vector<ShapeCase>& shapeCases() {
    // Built on the first call and then reused, so the returned reference stays valid for the loops
    // over it.
    static const std::vector<ShapeCase> cases{
        {"blank name", [](CustomerEntry& c) { c.name = QStringLiteral("   "); }, "validation.required",
         "Customer name is required."},
        {"no dot after the at sign", [](CustomerEntry& c) { c.email = QStringLiteral("jan@example"); },
         "validation.invalid_format", "Invalid email format."},
        {"blank inside the address",
         [](CustomerEntry& c) { c.email = QStringLiteral("jan jansen@example.nl"); },
         "validation.invalid_format", "Invalid email format."},
        {"negative payment term", [](CustomerEntry& c) { c.defaultPaymentTermDays = -1; },
         "validation.invalid_amount", "Default payment term days must be >= 0."},
        {"negative credit limit", [](CustomerEntry& c) { c.creditLimitCents = -1; },
         "validation.invalid_amount", "Credit limit cents must be >= 0."},
        {"bad invoice e-mail", [](CustomerEntry& c) { c.invoiceEmail = QStringLiteral("facturen@"); },
         "validation.invalid_format", "Invalid email format."},
        {"name checked before the e-mail",
         [](CustomerEntry& c) {
             // Two fields are wrong at once, and the expected error shows which check comes first:
             // the name before the e-mail.
             c.name.clear();
             c.email = QStringLiteral("x");
         },
         "validation.required", "Customer name is required."},
        {"term checked before the invoice e-mail",
         [](CustomerEntry& c) {
             // The same approach for later checks: the term of -3 is reported, not the malformed
             // invoice e-mail.
             c.defaultPaymentTermDays = -3;
             c.invoiceEmail = QStringLiteral("x");
         },
         "validation.invalid_amount", "Default payment term days must be >= 0."},
        {"name with blanks around it", [](CustomerEntry& c) { c.name = QStringLiteral("  Jan  "); }, "", ""},
        {"empty and blank e-mail",
         [](CustomerEntry& c) {
             // A null or blank address counts as no address and skips the format check.
             c.email = QString();
             c.invoiceEmail = QStringLiteral("  ");
         },
         "", ""},
        {"zero term and zero limit",
         [](CustomerEntry& c) {
             // Zero is the lowest value allowed for both fields; -1 is refused above.
             c.defaultPaymentTermDays = 0;
             c.creditLimitCents = 0;
         },
         "", ""},
    };
    return cases;
}

} // namespace

TEST_F(CustomerFoundationCommandsTest, CreateChecksTheShapeBeforeWriting) {
    int n = 0;
    for (const auto& c : shapeCases()) {
        SCOPED_TRACE(c.name);
        // The counter gives each case its own customer and command id, so an accepted case cannot
        // get in the way of a later one.
        CustomerEntry customer = sampleCustomer(QStringLiteral("cust-%1").arg(++n));
        c.change(customer);
        const auto result = create(customer, QStringLiteral("cmd-%1").arg(n));
        if (QString::fromLatin1(c.code).isEmpty()) {
            ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
            EXPECT_EQ(result.value(), customer.id);
            EXPECT_EQ(stored(customer.id), customer); // stored as given, blanks included
        } else {
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.error(), (CommandError{c.code, c.message}));
            // A refused create leaves no row behind.
            EXPECT_EQ(stored(customer.id), std::nullopt);
        }
    }
}

TEST_F(CustomerFoundationCommandsTest, CreateWritesTheAuditEventWithANullLocation) {
    ASSERT_TRUE(create(sampleCustomer()).isSuccess());
    const auto events = audits();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, "customer.created");
    // The test metadata names no actor, so the event has none either.
    EXPECT_EQ(events[0].actorId, std::nullopt);
    // The event takes its time from the command, not from the customer record. The comparison
    // relies on metadataFor giving the same time on each call.
    EXPECT_EQ(events[0].occurredAt, metadataFor("cmd-c").createdAt);
    // The location is null even though the sample customer has "loc-1", and the snapshot holds
    // only the name. Both sides are parsed, so spacing and line breaks in the literal do not
    // matter.
    EXPECT_EQ(
        Json::parse(events[0].payloadJson.toStdString()),
        Json::parse(R"({"entityType":"customer","entityId":"cust-1","tenantId":"tenant-1","locationId":null,
                  "commandId":"cmd-c","sourceDeviceId":"device-1","snapshot":{"name":"Jan Jansen"}})"));
}

TEST_F(CustomerFoundationCommandsTest, UpdateNeedsAStoredCustomerAndAHigherVersion) {
    ASSERT_TRUE(create(sampleCustomer()).isSuccess());
    struct Case {
        const char* name;
        QString id;
        qint64 version;
        const char* code;
        const char* message;
    };
    // The stored version is 1. The unknown id comes with version 2, so its version cannot be the
    // reason for the refusal; versions 1 and 0 show that equal and lower are both refused.
    const std::vector<Case> cases{
        {"unknown id", QStringLiteral("ghost"), 2, "validation.related_record_not_found",
         "Customer not found."},
        {"same version", QStringLiteral("cust-1"), 1, "validation.invalid_version", "Version must increase."},
        {"lower version", QStringLiteral("cust-1"), 0, "validation.invalid_version",
         "Version must increase."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomerEntry changed = sampleCustomer(c.id);
        changed.version = c.version;
        // A changed phone would make an unwanted write visible when the row is compared after the
        // loop.
        changed.phone = QStringLiteral("999");
        const auto result = update(changed, QStringLiteral("cmd-u%1").arg(++n));
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error(), (CommandError{c.code, c.message}));
    }
    EXPECT_EQ(stored(), sampleCustomer());

    for (const auto& c : shapeCases()) {
        // Accepted shapes are skipped because they would be written: the row would move to version
        // 2, and the comparison after the loop would no longer hold.
        if (QString::fromLatin1(c.code).isEmpty())
            continue;
        SCOPED_TRACE(c.name);
        CustomerEntry changed = sampleCustomer();
        // Version 2 on a known id passes the other two checks, so only the shape can cause the
        // refusal.
        changed.version = 2;
        c.change(changed);
        // The counter runs on from the first loop, so these ids start at "cmd-u4" and none is used
        // twice.
        const auto result = update(changed, QStringLiteral("cmd-u%1").arg(++n));
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().code, c.code);
    }
    EXPECT_EQ(stored(), sampleCustomer());
}

TEST_F(CustomerFoundationCommandsTest, UpdateRewritesTheRowAndAudits) {
    ASSERT_TRUE(create(sampleCustomer()).isSuccess());
    CustomerEntry changed = sampleCustomer();
    changed.version = 2;
    // An update writes the whole record, so an absent phone empties the column rather than keeping
    // the stored number.
    changed.phone.reset();
    changed.name = QStringLiteral("Jan de Vries");
    // The update time is taken from the given record; the executor does not replace it with the
    // time of the command.
    changed.updatedAt = kCreated.addSecs(60);
    const auto result = update(changed);
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.value(), "cust-1");
    EXPECT_EQ(stored(), changed);
    const auto events = audits();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].type, "customer.updated");
    EXPECT_EQ(Json::parse(events[1].payloadJson.toStdString())["snapshot"],
              Json::parse(R"({"name":"Jan de Vries"})"));
}

TEST_F(CustomerFoundationCommandsTest, SoftDeleteWritesOnlyTheDeletionColumns) {
    ASSERT_TRUE(create(sampleCustomer()).isSuccess());

    // Still version 1, equal to the stored row: setting a deletion time is not enough, because a
    // delete must raise the version like an update.
    CustomerEntry stale = sampleCustomer();
    stale.deletedAt = kCreated.addSecs(30);
    const auto refused = softDelete(stale, QStringLiteral("cmd-d0"));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.error(), (CommandError{"validation.invalid_version", "Version must increase."}));
    // This copy also has version 1, yet the answer is that the record was not found.
    const auto unknown = softDelete(sampleCustomer(QStringLiteral("ghost")), QStringLiteral("cmd-d1"));
    ASSERT_TRUE(unknown.isFailure());
    EXPECT_EQ(unknown.error().code, "validation.related_record_not_found");

    // Other columns of the command's copy are not written.
    CustomerEntry deleted = sampleCustomer();
    deleted.version = 2;
    deleted.phone = QStringLiteral("ignored");
    deleted.updatedAt = kCreated.addSecs(60);
    deleted.deletedAt = kCreated.addSecs(60);
    // The source is one of the columns a delete does write, unlike the phone.
    deleted.source = MasterdataSource::cloud;
    ASSERT_TRUE(softDelete(deleted).isSuccess());

    // Built from the original sample, so the phone must still be the stored one. The command's
    // copy left isActive true, so the false expected here has to come from the delete itself.
    CustomerEntry expected = sampleCustomer();
    expected.isActive = false;
    expected.version = 2;
    expected.updatedAt = deleted.updatedAt;
    expected.deletedAt = deleted.deletedAt;
    expected.source = MasterdataSource::cloud;
    EXPECT_EQ(stored(), expected);
    const auto events = audits();
    // One event for the create and one for the delete: the two refused deletes added none.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].type, "customer.deleted");
    // The snapshot of a delete holds only the cleared active flag, and the location is null here
    // too.
    EXPECT_EQ(
        Json::parse(events[1].payloadJson.toStdString()),
        Json::parse(R"({"entityType":"customer","entityId":"cust-1","tenantId":"tenant-1","locationId":null,
                  "commandId":"cmd-d","sourceDeviceId":"device-1","snapshot":{"isActive":false}})"));
}

} // namespace customer_foundation_commands_test
