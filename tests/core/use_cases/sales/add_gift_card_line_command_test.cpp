/*
 * Runs the command that adds a gift card line to an order and checks the stored line, the audit
 * events and the errors. Each test seeds an order, starts from the same valid command, changes
 * what it is about and passes it to runOrderCommand. A success stores the line and logs one event;
 * the refusals in the table leave the order tables as they were, and an ownership refusal stores
 * no line but does log an event. Seeding, running and reading back share one database handle
 * inside a single run callback.
 */
#include "core/use_cases/sales/orders/add_gift_card_line_command.h"

#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace venquil;

namespace add_gift_card_line_command_test {

using namespace venquil::testing;

namespace {

const QString kOrder = QStringLiteral("o-1");

// The baseline must stay valid in every respect: the refusal cases spoil one thing each, and a
// second problem here could make them fail for another reason than the one they name.
AddGiftCardLineToOrderCommand giftCardCommand() {
    AddGiftCardLineToOrderCommand command;
    command.metadata = metadataFor(QStringLiteral("c-1"), salesCommandTime());
    command.lineId = QStringLiteral("line-1");
    command.orderId = kOrder;
    command.valueCents = 2500;
    command.quantity = 2;
    command.name = QStringLiteral("Kadobon € 25,00");
    // This id ends up as the productId of the stored line.
    command.linkedProductId = QStringLiteral("p-kadobon");
    return command;
}

} // namespace

TEST(AddGiftCardLineCommandTest, StoresTheLineWithoutVat) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        // With user-1 in both places the ownership gate lets the command through; the last test
        // puts user-v there and is refused.
        seedOrder(d, sampleOrder(kOrder, QStringLiteral("user-1"), QStringLiteral("user-1")));
        const auto result = runOrderCommand<AddGiftCardLineToOrderCommandExecutor>(d, giftCardCommand());
        // A failing ASSERT returns from the lambda, not from the test function, which is why the
        // lambda must return void. Stopping here also keeps value() from being read on a failed
        // result.
        ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
        EXPECT_EQ(result.value(), QStringLiteral("line-1"));

        // Fields not set here keep their defaults and take part in the comparison, so a tax rate
        // written to the line by mistake would make the test fail.
        OrderLineEntry expected;
        expected.id = QStringLiteral("line-1");
        expected.tenantId = kSalesTenant;
        expected.locationId = kSalesLocation;
        expected.orderId = kOrder;
        expected.productId = QStringLiteral("p-kadobon");
        expected.lineType = QStringLiteral("gift_card");
        expected.name = QStringLiteral("Kadobon € 25,00");
        expected.quantity = 2;
        expected.unitPriceCents = 2500;
        // The value of one card times the quantity: 2500 × 2 = 5000.
        expected.totalCents = 5000;
        expected.version = 1;
        expected.createdAt = salesCommandTime();
        expected.updatedAt = salesCommandTime();
        // The lookup returns an optional; a missing line compares unequal to the expected entry
        // and is reported as a normal test failure.
        EXPECT_EQ(OrderLineRepository(d).findById(QStringLiteral("line-1")), expected);

        const auto events = auditEventsOf(d);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, QStringLiteral("order_line.added"));
        // The payload is compared as a whole, so an extra key fails as well. The tax rate is
        // present with the value null rather than left out.
        EXPECT_EQ(events[0].payload, (Json{{"entityType", "order_line"},
                                           {"entityId", "line-1"},
                                           {"tenantId", "tenant-1"},
                                           {"locationId", "loc-1"},
                                           {"commandId", "c-1"},
                                           {"sourceDeviceId", "device-1"},
                                           {"snapshot",
                                            {{"orderId", "o-1"},
                                             {"productId", "p-kadobon"},
                                             {"lineType", "gift_card"},
                                             {"name", "Kadobon € 25,00"},
                                             {"quantity", 2.0},
                                             {"unitPriceCents", 2500},
                                             {"totalCents", 5000},
                                             {"taxRatePercentBasisPoints", nullptr}}}}));
    });
}

// 199 × 2.5 = 497.5, which must become 498 cents; cutting off the fraction would give 497.
TEST(AddGiftCardLineCommandTest, FractionalQuantityRoundsHalfAwayFromZero) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        seedOrder(d, sampleOrder(kOrder, QStringLiteral("user-1"), QStringLiteral("user-1")));
        auto command = giftCardCommand();
        command.valueCents = 199;
        command.quantity = 2.5;
        // The assertion has to come first, because the next line reads through the optional
        // without checking that the line exists.
        ASSERT_TRUE(runOrderCommand<AddGiftCardLineToOrderCommandExecutor>(d, command).isSuccess());
        EXPECT_EQ(OrderLineRepository(d).findById(QStringLiteral("line-1"))->totalCents, 498);
    });
}

TEST(AddGiftCardLineCommandTest, RefusalsReturnTheirErrorAndWriteNothing) {
    // One function changes the order before it is stored, the other changes the command before it
    // runs, so a case can spoil either side on its own.
    struct Case {
        const char* name;
        std::function<void(OrderFoundationEntry&)> order;
        std::function<void(AddGiftCardLineToOrderCommand&)> adjust;
        const char* code;
        QString message;
    };
    // These two leave their argument untouched and fill the side that a case does not vary.
    const auto openOrder = [](OrderFoundationEntry&) {};
    const auto same = [](AddGiftCardLineToOrderCommand&) {};
    // Infinity is greater than 0, so the quantity check needs a separate test for finite values
    // besides the comparison. The blank name is a single space, which an emptiness test without
    // trimming would let through. In the missing order case the seeded order still exists and the
    // command points at another id.
    const std::vector<Case> cases{
        {"no seller", openOrder, [](auto& c) { c.metadata.actorUserId.reset(); }, "seller_required",
         QStringLiteral("Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden.")},
        {"quantity 0", openOrder, [](auto& c) { c.quantity = 0; }, "validation.invalid_amount",
         QStringLiteral("Quantity must be > 0.")},
        {"negative quantity", openOrder, [](auto& c) { c.quantity = -1; }, "validation.invalid_amount",
         QStringLiteral("Quantity must be > 0.")},
        {"quantity not finite", openOrder, [](auto& c) { c.quantity = INFINITY; },
         "validation.invalid_amount", QStringLiteral("Quantity must be > 0.")},
        {"blank name", openOrder, [](auto& c) { c.name = QStringLiteral(" "); }, "validation.required",
         QStringLiteral("Gift card line name is required.")},
        {"value 0", openOrder, [](auto& c) { c.valueCents = 0; }, "validation.invalid_amount",
         QStringLiteral("Kadobonwaarde moet groter dan 0 zijn.")},
        {"order missing", openOrder, [](auto& c) { c.orderId = QStringLiteral("o-none"); },
         "validation.related_record_not_found", QStringLiteral("Bon niet gevonden.")},
        {"order deleted", [](auto& o) { o.deletedAt = salesCommandTime().addDays(-1); }, same,
         "validation.related_record_inactive", QStringLiteral("Deze bon is verwijderd.")},
        {"order finalized", [](auto& o) { o.status = QStringLiteral("finalized"); }, same,
         "validation.invalid_state",
         QStringLiteral("Deze bon is niet meer open; er kunnen geen artikelen meer bij.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database per case keeps the reused order id from clashing and an earlier case from
        // affecting a later one.
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            auto order = sampleOrder(kOrder, QStringLiteral("user-1"), QStringLiteral("user-1"));
            c.order(order);
            seedOrder(d, order);
            // Taken after seeding and before the command runs, so the comparison below covers just
            // what the command did. The check that it is not empty keeps two blank fingerprints
            // from passing as equal.
            const QString before = orderTablesFingerprint(d);
            ASSERT_FALSE(before.isEmpty());
            auto command = giftCardCommand();
            c.adjust(command);
            const auto result = runOrderCommand<AddGiftCardLineToOrderCommandExecutor>(d, command);
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.error(), (CommandError{QString::fromLatin1(c.code), c.message}));
            EXPECT_EQ(orderTablesFingerprint(d), before);
        });
    }
}

// Here the fingerprint is not used: the refusal is itself recorded. The single audit event must be
// the denial, which also proves that no order_line.added event was logged.
TEST(AddGiftCardLineCommandTest, SomeoneElsesOrderIsRefusedByTheGate) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        seedOrder(d, sampleOrder(kOrder, QStringLiteral("user-v"), QStringLiteral("user-v")));
        const auto result = runOrderCommand<AddGiftCardLineToOrderCommandExecutor>(d, giftCardCommand());
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error(), (CommandError{QStringLiteral("order.ownership.denied"),
                                                QStringLiteral("Geen rechten op deze bon.")}));
        EXPECT_FALSE(OrderLineRepository(d).findById(QStringLiteral("line-1")));
        const auto events = auditEventsOf(d);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, QStringLiteral("order.ownership.denied"));
    });
}

} // namespace add_gift_card_line_command_test
