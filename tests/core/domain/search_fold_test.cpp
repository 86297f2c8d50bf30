// Text as a search compares it: accents and case do not count.

#include "core/domain/search_fold.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace search_fold_test {

TEST(SearchFoldTest, DropsAccentsAndCase) {
    struct Case {
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"Crème Brûlée", "creme brulee"},
        {"CAFÉ", "cafe"},
        {"Ëi en Ü", "ei en u"},
        {"Cola Zero 33cl", "cola zero 33cl"},
        {"Çà", "ca"},
        {"", ""},
        {"ﬁlet", "filet"},
        {"€ 2,50", "€ 2,50"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(foldedForSearch(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded)) << c.text;
}

} // namespace search_fold_test
