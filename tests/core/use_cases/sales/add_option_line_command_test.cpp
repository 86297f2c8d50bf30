#include "core/use_cases/sales/orders/add_option_line_command.h"

#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "order_line_command_test_support.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace add_option_line_command_test {

using namespace venquil::testing;

namespace {

using SeedStep = std::function<void(AppDatabase&)>;
using Adjust = std::function<void(AddModifierToOrderCommand&)>;

ProductEntry productWith(const QString& id, const QString& name, const QString& type, const QString& role,
                         const QString& taxRateId, const QString& revenueGroupId) {
    ProductEntry product = sampleProduct(id, name);
    product.productType = type;
    product.productRole = role;
    product.taxRateId = taxRateId;
    product.revenueGroupId = revenueGroupId;
    return product;
}

// Rates of 9 % and 21 % including VAT and 21 % excluding it; a sauce (condiment), a deposit article and a
// normal product; an open order of the acting user with a product line of the given quantity at 9 %.
void seedOptions(AppDatabase& d, double parentQuantity) {
    seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-9"), 900));
    seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-21"), 2100));
    seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-21-excl"), 2100, false));
    seedProduct(d,
                productWith(QStringLiteral("p-saus"), QStringLiteral("Mayonaise"), QStringLiteral("normal"),
                            QStringLiteral("condiment"), QStringLiteral("tax-21"), QStringLiteral("rg-2")));
    seedProduct(d, productWith(QStringLiteral("p-statiegeld"), QStringLiteral("Statiegeld fles"),
                               QStringLiteral("deposit"), QStringLiteral("hidden"), QStringLiteral("tax-21"),
                               QStringLiteral("rg-2")));
    seedProduct(d, productWith(QStringLiteral("p-normal"), QStringLiteral("Tosti"), QStringLiteral("normal"),
                               QStringLiteral("normal"), QStringLiteral("tax-21"), QStringLiteral("rg-2")));
    seedOrder(d, sampleOrder(kLineOrder, QStringLiteral("user-1"), QStringLiteral("user-1")));
    seedLine(d, seededProductLine(kProductLine, 350, parentQuantity, 642, QStringLiteral("tax-9"), 900));
}

AddModifierToOrderCommand optionCommand(double quantity = 2) {
    AddModifierToOrderCommand command;
    command.metadata = metadataFor(QStringLiteral("c-1"), salesCommandTime());
    command.lineId = QStringLiteral("line-o");
    command.orderId = kLineOrder;
    command.parentLineId = kProductLine;
    command.name = QStringLiteral("Extra kaas");
    command.quantity = quantity;
    command.priceDeltaCents = 50;
    return command;
}

CommandResult<QString> runOption(AppDatabase& d, const AddModifierToOrderCommand& command) {
    return runOrderCommand<AddModifierToOrderCommandExecutor>(d, command);
}

template <typename Entry, typename Repository>
void change(AppDatabase& d, const QString& id, const std::function<void(Entry&)>& edit) {
    Repository repository(d);
    auto entry = *repository.findById(id);
    edit(entry);
    repository.update(entry);
}

void changeOrder(AppDatabase& d, const std::function<void(OrderFoundationEntry&)>& edit) {
    change<OrderFoundationEntry, OrderFoundationRepository>(d, kLineOrder, edit);
}
void changeParent(AppDatabase& d, const std::function<void(OrderLineEntry&)>& edit) {
    change<OrderLineEntry, OrderLineRepository>(d, kProductLine, edit);
}

} // namespace

TEST(AddOptionLineCommandTest, HangsTheOptionUnderItsProductLineWithTheSameQuantity) {
    struct Case {
        const char* name;
        double parentQuantity;
        Adjust adjust;
        QString lineType;
        QString lineName;
        double quantity;
        qint64 totalCents;
        std::optional<QString> productId;
        std::optional<QString> taxRateId;
        std::optional<qint64> basisPoints;
        std::optional<QString> revenueGroupId;
    };
    const Adjust none = [](auto&) {};
    const std::vector<Case> cases{
        {"takes the parent's rate and group: 100 minus VAT 8", 2, none, "modifier", "Extra kaas", 2, 92,
         std::nullopt, QStringLiteral("tax-9"), 900, QStringLiteral("rg-1")},
        {"own rate and group of the command", 2,
         [](auto& c) {
             c.taxRateId = QStringLiteral("tax-21-excl");
             c.revenueGroupId = QStringLiteral("rg-3");
         },
         "modifier", "Extra kaas", 2, 100, std::nullopt, QStringLiteral("tax-21-excl"), 2100,
         QStringLiteral("rg-3")},
        {"option product gives name, rate and group", 2,
         [](auto& c) {
             c.modifierProductId = QStringLiteral("p-saus");
             c.taxRateId = QStringLiteral("tax-9");
         },
         "modifier", "Mayonaise", 2, 83, QStringLiteral("p-saus"), QStringLiteral("tax-21"), 2100,
         QStringLiteral("rg-2")},
        {"deposit product becomes a deposit line without VAT", 6,
         [](auto& c) {
             c.quantity = 6;
             c.priceDeltaCents = 15;
             c.modifierProductId = QStringLiteral("p-statiegeld");
         },
         "deposit", "Statiegeld fles", 6, 90, QStringLiteral("p-statiegeld"), std::nullopt, std::nullopt,
         std::nullopt},
        {"return option under a return line", -2, [](auto& c) { c.isReturn = true; }, "modifier",
         "Extra kaas", -2, -92, std::nullopt, QStringLiteral("tax-9"), 900, QStringLiteral("rg-1")},
        {"return deposit is negative", -3,
         [](auto& c) {
             c.isReturn = true;
             c.quantity = 3;
             c.priceDeltaCents = 15;
             c.modifierProductId = QStringLiteral("p-statiegeld");
         },
         "deposit", "Statiegeld fles", -3, -45, QStringLiteral("p-statiegeld"), std::nullopt, std::nullopt,
         std::nullopt},
        {"quantity within 1e-9 of the parent's", 2, [](auto& c) { c.quantity = 2 + 1e-10; }, "modifier",
         "Extra kaas", 2 + 1e-10, 92, std::nullopt, QStringLiteral("tax-9"), 900, QStringLiteral("rg-1")},
        {"free option", 2, [](auto& c) { c.priceDeltaCents = 0; }, "modifier", "Extra kaas", 2, 0,
         std::nullopt, QStringLiteral("tax-9"), 900, QStringLiteral("rg-1")},
    };
    for (const auto& c : cases) {
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            SCOPED_TRACE(c.name);
            seedOptions(d, c.parentQuantity);
            auto command = optionCommand();
            command.appliedProductPriceId = QStringLiteral("pp-9");
            command.appliedPriceType = QStringLiteral("webshop");
            c.adjust(command);
            const auto result = runOption(d, command);
            ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
            EXPECT_EQ(result.value(), QStringLiteral("line-o"));

            OrderLineEntry expected;
            expected.id = QStringLiteral("line-o");
            expected.tenantId = kSalesTenant;
            expected.locationId = kSalesLocation;
            expected.orderId = kLineOrder;
            expected.parentOrderLineId = kProductLine;
            expected.productId = c.productId;
            expected.lineType = c.lineType;
            expected.name = c.lineName;
            expected.quantity = c.quantity;
            expected.unitPriceCents = command.priceDeltaCents;
            expected.priceDeltaCents = command.priceDeltaCents;
            expected.totalCents = c.totalCents;
            expected.taxRateId = c.taxRateId;
            expected.taxRatePercentBasisPoints = c.basisPoints;
            expected.revenueGroupId = c.revenueGroupId;
            expected.appliedProductPriceId = QStringLiteral("pp-9");
            expected.appliedPriceType = QStringLiteral("webshop");
            expected.version = 1;
            expected.createdAt = salesCommandTime();
            expected.updatedAt = salesCommandTime();
            EXPECT_EQ(OrderLineRepository(d).findById(QStringLiteral("line-o")), expected);

            const auto events = auditEventsOf(d);
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].type, QStringLiteral("order_line.modifier_added"));
            EXPECT_EQ(events[0].payload["snapshot"]["lineType"], Json(c.lineType));
            EXPECT_EQ(events[0].payload["snapshot"]["totalCents"], Json(c.totalCents));
        });
    }
}

TEST(AddOptionLineCommandTest, AuditEventsCarryTheirSnapshots) {
    struct Case {
        const char* name;
        Adjust adjust;
        Json snapshot;
    };
    const std::vector<Case> cases{
        {"option", [](auto&) {},
         Json{{"orderId", "o-1"},
              {"parentOrderLineId", "line-p"},
              {"lineType", "modifier"},
              {"name", "Extra kaas"},
              {"quantity", 2.0},
              {"unitPriceCents", 50},
              {"catalogUnitPriceCents", 50},
              {"taxPriceIncludesTax", true},
              {"taxRatePercentBasisPoints", 900},
              {"productId", nullptr},
              {"appliedProductPriceId", nullptr},
              {"appliedPriceType", nullptr},
              {"priceDeltaCents", 50},
              {"totalCents", 92}}},
        {"deposit",
         [](auto& c) {
             c.priceDeltaCents = 15;
             c.modifierProductId = QStringLiteral("p-statiegeld");
         },
         Json{{"orderId", "o-1"},
              {"parentOrderLineId", "line-p"},
              {"lineType", "deposit"},
              {"name", "Statiegeld fles"},
              {"quantity", 2.0},
              {"unitPriceCents", 15},
              {"productId", "p-statiegeld"},
              {"priceDeltaCents", 15},
              {"totalCents", 30}}},
    };
    for (const auto& c : cases) {
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            SCOPED_TRACE(c.name);
            seedOptions(d, 2);
            auto command = optionCommand();
            c.adjust(command);
            ASSERT_TRUE(runOption(d, command).isSuccess());
            const auto events = auditEventsOf(d);
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].actorId, std::nullopt);
            EXPECT_EQ(events[0].occurredAt, salesCommandTime());
            const Json expected = {{"entityType", "order_line"}, {"entityId", "line-o"},
                                   {"tenantId", "tenant-1"},     {"locationId", "loc-1"},
                                   {"commandId", "c-1"},         {"sourceDeviceId", "device-1"},
                                   {"snapshot", c.snapshot}};
            EXPECT_EQ(events[0].payload, expected) << events[0].payload.dump();
        });
    }
}

TEST(AddOptionLineCommandTest, RefusesAndWritesNothing) {
    struct Case {
        const char* name;
        SeedStep setup;
        Adjust adjust;
        QString code;
        QString message;
    };
    const SeedStep none = [](AppDatabase&) {};
    const auto parentQuantity = [](double quantity) {
        return [quantity](AppDatabase& d) {
            changeParent(d, [&](OrderLineEntry& l) { l.quantity = quantity; });
        };
    };
    const std::vector<Case> cases{
        {"no seller", none,
         [](auto& c) {
             c.metadata.actorUserId = std::nullopt;
             c.metadata.actorIsSystemOwner = false;
         },
         "seller_required", "Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden."},
        {"quantity 0", none, [](auto& c) { c.quantity = 0; }, "validation.invalid_amount",
         "Quantity must be > 0."},
        {"return quantity 0", none,
         [](auto& c) {
             c.quantity = 0;
             c.isReturn = true;
         },
         "validation.invalid_amount", "Return quantity must be negative."},
        {"blank name", none, [](auto& c) { c.name = QStringLiteral("  "); }, "validation.required",
         "Order line name is required."},
        {"negative price delta", none, [](auto& c) { c.priceDeltaCents = -1; }, "validation.invalid_amount",
         "priceDeltaCents must be >= 0."},
        {"order missing", none, [](auto& c) { c.orderId = QStringLiteral("o-none"); },
         "validation.related_record_not_found", "Bon niet gevonden."},
        {"order deleted",
         [](AppDatabase& d) { changeOrder(d, [](auto& o) { o.deletedAt = salesCommandTime(); }); },
         [](auto&) {}, "validation.related_record_inactive", "Deze bon is verwijderd."},
        {"order parked",
         [](AppDatabase& d) { changeOrder(d, [](auto& o) { o.status = QStringLiteral("parked"); }); },
         [](auto&) {}, "validation.invalid_state",
         "Deze bon is niet meer open; er kunnen geen opties meer bij."},
        {"parent missing", none, [](auto& c) { c.parentLineId = QStringLiteral("line-none"); },
         "validation.related_record_not_found", "Hoofdartikel voor deze optie niet gevonden."},
        {"parent of another order",
         [](AppDatabase& d) {
             seedOrder(
                 d, sampleOrder(QStringLiteral("o-2"), QStringLiteral("user-1"), QStringLiteral("user-1")));
             auto other =
                 seededProductLine(QStringLiteral("line-x"), 350, 2, 642, QStringLiteral("tax-9"), 900);
             other.orderId = QStringLiteral("o-2");
             seedLine(d, other);
         },
         [](auto& c) { c.parentLineId = QStringLiteral("line-x"); }, "validation.invalid_state",
         "Hoofdartikel voor deze optie hoort bij een andere bon."},
        {"parent deleted",
         [](AppDatabase& d) { changeParent(d, [](auto& l) { l.deletedAt = salesCommandTime(); }); },
         [](auto&) {}, "validation.related_record_inactive",
         "Hoofdartikel voor deze optie staat niet meer op de bon."},
        {"quantity differs from the parent's", none, [](auto& c) { c.quantity = 3; },
         "validation.invalid_state",
         "Aantal van deze optie (3) moet gelijk zijn aan het aantal van \"Cola\" (2)."},
        {"fractional parent quantity", parentQuantity(1.5), [](auto& c) { c.quantity = 1; },
         "validation.invalid_state",
         "Aantal van deze optie (1) moet gelijk zijn aan het aantal van \"Cola\" (1.500)."},
        {"return option under a sale line", none, [](auto& c) { c.isReturn = true; },
         "validation.invalid_state",
         "Aantal van deze optie (-2) moet gelijk zijn aan het aantal van \"Cola\" (2)."},
        {"option product missing", none, [](auto& c) { c.modifierProductId = QStringLiteral("p-none"); },
         "validation.related_record_not_found", "Condimentproduct niet gevonden."},
        {"option product inactive",
         [](AppDatabase& d) {
             change<ProductEntry, ProductRepository>(d, QStringLiteral("p-saus"),
                                                     [](auto& p) { p.isActive = false; });
         },
         [](auto& c) { c.modifierProductId = QStringLiteral("p-saus"); },
         "validation.related_record_inactive", "Condimentproduct is inactief."},
        {"option product deleted",
         [](AppDatabase& d) {
             change<ProductEntry, ProductRepository>(d, QStringLiteral("p-saus"),
                                                     [](auto& p) { p.deletedAt = salesCommandTime(); });
         },
         [](auto& c) { c.modifierProductId = QStringLiteral("p-saus"); },
         "validation.related_record_inactive", "Condimentproduct is inactief."},
        {"option product of role normal", none,
         [](auto& c) { c.modifierProductId = QStringLiteral("p-normal"); }, "validation.invalid_state",
         "Alleen producten met rol condiment, both of hidden mogen als condiment gekoppeld worden (nu: "
         "normal)."},
        {"no rate anywhere",
         [](AppDatabase& d) { changeParent(d, [](auto& l) { l.taxRateId = std::nullopt; }); }, [](auto&) {},
         "validation.invalid_state",
         "Modifier heeft een BTW-tarief nodig (ontbreekt op bovenliggende regel)."},
        {"empty rate of the command is not replaced", none, [](auto& c) { c.taxRateId = QString(); },
         "validation.invalid_state",
         "Modifier heeft een BTW-tarief nodig (ontbreekt op bovenliggende regel)."},
        {"rate missing", none, [](auto& c) { c.taxRateId = QStringLiteral("tax-none"); },
         "validation.related_record_not_found", "BTW-tarief niet gevonden."},
        {"rate inactive",
         [](AppDatabase& d) {
             change<TaxRateEntry, TaxRateRepository>(d, QStringLiteral("tax-9"),
                                                     [](auto& r) { r.isActive = false; });
         },
         [](auto&) {}, "validation.related_record_inactive", "BTW-tarief is inactief."},
    };
    for (const auto& c : cases) {
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            SCOPED_TRACE(c.name);
            seedOptions(d, 2);
            c.setup(d);
            auto command = optionCommand();
            c.adjust(command);
            const QString before = orderTablesFingerprint(d);
            const auto result = runOption(d, command);
            ASSERT_FALSE(result.isSuccess());
            EXPECT_EQ(result.error().code, c.code);
            EXPECT_EQ(result.error().message, c.message);
            EXPECT_TRUE(result.error().details.empty());
            EXPECT_EQ(orderTablesFingerprint(d), before);
        });
    }
}

TEST(AddOptionLineCommandTest, OwnershipIsCheckedBeforeTheParentLine) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        seedOptions(d, 2);
        changeOrder(d, [](auto& o) {
            o.ownerUserId = QStringLiteral("user-v");
            o.createdByUserId = QStringLiteral("user-v");
        });
        auto command = optionCommand();
        command.parentLineId = QStringLiteral("line-none");
        const auto result = runOption(d, command);
        ASSERT_FALSE(result.isSuccess());
        EXPECT_EQ(result.error().code, QStringLiteral("order.ownership.denied"));
        EXPECT_EQ(result.error().message, QStringLiteral("Geen rechten op deze bon."));
        EXPECT_EQ(linesById(d).size(), 1u);
        const auto events = auditEventsOf(d);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, QStringLiteral("order.ownership.denied"));
    });
}

TEST(AddOptionLineCommandTest, FormatsQuantitiesForMessages) {
    const std::vector<std::pair<double, QString>> cases{
        {2.0, "2"}, {2.0 + 1e-10, "2"}, {1.5, "1.500"}, {-2.0, "-2"}, {0.3333, "0.333"}};
    for (const auto& [quantity, text] : cases)
        EXPECT_EQ(formatModifierQuantity(quantity), text) << quantity;
}

} // namespace add_option_line_command_test
