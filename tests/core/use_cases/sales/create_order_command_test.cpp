/*
 * Creates orders through CreateOrderCommandExecutor on a temporary database and checks both
 * outcomes: a valid command leaves an order row and one audit event, and a command with an unknown
 * type or channel leaves nothing. createCommand gives a valid starting point, each test changes
 * the fields it is about, and runOrderCommand executes the result. The expected times all derive
 * from salesCommandTime, so the command, the stored row and the audit event can be compared
 * exactly.
 */
#include "core/use_cases/sales/orders/create_order_command.h"

#include "core/repositories/orders/order_repository.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace create_order_command_test {

using namespace venquil::testing;

namespace {

// The order id is fixed, while the command id is a parameter so that a test running several
// commands on one database can give each its own.
CreateOrderCommand createCommand(const QString& commandId = QStringLiteral("c-1")) {
    CreateOrderCommand command;
    command.metadata = metadataFor(commandId, salesCommandTime());
    command.orderId = QStringLiteral("o-1");
    command.tenantId = kSalesTenant;
    command.locationId = kSalesLocation;
    command.orderType = QStringLiteral("direct_sale");
    command.salesChannel = QStringLiteral("kiosk");
    command.createdByUserId = QStringLiteral("user-1");
    command.ownerUserId = QStringLiteral("user-1");
    return command;
}

} // namespace

TEST(CreateOrderCommandTest, OpensTheOrderAndAuditsIt) {
    TempAppDatabase temp;
    auto command = createCommand();
    // One hour after the command time, so that a stored requestedAt taken from the command's own
    // timestamp would differ from the expected value.
    command.requestedAt = salesCommandTime().addSecs(3600);
    command.deliveryAddress = QStringLiteral("Dorpsstraat 1");
    command.isExternal = true;
    command.externalOrderId = QStringLiteral("web-9");
    command.externalSource = QStringLiteral("online");
    temp.run([&](AppDatabase& d) {
        const auto result = runOrderCommand<CreateOrderCommandExecutor>(d, command);
        ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
        EXPECT_EQ(result.value(), QStringLiteral("o-1"));

        OrderFoundationEntry expected;
        expected.id = QStringLiteral("o-1");
        expected.tenantId = kSalesTenant;
        expected.locationId = kSalesLocation;
        expected.orderType = QStringLiteral("direct_sale");
        expected.salesChannel = QStringLiteral("kiosk");
        expected.status = QStringLiteral("open");
        expected.requestedAt = command.requestedAt;
        expected.deliveryAddress = command.deliveryAddress;
        expected.isExternal = true;
        expected.externalOrderId = command.externalOrderId;
        expected.externalSource = command.externalSource;
        expected.createdByUserId = QStringLiteral("user-1");
        expected.ownerUserId = QStringLiteral("user-1");
        expected.version = 1;
        expected.source = MasterdataSource::local;
        expected.createdAt = salesCommandTime();
        expected.updatedAt = salesCommandTime();
        // findById gives an optional, and an empty one is unequal to any entry, so a missing order
        // fails here without being dereferenced.
        EXPECT_EQ(OrderFoundationRepository(d).findById(QStringLiteral("o-1")), expected);

        const auto events = auditEventsOf(d);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, QStringLiteral("order.created"));
        // The event names no actor even though user-1 creates the order; the user ids are found in
        // the payload's snapshot instead.
        EXPECT_EQ(events[0].actorId, std::nullopt);
        EXPECT_EQ(events[0].occurredAt, salesCommandTime());
        EXPECT_EQ(events[0].payload, (Json{{"entityType", "order"},
                                           {"entityId", "o-1"},
                                           {"snapshot",
                                            {{"status", "open"},
                                             {"orderType", "direct_sale"},
                                             {"salesChannel", "kiosk"},
                                             {"createdByUserId", "user-1"},
                                             {"ownerUserId", "user-1"}}},
                                           {"commandId", "c-1"},
                                           {"sourceDeviceId", "device-1"}}));
    });
}

TEST(CreateOrderCommandTest, RefusesUnknownTypeOrChannelAndWritesNothing) {
    struct Case {
        const char* name;
        QString orderType;
        QString salesChannel;
        QString message;
    };
    // The third case has a wrong type and a wrong channel, so its message tells which check runs
    // first. "Table" fails where "table" in the last case passes the type check and reaches the
    // channel check, which pins the comparison as case sensitive.
    const std::vector<Case> cases{
        {"order type", QStringLiteral("takeout"), QStringLiteral("pos"),
         QStringLiteral("Invalid order type.")},
        {"order type is exact", QStringLiteral("Table"), QStringLiteral("pos"),
         QStringLiteral("Invalid order type.")},
        {"type is checked first", QStringLiteral("x"), QStringLiteral("y"),
         QStringLiteral("Invalid order type.")},
        {"sales channel", QStringLiteral("table"), QStringLiteral("phone"),
         QStringLiteral("Invalid sales channel.")},
    };
    TempAppDatabase temp;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is raised before use, so the four cases run as c-1 to c-4 on the shared
        // database.
        auto command = createCommand(QStringLiteral("c-%1").arg(++n));
        command.orderType = c.orderType;
        command.salesChannel = c.salesChannel;
        temp.run([&](AppDatabase& d) {
            const auto result = runOrderCommand<CreateOrderCommandExecutor>(d, command);
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.error(), (CommandError{QStringLiteral("validation.invalid_enum"), c.message}));
            // All cases share one database, so a row left behind by an earlier case would show up
            // here as well.
            EXPECT_EQ(orderTablesFingerprint(d), QString());
        });
    }
}

} // namespace create_order_command_test
