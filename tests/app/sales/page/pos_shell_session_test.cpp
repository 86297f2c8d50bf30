/*
 * Checks that a page follows the session it was built on: the operator check fails with a timed
 * notice while nobody is signed in, and the same page object passes it once the session has a
 * user.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"

namespace pos_shell_session_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

TEST(PosShellSessionTest, SignsInAndLoadsTheExampleShop) {
    SalesRegister reg;
    PosShellPageState page(*reg.session, false);
    EXPECT_FALSE(page.operatorPresent());
    EXPECT_FALSE(page._requirePosOperatorSession());
    ASSERT_TRUE(page.lastNotice());
    EXPECT_EQ(page.lastNotice()->text, QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."));
    EXPECT_EQ(page.lastNotice()->durationMs, 1800);

    reg.signIn();
    reg.initialize();
    EXPECT_TRUE(page._requirePosOperatorSession());
    EXPECT_FALSE(reg.controller().state().products().isEmpty());
}

} // namespace pos_shell_session_test
