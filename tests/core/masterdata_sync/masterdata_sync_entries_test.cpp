/*
 * Pins how change sources are read from text and how an event's before and after states are
 * written as JSON.
 */
#include "core/domain/masterdata_sync_entries.h"

#include <gtest/gtest.h>

#include <vector>

using namespace venquil;

namespace masterdata_sync_entries_test {

TEST(MasterdataChangeEventTest, SourceTextsReadBackLeniently) {
    using S = MasterdataChangeSource;
    // Letter case is ignored but spaces are not trimmed, so " cloud" is unknown, and every unknown
    // or empty text here falls back to hub.
    const std::vector<std::pair<const char*, S>> cases{
        {"hub", S::hub},   {"cloud", S::cloud}, {"CLOUD", S::cloud}, {"System", S::system},
        {"local", S::hub}, {"", S::hub},        {" cloud", S::hub},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseMasterdataChangeSource(QString::fromUtf8(text)), expected) << text;
    for (const S source : allValues<S>())
        EXPECT_EQ(parseMasterdataChangeSource(toString(source)), source);
}

TEST(MasterdataChangeEventTest, StatesAreCompactJsonInKeyOrder) {
    MasterdataChangeEvent e;
    EXPECT_EQ(e.snapshotJson(), "{}");
    // An absent previous state gives no text at all, while an empty map set below gives "{}"; the
    // two must stay distinguishable.
    EXPECT_FALSE(e.previousJson());
    e.snapshot = Json{{"name", "Tosti"}, {"priceCents", 450}, {"active", true}};
    e.previous = Json::object();
    EXPECT_EQ(e.snapshotJson(), R"({"name":"Tosti","priceCents":450,"active":true})");
    EXPECT_EQ(e.previousJson(), QStringLiteral("{}"));
}

} // namespace masterdata_sync_entries_test
