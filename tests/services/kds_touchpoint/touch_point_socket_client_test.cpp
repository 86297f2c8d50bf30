/*
 * Runs TouchPointSocketClient against a fake till on loopback and checks what a fetch returns or
 * how it fails. A test sets the answers of the till, lets runToEnd finish the task and inspects
 * its outcome. The product groups are required, so a failure while identifying or fetching them
 * ends in an exception with a kind and sometimes a detail. The categories are optional and come
 * back empty when they cannot be had. An answer without a value means the till stays silent, and
 * those tests shorten the client's time limit.
 */
#include "services/kds/touch_point_socket_client.h"
#include "support/fake_touch_point_till.h"
#include "support/loopback_wait.h"
#include "support/task_run.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace touch_point_socket_client_test {

using venquil::testing::FakeTouchPointTill;
using venquil::testing::runToEnd;

// Number 12 stands before 3 on purpose, so the expected result shows that the client sorts, and
// does so by number.
constexpr char kGroups[] =
    R"(<PRODUCTGROUPS><PRODUCTGROUP number="12" name="Bier"/><PRODUCTGROUP number="3" name="Wijn"/></PRODUCTGROUPS>)";
// The text of the second record is just its own number, 4. The client leaves such a record out, so
// only "Grill" is expected.
constexpr char kCategories[] = "<PROGRAMDATA><DATA><RECORD>2</RECORD><TEXT>Grill</TEXT></"
                               "DATA><DATA><RECORD>4</RECORD><TEXT>4</TEXT></DATA>"
                               "</PROGRAMDATA>";

// Throws the stored error again to get at its type, kind and detail. An error of another type is
// not caught here and fails the test by itself.
TouchPointSocketException failureOf(const TaskOutcome<TouchPointGegevens>& outcome) {
    EXPECT_FALSE(outcome);
    try {
        outcome.rethrow();
    } catch (const TouchPointSocketException& e) {
        return e;
    }
    ADD_FAILURE() << "no TouchPointSocketException";
    // ADD_FAILURE records the failure but does not return, so the function still needs a value to
    // give back.
    return TouchPointSocketException(TouchPointFout::onleesbaar);
}

TEST(TouchPointSocketClientTest, FetchesGroupsAndCategoriesSentInPieces) {
    FakeTouchPointTill till("a<b&c");
    till.productGroupsAnswer = QByteArray(kGroups);
    till.programDataAnswer = QByteArray(kCategories);
    // The answers arrive in three parts, so the client must keep reading until an answer is
    // complete.
    till.chunks = 3;
    // The code is given with spaces around it, and the till must receive it trimmed and escaped:
    // "a<b&c" becomes "a&lt;b&amp;c".
    const auto outcome = runToEnd(TouchPointSocketClient().haalOp("127.0.0.1", till.port(), " a<b&c "));
    ASSERT_TRUE(outcome) << outcome.errorMessage().toStdString();
    EXPECT_EQ(outcome->productgroepen,
              (std::vector<TouchPointGroep>{{3, QStringLiteral("Wijn")}, {12, QStringLiteral("Bier")}}));
    EXPECT_EQ(outcome->kpCategorieen, (std::vector<TouchPointGroep>{{2, QStringLiteral("Grill")}}));
    EXPECT_TRUE(till.received().contains("<SETPASSWORD>a&lt;b&amp;c</SETPASSWORD>\r\n"));
}

TEST(TouchPointSocketClientTest, CategoriesMissingStillGivesTheGroups) {
    struct Case {
        const char* name;
        // No value leaves the request unanswered, so the client can only go on once its time limit
        // has passed.
        std::optional<QByteArray> programData;
    };
    const Case cases[] = {{"refused", QByteArray("<FAILEDERROR>no file</FAILEDERROR>")},
                          {"never answered", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTouchPointTill till("1234");
        till.productGroupsAnswer = QByteArray(kGroups);
        till.programDataAnswer = c.programData;
        const auto outcome = runToEnd(
            TouchPointSocketClient(std::chrono::milliseconds(300)).haalOp("127.0.0.1", till.port(), "1234"));
        ASSERT_TRUE(outcome) << outcome.errorMessage().toStdString();
        EXPECT_EQ(outcome->productgroepen.size(), 2U);
        EXPECT_TRUE(outcome->kpCategorieen.empty());
    }
}

TEST(TouchPointSocketClientTest, FailuresHaveTheirKindAndDetail) {
    struct Case {
        const char* name;
        // The answers to the two requests a fetch cannot do without, followed by the code the
        // client sends. The till itself expects "1234".
        std::optional<QByteArray> identify;
        std::optional<QByteArray> groups;
        QByteArray code;
        TouchPointFout fout;
        std::optional<QString> detail;
    };
    // The cases follow the conversation from the code to the groups. A detail is the till's answer
    // without surrounding spaces, as in the second case. An answer cut off halfway is described by
    // its length: "<RESPONSE>O" has 11 characters. Silence has no detail.
    const Case cases[] = {
        {"wrong socket code", QByteArray("<RESPONSE>OK</RESPONSE>"), QByteArray(kGroups), "0000",
         TouchPointFout::socketcodeFout,
         QStringLiteral("<FAILEDERROR>EPASSWORD: wrong socket code</FAILEDERROR>")},
        {"identify without OK", QByteArray(" <RESPONSE>NEE</RESPONSE>"), QByteArray(kGroups), "1234",
         TouchPointFout::onleesbaar, QStringLiteral("<RESPONSE>NEE</RESPONSE>")},
        {"groups refused", QByteArray("<RESPONSE>OK</RESPONSE>"),
         QByteArray("<FAILEDERROR>busy</FAILEDERROR>"), "1234", TouchPointFout::onleesbaar,
         QStringLiteral("<FAILEDERROR>busy</FAILEDERROR>")},
        {"groups unreadable", QByteArray("<RESPONSE>OK</RESPONSE>"),
         QByteArray("<PRODUCTGROUPS><x</PRODUCTGROUPS>"), "1234", TouchPointFout::onleesbaar, std::nullopt},
        {"identify incomplete", QByteArray("<RESPONSE>O"), QByteArray(kGroups), "1234",
         TouchPointFout::geenAntwoord, QStringLiteral("onvolledig (11 tekens)")},
        {"identify silent", std::nullopt, QByteArray(kGroups), "1234", TouchPointFout::geenAntwoord,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTouchPointTill till("1234");
        till.identifyAnswer = c.identify;
        till.productGroupsAnswer = c.groups;
        // The limit of 300 milliseconds matters for the incomplete and silent cases, which end
        // only when it runs out.
        const auto outcome = runToEnd(TouchPointSocketClient(std::chrono::milliseconds(300))
                                          .haalOp("127.0.0.1", till.port(), QString::fromUtf8(c.code)));
        const TouchPointSocketException failure = failureOf(outcome);
        EXPECT_EQ(failure.fout(), c.fout);
        EXPECT_EQ(failure.detail(), c.detail);
    }
}

TEST(TouchPointSocketClientTest, NoTillIsNoConnection) {
    // Nothing listens on this port, so the failure comes from connecting and not from waiting for
    // an answer. The wording of the detail is left open and only its presence is checked.
    const auto outcome = runToEnd(
        TouchPointSocketClient().haalOp("127.0.0.1", venquil::testing::closedLoopbackPort(), "1234"));
    const TouchPointSocketException failure = failureOf(outcome);
    EXPECT_EQ(failure.fout(), TouchPointFout::geenVerbinding);
    EXPECT_TRUE(failure.detail().has_value());
}

} // namespace touch_point_socket_client_test
