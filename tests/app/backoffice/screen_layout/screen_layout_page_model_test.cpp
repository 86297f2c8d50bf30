// The screen layout page's article management tab for each product screen category mode.

#include "app/backoffice/screen_layout/screen_layout_page_model.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace screen_layout_page_model_test {

using namespace venquil;

TEST(ScreenLayoutPageModel, RevenueGroupsOpenTheGroupsTabEveryOtherModeTheScreenLinks) {
    using M = VenquilPosProductScreenCategoryMode;
    EXPECT_EQ(screenLayoutInitialArticleTab(M::omzetgroepen), QStringLiteral("groepen"));
    for (const M mode : {M::eigenSchermcategorieen, M::eigenSchermcategorieenOvernemen, M::manualGridLayout})
        EXPECT_EQ(screenLayoutInitialArticleTab(mode), QStringLiteral("schermkoppeling")) << int(mode);
    // Without a register the default mode (revenue groups) holds.
    EXPECT_EQ(ScreenLayoutPageModel().initialTab(), QStringLiteral("groepen"));
}

} // namespace screen_layout_page_model_test
