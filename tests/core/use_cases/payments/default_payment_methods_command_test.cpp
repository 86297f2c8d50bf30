/*
 * Runs EnsureDefaultPaymentMethodsCommand against a temporary database and checks the returned
 * count, the stored methods and the audit trail. A case seeds its existing methods through the
 * repository, runs the command through ensure, and compares the methods keyed by id with an
 * expected set. The expected built-in rows are spelled out field by field, so a change to a
 * default has to be made here as well. The count ties the checks together: it must match the audit
 * payload, and a count of zero must leave no event.
 */
#include "core/use_cases/payments/default_payment_methods_command.h"

#include "core/repositories/catalogue/payment_method_repository.h"
#include "support/command_fixtures.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace venquil;

namespace default_payment_methods_command_test {

using namespace venquil::testing;

namespace {

const QDateTime kEarlier = QDateTime(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC);

// Both timestamps equal the time that ensure puts in the command metadata, so a row stamped from
// the wall clock would not match.
PaymentMethodEntry builtIn(const char* id, const char* name, const char* behavior, const char* drawerLabel,
                           bool isCash) {
    PaymentMethodEntry entry;
    entry.id = QString::fromLatin1(id);
    entry.tenantId = QStringLiteral("tenant-1");
    entry.locationId = QStringLiteral("loc-1");
    entry.name = QString::fromLatin1(name);
    entry.behavior = QString::fromLatin1(behavior);
    // The card row also points at the id of the cash row, so the two defaults are linked by id.
    entry.changeDrawerPaymentMethodId = QStringLiteral("cash");
    entry.drawerLabel = QString::fromLatin1(drawerLabel);
    entry.isBuiltIn = true;
    entry.isActive = true;
    entry.opensCashDrawer = isCash;
    entry.roundsToFiveCents = isCash;
    entry.version = 1;
    entry.createdAt = salesCommandTime();
    entry.updatedAt = salesCommandTime();
    entry.source = MasterdataSource::local;
    return entry;
}

PaymentMethodEntry expectedCash() {
    return builtIn("cash", "Contant", "cash", "Contant in lade", true);
}
PaymentMethodEntry expectedCard() {
    return builtIn("card", "Pin", "electronic", "Pin ontvangen", false);
}

// A method already there, of another tenant, inactive and deleted: it must stay as it is.
PaymentMethodEntry foreignMethod(const char* id, const char* name) {
    // Behavior, version 7, the early timestamps and the cloud source all differ from what builtIn
    // gives, so overwriting the row with defaults would show in the comparison.
    PaymentMethodEntry entry;
    entry.id = QString::fromLatin1(id);
    entry.tenantId = QStringLiteral("tenant-other");
    entry.name = QString::fromLatin1(name);
    entry.behavior = QStringLiteral("voucher");
    entry.version = 7;
    entry.createdAt = kEarlier;
    entry.updatedAt = kEarlier;
    entry.deletedAt = kEarlier;
    entry.source = MasterdataSource::cloud;
    return entry;
}

// Every stored method, by id.
std::map<QString, PaymentMethodEntry> methodsById(AppDatabase& d) {
    // Keying by id makes the comparison independent of the order of listAll. The cases with
    // deleted rows depend on listAll returning those too.
    std::map<QString, PaymentMethodEntry> out;
    for (auto& method : PaymentMethodRepository(d).listAll())
        out.emplace(method.id, method);
    return out;
}

std::map<QString, PaymentMethodEntry> byId(const std::vector<PaymentMethodEntry>& methods) {
    std::map<QString, PaymentMethodEntry> out;
    for (const auto& method : methods)
        out.emplace(method.id, method);
    return out;
}

// The bus, id source and executor are new for each call, so two calls share nothing but the
// database.
CommandResult<int> ensure(AppDatabase& d, const char* commandId) {
    Bus bus(d);
    SequenceIdSource ids(QStringLiteral("event"));
    EnsureDefaultPaymentMethodsCommandExecutor executor(d, ids);
    return bus.handler.run(
        EnsureDefaultPaymentMethodsCommand{metadataFor(QString::fromLatin1(commandId), salesCommandTime()),
                                           QStringLiteral("tenant-1"), QStringLiteral("loc-1")},
        executor, {.runInTransaction = true});
}

} // namespace

TEST(DefaultPaymentMethodsCommandTest, CreatesTheMissingBuiltInMethodsOnly) {
    struct Case {
        const char* name;
        std::vector<PaymentMethodEntry> existing;
        int created;
        std::vector<PaymentMethodEntry> expected; // every method afterwards
    };
    const auto oldCard = foreignMethod("card", "Oude pin");
    const auto oldCash = foreignMethod("cash", "Oud contant");
    // Shares its name, but not its id, with the default cash method. A lookup by name would skip
    // cash and create one method, where this case expects two and three rows in the end.
    const auto namedContant = foreignMethod("contant-2", "Contant");
    const std::vector<Case> cases{
        {"empty store", {}, 2, {expectedCash(), expectedCard()}},
        {"card exists, deleted and inactive", {oldCard}, 1, {expectedCash(), oldCard}},
        {"both exist", {oldCash, oldCard}, 0, {oldCash, oldCard}},
        {"a method named Contant under another id",
         {namedContant},
         2,
         {expectedCash(), namedContant, expectedCard()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            for (const auto& method : c.existing)
                PaymentMethodRepository(d).create(method);
            const auto result = ensure(d, "c-1");
            ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
            EXPECT_EQ(result.value(), c.created);
            EXPECT_EQ(methodsById(d), byId(c.expected));

            const auto events = auditEventsOf(d);
            if (c.created == 0) {
                EXPECT_TRUE(events.empty());
                // Leaves the lambda only; the loop goes on with the next case.
                return;
            }
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].type, QStringLiteral("payment_method.defaults_ensured"));
            EXPECT_EQ(events[0].actorId, std::nullopt);
            EXPECT_EQ(events[0].occurredAt, salesCommandTime());
            EXPECT_EQ(
                events[0].payload,
                (Json{{"commandId", "c-1"}, {"sourceDeviceId", "device-1"}, {"createdCount", c.created}}));
        });
    }
}

TEST(DefaultPaymentMethodsCommandTest, ASecondRunCreatesNothing) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        // The first run fills an empty store, so cash and card make two.
        ASSERT_EQ(ensure(d, "c-1").value(), 2);
        const auto methods = methodsById(d);
        // The second run has its own command id, so the zero comes from finding both rows, and the
        // event count below stays at one.
        EXPECT_EQ(ensure(d, "c-2").value(), 0);
        EXPECT_EQ(methodsById(d), methods);
        EXPECT_EQ(auditEventsOf(d).size(), 1u);
    });
}

} // namespace default_payment_methods_command_test
