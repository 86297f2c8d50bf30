// The kitchen colour picker's palette, the swatches it draws and what a tap answers.

#include "app/kds/kds_colour_picker.h"
#include "support/qstring_print.h"

#include <QVariantMap>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_colour_picker_test {

TEST(KdsColourPicker, HasTheTwentyFiveColoursInOrder) {
    // The order is part of the contract, since a swatch is addressed by its index here: 0xFF2E7D32
    // sits at index 9, the one the marking test expects.
    const std::array<qint64, 25> expected = {0xFF880E4F, 0xFFC62828, 0xFFFF7043, 0xFFBF360C, 0xFFEF6C00,
                                             0xFFF9A825, 0xFFFDD835, 0xFF9E9D24, 0xFF7CB342, 0xFF2E7D32,
                                             0xFF1B5E20, 0xFF00897B, 0xFF00ACC1, 0xFF42A5F5, 0xFF0277BD,
                                             0xFF1A237E, 0xFF3949AB, 0xFF5E35B1, 0xFF8E24AA, 0xFFBA68C8,
                                             0xFFD81B60, 0xFFA1887F, 0xFF6D4C41, 0xFF546E7A, 0xFF757575};
    EXPECT_EQ(kdsKleurPalet(), expected);
    // The alpha byte comes first and the hex digits are lower case, the #aarrggbb form that QColor
    // reads.
    EXPECT_EQ(kdsArgbTekst(0xFF880E4F), "#ff880e4f");
    EXPECT_EQ(kdsArgbTekst(std::nullopt), "");
}

TEST(KdsColourPicker, MarksOnlyTheCurrentColour) {
    struct Case {
        const char* name;
        KdsKleur current;
        int marked; // -1: none
    };
    // An index of -1 never equals i, so those two cases require all 25 swatches to be unmarked.
    for (const Case& c : std::vector<Case>{{"palette colour", 0xFF2E7D32, 9},
                                           {"first colour", 0xFF880E4F, 0},
                                           {"no colour", std::nullopt, -1},
                                           {"colour outside the palette", 0xFF123456, -1}}) {
        const QVariantList swatches = kdsKleurStalen(c.current);
        // Stops the test on a wrong size, because the loop below uses the same index in the
        // 25-entry palette.
        ASSERT_EQ(swatches.size(), 25) << c.name;
        for (int i = 0; i < swatches.size(); ++i) {
            const QVariantMap swatch = swatches[i].toMap();
            EXPECT_EQ(swatch.value("colour").toString(), kdsArgbTekst(kdsKleurPalet()[i])) << c.name;
            EXPECT_EQ(swatch.value("marked").toBool(), i == c.marked) << c.name << " swatch " << i;
        }
    }
}

TEST(KdsColourPicker, ASwatchAnswersItsColourNoColourAnEmptyAnswerDismissingNothing) {
    EXPECT_EQ(kdsKleurAntwoord(0), KdsKleurKeuze{0xFF880E4F});
    EXPECT_EQ(kdsKleurAntwoord(24), KdsKleurKeuze{0xFF757575});
    // Two levels of empty: the outer optional says whether there is an answer at all, the inner
    // colorArgb whether that answer holds a colour. Choosing no colour is therefore distinct from
    // dismissing.
    const std::optional<KdsKleurKeuze> none = kdsKleurAntwoord(kKdsKleurGeen);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->colorArgb, std::nullopt);
    EXPECT_EQ(kdsKleurAntwoord(kKdsKleurWeg), std::nullopt);
    // One past the last index, 24, gives no answer, just as dismissing does.
    EXPECT_EQ(kdsKleurAntwoord(25), std::nullopt);
}

} // namespace kds_colour_picker_test
