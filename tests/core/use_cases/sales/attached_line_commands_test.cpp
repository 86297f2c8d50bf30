#include "core/use_cases/sales/orders/attached_line_commands.h"
#include "core/use_cases/sales/orders/line_discounts.h"

#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "order_line_command_test_support.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace attached_line_commands_test {

using namespace venquil::testing;

namespace {

using SeedStep = std::function<void(AppDatabase&)>;
using Adjust = std::function<void(AddAttachedOrderLineCommand&)>;
using Kind = PosOrderAttachedLineKind;

// Rates of 21 % and 9 % including VAT and 21 % excluding it; an open order of the acting user with one
// product line: 1 × 1000 at 21 % including VAT (net 826, gross 1000).
void seedAttached(AppDatabase& d) {
    seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-21"), 2100));
    seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-9"), 900));
    seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-21-excl"), 2100, false));
    seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-9-excl"), 900, false));
    seedOrder(d, sampleOrder(kLineOrder, QStringLiteral("user-1"), QStringLiteral("user-1")));
    seedLine(d, seededProductLine(kProductLine, 1000, 1, 826, QStringLiteral("tax-21"), 2100));
}

void changeParent(AppDatabase& d, const std::function<void(OrderLineEntry&)>& edit) {
    OrderLineRepository lines(d);
    auto line = *lines.findById(kProductLine);
    edit(line);
    lines.update(line);
}

void changeOrder(AppDatabase& d, const std::function<void(OrderFoundationEntry&)>& edit) {
    OrderFoundationRepository orders(d);
    auto order = *orders.findById(kLineOrder);
    edit(order);
    orders.update(order);
}

// The product line as 1 × 1000 at 21 % excluding VAT (net 1000, gross 1210).
const SeedStep exclusiveParent = [](AppDatabase& d) {
    changeParent(d, [](OrderLineEntry& l) {
        l.taxRateId = QStringLiteral("tax-21-excl");
        l.totalCents = 1000;
    });
};

// The product line as 2 × 350 at 9 % including VAT (net 642).
const SeedStep twoAt350 = [](AppDatabase& d) {
    changeParent(d, [](OrderLineEntry& l) {
        l.taxRateId = QStringLiteral("tax-9");
        l.taxRatePercentBasisPoints = 900;
        l.unitPriceCents = 350;
        l.quantity = 2;
        l.totalCents = 642;
    });
};

// A discount line of `gross` under the product line at 21 % including VAT.
SeedStep existingDiscount(const QString& id, qint64 gross, qint64 net, int order = 1) {
    return [=](AppDatabase& d) {
        auto line = seededChildLine(id, kProductLine, QStringLiteral("discount"), 1, -gross, -net,
                                    QStringLiteral("tax-21"), 2100, order);
        line.priceDeltaCents = gross;
        seedLine(d, line);
    };
}

AddAttachedOrderLineCommand attachCommand(Kind kind, const QString& commandId = QStringLiteral("c-1"),
                                          const QString& lineId = QStringLiteral("line-a")) {
    AddAttachedOrderLineCommand command;
    command.metadata = metadataFor(commandId, salesCommandTime());
    command.lineId = lineId;
    command.orderId = kLineOrder;
    command.parentLineId = kProductLine;
    command.kind = kind;
    command.name = QStringLiteral("Korting");
    return command;
}

AddAttachedOrderLineCommand percentDiscount(double percent, const QString& commandId = QStringLiteral("c-1"),
                                            const QString& lineId = QStringLiteral("line-a")) {
    auto command = attachCommand(Kind::discountFromPercentOfParentGross, commandId, lineId);
    command.discountPercent = percent;
    return command;
}

AddAttachedOrderLineCommand grossDiscount(qint64 cents, const QString& commandId = QStringLiteral("c-1"),
                                          const QString& lineId = QStringLiteral("line-a")) {
    auto command = attachCommand(Kind::discountFromGrossCents, commandId, lineId);
    command.discountGrossCents = cents;
    return command;
}

// Audit ids stay unique over the several commands of one test.
CommandResult<QString> runAttach(AppDatabase& d, const AddAttachedOrderLineCommand& command) {
    static SequenceIdSource ids(QStringLiteral("event"));
    Bus bus(d);
    AddAttachedOrderLineCommandExecutor executor(d, ids);
    return bus.handler.run(command, executor, {.runInTransaction = true});
}

qint64 orderTotal(AppDatabase& d) {
    return OrderTotalsCalculator::instance()
        .calculate(OrderLineRepository(d).listAllByOrder(kLineOrder))
        .totalCents;
}

} // namespace

TEST(AttachedLineCommandsTest, StoresTheChildLine) {
    struct Case {
        const char* name;
        SeedStep setup;
        AddAttachedOrderLineCommand command;
        QString lineType;
        double quantity;
        qint64 unitPriceCents;
        std::optional<qint64> priceDeltaCents;
        qint64 totalCents;
        QString taxRateId;
        qint64 basisPoints;
        std::optional<QString> reasonCode;
        std::optional<QString> reasonText;
    };
    const SeedStep none = [](AppDatabase&) {};
    const auto withQuantity = [](AddAttachedOrderLineCommand command, double quantity) {
        command.quantity = quantity;
        return command;
    };
    auto representation = attachCommand(Kind::representation);
    representation.quantity = 1;
    representation.reasonCode = QStringLiteral("  rep-1 ");
    representation.reasonText = QStringLiteral(" Klant ");
    const QString stubCode = QStringLiteral("inventory.reporting.stub");
    const QString stubText = QStringLiteral("Voorraadrapportage: nog niet gekoppeld (stub).");
    const std::vector<Case> cases{
        {"10 % of 1000 gross: 100, net 83", none, percentDiscount(10), "discount", 1, -100, 100, -83,
         "tax-21", 2100, std::nullopt, std::nullopt},
        {"100 % takes the whole gross amount", none, percentDiscount(100), "discount", 1, -1000, 1000, -826,
         "tax-21", 2100, std::nullopt, std::nullopt},
        {"10 % after an earlier discount is still 10 % of the gross", existingDiscount("d-1", 100, 83),
         percentDiscount(10), "discount", 1, -100, 100, -83, "tax-21", 2100, std::nullopt, std::nullopt},
        {"95 % capped at the headroom", existingDiscount("d-1", 200, 165), percentDiscount(95), "discount", 1,
         -800, 800, -661, "tax-21", 2100, std::nullopt, std::nullopt},
        {"gross 250 exactly at the headroom", existingDiscount("d-1", 750, 620), grossDiscount(250),
         "discount", 1, -250, 250, -207, "tax-21", 2100, std::nullopt, std::nullopt},
        {"gross discount on an exclusive line is held as its net part", exclusiveParent, grossDiscount(100),
         "discount", 1, -100, 100, -83, "tax-21-excl", 2100, std::nullopt, std::nullopt},
        {"gross amount of an exclusive line is its net plus VAT", exclusiveParent, grossDiscount(1210),
         "discount", 1, -1210, 1210, -1000, "tax-21-excl", 2100, std::nullopt, std::nullopt},
        {"note stores quantity 1 and no amounts", none, withQuantity(attachCommand(Kind::note), 5), "note", 1,
         0, std::nullopt, 0, "tax-21", 2100, std::nullopt, std::nullopt},
        {"waste records the value with stub reasons", twoAt350, withQuantity(attachCommand(Kind::waste), 2),
         "waste", 2, 0, 700, 0, "tax-9", 900, stubCode, stubText},
        {"own use of an exclusive line is valued gross", exclusiveParent,
         withQuantity(attachCommand(Kind::ownUse), 1), "own_use", 1, 0, 1210, 0, "tax-21-excl", 2100,
         stubCode, stubText},
        {"representation keeps trimmed reasons", none, representation, "representation", 1, 0, 1000, 0,
         "tax-21", 2100, QStringLiteral("rep-1"), QStringLiteral("Klant")},
    };
    for (const auto& c : cases) {
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            SCOPED_TRACE(c.name);
            seedAttached(d);
            c.setup(d);
            const OrderLineEntry parentBefore = *OrderLineRepository(d).findById(kProductLine);
            const auto result = runAttach(d, c.command);
            ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
            EXPECT_EQ(result.value(), QStringLiteral("line-a"));

            OrderLineEntry expected;
            expected.id = QStringLiteral("line-a");
            expected.tenantId = kSalesTenant;
            expected.locationId = kSalesLocation;
            expected.orderId = kLineOrder;
            expected.parentOrderLineId = kProductLine;
            expected.lineType = c.lineType;
            expected.name = c.command.name;
            expected.quantity = c.quantity;
            expected.unitPriceCents = c.unitPriceCents;
            expected.priceDeltaCents = c.priceDeltaCents;
            expected.totalCents = c.totalCents;
            expected.taxRateId = c.taxRateId;
            expected.taxRatePercentBasisPoints = c.basisPoints;
            expected.revenueGroupId = QStringLiteral("rg-1");
            expected.reasonCode = c.reasonCode;
            expected.reasonText = c.reasonText;
            expected.version = 1;
            expected.createdAt = salesCommandTime();
            expected.updatedAt = salesCommandTime();
            EXPECT_EQ(OrderLineRepository(d).findById(QStringLiteral("line-a")), expected);

            // A reason line takes the product line's price away; other kinds leave it alone.
            OrderLineEntry parentAfter = parentBefore;
            if (c.reasonCode) {
                parentAfter.unitPriceCents = 0;
                parentAfter.totalCents = 0;
                parentAfter.version += 1;
                parentAfter.updatedAt = salesCommandTime();
            }
            EXPECT_EQ(OrderLineRepository(d).findById(kProductLine), parentAfter);

            const auto events = auditEventsOf(d);
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].type, QStringLiteral("order_line.attached"));
            EXPECT_EQ(events[0].payload["snapshot"]["attachKind"], Json(toString(c.command.kind)));
            EXPECT_EQ(events[0].payload["snapshot"]["totalCents"], Json(c.totalCents));
        });
    }
}

TEST(AttachedLineCommandsTest, AuditEventCarriesTheSnapshot) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        seedAttached(d);
        ASSERT_TRUE(runAttach(d, percentDiscount(10)).isSuccess());
        const auto events = auditEventsOf(d);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].actorId, std::nullopt);
        EXPECT_EQ(events[0].occurredAt, salesCommandTime());
        const Json expected = {{"entityType", "order_line"},
                               {"entityId", "line-a"},
                               {"tenantId", "tenant-1"},
                               {"locationId", "loc-1"},
                               {"commandId", "c-1"},
                               {"sourceDeviceId", "device-1"},
                               {"snapshot",
                                {{"orderId", "o-1"},
                                 {"parentOrderLineId", "line-p"},
                                 {"lineType", "discount"},
                                 {"attachKind", "discountFromPercentOfParentGross"},
                                 {"name", "Korting"},
                                 {"quantity", 1.0},
                                 {"unitPriceCents", -100},
                                 {"taxPriceIncludesTax", true},
                                 {"priceDeltaCents", 100},
                                 {"totalCents", -83},
                                 {"taxRatePercentBasisPoints", 2100},
                                 {"reasonCode", nullptr},
                                 {"reasonText", nullptr}}}};
        EXPECT_EQ(events[0].payload, expected) << events[0].payload.dump();
    });
}

TEST(AttachedLineCommandsTest, DiscountsTakeFromTheHeadroomUntilNothingIsLeft) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        seedAttached(d);
        struct Step {
            AddAttachedOrderLineCommand command;
            std::optional<qint64> discount; // none: refused with the message
            QString message;
        };
        const std::vector<Step> steps{
            {percentDiscount(10, "c-1", "d-1"), 100, {}},
            {percentDiscount(10, "c-2", "d-2"), 100, {}},
            {grossDiscount(801, "c-3", "d-3"), std::nullopt,
             "Korting is groter dan resterend bedrag op deze regel (max €8.00 bruto)."},
            {percentDiscount(95, "c-4", "d-4"), 800, {}},
            {percentDiscount(10, "c-5", "d-5"), std::nullopt, "Geen resterend kortingsbedrag op deze regel."},
            {grossDiscount(1, "c-6", "d-6"), std::nullopt,
             "Korting is groter dan resterend bedrag op deze regel (max €0.00 bruto)."},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.command.metadata.commandId.toStdString());
            const auto result = runAttach(d, step.command);
            if (step.discount) {
                ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
                EXPECT_EQ(OrderLineRepository(d).findById(step.command.lineId)->priceDeltaCents,
                          step.discount);
            } else {
                ASSERT_FALSE(result.isSuccess());
                EXPECT_EQ(result.error().code, QStringLiteral("validation.invalid_amount"));
                EXPECT_EQ(result.error().message, step.message);
            }
        }
        EXPECT_EQ(orderTotal(d), 0);
    });
}

TEST(AttachedLineCommandsTest, TheCustomersTotalDropsByExactlyTheDiscount) {
    struct Case {
        const char* name;
        SeedStep setup;
        qint64 grossBefore;
        std::vector<qint64> discounts;
    };
    const std::vector<Case> cases{
        {"21 % including VAT", [](AppDatabase&) {}, 1000, {1, 3, 100, 333, 563}},
        {"21 % excluding VAT", exclusiveParent, 1210, {1, 3, 100, 333, 773}},
        {"9 % including VAT, 2 × 350", twoAt350, 700, {7, 99, 594}},
    };
    for (const auto& c : cases) {
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            SCOPED_TRACE(c.name);
            seedAttached(d);
            c.setup(d);
            qint64 expected = c.grossBefore;
            EXPECT_EQ(orderTotal(d), expected);
            int n = 0;
            for (qint64 discount : c.discounts) {
                ++n;
                const auto result = runAttach(
                    d, grossDiscount(discount, QStringLiteral("c-%1").arg(n), QStringLiteral("d-%1").arg(n)));
                ASSERT_TRUE(result.isSuccess()) << discount << ": " << result.error().message.toStdString();
                expected -= discount;
                EXPECT_EQ(orderTotal(d), expected) << "after a discount of " << discount;
            }
            EXPECT_EQ(expected, 0);
        });
    }
}

TEST(AttachedLineCommandsTest, ADiscountLineTakesOffExactlyItsAmountWhereALineCanHoldIt) {
    struct Case {
        qint64 discount;
        qint64 basisPoints;
        DiscountLineAmounts expected;
    };
    const std::vector<Case> cases{
        {100, 2100, {100, -100, -83}},
        {3, 2100, {3, -3, -2}},
        {1, 2100, {1, -1, -1}},
        {700, 900, {700, -700, -642}},
        {100, 0, {100, -100, -100}},
        // 6 cents at 9 %: no VAT inside 6, but 1 cent on a net 6, so the line would take 7.
        {6, 900, {5, -5, -5}},
    };
    for (const auto& c : cases) {
        const DiscountLineAmounts amounts = discountLineAmounts(c.discount, c.basisPoints);
        EXPECT_EQ(amounts.grossCents, c.expected.grossCents) << c.discount << " at " << c.basisPoints;
        EXPECT_EQ(amounts.unitPriceCents, c.expected.unitPriceCents) << c.discount << " at " << c.basisPoints;
        EXPECT_EQ(amounts.totalCents, c.expected.totalCents) << c.discount << " at " << c.basisPoints;
    }
}

TEST(AttachedLineCommandsTest, ADiscountNoLineCanHoldExactlyTakesOneCentLessNeverMore) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        seedAttached(d);
        changeParent(d, [](OrderLineEntry& l) {
            l.taxRateId = QStringLiteral("tax-9-excl");
            l.taxRatePercentBasisPoints = 900;
            l.totalCents = 1000;
        });
        EXPECT_EQ(orderTotal(d), 1090);
        ASSERT_TRUE(runAttach(d, grossDiscount(6)).isSuccess());
        const auto line = *OrderLineRepository(d).findById(QStringLiteral("line-a"));
        EXPECT_EQ(line.priceDeltaCents, 5);
        EXPECT_EQ(line.unitPriceCents, -5);
        EXPECT_EQ(orderTotal(d), 1085);
    });
}

TEST(AttachedLineCommandsTest, AReasonLineRemovesTheDiscountsOfItsLine) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        seedAttached(d);
        ASSERT_TRUE(runAttach(d, percentDiscount(10, "c-1", "d-1")).isSuccess());
        auto waste = attachCommand(Kind::waste, QStringLiteral("c-2"), QStringLiteral("line-w"));
        waste.quantity = 1;
        ASSERT_TRUE(runAttach(d, waste).isSuccess());

        const auto discount = *OrderLineRepository(d).findById(QStringLiteral("d-1"));
        EXPECT_EQ(discount.deletedAt, salesCommandTime());
        EXPECT_EQ(discount.version, 2);
        EXPECT_EQ(OrderLineRepository(d).findById(QStringLiteral("line-w"))->priceDeltaCents, 1000);
        EXPECT_EQ(orderTotal(d), 0);
        const auto events = auditEventsOf(d);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1].payload["snapshot"]["cappedDiscounts"],
                  (Json::array({{{"lineId", "d-1"}, {"discountGrossCents", 0}, {"removed", true}}})));
    });
}

TEST(AttachedLineCommandsTest, RefusesAndWritesNothing) {
    struct Case {
        const char* name;
        SeedStep setup;
        AddAttachedOrderLineCommand command;
        QString code;
        QString message;
    };
    const SeedStep none = [](AppDatabase&) {};
    const auto adjusted = [](AddAttachedOrderLineCommand command,
                             const std::function<void(AddAttachedOrderLineCommand&)>& edit) {
        edit(command);
        return command;
    };
    const auto note = attachCommand(Kind::note);
    const std::vector<Case> cases{
        {"no seller", none,
         adjusted(note,
                  [](auto& c) {
                      c.metadata.actorUserId = std::nullopt;
                      c.metadata.actorIsSystemOwner = false;
                  }),
         "seller_required", "Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden."},
        {"blank name", none, adjusted(note, [](auto& c) { c.name = QString(); }), "validation.required",
         "Order line name is required."},
        {"order missing", none, adjusted(note, [](auto& c) { c.orderId = QStringLiteral("o-none"); }),
         "validation.related_record_not_found", "Bon niet gevonden."},
        {"order deleted",
         [](AppDatabase& d) { changeOrder(d, [](auto& o) { o.deletedAt = salesCommandTime(); }); }, note,
         "validation.related_record_inactive", "Deze bon is verwijderd."},
        {"order finalized",
         [](AppDatabase& d) { changeOrder(d, [](auto& o) { o.status = QStringLiteral("finalized"); }); },
         note, "validation.invalid_state", "Deze bon is niet meer open; er kunnen geen regels meer bij."},
        {"parent missing", none,
         adjusted(note, [](auto& c) { c.parentLineId = QStringLiteral("line-none"); }),
         "validation.related_record_not_found", "Parent order line not found."},
        {"parent of another order",
         [](AppDatabase& d) {
             seedOrder(
                 d, sampleOrder(QStringLiteral("o-2"), QStringLiteral("user-1"), QStringLiteral("user-1")));
             auto other =
                 seededProductLine(QStringLiteral("line-x"), 1000, 1, 826, QStringLiteral("tax-21"), 2100);
             other.orderId = QStringLiteral("o-2");
             seedLine(d, other);
         },
         adjusted(note, [](auto& c) { c.parentLineId = QStringLiteral("line-x"); }),
         "validation.invalid_state", "Parent line must belong to same order."},
        {"parent deleted",
         [](AppDatabase& d) { changeParent(d, [](auto& l) { l.deletedAt = salesCommandTime(); }); }, note,
         "validation.related_record_inactive", "Parent order line is inactive."},
        {"discount on an option line",
         [](AppDatabase& d) {
             seedLine(d, seededChildLine(QStringLiteral("line-m"), kProductLine, QStringLiteral("modifier"),
                                         1, 50, 41, QStringLiteral("tax-21"), 2100));
         },
         adjusted(percentDiscount(10), [](auto& c) { c.parentLineId = QStringLiteral("line-m"); }),
         "validation.invalid_state", "Alleen productregels ondersteunen deze actie."},
        {"discount on a deposit article line",
         [](AppDatabase& d) {
             auto deposit =
                 seededProductLine(QStringLiteral("line-d"), -150, 1, -150, QStringLiteral("tax-21"), 0);
             deposit.lineType = QStringLiteral("deposit");
             seedLine(d, deposit);
         },
         adjusted(percentDiscount(10), [](auto& c) { c.parentLineId = QStringLiteral("line-d"); }),
         "validation.invalid_state", "Alleen productregels ondersteunen deze actie."},
        {"parent without rate",
         [](AppDatabase& d) { changeParent(d, [](auto& l) { l.taxRateId = QString(); }); }, note,
         "validation.invalid_state", "Parentregel mist BTW-tarief."},
        {"parent's rate missing",
         [](AppDatabase& d) { changeParent(d, [](auto& l) { l.taxRateId = QStringLiteral("tax-none"); }); },
         note, "validation.related_record_not_found", "BTW-tarief niet gevonden."},
        {"parent's rate deleted",
         [](AppDatabase& d) {
             TaxRateRepository rates(d);
             auto rate = *rates.findById(QStringLiteral("tax-21"));
             rate.deletedAt = salesCommandTime();
             rates.update(rate);
         },
         note, "validation.related_record_inactive", "BTW-tarief is inactief."},
        {"percentage missing", none, attachCommand(Kind::discountFromPercentOfParentGross),
         "validation.invalid_amount", "Kortingpercentage moet tussen 0 en 100 liggen."},
        {"percentage 0", none, percentDiscount(0), "validation.invalid_amount",
         "Kortingpercentage moet tussen 0 en 100 liggen."},
        {"percentage 100.5", none, percentDiscount(100.5), "validation.invalid_amount",
         "Kortingpercentage moet tussen 0 en 100 liggen."},
        {"percentage not a number", none, percentDiscount(std::nan("")), "validation.invalid_amount",
         "Kortingpercentage moet tussen 0 en 100 liggen."},
        {"percentage giving less than a cent", none, percentDiscount(0.04), "validation.invalid_amount",
         "Berekende korting is €0."},
        {"percentage without headroom", existingDiscount("d-1", 1000, 826), percentDiscount(10),
         "validation.invalid_amount", "Geen resterend kortingsbedrag op deze regel."},
        {"percentage of a return line",
         [](AppDatabase& d) {
             changeParent(d, [](auto& l) {
                 l.quantity = -1;
                 l.totalCents = -826;
             });
         },
         percentDiscount(10), "validation.invalid_amount", "Berekende korting is €0."},
        {"gross amount missing", none, attachCommand(Kind::discountFromGrossCents),
         "validation.invalid_amount", "Korting (bruto) moet > €0 zijn."},
        {"gross amount 0", none, grossDiscount(0), "validation.invalid_amount",
         "Korting (bruto) moet > €0 zijn."},
        {"gross amount above the headroom", existingDiscount("d-1", 100, 83), grossDiscount(901),
         "validation.invalid_amount",
         "Korting is groter dan resterend bedrag op deze regel (max €9.00 bruto)."},
        {"reason line with quantity 0", none,
         adjusted(attachCommand(Kind::waste), [](auto& c) { c.quantity = 0; }), "validation.invalid_amount",
         "Quantity must be > 0."},
        {"reason line with a negative quantity", none,
         adjusted(attachCommand(Kind::ownUse), [](auto& c) { c.quantity = -1; }), "validation.invalid_amount",
         "Quantity must be > 0."},
    };
    for (const auto& c : cases) {
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            SCOPED_TRACE(c.name);
            seedAttached(d);
            c.setup(d);
            const QString before = orderTablesFingerprint(d);
            const auto result = runAttach(d, c.command);
            ASSERT_FALSE(result.isSuccess());
            EXPECT_EQ(result.error().code, c.code);
            EXPECT_EQ(result.error().message, c.message);
            EXPECT_TRUE(result.error().details.empty());
            EXPECT_EQ(orderTablesFingerprint(d), before);
        });
    }
}

TEST(AttachedLineCommandsTest, OwnershipIsCheckedBeforeTheParentLine) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        seedAttached(d);
        changeOrder(d, [](auto& o) {
            o.ownerUserId = std::nullopt;
            o.createdByUserId = QStringLiteral("user-v");
        });
        auto command = percentDiscount(10);
        command.parentLineId = QStringLiteral("line-none");
        const auto result = runAttach(d, command);
        ASSERT_FALSE(result.isSuccess());
        EXPECT_EQ(result.error().code, QStringLiteral("order.ownership.denied"));
        EXPECT_EQ(linesById(d).size(), 1u);
        const auto events = auditEventsOf(d);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, QStringLiteral("order.ownership.denied"));
    });
}

} // namespace attached_line_commands_test
