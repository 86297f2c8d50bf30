/*
 * Checks how printer role keys are written as compact JSON array text, and how leniently a JSON
 * value or a stored column is read back into keys.
 */
#include "core/printing/printer_role_keys.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace printer_role_keys_test {

TEST(PrinterRoleKeys, EncodeTrimsDropsBlanksAndKeepsOrderAndRepeats) {
    struct Case {
        QStringList keys;
        std::optional<QString> stored;
    };
    // A list without usable keys becomes nullopt, so the column can be NULL. A quote inside a key
    // is escaped, which keeps the text valid JSON.
    const std::vector<Case> cases = {
        {{"p1", "p3"}, QStringLiteral(R"(["p1","p3"])")},
        {{" p2 ", "p2", "p9"}, QStringLiteral(R"(["p2","p2","p9"])")},
        {{"p1", "  "}, QStringLiteral(R"(["p1"])")},
        {{}, std::nullopt},
        {{"", " \t"}, std::nullopt},
        {{"k\"1"}, QStringLiteral(R"(["k\"1"])")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodePrinterRoleKeys(c.keys), c.stored) << c.keys.join(u'|').toStdString();
}

TEST(PrinterRoleKeys, CoerceAcceptsListsAndJsonArrayTextsAndNothingElse) {
    struct Case {
        const char* name;
        Json value;
        QStringList keys;
    };
    // Text is parsed as JSON, so the bare word p1 gives no keys while array text does. Entries
    // that are not strings or are blank are dropped one by one: " p1", 1, "p3", "", null, "p1"
    // leaves p1, p3, p1.
    const std::vector<Case> cases = {
        {"null", Json(), {}},
        {"list", Json::array({" p1", 1, "p3", "", nullptr, "p1"}), {"p1", "p3", "p1"}},
        {"array text", Json(R"( ["p1","p2"] )"), {"p1", "p2"}},
        {"array text with a number", Json(R"([1,"p3"])"), {"p3"}},
        {"bare key text", Json("p1"), {}},
        {"blank text", Json("   "), {}},
        {"object text", Json("{}"), {}},
        {"broken json", Json(R"(["p1")"), {}},
        {"number", Json(4), {}},
        {"object", Json::object({{"p1", true}}), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(coercePrinterRoleKeys(c.value), c.keys) << c.name;
}

TEST(PrinterRoleKeys, CoerceOfAStoredColumn) {
    // The explicit optional type selects the reading of a stored column, where nullopt stands for
    // NULL.
    EXPECT_EQ(coercePrinterRoleKeys(std::optional<QString>{}), QStringList{});
    EXPECT_EQ(coercePrinterRoleKeys(std::optional<QString>{QStringLiteral(R"(["p2"])")}), QStringList{"p2"});
    EXPECT_EQ(coercePrinterRoleKeys(std::optional<QString>{QStringLiteral("p1")}), QStringList{});
}

} // namespace printer_role_keys_test
