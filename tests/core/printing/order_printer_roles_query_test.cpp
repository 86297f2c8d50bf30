/*
 * Checks which printer roles an order's lines lead to, either through each product's own routing
 * or through the print category of its revenue group. The fixture stores products and categories
 * with role lists, and the helper runs the query with a fixed map from group to category. One set
 * of lines is then run under each mode, so the results differ only by the route taken.
 */
#include "core/printing/order_printer_roles_query.h"

#include "core/database/app_database.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/product_print_routing_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace venquil::order_printer_roles_query_test {
namespace {

const QDateTime kTime = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);

class OrderPrinterRolesQueryTest : public ::testing::Test {
protected:
    // The stored lists contain a padded key, keys that the query drops (p9 and x1), and p3 on both
    // products, so that trimming, filtering and removal of duplicates show up in the results.
    void SetUp() override {
        db.run([](AppDatabase& d) {
            ProductPrintRoutingRepository routing(d);
            routing.upsert(
                {.productId = "bier", .updatedAt = kTime, .printerRoleKeys = {" p3 ", "p9", "p1"}});
            routing.upsert({.productId = "friet", .updatedAt = kTime, .printerRoleKeys = {"p2", "p3"}});
            PrintCategoryRepository categories(d);
            PrintCategoryEntry keuken{.id = "cat-keuken",
                                      .tenantId = "t",
                                      .name = "Keuken",
                                      .withinCategorySort = "tap_order",
                                      .createdAt = kTime,
                                      .updatedAt = kTime,
                                      .printerRoleKeys = {"p2"}};
            categories.upsert(keuken);
            // Neither print-enabled nor deletion mark matter for the routing.
            PrintCategoryEntry bar = keuken;
            // The copy keeps the tenant and sort order, and only the fields set below differ. It
            // is marked as deleted, yet its role p4 is still expected.
            bar.id = "cat-bar";
            bar.printerRoleKeys = {"p4", "x1"};
            bar.deletedAt = kTime;
            categories.upsert(bar);
        });
    }

    QStringList roles(const QString& mode, std::vector<OrderPrinterRoleLine> lines) {
        // "rg-leeg" maps to an empty category id, which must yield no roles, just like a group
        // that is missing from the map.
        const std::map<QString, QString> groups = {
            {"rg-food", "cat-keuken"}, {"rg-drink", "cat-bar"}, {"rg-leeg", ""}};
        return db.run(
            [=](AppDatabase& d) { return OrderPrinterRolesQuery(d).rollenVoor(mode, lines, groups); });
    }

    testing::TempAppDatabase db;
};

TEST_F(OrderPrinterRolesQueryTest, RolesPerModeInFirstSeenOrder) {
    // The repeated line must add nothing. The last two cover an unknown product with an unknown
    // group, and a line that has no product at all.
    const std::vector<OrderPrinterRoleLine> lines = {
        {QStringLiteral("bier"), QStringLiteral("rg-drink")},
        {QStringLiteral("bier"), QStringLiteral("rg-drink")},
        {QStringLiteral("friet"), QStringLiteral("rg-food")},
        {QStringLiteral("onbekend"), QStringLiteral("rg-onbekend")},
        {std::nullopt, QStringLiteral("rg-leeg")},
    };
    struct Case {
        const char* mode;
        QStringList expected;
    };
    // By product, "bier" gives p3 and p1, then "friet" gives p2 and a p3 that is already there. By
    // group, the drinks line comes first and gives p4, then the food line gives p2. A mode that is
    // none of these two gives an empty list.
    const std::vector<Case> cases = {
        {"per_artikel", {"p3", "p1", "p2"}},
        {"per_groep", {"p4", "p2"}},
        {"none", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roles(c.mode, lines), c.expected) << c.mode;
}

} // namespace
} // namespace venquil::order_printer_roles_query_test
