/*
 * Checks the invoice details in three directions: read from stored JSON text, written back to
 * JSON, and turned into lines for a receipt. The reading cases settle what counts as a usable
 * field, and a round trip ties reading and writing together.
 */
#include "core/domain/money/factuurgegevens.h"

#include <gtest/gtest.h>

#include <vector>

namespace venquil::factuurgegevens_test {
namespace {

TEST(FactuurgegevensTest, ReadsJson) {
    struct Case {
        const char* what;
        std::optional<QString> text;
        // No value at all when not one field is usable, rather than an object with four empty
        // fields. Absent text, broken JSON and JSON that is not an object end the same way.
        std::optional<Factuurgegevens> expected;
    };
    // Fields are judged one by one: a blank string or a non-string such as the number 12345678 is
    // skipped, and the other fields still count. Only when nothing remains is the whole result
    // empty.
    const std::vector<Case> cases = {
        {"all four, trimmed",
         QStringLiteral(
             R"({"iban":" NL00BANK0123456789 ","tenaamstelling":"Café B.V.","kvk":"12345678","btw":"NL001B01"})"),
         Factuurgegevens{QStringLiteral("NL00BANK0123456789"), QStringLiteral("Café B.V."),
                         QStringLiteral("12345678"), QStringLiteral("NL001B01")}},
        {"account holder only", QStringLiteral(R"({"tenaamstelling":"Café B.V."})"),
         Factuurgegevens{std::nullopt, QStringLiteral("Café B.V."), std::nullopt, std::nullopt}},
        {"blank and numeric values skipped", QStringLiteral(R"({"iban":"  ","kvk":12345678,"btw":"NL1"})"),
         Factuurgegevens{std::nullopt, std::nullopt, std::nullopt, QStringLiteral("NL1")}},
        {"all blank or numbers",
         QStringLiteral(R"({"iban":"  ","tenaamstelling":"","kvk":12345678,"btw":null})"), std::nullopt},
        {"empty object", QStringLiteral("{}"), std::nullopt},
        {"array", QStringLiteral("[1,2]"), std::nullopt},
        {"broken JSON", QStringLiteral(R"({"iban":)"), std::nullopt},
        {"text value", QStringLiteral(R"("NL00")"), std::nullopt},
        {"blank", QStringLiteral("   "), std::nullopt},
        {"absent", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Factuurgegevens::uitJson(c.text), c.expected) << c.what;
}

TEST(FactuurgegevensTest, JsonHoldsThePresentFieldsInOrder) {
    const Factuurgegevens all{QStringLiteral("NL00"), QStringLiteral("Café"), QStringLiteral("123"),
                              QStringLiteral("NL1")};
    // Compares the exact text, so the key order matters, absent fields must leave no null behind,
    // and "é" has to be written as UTF-8 rather than as an escape.
    EXPECT_EQ(all.toJson().dump(),
              std::string(R"({"iban":"NL00","tenaamstelling":"Café","kvk":"123","btw":"NL1"})"));
    const Factuurgegevens some{std::nullopt, std::nullopt, QStringLiteral("123"), QStringLiteral("NL1")};
    EXPECT_EQ(some.toJson().dump(), std::string(R"({"kvk":"123","btw":"NL1"})"));
    // Holds because these values have no outer spaces and are not blank; reading trims or skips
    // such values, so they would not survive the round trip.
    EXPECT_EQ(Factuurgegevens::uitJson(jsonText(all.toJson())), all);
}

TEST(FactuurgegevensTest, ReceiptLines) {
    struct Case {
        // Positional order is iban, tenaamstelling, kvk, btw. The receipt uses another order: KvK,
        // BTW, IBAN.
        Factuurgegevens details;
        QStringList expected;
    };
    // The account holder has no line of its own. It appears in brackets after the IBAN, so without
    // an IBAN it is left out, and a holder alone gives no lines.
    const std::vector<Case> cases = {
        {{QStringLiteral("NL00"), QStringLiteral("Café B.V."), QStringLiteral("123"), QStringLiteral("NL1")},
         {"KvK: 123", "BTW: NL1", "IBAN: NL00 (Café B.V.)"}},
        {{QStringLiteral("NL00"), std::nullopt, std::nullopt, std::nullopt}, {"IBAN: NL00"}},
        {{std::nullopt, QStringLiteral("Café B.V."), std::nullopt, std::nullopt}, {}},
        {{std::nullopt, QStringLiteral("Café B.V."), std::nullopt, QStringLiteral("NL1")}, {"BTW: NL1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.details.bonRegels(), c.expected) << c.expected.join('|').toStdString();
}

} // namespace
} // namespace venquil::factuurgegevens_test
