/*
 * Checks the fixed list of allergens and the functions that translate between free text and
 * allergen codes. byCode finds a code, resolve also understands other words and labels, and
 * parseCustomerField uses the same vocabulary to split a customer's text into codes and a
 * remaining note. formatCustomerField goes the other way and, like sortCodes, puts the codes in
 * catalogue order. The tests are mostly tables of input and expected result.
 */
#include "core/domain/catalogue/allergen_catalog.h"

#include <gtest/gtest.h>

#include <vector>

namespace venquil::allergen_catalog_test {
namespace {

std::string text(const std::optional<QString>& value) {
    return value ? value->toStdString() : "<none>";
}

// The order is part of the contract: sortCodes and formatCustomerField put their results in this
// order, so moving an entry changes the text they produce.
TEST(AllergenCatalogTest, CatalogueInItsFixedOrder) {
    QStringList codes;
    for (const AllergenDef& entry : AllergenCatalog::all())
        codes.append(entry.code);
    EXPECT_EQ(codes, (QStringList{"gluten", "schaaldieren", "ei", "vis", "pinda", "soja", "melk", "noten",
                                  "selderij", "mosterd", "sesam", "sulfiet", "lupine", "weekdieren"}));
    for (const AllergenDef& entry : AllergenCatalog::all()) {
        // "ei" is the one entry without an image. assetPath still builds a path for it, so
        // hasImage has to be consulted before the path is used.
        EXPECT_EQ(entry.hasImage, entry.code != QStringLiteral("ei")) << entry.code.toStdString();
        EXPECT_EQ(entry.assetPath(),
                  QStringLiteral("assets/allergens/") + entry.code + QStringLiteral(".png"));
    }
    const std::optional<AllergenDef> sulfiet = AllergenCatalog::byCode(QStringLiteral("sulfiet"));
    ASSERT_TRUE(sulfiet);
    // The three bytes are the UTF-8 form of the subscript two. A hex escape runs on over following
    // hex digits; here the closing bracket ends it.
    EXPECT_EQ(sulfiet->labelNl, QString::fromUtf8("Sulfiet (SO\xE2\x82\x82)"));
    EXPECT_EQ(sulfiet->labelEn, QStringLiteral("Sulphites"));
}

// Just the code itself is matched, after trimming and lowering: "  Melk " is found, but the
// English "milk" is not.
TEST(AllergenCatalogTest, ByCodeTrimsAndLowerCases) {
    struct Case {
        const char* code;
        std::optional<QString> labelEn;
    };
    const std::vector<Case> cases = {
        {"melk", QStringLiteral("Milk")},
        {"  Melk ", QStringLiteral("Milk")},
        {"NOTEN", QStringLiteral("Tree nuts")},
        {"milk", std::nullopt},
        {"", std::nullopt},
        {"xyz", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<AllergenDef> entry = AllergenCatalog::byCode(QString::fromLatin1(c.code));
        EXPECT_EQ(text(entry ? std::optional<QString>(entry->labelEn) : std::nullopt), text(c.labelEn))
            << c.code;
        EXPECT_EQ(AllergenCatalog::isKnownCode(QString::fromLatin1(c.code)), c.labelEn.has_value()) << c.code;
    }
}

// Wider than byCode: "lactose" gives melk, "Tree nuts" gives noten, and case and outer spaces do
// not matter. A word that is not recognised, such as "ui", gives nullopt and no nearest guess.
TEST(AllergenCatalogTest, ResolvesCodesAliasesAndLabels) {
    struct Case {
        QString word;
        std::optional<QString> code;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("gluten"), QStringLiteral("gluten")},
        {QStringLiteral(" EI "), QStringLiteral("ei")},
        {QStringLiteral("eieren"), QStringLiteral("ei")},
        {QStringLiteral("Pinda's"), QStringLiteral("pinda")},
        {QStringLiteral("lactose"), QStringLiteral("melk")},
        {QStringLiteral("zwaveldioxide"), QStringLiteral("sulfiet")},
        {QStringLiteral("Tree nuts"), QStringLiteral("noten")},
        {QString::fromUtf8("Sulfiet (SO\xE2\x82\x82)"), QStringLiteral("sulfiet")},
        {QStringLiteral("Sesamzaad"), QStringLiteral("sesam")},
        {QStringLiteral("Crustaceans"), QStringLiteral("schaaldieren")},
        {QStringLiteral("ui"), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(AllergenCatalog::resolve(c.word)), text(c.code)) << c.word.toStdString();
}

// Commas and semicolons both separate. In "Pinda's; melk, geen ui, , MELK" the first two parts
// become codes, "geen ui" goes to the note, the empty part is dropped and MELK is a repeat of
// melk. Codes keep the order in which they were typed, so weekdieren may precede gluten. Note
// parts are joined with a comma and a space, and spaces inside a part stay as they are.
TEST(AllergenCatalogTest, ParsesTheCustomerField) {
    struct Case {
        std::optional<QString> field;
        QStringList codes;
        QString note;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Pinda's; melk, geen ui, , MELK"), {"pinda", "melk"}, QStringLiteral("geen ui")},
        {QStringLiteral("geen ui;  liever   niet pittig ,gluten"),
         {"gluten"},
         QStringLiteral("geen ui, liever   niet pittig")},
        {QStringLiteral("weekdieren,gluten"), {"weekdieren", "gluten"}, QString()},
        {QStringLiteral("  "), {}, QString()},
        {std::nullopt, {}, QString()},
    };
    for (const Case& c : cases) {
        const AllergenCustomerField parsed = AllergenCatalog::parseCustomerField(c.field);
        EXPECT_EQ(parsed.codes, c.codes) << text(c.field);
        EXPECT_EQ(parsed.note, c.note) << text(c.field);
    }
}

// Unknown codes are left out, and codes must be exact here: "Melk" is dropped, not lowered. When
// neither codes nor a note remain, the result is nullopt and not an empty text.
TEST(AllergenCatalogTest, FormatsTheCustomerField) {
    struct Case {
        QStringList codes;
        QString note;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {{"melk", "gluten", "xyz"}, QStringLiteral("  geen ui  "), QStringLiteral("gluten, melk, geen ui")},
        {{"melk"}, QString(), QStringLiteral("melk")},
        {{}, QStringLiteral("geen ui"), QStringLiteral("geen ui")},
        {{}, QStringLiteral("   "), std::nullopt},
        {{"xyz", "Melk"}, QString(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(AllergenCatalog::formatCustomerField(c.codes, c.note)), text(c.expected))
            << c.codes.join(',').toStdString();
}

// Repeats and unknown codes disappear. There is no trimming or lowering, so "Gluten" and " melk"
// count as unknown.
TEST(AllergenCatalogTest, SortsKnownCodesInCatalogueOrder) {
    EXPECT_EQ(AllergenCatalog::sortCodes({"weekdieren", "gluten", "onbekend", "gluten"}),
              (QStringList{"gluten", "weekdieren"}));
    EXPECT_EQ(AllergenCatalog::sortCodes({"Gluten", " melk"}), QStringList());
    EXPECT_EQ(AllergenCatalog::sortCodes({}), QStringList());
}

} // namespace
} // namespace venquil::allergen_catalog_test
