#include "core/use_cases/sales/orders/add_product_to_order_command.h"

#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace venquil;

namespace add_product_to_order_command_test {

using namespace venquil::testing;

namespace {

using SeedStep = std::function<void(AppDatabase&)>;
using Adjust = std::function<void(AddProductToOrderCommand&)>;

const QString kProduct = QStringLiteral("p-cola");
const QString kOrder = QStringLiteral("o-1");

// Cola at 250 (default) and 200 (member), 21 % including VAT, on an open order of the acting user.
void seedSale(AppDatabase& d) {
    seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-21")));
    seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-21-excl"), 2100, false));
    seedProduct(d, sampleProduct(kProduct));
    seedPrice(d,
              samplePrice(QStringLiteral("price-default"), kProduct, QStringLiteral("default"), 250, true));
    seedPrice(d, samplePrice(QStringLiteral("price-member"), kProduct, QStringLiteral("member"), 200, false));
    seedOrder(d, sampleOrder(kOrder, QStringLiteral("user-1"), QStringLiteral("user-1")));
}

AddProductToOrderCommand addCommand(const QString& commandId = QStringLiteral("c-1")) {
    AddProductToOrderCommand command;
    command.metadata = metadataFor(commandId, salesCommandTime());
    command.lineId = QStringLiteral("line-1");
    command.orderId = kOrder;
    command.productId = kProduct;
    command.name = QStringLiteral("Cola");
    command.quantity = 1.0;
    return command;
}

void changeProduct(AppDatabase& d, const std::function<void(ProductEntry&)>& change) {
    ProductRepository products(d);
    auto product = *products.findById(kProduct);
    change(product);
    products.update(product);
}

void changeOrder(AppDatabase& d, const std::function<void(OrderFoundationEntry&)>& change) {
    OrderFoundationRepository orders(d);
    auto order = *orders.findById(kOrder);
    change(order);
    orders.update(order);
}

// A deposit article with one default price row.
SeedStep depositArticle(qint64 priceCents) {
    return [priceCents](AppDatabase& d) {
        ProductEntry deposit = sampleProduct(QStringLiteral("p-deposit"), QStringLiteral("Statiegeld"));
        deposit.productType = QStringLiteral("deposit");
        deposit.taxRateId = QStringLiteral("no-such-rate");
        seedProduct(d, deposit);
        seedPrice(d, samplePrice(QStringLiteral("price-deposit"), deposit.id, QStringLiteral("default"),
                                 priceCents, true));
    };
}

struct AddCase {
    const char* name;
    SeedStep setup;
    Adjust adjust;
    QString lineType;
    double quantity;
    qint64 unitPriceCents;
    qint64 totalCents;
    std::optional<QString> taxRateId;
    QString appliedPriceId;
    QString appliedPriceType;
    QString requestedPriceType;
    bool fallbackUsed;
    bool isWeightLine = false;
};

} // namespace

TEST(AddProductToOrderCommandTest, StoresThePricedLine) {
    const SeedStep none = [](AppDatabase&) {};
    const std::optional<QString> tax21 = QStringLiteral("tax-21");
    const std::vector<AddCase> cases{
        {"default price, 21 % inclusive", none, [](auto& c) { c.quantity = 3; }, "product", 3, 250, 620,
         tax21, "price-default", "default", "default", false},
        {"exclusive rate keeps the gross",
         [](AppDatabase& d) {
             changeProduct(d, [](ProductEntry& p) { p.taxRateId = QStringLiteral("tax-21-excl"); });
         },
         [](auto& c) { c.quantity = 3; }, "product", 3, 250, 750, QStringLiteral("tax-21-excl"),
         "price-default", "default", "default", false},
        {"price key picks its price type", none, [](auto& c) { c.priceKey = QStringLiteral("member"); },
         "product", 1, 200, 165, tax21, "price-member", "member", "member", false},
        {"unknown price key falls back", none, [](auto& c) { c.priceKey = QStringLiteral("staff"); },
         "product", 1, 250, 207, tax21, "price-default", "default", "staff", true},
        {"expired price of the key falls back",
         [](AppDatabase& d) {
             seedPrice(d, [] {
                 auto p = samplePrice(QStringLiteral("price-happy"), kProduct, QStringLiteral("happy"), 100,
                                      false);
                 p.validTo = salesCommandTime().addSecs(-1);
                 return p;
             }());
         },
         [](auto& c) { c.priceKey = QStringLiteral("happy"); }, "product", 1, 250, 207, tax21,
         "price-default", "default", "happy", true},
        {"half cents round away from zero",
         [](AppDatabase& d) {
             changeProduct(d, [](ProductEntry& p) { p.taxRateId = QStringLiteral("tax-21-excl"); });
         },
         [](auto& c) {
             c.quantity = 2.5;
             c.overridePriceCents = 199;
         },
         "product", 2.5, 199, 498, QStringLiteral("tax-21-excl"), "", "open", "open", false},
        {"webshop channel price",
         [](AppDatabase& d) { changeProduct(d, [](ProductEntry& p) { p.onlinePriceCents = 350; }); },
         [](auto& c) { c.salesChannel = SalesChannel::webshop; }, "product", 1, 350, 289, tax21, "",
         "webshop", "webshop", false},
        {"kiosk channel price",
         [](AppDatabase& d) { changeProduct(d, [](ProductEntry& p) { p.kioskPriceCents = 325; }); },
         [](auto& c) { c.salesChannel = SalesChannel::kiosk; }, "product", 1, 325, 269, tax21, "", "kiosk",
         "kiosk", false},
        {"webshop without channel price uses the price rows", none,
         [](auto& c) { c.salesChannel = SalesChannel::webshop; }, "product", 1, 250, 207, tax21,
         "price-default", "default", "default", false},
        {"pos and handheld have no channel price",
         [](AppDatabase& d) {
             changeProduct(d, [](ProductEntry& p) {
                 p.onlinePriceCents = 350;
                 p.kioskPriceCents = 325;
             });
         },
         [](auto& c) { c.salesChannel = SalesChannel::handheld; }, "product", 1, 250, 207, tax21,
         "price-default", "default", "default", false},
        {"open price of 0", none, [](auto& c) { c.overridePriceCents = 0; }, "product", 1, 0, 0, tax21, "",
         "open", "open", false},
        {"open price beats the channel price",
         [](AppDatabase& d) { changeProduct(d, [](ProductEntry& p) { p.onlinePriceCents = 350; }); },
         [](auto& c) {
             c.salesChannel = SalesChannel::webshop;
             c.overridePriceCents = 500;
         },
         "product", 1, 500, 413, tax21, "", "open", "open", false},
        {"return stores a negative quantity", none,
         [](auto& c) {
             c.isReturn = true;
             c.quantity = 2;
         },
         "product", -2, 250, -413, tax21, "price-default", "default", "default", false},
        {"return with a negative quantity stores it as is", none,
         [](auto& c) {
             c.isReturn = true;
             c.quantity = -2;
         },
         "product", -2, 250, -413, tax21, "price-default", "default", "default", false},
        {"sale ignores the sign of the quantity", none, [](auto& c) { c.quantity = -3; }, "product", 3, 250,
         620, tax21, "price-default", "default", "default", false},
        {"deposit article without VAT", depositArticle(-150),
         [](auto& c) {
             c.productId = QStringLiteral("p-deposit");
             c.name = QStringLiteral("Statiegeld");
         },
         "deposit", 1, -150, -150, std::nullopt, "price-deposit", "default", "default", false},
        {"weight product makes a weight line",
         [](AppDatabase& d) { changeProduct(d, [](ProductEntry& p) { p.isWeightBased = true; }); },
         [](auto& c) {
             c.quantity = 0.5;
             c.overridePriceCents = 1000;
         },
         "product", 0.5, 1000, 413, tax21, "", "open", "open", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            seedSale(d);
            c.setup(d);
            auto command = addCommand();
            c.adjust(command);
            const auto result = runOrderCommand<AddProductToOrderCommandExecutor>(d, command);
            ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
            EXPECT_EQ(result.value(), QStringLiteral("line-1"));

            const auto line = OrderLineRepository(d).findById(QStringLiteral("line-1"));
            ASSERT_TRUE(line);
            const bool deposit = c.lineType == QLatin1String("deposit");
            OrderLineEntry expected;
            expected.id = QStringLiteral("line-1");
            expected.tenantId = kSalesTenant;
            expected.locationId = kSalesLocation;
            expected.orderId = kOrder;
            expected.productId = command.productId;
            expected.lineType = c.lineType;
            expected.name = command.name;
            expected.quantity = c.quantity;
            expected.unitPriceCents = c.unitPriceCents;
            expected.totalCents = c.totalCents;
            expected.taxRateId = c.taxRateId;
            if (!deposit) {
                expected.taxRatePercentBasisPoints = 2100;
                expected.revenueGroupId = QStringLiteral("rg-1");
            }
            expected.appliedProductPriceId = c.appliedPriceId;
            expected.appliedPriceType = c.appliedPriceType;
            expected.isWeightLine = c.isWeightLine;
            expected.version = 1;
            expected.source = MasterdataSource::local;
            expected.createdAt = salesCommandTime();
            expected.updatedAt = salesCommandTime();
            EXPECT_EQ(*line, expected);

            const auto events = auditEventsOf(d);
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].type, QStringLiteral("order_line.added"));
            const Json& snapshot = events[0].payload["snapshot"];
            EXPECT_EQ(snapshot["lineType"], Json(c.lineType));
            EXPECT_EQ(snapshot["quantity"].get<double>(), c.quantity);
            EXPECT_EQ(snapshot["totalCents"], Json(c.totalCents));
            EXPECT_EQ(snapshot["requestedPriceType"], Json(c.requestedPriceType));
            EXPECT_EQ(snapshot["resolvedPriceType"], Json(c.appliedPriceType));
            EXPECT_EQ(snapshot["productPriceId"], Json(c.appliedPriceId));
            EXPECT_EQ(snapshot["fallbackUsed"], Json(c.fallbackUsed));
            EXPECT_EQ(snapshot["taxRatePercentBasisPoints"], Json(deposit ? 0 : 2100));
            EXPECT_EQ(snapshot["taxPriceIncludesTax"],
                      Json(deposit || c.taxRateId == QStringLiteral("tax-21")));
        });
    }
}

TEST(AddProductToOrderCommandTest, AuditEventCarriesTheFullSnapshot) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        seedSale(d);
        auto command = addCommand();
        command.quantity = 3;
        ASSERT_TRUE(runOrderCommand<AddProductToOrderCommandExecutor>(d, command).isSuccess());
        const auto events = auditEventsOf(d);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].actorId, std::nullopt);
        EXPECT_EQ(events[0].occurredAt, salesCommandTime());
        const Json expected = {{"entityType", "order_line"},
                               {"entityId", "line-1"},
                               {"tenantId", "tenant-1"},
                               {"locationId", "loc-1"},
                               {"commandId", "c-1"},
                               {"sourceDeviceId", "device-1"},
                               {"snapshot",
                                {{"orderId", "o-1"},
                                 {"productId", "p-cola"},
                                 {"parentOrderLineId", nullptr},
                                 {"lineType", "product"},
                                 {"name", "Cola"},
                                 {"quantity", 3.0},
                                 {"unitPriceCents", 250},
                                 {"catalogUnitPriceCents", 250},
                                 {"taxPriceIncludesTax", true},
                                 {"taxRatePercentBasisPoints", 2100},
                                 {"priceDeltaCents", nullptr},
                                 {"totalCents", 620},
                                 {"requestedPriceType", "default"},
                                 {"resolvedPriceType", "default"},
                                 {"productPriceId", "price-default"},
                                 {"fallbackUsed", false},
                                 {"appliedProductPriceId", "price-default"},
                                 {"appliedPriceType", "default"}}}};
        EXPECT_EQ(events[0].payload, expected);
        // The order row itself is not touched by adding a line.
        EXPECT_EQ(OrderFoundationRepository(d).findById(kOrder)->version, 1);
    });
}

TEST(AddProductToOrderCommandTest, RefusalsReturnTheirErrorAndWriteNothing) {
    struct Case {
        const char* name;
        SeedStep setup;
        Adjust adjust;
        const char* code;
        QString message;
    };
    const SeedStep none = [](AppDatabase&) {};
    const Adjust same = [](AddProductToOrderCommand&) {};
    const std::vector<Case> cases{
        {"no seller", none, [](auto& c) { c.metadata.actorUserId.reset(); }, "seller_required",
         QStringLiteral("Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden.")},
        {"sale quantity 0", none, [](auto& c) { c.quantity = 0; }, "validation.invalid_amount",
         QStringLiteral("Quantity must be > 0.")},
        {"sale quantity not a number", none, [](auto& c) { c.quantity = std::nan(""); },
         "validation.invalid_amount", QStringLiteral("Quantity must be > 0.")},
        {"sale quantity infinite", none,
         [](auto& c) { c.quantity = std::numeric_limits<double>::infinity(); }, "validation.invalid_amount",
         QStringLiteral("Quantity must be > 0.")},
        {"return quantity 0", none,
         [](auto& c) {
             c.isReturn = true;
             c.quantity = -0.0;
         },
         "validation.invalid_amount", QStringLiteral("Return quantity must be negative.")},
        {"blank name", none, [](auto& c) { c.name = QStringLiteral("  "); }, "validation.required",
         QStringLiteral("Order line name is required.")},
        {"order missing", none, [](auto& c) { c.orderId = QStringLiteral("o-none"); },
         "validation.related_record_not_found", QStringLiteral("Bon niet gevonden.")},
        {"order deleted",
         [](AppDatabase& d) {
             changeOrder(d, [](auto& o) { o.deletedAt = salesCommandTime().addDays(-1); });
         },
         same, "validation.related_record_inactive", QStringLiteral("Deze bon is verwijderd.")},
        {"order parked",
         [](AppDatabase& d) { changeOrder(d, [](auto& o) { o.status = QStringLiteral("parked"); }); }, same,
         "validation.invalid_state",
         QStringLiteral("Deze bon is niet meer open; er kunnen geen artikelen meer bij.")},
        {"product missing", none, [](auto& c) { c.productId = QStringLiteral("p-none"); },
         "validation.related_record_not_found", QStringLiteral("Product not found.")},
        {"product inactive", [](AppDatabase& d) { changeProduct(d, [](auto& p) { p.isActive = false; }); },
         same, "validation.related_record_inactive", QStringLiteral("Dit artikel is niet meer actief.")},
        {"product deleted",
         [](AppDatabase& d) {
             changeProduct(d, [](auto& p) { p.deletedAt = salesCommandTime().addDays(-1); });
         },
         same, "validation.related_record_inactive", QStringLiteral("Dit artikel is niet meer actief.")},
        {"gift card article",
         [](AppDatabase& d) {
             changeProduct(d, [](auto& p) { p.productType = QStringLiteral("gift_card"); });
         },
         same, "validation.gift_card_article_deprecated",
         QStringLiteral("Kadobon niet meer als artikel verkopen — gebruik Acties → Kadobon uitgeven.")},
        {"no valid price",
         [](AppDatabase& d) {
             seedProduct(d, sampleProduct(QStringLiteral("p-free")));
             auto expired = samplePrice(QStringLiteral("price-old"), QStringLiteral("p-free"),
                                        QStringLiteral("default"), 1, true);
             expired.validTo = salesCommandTime().addSecs(-1);
             seedPrice(d, expired);
         },
         [](auto& c) { c.productId = QStringLiteral("p-free"); }, "validation.related_record_not_found",
         QStringLiteral("No active product price found.")},
        {"negative open price", none, [](auto& c) { c.overridePriceCents = -5; }, "validation.invalid_amount",
         QStringLiteral("unitPriceCents must be >= 0 for product/modifier lines.")},
        {"tax rate missing",
         [](AppDatabase& d) { changeProduct(d, [](auto& p) { p.taxRateId = QStringLiteral("tax-none"); }); },
         same, "validation.related_record_not_found", QStringLiteral("BTW-tarief niet gevonden.")},
        {"tax rate inactive",
         [](AppDatabase& d) {
             auto rate = sampleTaxRate(QStringLiteral("tax-off"));
             rate.isActive = false;
             seedTaxRate(d, rate);
             changeProduct(d, [](auto& p) { p.taxRateId = QStringLiteral("tax-off"); });
         },
         same, "validation.related_record_inactive", QStringLiteral("BTW-tarief is inactief.")},
        {"tax rate deleted",
         [](AppDatabase& d) {
             auto rate = sampleTaxRate(QStringLiteral("tax-gone"));
             rate.deletedAt = salesCommandTime().addDays(-1);
             seedTaxRate(d, rate);
             changeProduct(d, [](auto& p) { p.taxRateId = QStringLiteral("tax-gone"); });
         },
         same, "validation.related_record_inactive", QStringLiteral("BTW-tarief is inactief.")},
        {"deposit article with a positive price", depositArticle(150),
         [](auto& c) { c.productId = QStringLiteral("p-deposit"); }, "validation.invalid_amount",
         QStringLiteral("Return line totals must not be positive.")},
        {"returned deposit article with a negative price", depositArticle(-150),
         [](auto& c) {
             c.productId = QStringLiteral("p-deposit");
             c.isReturn = true;
         },
         "validation.invalid_amount", QStringLiteral("Return line totals must not be positive.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            seedSale(d);
            c.setup(d);
            const QString before = orderTablesFingerprint(d);
            ASSERT_FALSE(before.isEmpty());
            auto command = addCommand();
            c.adjust(command);
            const auto result = runOrderCommand<AddProductToOrderCommandExecutor>(d, command);
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.error(), (CommandError{QString::fromLatin1(c.code), c.message}));
            EXPECT_EQ(orderTablesFingerprint(d), before);
        });
    }
}

TEST(AddProductToOrderCommandTest, OwnershipGateRunsBeforeTheProductAndItsWritesStay) {
    struct Case {
        const char* name;
        std::optional<QString> owner;
        std::optional<QString> creator;
        QString productId;
        std::optional<CommandError> error;
        std::vector<QString> eventTypes;
        std::optional<QString> storedOwner;
        qint64 storedVersion;
        bool lineWritten;
    };
    const CommandError denied{QStringLiteral("order.ownership.denied"),
                              QStringLiteral("Geen rechten op deze bon.")};
    const CommandError noProduct{QStringLiteral("validation.related_record_not_found"),
                                 QStringLiteral("Product not found.")};
    const std::optional<QString> me = QStringLiteral("user-1");
    const std::optional<QString> other = QStringLiteral("user-v");
    const std::vector<Case> cases{
        {"someone else's order is refused before the product is looked up",
         other,
         other,
         "p-none",
         denied,
         {"order.ownership.denied"},
         other,
         1,
         false},
        {"a legacy order is claimed and the claim stays when the product is missing",
         std::nullopt,
         std::nullopt,
         "p-none",
         noProduct,
         {"order.ownership_legacy_claimed"},
         me,
         2,
         false},
        {"a legacy order is claimed and gets the line",
         std::nullopt,
         std::nullopt,
         kProduct,
         std::nullopt,
         {"order.ownership_legacy_claimed", "order_line.added"},
         me,
         2,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            seedSale(d);
            changeOrder(d, [&](auto& o) {
                o.ownerUserId = c.owner;
                o.createdByUserId = c.creator;
            });
            auto command = addCommand();
            command.productId = c.productId;
            const auto result = runOrderCommand<AddProductToOrderCommandExecutor>(d, command);
            EXPECT_EQ(result.errorOrNull(), c.error);
            std::vector<QString> types;
            for (const auto& event : auditEventsOf(d))
                types.push_back(event.type);
            EXPECT_EQ(types, c.eventTypes);
            const auto order = OrderFoundationRepository(d).findById(kOrder);
            EXPECT_EQ(order->ownerUserId, c.storedOwner);
            EXPECT_EQ(order->version, c.storedVersion);
            EXPECT_EQ(OrderLineRepository(d).findById(QStringLiteral("line-1")).has_value(), c.lineWritten);
        });
    }
}

TEST(AddProductToOrderCommandTest, RepeatedCommandIdIsRefusedByTheBus) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        seedSale(d);
        ASSERT_TRUE(runOrderCommand<AddProductToOrderCommandExecutor>(d, addCommand()).isSuccess());
        auto again = addCommand();
        again.lineId = QStringLiteral("line-2");
        const auto result = runOrderCommand<AddProductToOrderCommandExecutor>(d, again);
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().code, QStringLiteral("runtime.command_already_executed"));
        EXPECT_EQ(OrderLineRepository(d).listAllByOrder(kOrder).size(), 1u);
    });
}

} // namespace add_product_to_order_command_test
