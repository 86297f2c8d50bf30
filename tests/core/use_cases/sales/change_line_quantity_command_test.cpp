/*
 * Runs the command that changes the quantity of an order line against a temporary database, then
 * checks the lines, audit events and stock booking it leaves behind. Each table-driven case starts
 * from a fresh database, seeds the order through seedQuantity, bends that seed with its own setup
 * step and sends one command through the bus inside a transaction. The setup steps edit rows by
 * id, so they have to run after the seed. Expected cents are written out as numbers, which keeps
 * the tests independent of the calculation they check. With a VAT-inclusive rate a line's total is
 * stored net while its unit price stays gross.
 */
#include "core/use_cases/sales/orders/change_line_quantity_command.h"

#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "order_line_command_test_support.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace venquil;

namespace change_line_quantity_command_test {

using namespace venquil::testing;

namespace {

using SeedStep = std::function<void(AppDatabase&)>;

// Three children of kProductLine. The option and the deposit follow the product's quantity, the
// note keeps its own.
const QString kOption = QStringLiteral("line-m");
const QString kDeposit = QStringLiteral("line-s");
const QString kNote = QStringLiteral("line-n");

// Sets quantity and total together because nothing here derives one from the other. The line is
// taken by value, so the caller's copy stays as it was.
OrderLineEntry withQuantity(OrderLineEntry line, double quantity, qint64 totalCents) {
    line.quantity = quantity;
    line.totalCents = totalCents;
    return line;
}

// 1 × 350 at 9 % including VAT (net 321) with an option of 50 (net 46), a deposit of 15 and a note, on an
// open order of the acting user; rates of 9 % and 21 % including VAT and 21 % excluding it.
void seedQuantity(AppDatabase& d, double sign = 1) {
    // Rates are stored in basis points: 900 is 9 %.
    seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-9"), 900));
    seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-21"), 2100));
    seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-21-excl"), 2100, false));
    seedOrder(d, sampleOrder(kLineOrder, QStringLiteral("user-1"), QStringLiteral("user-1")));
    // `sign` is really the starting quantity: -2 seeds a return of two pieces with a total of
    // -642. It has to be a whole number, because the cast to qint64 would cut a fraction off the
    // total but not off the quantity.
    seedLine(d, withQuantity(seededProductLine(kProductLine, 350, 1, 321, QStringLiteral("tax-9"), 900), sign,
                             qint64(sign) * 321));
    // 50 including 9 % VAT is 46 net. The option starts at the same quantity as its parent.
    auto option = seededChildLine(kOption, kProductLine, QStringLiteral("modifier"), sign, 50,
                                  qint64(sign) * 46, QStringLiteral("tax-9"), 900, 1);
    option.priceDeltaCents = 50;
    seedLine(d, option);
    // Without a rate there is no VAT to take out, so the net total equals the price of 15.
    auto deposit = seededChildLine(kDeposit, kProductLine, QStringLiteral("deposit"), sign, 15,
                                   qint64(sign) * 15, std::nullopt, std::nullopt, 2);
    deposit.priceDeltaCents = 15;
    seedLine(d, deposit);
    // Quantity 1 whatever the sign: a note that moved along with a return or a change would show
    // up against this.
    seedLine(d, seededChildLine(kNote, kProductLine, QStringLiteral("note"), 1, 0, 0, QStringLiteral("tax-9"),
                                900, 3));
}

// Edits a seeded line behind the command's back. The id must already exist, as the result of the
// lookup is used unchecked. The update leaves the version alone, so a line edited in a setup step
// still goes from 1 to 2 when the command writes it.
void changeLine(AppDatabase& d, const QString& id, const std::function<void(OrderLineEntry&)>& edit) {
    OrderLineRepository lines(d);
    auto line = *lines.findById(id);
    edit(line);
    lines.update(line);
}

// The same for the one seeded order, used to park it or to change its owner before the command
// runs.
void changeOrder(AppDatabase& d, const std::function<void(OrderFoundationEntry&)>& edit) {
    OrderFoundationRepository orders(d);
    auto order = *orders.findById(kLineOrder);
    edit(order);
    orders.update(order);
}

// The command time is fixed, so a line the command has written can be recognised by an updatedAt
// equal to salesCommandTime().
UpdateOrderLineQuantityCommand quantityCommand(double quantity, const QString& lineId = kProductLine,
                                               const QString& commandId = QStringLiteral("c-1")) {
    return UpdateOrderLineQuantityCommand{metadataFor(commandId, salesCommandTime()), kLineOrder, lineId,
                                          quantity};
}

// Goes through the bus rather than calling the executor directly, so a refusal passes through the
// same transaction handling as a success. The stock double belongs to the caller, who reads the
// recorded calls afterwards.
CommandResult<QString> runQuantity(AppDatabase& d, const UpdateOrderLineQuantityCommand& command,
                                   VoorraadBoeking& stock) {
    Bus bus(d);
    SequenceIdSource ids(QStringLiteral("event"));
    UpdateOrderLineQuantityCommandExecutor executor(d, stock, ids);
    return bus.handler.run(command, executor, {.runInTransaction = true});
}

// The gross total of the order as it is stored now. Soft-deleted lines don't count in it, which is
// how the discount cases notice that a removed discount no longer lowers the total.
qint64 orderTotal(AppDatabase& d) {
    return OrderTotalsCalculator::instance()
        .calculate(OrderLineRepository(d).listAllByOrder(kLineOrder))
        .totalCents;
}

// A discount line of `gross` under the product line at 21 % including VAT, the n-th child.
OrderLineEntry discountLine(const QString& id, qint64 gross, qint64 net, int n) {
    auto line = seededChildLine(id, kProductLine, QStringLiteral("discount"), 1, -gross, -net,
                                QStringLiteral("tax-21"), 2100, n);
    // The delta holds the discount as a positive amount while the unit price holds it as a
    // negative one. Both have to change together when a discount is capped.
    line.priceDeltaCents = gross;
    return line;
}

} // namespace

// One new quantity has to reach the product, its option and its deposit, each recalculated from
// its own unit price and VAT, and leave the note alone.
TEST(ChangeLineQuantityCommandTest, MovesTheOptionAndDepositLinesAlong) {
    struct Expected {
        QString lineId;
        double quantity;
        qint64 totalCents;
        qint64 version;
    };
    // `sign` is the quantity to seed and `quantity` the one to ask for. `expected` may name just
    // the lines a case is about; lines left out are not checked.
    struct Case {
        const char* name;
        double sign;
        SeedStep setup;
        QString lineId;
        double quantity;
        std::vector<Expected> expected;
    };
    // A real no-op instead of an empty std::function, since calling an empty one throws
    // std::bad_function_call.
    const SeedStep none = [](AppDatabase&) {};
    // Worked example for 1.5: the product is 525 gross with 43 VAT, so 482; the option is 75 with
    // 6 VAT, so 69; the deposit is 22.5, which rounds to 23. For a return the command still
    // carries a positive 3, and the line's existing sign turns it into -3.
    const std::vector<Case> cases{
        {"to 3: 1050 minus VAT 87, option 150 minus 12, deposit 45",
         1,
         none,
         kProductLine,
         3,
         {{kProductLine, 3, 963, 2}, {kOption, 3, 138, 2}, {kDeposit, 3, 45, 2}, {kNote, 1, 0, 1}}},
        {"a return line stays negative, its followers too",
         -2,
         none,
         kProductLine,
         3,
         {{kProductLine, -3, -963, 2}, {kOption, -3, -138, 2}, {kDeposit, -3, -45, 2}, {kNote, 1, 0, 1}}},
        {"an option without a rate of its own takes the parent's",
         1,
         [](AppDatabase& d) {
             // Clears both the id and the percentage, so the 9 % has to come from the product
             // line. The outcome is then the same 138 as with a rate of its own.
             changeLine(d, kOption, [](auto& l) {
                 l.taxRateId = std::nullopt;
                 l.taxRatePercentBasisPoints = std::nullopt;
             });
         },
         kProductLine,
         3,
         {{kProductLine, 3, 963, 2}, {kOption, 3, 138, 2}}},
        {"fractional quantity rounds half away from zero",
         1,
         none,
         kProductLine,
         1.5,
         {{kProductLine, 1.5, 482, 2}, {kOption, 1.5, 69, 2}, {kDeposit, 1.5, 23, 2}}},
        {"a line priced without VAT",
         1,
         [](AppDatabase& d) {
             // Prices under this rate exclude VAT, so 2 × 1000 is stored as 2000 with nothing
             // taken out.
             changeLine(d, kProductLine, [](auto& l) {
                 l.taxRateId = QStringLiteral("tax-21-excl");
                 l.taxRatePercentBasisPoints = 2100;
                 l.unitPriceCents = 1000;
                 l.totalCents = 1000;
             });
             // The percentage on the option stays at 900, yet its total becomes the full 2 × 50 =
             // 100: whether VAT is included follows from the rate the id points to.
             changeLine(d, kOption, [](auto& l) { l.taxRateId = QStringLiteral("tax-21-excl"); });
         },
         kProductLine,
         2,
         {{kProductLine, 2, 2000, 2}, {kOption, 2, 100, 2}}},
        {"a deposit article sold on its own can be changed",
         1,
         [](AppDatabase& d) {
             // The same line type as the deposit child, but without a parent. It therefore has a
             // quantity of its own, and the negative price gives 2 × -150 = -300. The seeded
             // product must stay at version 1.
             auto deposit = seededProductLine(QStringLiteral("line-d"), -150, 1, -150, QString(), 0);
             deposit.lineType = QStringLiteral("deposit");
             deposit.taxRateId = std::nullopt;
             deposit.taxRatePercentBasisPoints = std::nullopt;
             seedLine(d, deposit);
         },
         QStringLiteral("line-d"),
         2,
         {{QStringLiteral("line-d"), 2, -300, 2}, {kProductLine, 1, 321, 1}}},
    };
    for (const auto& c : cases) {
        TempAppDatabase temp;
        // An ASSERT that fails inside this lambda returns from the lambda only, so the remaining
        // cases still run, each on its own database.
        temp.run([&](AppDatabase& d) {
            SCOPED_TRACE(c.name);
            seedQuantity(d, c.sign);
            c.setup(d);
            RecordingVoorraadBoeking stock;
            const auto result = runQuantity(d, quantityCommand(c.quantity, c.lineId), stock);
            ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
            EXPECT_EQ(result.value(), c.lineId);
            const auto lines = linesById(d);
            for (const auto& e : c.expected) {
                SCOPED_TRACE(e.lineId.toStdString());
                const OrderLineEntry& line = lines.at(e.lineId);
                EXPECT_EQ(line.quantity, e.quantity);
                EXPECT_EQ(line.totalCents, e.totalCents);
                EXPECT_EQ(line.version, e.version);
                // A line still at version 1 was not written, so its updatedAt must equal its
                // createdAt; a rewrite that changed nothing else would be noticed here.
                EXPECT_EQ(line.updatedAt, e.version == 1 ? line.createdAt : salesCommandTime());
            }
            // One booking call for the whole order, not one per changed line.
            ASSERT_EQ(stock.stemAfCalls.size(), 1u);
            EXPECT_EQ(stock.stemAfCalls[0].orderIds, QStringList{kLineOrder});
            EXPECT_TRUE(stock.stemAfCalls[0].alleenTerugboeken);
        });
    }
}

TEST(ChangeLineQuantityCommandTest, WritesTheLifecycleAuditEvent) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        seedQuantity(d);
        RecordingVoorraadBoeking stock;
        ASSERT_TRUE(runQuantity(d, quantityCommand(3), stock).isSuccess());
        const auto events = auditEventsOf(d);
        // Three lines change but a single event is written, for the line the command named.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, QStringLiteral("order_line.quantity_updated"));
        // The event carries no actor here, although the command was given by a seller.
        EXPECT_EQ(events[0].actorId, std::nullopt);
        EXPECT_EQ(events[0].occurredAt, salesCommandTime());
        // The whole payload is compared, so an extra key fails as well. The snapshot has the new
        // quantity and the net total, 1050 minus 87, and no cappedDiscounts key because no
        // discount was touched.
        const Json expected = {{"entityType", "order_line"},
                               {"entityId", "line-p"},
                               {"snapshot", {{"quantity", 3.0}, {"totalCents", 963}}},
                               {"commandId", "c-1"},
                               {"sourceDeviceId", "device-1"}};
        EXPECT_EQ(events[0].payload, expected) << events[0].payload.dump();
    });
}

TEST(ChangeLineQuantityCommandTest, AFailingStockBookingDoesNotFailTheChange) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        seedQuantity(d);
        RecordingVoorraadBoeking stock;
        // An exception from the stock booking must not reach the caller or undo the new quantity,
        // which is read back from the database below.
        stock.throwOnStemAf = true;
        ASSERT_TRUE(runQuantity(d, quantityCommand(2), stock).isSuccess());
        EXPECT_EQ(linesById(d).at(kProductLine).quantity, 2);
    });
}

TEST(ChangeLineQuantityCommandTest, DiscountsKeepTheirAmountsUntilTheLineNoLongerCoversThem) {
    // 3 × 1000 at 21 % including VAT (gross 3000) with discounts of 1000, 1500 and 400 gross.
    const auto seedDiscounts = [](AppDatabase& d) {
        // Starts from the ordinary seed and reprices the product. 3000 including 21 % holds 521
        // VAT, which gives the stored 2479.
        seedQuantity(d);
        changeLine(d, kProductLine, [](auto& l) {
            l.taxRateId = QStringLiteral("tax-21");
            l.taxRatePercentBasisPoints = 2100;
            l.unitPriceCents = 1000;
            l.quantity = 3;
            l.totalCents = 2479;
        });
        // The option and deposit are soft-deleted so that the order total comes from the product
        // and its discounts alone: 5 × 1000 - 2900 = 2100 in the first case.
        changeLine(d, kOption, [](auto& l) { l.deletedAt = salesCommandTime(); });
        changeLine(d, kDeposit, [](auto& l) { l.deletedAt = salesCommandTime(); });
        // Child numbers 4 to 6 follow the option, deposit and note, and fix the order in which the
        // discounts claim the product's amount.
        seedLine(d, discountLine(QStringLiteral("d-1"), 1000, 826, 4));
        seedLine(d, discountLine(QStringLiteral("d-2"), 1500, 1240, 5));
        seedLine(d, discountLine(QStringLiteral("d-3"), 400, 331, 6));
    };
    // `grossCents` and `netCents` are given as positive amounts and negated in the checks. A
    // removed discount keeps its old amounts and only gains a deletion time and a new version.
    struct Discount {
        QString lineId;
        qint64 grossCents;
        qint64 netCents;
        qint64 version;
        bool removed;
    };
    struct Case {
        const char* name;
        double quantity;
        std::vector<Discount> discounts;
        qint64 orderTotal;
        Json capped; // null: nothing capped
    };
    // The discounts use up the new gross amount in order. At quantity 2 there is 2000: d-1 takes
    // 1000, d-2 wants 1500 and gets the last 1000 (826 net), and nothing is left for d-3, which is
    // removed. At 2.9 the 2900 is exactly enough, so the limit itself counts as fitting.
    const std::vector<Case> cases{
        {"an increase keeps every discount",
         5,
         {{"d-1", 1000, 826, 1, false}, {"d-2", 1500, 1240, 1, false}, {"d-3", 400, 331, 1, false}},
         2100,
         nullptr},
        {"a decrease the discounts still fit in",
         2.9,
         {{"d-1", 1000, 826, 1, false}, {"d-2", 1500, 1240, 1, false}, {"d-3", 400, 331, 1, false}},
         0,
         nullptr},
        {"a decrease caps the first discount that no longer fits and removes the rest",
         2,
         {{"d-1", 1000, 826, 1, false}, {"d-2", 1000, 826, 2, false}, {"d-3", 400, 331, 2, true}},
         0,
         Json::array({{{"lineId", "d-2"}, {"discountGrossCents", 1000}, {"removed", false}},
                      {{"lineId", "d-3"}, {"discountGrossCents", 0}, {"removed", true}}})},
        {"a decrease below the first discount",
         0.5,
         {{"d-1", 500, 413, 2, false}, {"d-2", 1500, 1240, 2, true}, {"d-3", 400, 331, 2, true}},
         0,
         Json::array({{{"lineId", "d-1"}, {"discountGrossCents", 500}, {"removed", false}},
                      {{"lineId", "d-2"}, {"discountGrossCents", 0}, {"removed", true}},
                      {{"lineId", "d-3"}, {"discountGrossCents", 0}, {"removed", true}}})},
    };
    for (const auto& c : cases) {
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            SCOPED_TRACE(c.name);
            seedDiscounts(d);
            RecordingVoorraadBoeking stock;
            ASSERT_TRUE(runQuantity(d, quantityCommand(c.quantity), stock).isSuccess());
            const auto lines = linesById(d);
            for (const auto& e : c.discounts) {
                SCOPED_TRACE(e.lineId.toStdString());
                const OrderLineEntry& line = lines.at(e.lineId);
                EXPECT_EQ(line.unitPriceCents, -e.grossCents);
                EXPECT_EQ(line.priceDeltaCents, e.grossCents);
                EXPECT_EQ(line.totalCents, -e.netCents);
                // The quantity of a discount stays 1 whatever happens to its parent; only its
                // amount can shrink.
                EXPECT_EQ(line.quantity, 1);
                EXPECT_EQ(line.version, e.version);
                EXPECT_EQ(line.deletedAt.has_value(), e.removed);
            }
            // Capping may bring the order down to 0 but never below it in these cases.
            EXPECT_EQ(orderTotal(d), c.orderTotal);
            const auto events = auditEventsOf(d);
            ASSERT_EQ(events.size(), 1u);
            const Json& snapshot = events[0].payload["snapshot"];
            // The key has to be absent when nothing was capped; an empty array would fail this.
            if (c.capped.is_null())
                EXPECT_FALSE(snapshot.contains("cappedDiscounts"));
            else
                EXPECT_EQ(snapshot["cappedDiscounts"], c.capped) << snapshot.dump();
        });
    }
}

// Each refusal must return its exact code and message and leave the order tables and the stock
// untouched.
TEST(ChangeLineQuantityCommandTest, RefusesAndWritesNothing) {
    struct Case {
        const char* name;
        SeedStep setup;
        UpdateOrderLineQuantityCommand command;
        QString code;
        QString message;
    };
    const SeedStep none = [](AppDatabase&) {};
    // Starts from a valid command and takes away both the user and the system owner flag, so the
    // missing seller is the one thing wrong with it.
    auto noSeller = quantityCommand(2);
    noSeller.metadata.actorUserId = std::nullopt;
    noSeller.metadata.actorIsSystemOwner = false;
    auto otherOrder = quantityCommand(2);
    otherOrder.orderId = QStringLiteral("o-none");
    const QString locked = QStringLiteral(
        "Het aantal van een optie volgt het aantal van het artikel zelf; pas daar het aantal aan.");
    // Not-a-number fails every comparison, so a test for `quantity <= 0` alone would let it
    // through; infinity passes a test for `> 0`. Both therefore have a case of their own next to
    // zero and the negative value.
    const std::vector<Case> cases{
        {"no seller", none, noSeller, "seller_required",
         "Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden."},
        {"quantity 0", none, quantityCommand(0), "validation.invalid_quantity", "Quantity must be > 0."},
        {"negative quantity", none, quantityCommand(-2), "validation.invalid_quantity",
         "Quantity must be > 0."},
        {"quantity not a number", none, quantityCommand(std::nan("")), "validation.invalid_quantity",
         "Quantity must be > 0."},
        {"infinite quantity", none, quantityCommand(HUGE_VAL), "validation.invalid_quantity",
         "Quantity must be > 0."},
        {"order missing", none, otherOrder, "validation.related_record_not_found", "Order not found."},
        {"order parked",
         [](AppDatabase& d) { changeOrder(d, [](auto& o) { o.status = QStringLiteral("parked"); }); },
         quantityCommand(2), "validation.invalid_status_transition",
         "Deze bon is niet meer open; regels kunnen niet meer worden gewijzigd."},
        {"line missing", none, quantityCommand(2, QStringLiteral("line-none")),
         "validation.related_record_not_found", "Order line not found."},
        {"line of another order",
         [](AppDatabase& d) {
             // The line does exist, but under o-2, while the command names kLineOrder. It must get
             // the same answer as a line that isn't there at all.
             seedOrder(
                 d, sampleOrder(QStringLiteral("o-2"), QStringLiteral("user-1"), QStringLiteral("user-1")));
             auto other =
                 seededProductLine(QStringLiteral("line-x"), 350, 1, 321, QStringLiteral("tax-9"), 900);
             other.orderId = QStringLiteral("o-2");
             seedLine(d, other);
         },
         quantityCommand(2, QStringLiteral("line-x")), "validation.related_record_not_found",
         "Order line not found."},
        {"line deleted",
         [](AppDatabase& d) {
             changeLine(d, kProductLine, [](auto& l) { l.deletedAt = salesCommandTime(); });
         },
         quantityCommand(2), "validation.related_record_inactive", "Order line is inactive."},
        {"an option line", none, quantityCommand(2, kOption), "order_line.modifier_quantity_locked", locked},
        {"a deposit line under a product", none, quantityCommand(2, kDeposit),
         "order_line.modifier_quantity_locked", locked},
        {"a discount line",
         [](AppDatabase& d) { seedLine(d, discountLine(QStringLiteral("d-1"), 100, 92, 4)); },
         quantityCommand(2, QStringLiteral("d-1")), "order_line.discount_quantity_locked",
         "Het aantal van een korting ligt vast; geef een nieuwe korting."},
    };
    for (const auto& c : cases) {
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            SCOPED_TRACE(c.name);
            seedQuantity(d);
            c.setup(d);
            // Taken after the setup step, so that only changes made by the command itself can make
            // a difference.
            const QString before = orderTablesFingerprint(d);
            RecordingVoorraadBoeking stock;
            const auto result = runQuantity(d, c.command, stock);
            ASSERT_FALSE(result.isSuccess());
            EXPECT_EQ(result.error().code, c.code);
            EXPECT_EQ(result.error().message, c.message);
            EXPECT_TRUE(result.error().details.empty());
            EXPECT_EQ(orderTablesFingerprint(d), before);
            EXPECT_TRUE(stock.stemAfCalls.empty());
        });
    }
}

// The parked status would refuse both orders. What differs is how far the ownership gate gets
// first, which shows in the error code, the audit event and the owner afterwards.
TEST(ChangeLineQuantityCommandTest, TheOwnershipGateRunsBeforeTheStatusCheck) {
    struct Case {
        const char* name;
        std::optional<QString> owner;
        std::optional<QString> creator;
        QString code;
        QString eventType;
        std::optional<QString> ownerAfter;
    };
    // With neither owner nor creator the order is claimed for user-1, and only then does the
    // status refuse the command. With user-v as owner the gate itself refuses and the status is
    // never reported.
    const std::vector<Case> cases{
        {"a legacy order that is not open is claimed and then refused", std::nullopt, std::nullopt,
         "validation.invalid_status_transition", "order.ownership_legacy_claimed", QStringLiteral("user-1")},
        {"someone else's order is refused by the gate", QStringLiteral("user-v"), QStringLiteral("user-v"),
         "order.ownership.denied", "order.ownership.denied", QStringLiteral("user-v")},
    };
    for (const auto& c : cases) {
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            SCOPED_TRACE(c.name);
            seedQuantity(d);
            changeOrder(d, [&](auto& o) {
                o.ownerUserId = c.owner;
                o.createdByUserId = c.creator;
                o.status = QStringLiteral("parked");
            });
            RecordingVoorraadBoeking stock;
            const auto result = runQuantity(d, quantityCommand(2), stock);
            ASSERT_FALSE(result.isSuccess());
            EXPECT_EQ(result.error().code, c.code);
            // The claim outlives the refusal: the command fails, yet the new owner and the audit
            // event are still in the database.
            EXPECT_EQ(OrderFoundationRepository(d).findById(kLineOrder)->ownerUserId, c.ownerAfter);
            EXPECT_EQ(linesById(d).at(kProductLine).quantity, 1);
            const auto events = auditEventsOf(d);
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].type, c.eventType);
        });
    }
}

} // namespace change_line_quantity_command_test
