// The stored list of kitchen screens as the forwarding settings read it.

#include "core/use_cases/printing/kds_schermen_json.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_schermen_json_test {

TEST(LeesKdsSchermen, KeepsTheReadableScreensInOrder) {
    // Seven array elements go in and three come out. Keys, names and hosts are trimmed, and a
    // blank or absent name falls back to the key, as for k2 and k3. A port of 9101.9 is cut to
    // 9101, and an absent port becomes 9100. An entry needs a key plus either a host or a boolean
    // viaHub, so k4 drops out: its host is blank and its viaHub is the text "true".
    const QString stored =
        QStringLiteral(R"([{"key":" k1 ","name":" Keuken ","host":" 192.168.1.40 ","port":9101.9},)"
                       R"({"key":"k2","name":"  ","viaHub":true},)"
                       R"({"key":"k3","host":"10.0.0.3"},)"
                       R"({"key":"","host":"10.0.0.9"},)"
                       R"({"key":"k4","host":"  ","viaHub":"true"},)"
                       R"("k5", 42, null])");
    const std::vector<KdsScherm> expected = {
        {"k1", "Keuken", "192.168.1.40", 9101, false},
        {"k2", "k2", "", 9100, true},
        {"k3", "k3", "10.0.0.3", 9100, false},
    };
    EXPECT_EQ(leesKdsSchermen(stored), expected);
}

TEST(LeesKdsSchermen, APortThatIsNoTcpPortIsNeverSentTo) {
    struct Case {
        const char* port;
        qint64 stored;
    };
    // The whole part has to lie in 1 to 65535, so 65535.5 still gives 65535 while 65536 gives 0. A
    // number out of range keeps the screen in the list with port 0, and isBruikbaar then turns
    // false.
    const std::vector<Case> cases = {
        {"9101", 9101}, {"65535.5", 65535}, {"65536", 0}, {"0", 0}, {"-3", 0}, {"18446744073709551615", 0},
        {"1e300", 0},   {"\"9100\"", 9100}, // no number: the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        // The port text is pasted in unquoted, so a case can supply a JSON number or, with its own
        // quotes, a JSON string.
        const auto screens = leesKdsSchermen(
            QStringLiteral(R"([{"key":"k1","host":"10.0.0.3","port":%1}])").arg(QString::fromLatin1(c.port)));
        ASSERT_EQ(screens.size(), 1u);
        EXPECT_EQ(screens[0].port, c.stored);
        EXPECT_EQ(screens[0].isBruikbaar(), c.stored > 0);
    }
    // Deep nesting gives no screens instead of a crash.
    const QString deep = QStringLiteral(R"([{"key":"k1","host":)") + QString(100000, QLatin1Char('[')) +
                         QString(100000, QLatin1Char(']')) + QStringLiteral("}]");
    EXPECT_TRUE(leesKdsSchermen(deep).empty());
}

TEST(LeesKdsSchermen, UnreadableTextGivesNoScreens) {
    // The fourth text is a valid screen object, but without an array around it there is nothing to
    // read.
    for (const char* text : {"", "   ", "{kapot", R"({"key":"k1","host":"a"})", "\"k1\""})
        EXPECT_TRUE(leesKdsSchermen(QString::fromLatin1(text)).empty()) << text;
}

} // namespace kds_schermen_json_test
