/*
 * Checks when an order yields the id of an online order: its source must be exactly "online" and
 * its external id must hold something besides spaces. Otherwise the result is empty.
 */
#include "core/domain/sales/online_bestelling_herkomst.h"

#include <gtest/gtest.h>

#include <vector>

namespace venquil::online_bestelling_herkomst_test {
namespace {

TEST(OnlineBestellingHerkomstTest, OnlineOrderId) {
    struct Case {
        std::optional<QString> source;
        std::optional<QString> externalId;
        std::optional<QString> expected;
    };
    // The id is trimmed, so "  4711 " gives "4711" and three spaces give nothing. The source is
    // compared with case, which is why "Online" yields no id, and "webshop" does not count as
    // online either.
    const std::vector<Case> cases = {
        {QStringLiteral("online"), QStringLiteral("  4711 "), QStringLiteral("4711")},
        {QStringLiteral("online"), QStringLiteral("   "), std::nullopt},
        {QStringLiteral("online"), std::nullopt, std::nullopt},
        {QStringLiteral("webshop"), QStringLiteral("4711"), std::nullopt},
        {QStringLiteral("Online"), QStringLiteral("4711"), std::nullopt},
        {std::nullopt, QStringLiteral("4711"), std::nullopt},
    };
    for (const Case& c : cases) {
        OrderFoundationEntry order;
        order.externalSource = c.source;
        order.externalOrderId = c.externalId;
        EXPECT_EQ(onlineBestellingIdVan(order), c.expected)
            << c.source.value_or("<none>").toStdString() << " "
            << c.externalId.value_or("<none>").toStdString();
    }
}

} // namespace
} // namespace venquil::online_bestelling_herkomst_test
