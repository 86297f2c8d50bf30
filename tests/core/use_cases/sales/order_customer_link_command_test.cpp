/*
 * Runs the command that links a customer to an order, or unlinks one, against a temporary database
 * and checks the result, the stored order and the audit event. Both tests walk a table of cases,
 * and each case seeds its own database with the order from tableOrder() before running the command
 * once. The success test compares the whole stored entry with the seeded one plus the expected
 * changes. The refusal test compares a fingerprint of the order tables taken before and after the
 * command.
 */
#include "core/use_cases/sales/orders/order_customer_link_command.h"

#include "core/repositories/orders/order_repository.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace order_customer_link_command_test {

using namespace venquil::testing;

namespace {

// Shared by the seeded order and the command, so a command finds its order unless a case changes
// orderId.
const QString kOrder = QStringLiteral("o-1");
using OptText = std::optional<QString>;

// The command id c-1 and the fixture time are fixed because the success test expects them back in
// the audit payload, in occurredAt and in updatedAt. A missing customerId asks for an unlink.
AssignCustomerToOrderCommand linkCommand(OptText customerId, OptText customerName) {
    return AssignCustomerToOrderCommand{metadataFor(QStringLiteral("c-1"), salesCommandTime()), kOrder,
                                        std::move(customerId), std::move(customerName)};
}

// A table order of another user, numbered and with a printed bill, already linked to a customer.
OrderFoundationEntry tableOrder() {
    auto order = sampleOrder(kOrder, QStringLiteral("user-v"), QStringLiteral("user-v"));
    order.orderType = QStringLiteral("table");
    order.tableId = QStringLiteral("table-4");
    // These fields have nothing to do with the customer. They are filled so that a write which
    // dropped or reset one would break the whole-entry comparison.
    order.orderNumber = 17;
    order.billPrintedAt = QDateTime(QDate(2025, 1, 1), QTime(10, 0), Qt::UTC);
    order.tableBillNumber = 3;
    // Starting from an existing link makes both directions visible: linking has to replace these
    // values and unlinking has to clear them.
    order.customerId = QStringLiteral("cust-old");
    order.customerName = QStringLiteral("Oud");
    return order;
}

} // namespace

TEST(OrderCustomerLinkCommandTest, LinksOrUnlinksAndKeepsTheRestOfTheOrder) {
    struct Case {
        const char* name;
        OptText customerId;
        OptText customerName;
        // Kept apart from customerName because the name is normalised before it is stored: "
        // Jansen  " becomes "Jansen", and a name of only spaces becomes no name.
        OptText storedName;
        // An absent id or name is left out of the snapshot instead of being written as null, so an
        // unlink leaves just orderId.
        Json snapshot;
    };
    const std::vector<Case> cases{
        {"name is stored trimmed", QStringLiteral("cust-1"), QStringLiteral("  Jansen  "),
         QStringLiteral("Jansen"),
         Json{{"orderId", "o-1"}, {"customerId", "cust-1"}, {"customerName", "Jansen"}}},
        {"blank name stores none but keeps the id", QStringLiteral("cust-1"), QStringLiteral("   "),
         std::nullopt, Json{{"orderId", "o-1"}, {"customerId", "cust-1"}}},
        {"missing name stores none", QStringLiteral("cust-1"), std::nullopt, std::nullopt,
         Json{{"orderId", "o-1"}, {"customerId", "cust-1"}}},
        {"unlink clears id and name", std::nullopt, std::nullopt, std::nullopt, Json{{"orderId", "o-1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            const auto before = tableOrder();
            seedOrder(d, before);
            const auto result = runOrderCommand<AssignCustomerToOrderCommandExecutor>(
                d, linkCommand(c.customerId, c.customerName));
            // A failed ASSERT returns from the lambda only, so the loop still goes on to the next
            // case.
            ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
            EXPECT_EQ(result.value(), kOrder);

            // Expected starts as a copy of the seeded order, so a field not reassigned here must
            // come back unchanged.
            auto expected = before;
            expected.customerId = c.customerId;
            expected.customerName = c.storedName;
            expected.version = 2;
            expected.updatedAt = salesCommandTime();
            EXPECT_EQ(OrderFoundationRepository(d).findById(kOrder), expected);

            const auto events = auditEventsOf(d);
            // The count is asserted first because the lines below index events[0].
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].type, QStringLiteral("order.customer_assigned"));
            EXPECT_EQ(events[0].occurredAt, salesCommandTime());
            EXPECT_EQ(events[0].payload, (Json{{"entityType", "order"},
                                               {"entityId", "o-1"},
                                               {"tenantId", "tenant-1"},
                                               {"locationId", "loc-1"},
                                               {"commandId", "c-1"},
                                               {"sourceDeviceId", "device-1"},
                                               {"snapshot", c.snapshot}}));
        });
    }
}

TEST(OrderCustomerLinkCommandTest, RefusalsReturnTheirErrorAndWriteNothing) {
    struct Case {
        const char* name;
        // The first function alters the order before it is seeded, the second alters the command
        // before it runs.
        std::function<void(OrderFoundationEntry&)> order;
        std::function<void(AssignCustomerToOrderCommand&)> adjust;
        const char* code;
        QString message;
    };
    const auto openOrder = [](OrderFoundationEntry&) {};
    const auto same = [](AssignCustomerToOrderCommand&) {};
    // Each case spoils one condition and leaves the others valid, so the expected error can have
    // only that cause.
    const std::vector<Case> cases{
        {"no seller", openOrder, [](auto& c) { c.metadata.actorUserId.reset(); }, "seller_required",
         QStringLiteral("Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden.")},
        {"order missing", openOrder, [](auto& c) { c.orderId = QStringLiteral("o-none"); },
         "validation.related_record_not_found", QStringLiteral("Bon niet gevonden.")},
        {"order deleted", [](auto& o) { o.deletedAt = salesCommandTime().addDays(-1); }, same,
         "validation.related_record_inactive", QStringLiteral("Deze bon is verwijderd.")},
        {"order parked", [](auto& o) { o.status = QStringLiteral("parked"); }, same,
         "validation.invalid_state",
         QStringLiteral("Deze bon is niet meer open; er kan geen klant meer gekoppeld worden.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            auto order = tableOrder();
            c.order(order);
            seedOrder(d, order);
            const QString before = orderTablesFingerprint(d);
            // Two empty fingerprints would be equal and prove nothing, so the seeded order must
            // show up in it first.
            ASSERT_FALSE(before.isEmpty());
            auto command = linkCommand(QStringLiteral("cust-1"), QStringLiteral("Jansen"));
            c.adjust(command);
            const auto result = runOrderCommand<AssignCustomerToOrderCommandExecutor>(d, command);
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.error(), (CommandError{QString::fromLatin1(c.code), c.message}));
            EXPECT_EQ(orderTablesFingerprint(d), before);
        });
    }
}

} // namespace order_customer_link_command_test
