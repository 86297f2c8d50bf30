// The stored list of kitchen screens as the forwarding settings read it.

#include "core/use_cases/printing/kds_schermen_json.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_schermen_json_test {

TEST(LeesKdsSchermen, KeepsTheReadableScreensInOrder) {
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

TEST(LeesKdsSchermen, UnreadableTextGivesNoScreens) {
    for (const char* text : {"", "   ", "{kapot", R"({"key":"k1","host":"a"})", "\"k1\""})
        EXPECT_TRUE(leesKdsSchermen(QString::fromLatin1(text)).empty()) << text;
}

} // namespace kds_schermen_json_test
