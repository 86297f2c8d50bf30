/*
 * Checks how a receipt number is shown and how a typed search term is read back. The device number
 * is put in front for the "kassa" series alone, giving texts such as "3-120".
 * BonnummerZoekterm::lees takes such a text apart again and toString writes it in the same form.
 */
#include "core/domain/sales/bonnummer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace venquil::bonnummer_test {
namespace {

std::string text(const std::optional<QString>& value) {
    return value ? value->toStdString() : "<none>";
}

TEST(BonnummerTest, KassaSeries) {
    // The series name must match exactly, including case; an absent series is not a kassa series.
    EXPECT_TRUE(isKassaReeks(QStringLiteral("kassa")));
    EXPECT_FALSE(isKassaReeks(QStringLiteral("Kassa")));
    EXPECT_FALSE(isKassaReeks(QStringLiteral("hoofdkassa")));
    EXPECT_FALSE(isKassaReeks(std::nullopt));
}

// Without a receipt number there is nothing to show, even when the device is known. Without a
// device number the receipt number stands alone.
TEST(BonnummerTest, ShownReceiptNumber) {
    struct Case {
        std::optional<qint64> device;
        std::optional<qint64> receipt;
        std::optional<QString> series;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {3, 120, QStringLiteral("kassa"), QStringLiteral("3-120")},
        {std::nullopt, 120, QStringLiteral("kassa"), QStringLiteral("120")},
        {3, 120, QStringLiteral("main"), QStringLiteral("120")},
        {3, 120, std::nullopt, QStringLiteral("120")},
        {3, std::nullopt, QStringLiteral("kassa"), std::nullopt},
        {12, 7, QStringLiteral("kassa"), QStringLiteral("12-7")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(bonnummerWeergave(c.device, c.receipt, c.series)), text(c.expected));
        // The same case goes through a SaleEntry, so the two ways of getting the number cannot
        // drift apart.
        SaleEntry sale;
        sale.deviceNumber = c.device;
        sale.receiptNumber = c.receipt;
        sale.receiptSeries = c.series;
        EXPECT_EQ(text(BonnummerVanVerkoop::bonnummer(sale)), text(c.expected));
    }
}

TEST(BonnummerTest, ReadsSearchTerms) {
    struct Case {
        const char* text;
        std::optional<BonnummerZoekterm> expected;
    };
    const std::vector<Case> cases = {
        {"  3 - 120 ", BonnummerZoekterm{120, 3}},
        {"120", BonnummerZoekterm{120, std::nullopt}},
        {"999-999999999", BonnummerZoekterm{999999999, 999}},
        {"007-0042", BonnummerZoekterm{42, 7}},
        {"0-120", std::nullopt},
        {"3-0", std::nullopt},
        {"0", std::nullopt},
        {"1234-5", std::nullopt},
        {"3/120", std::nullopt},
        {"1234567890", std::nullopt},
        {"-120", std::nullopt},
        {"3-", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BonnummerZoekterm::lees(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(BonnummerTest, SearchTermText) {
    EXPECT_EQ((BonnummerZoekterm{120, 3}).toString(), QStringLiteral("3-120"));
    EXPECT_EQ((BonnummerZoekterm{120, std::nullopt}).toString(), QStringLiteral("120"));
}

} // namespace
} // namespace venquil::bonnummer_test
