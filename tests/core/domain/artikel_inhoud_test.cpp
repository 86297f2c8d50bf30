/*
 * Checks the content of an article, an amount with a unit, on its way between typed text, storage
 * and sync messages. Storage knows three base units, g, ml and st, with whole amounts; the input
 * units such as kg and cl are converted to those by a factor. leesInhoudInvoer turns typed text
 * into a base amount or a Dutch error message, and inhoudVoorInvoer turns a stored amount back
 * into text for the dialog. The sync readers accept a message strictly and report anything else as
 * absent.
 */
#include "core/domain/catalogue/artikel_inhoud.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace venquil::artikel_inhoud_test {
namespace {

using E = InhoudInvoerEenheid;

// Keeps three outcomes apart: no usable content in the message, an explicit request to clear it,
// and a value. A result with just one half filled shows up as -1 or "?" and so fails the
// comparison.
std::string describe(const std::optional<ArtikelInhoud>& inhoud) {
    if (!inhoud)
        return "<none>";
    if (!inhoud->hoeveelheid && !inhoud->eenheid)
        return "clear";
    return std::to_string(inhoud->hoeveelheid.value_or(-1)) + " " +
           inhoud->eenheid.value_or(QStringLiteral("?")).toStdString();
}

// An error is looked at first, so it is never hidden by an amount. "empty" means that nothing was
// typed, which is not an error.
std::string describe(const InhoudInvoerUitkomst& uitkomst) {
    if (uitkomst.fout)
        return uitkomst.fout->toStdString();
    if (!uitkomst.hoeveelheid && !uitkomst.eenheid)
        return "empty";
    return std::to_string(uitkomst.hoeveelheid.value_or(-1)) + " " +
           uitkomst.eenheid.value_or(QStringLiteral("?")).toStdString();
}

TEST(ArtikelInhoudTest, InputUnits) {
    struct Case {
        E unit;
        const char* label;
        const char* base;
        // Number of base units in one input unit: 33 cl times 10 is stored as 330 ml.
        qint64 factor;
    };
    const std::vector<Case> cases = {
        {E::gram, "g", "g", 1},          {E::kilogram, "kg", "g", 1000}, {E::milliliter, "ml", "ml", 1},
        {E::centiliter, "cl", "ml", 10}, {E::liter, "l", "ml", 1000},    {E::stuks, "stuks", "st", 1},
    };
    // Has to stop the test on a difference, because the loop below indexes both lists with the
    // same i.
    ASSERT_EQ(allValues<E>().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allValues<E>()[i], c.unit);
        EXPECT_EQ(inhoudEenheidLabel(c.unit), QString::fromLatin1(c.label));
        EXPECT_EQ(inhoudEenheidBasis(c.unit), QString::fromLatin1(c.base));
        EXPECT_EQ(inhoudEenheidFactor(c.unit), c.factor);
    }
}

// Amount and unit belong together: both absent is valid, one of them alone is not. An amount lies
// between 1 and 1000000, both included, and the unit must be a base unit in lower case, so "kg"
// and "G" are refused.
TEST(ArtikelInhoudTest, ValidContent) {
    struct Case {
        std::optional<qint64> amount;
        std::optional<QString> unit;
        bool valid;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, true},
        {1, QStringLiteral("g"), true},
        {1000000, QStringLiteral("ml"), true},
        {6, QStringLiteral("st"), true},
        {0, QStringLiteral("g"), false},
        {1000001, QStringLiteral("g"), false},
        {-5, QStringLiteral("g"), false},
        {500, QStringLiteral("kg"), false},
        {500, QStringLiteral("G"), false},
        {500, std::nullopt, false},
        {std::nullopt, QStringLiteral("g"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isGeldigeArtikelInhoud(c.amount, c.unit), c.valid)
            << c.amount.value_or(-1) << " " << c.unit.value_or(QStringLiteral("<none>")).toStdString();
}

// Both keys must be present. Two nulls mean "clear", while a missing key means that the message
// says nothing usable, so existing content is not wiped by accident. A float is accepted when it
// is whole: 500.0 gives 500, 1.5 gives nothing. The huge values do not fit a qint64 and must be
// refused before any conversion; the largest quint64 would otherwise turn into -1.
TEST(ArtikelInhoudTest, ContentFromSyncMessage) {
    struct Case {
        const char* what;
        Json message;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"fraction", Json{{"contentAmount", 1.5}, {"contentUnit", "g"}}, "<none>"},
        {"whole float", Json{{"contentAmount", 500.0}, {"contentUnit", "g"}}, "500 g"},
        {"integer", Json{{"contentAmount", 750}, {"contentUnit", "ml"}}, "750 ml"},
        {"both null", Json{{"contentAmount", nullptr}, {"contentUnit", nullptr}}, "clear"},
        {"amount null only", Json{{"contentAmount", nullptr}, {"contentUnit", "g"}}, "<none>"},
        {"unit null only", Json{{"contentAmount", 5}, {"contentUnit", nullptr}}, "<none>"},
        {"amount key missing", Json{{"contentUnit", "g"}}, "<none>"},
        {"unit key missing", Json{{"contentAmount", 5}}, "<none>"},
        {"nothing", Json::object(), "<none>"},
        {"amount as text", Json{{"contentAmount", "500"}, {"contentUnit", "g"}}, "<none>"},
        {"unit as number", Json{{"contentAmount", 500}, {"contentUnit", 1}}, "<none>"},
        {"unknown unit", Json{{"contentAmount", 500}, {"contentUnit", "kg"}}, "<none>"},
        {"zero", Json{{"contentAmount", 0}, {"contentUnit", "g"}}, "<none>"},
        {"too large", Json{{"contentAmount", 1000001}, {"contentUnit", "g"}}, "<none>"},
        {"huge unsigned", Json{{"contentAmount", std::numeric_limits<quint64>::max()}, {"contentUnit", "g"}},
         "<none>"},
        {"huge float", Json{{"contentAmount", 1e300}, {"contentUnit", "g"}}, "<none>"},
        {"not an object", Json::array({500, "g"}), "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(inhoudUitSyncBericht(c.message)), c.expected) << c.what;
}

// There are two levels of absence. An outer nullopt means no usable key in the message; a
// SchaplabelWaarde holding nullopt means the sender explicitly sent null. Numbers and texts are
// not taken for a boolean.
TEST(ArtikelInhoudTest, ShelfLabelFromSyncMessage) {
    struct Case {
        Json message;
        std::optional<SchaplabelWaarde> expected;
    };
    const std::vector<Case> cases = {
        {Json{{"shelfLabel", true}}, SchaplabelWaarde{true}},
        {Json{{"shelfLabel", false}}, SchaplabelWaarde{false}},
        {Json{{"shelfLabel", nullptr}}, SchaplabelWaarde{std::nullopt}},
        {Json{{"shelfLabel", 1}}, std::nullopt},
        {Json{{"shelfLabel", "true"}}, std::nullopt},
        {Json::object(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(schaplabelUitSyncBericht(c.message), c.expected) << c.message.dump();
}

// The larger unit is shown from 1000 on, provided two decimals are enough: 1050 g becomes "1,05"
// kg, but 1255 g stays in grams because it would need three. Pieces have no larger unit, so 2000
// st stays 2000. Content that is not valid gives an empty text with gram as the unit.
TEST(ArtikelInhoudTest, StoredContentForTheDialog) {
    struct Case {
        std::optional<qint64> amount;
        std::optional<QString> unit;
        E expectedUnit;
        const char* expectedText;
    };
    const std::vector<Case> cases = {
        {1500, QStringLiteral("g"), E::kilogram, "1,5"}, {1050, QStringLiteral("g"), E::kilogram, "1,05"},
        {2000, QStringLiteral("g"), E::kilogram, "2"},   {500, QStringLiteral("g"), E::gram, "500"},
        {1255, QStringLiteral("g"), E::gram, "1255"},    {990, QStringLiteral("g"), E::gram, "990"},
        {1000, QStringLiteral("ml"), E::liter, "1"},     {330, QStringLiteral("ml"), E::milliliter, "330"},
        {6, QStringLiteral("st"), E::stuks, "6"},        {2000, QStringLiteral("st"), E::stuks, "2000"},
        {0, QStringLiteral("g"), E::gram, ""},           {500, QStringLiteral("kg"), E::gram, ""},
        {std::nullopt, std::nullopt, E::gram, ""},
    };
    for (const Case& c : cases) {
        const InhoudInvoerWeergave shown = inhoudVoorInvoer(c.amount, c.unit);
        EXPECT_EQ(shown.eenheid, c.expectedUnit) << c.amount.value_or(-1);
        EXPECT_EQ(shown.tekst, QString::fromLatin1(c.expectedText)) << c.amount.value_or(-1);
    }
}

// Comma and point both act as the decimal sign, so "1.255" kg is 1255 g and not more than a
// thousand kilos. The outcome must be whole in the base unit: "1,2555" kg would be 1255,5 g and is
// refused, while "1,5000" kg is simply 1500 g. The limit applies after conversion, so 1001 kg is
// too large. Leading zeros do not count, spaces are ignored, and a digit may be missing on one
// side of the comma but not on both.
TEST(ArtikelInhoudTest, ReadsTypedContent) {
    const std::string digits = "Alleen cijfers en één komma, bijvoorbeeld 1,5.";
    const std::string tooLarge = "Die inhoud is te groot.";
    const std::string grams = "Dat komt niet uit op hele grammen.";
    struct Case {
        const char* text;
        E unit;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"1,5", E::liter, "1500 ml"},
        {"1.255", E::kilogram, "1255 g"},
        {"1,2555", E::kilogram, grams},
        {"0,5", E::gram, grams},
        {"2,5", E::stuks, "Stuks zijn hele aantallen."},
        {"0,5", E::milliliter, "Dat komt niet uit op hele milliliters."},
        {"0", E::gram, "De inhoud moet groter dan 0 zijn."},
        {"0,000", E::kilogram, "De inhoud moet groter dan 0 zijn."},
        {"1001", E::kilogram, tooLarge},
        {"12345678", E::gram, tooLarge},
        {"00001234", E::gram, "1234 g"},
        {"1000000", E::gram, "1000000 g"},
        {"1000001", E::gram, tooLarge},
        {"1,5,0", E::gram, digits},
        {"abc", E::gram, digits},
        {",", E::gram, digits},
        {".", E::liter, digits},
        {"-5", E::gram, digits},
        {",5", E::liter, "500 ml"},
        {"33", E::centiliter, "330 ml"},
        {"3,3", E::centiliter, "33 ml"},
        {"3,35", E::centiliter, "Dat komt niet uit op hele milliliters."},
        {"1,5000", E::kilogram, "1500 g"},
        {"1,", E::kilogram, "1000 g"},
        {" 1 500 ", E::gram, "1500 g"},
        {"6", E::stuks, "6 st"},
        {"", E::gram, "empty"},
        {"   ", E::liter, "empty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(leesInhoudInvoer(QString::fromUtf8(c.text), c.unit)), c.expected)
            << c.text << " in " << valueName(c.unit).toStdString();
}

} // namespace
} // namespace venquil::artikel_inhoud_test
