/*
 * Exercises the stored settings behind the customer-facing screens: an on/off flag in the local
 * key-value store, JSON lists of advertising images and paths, and the screensaver JSON. The flag
 * test runs against a temporary database, while the others hand strings straight to the parsers
 * and encoders. Most cases concern damaged or oddly typed text, because each reader has its own
 * rule for what it skips and what makes it give up the whole value.
 */
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/kiosk_screensaver_config.h"
#include "core/settings/klantdisplay_reclame_config.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace customer_screen_settings_test {

using namespace venquil;
using venquil::testing::TempAppDatabase;

TEST(KlantdisplayReclameInstellingTest, AbsentMeansOnAndOnlyOneOrTrueCountAsOn) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        const QString key = QString::fromLatin1(KlantdisplayReclameInstelling::kKey);
        EXPECT_EQ(key, QStringLiteral("klantdisplay_reclame_aan"));
        // Nothing has been stored under the key yet, so this is the absent case and it counts as
        // on.
        EXPECT_TRUE(KlantdisplayReclameInstelling::laad(kv));
        // A stored empty text is off, unlike an absent key. The match is exact, so "TRUE" is off
        // although "true" is on.
        const std::pair<const char*, bool> stored[] = {{"true", true}, {"1", true},     {"0", false},
                                                       {"ja", false},  {"TRUE", false}, {"", false}};
        for (const auto& [text, aan] : stored) {
            kv.setString(key, QString::fromLatin1(text));
            EXPECT_EQ(KlantdisplayReclameInstelling::laad(kv), aan) << text;
        }
        // The writer stores "1" or "0", so "true" is a form the reader accepts but this writer
        // does not produce.
        KlantdisplayReclameInstelling::zet(kv, true);
        EXPECT_EQ(kv.getString(key), QStringLiteral("1"));
        KlantdisplayReclameInstelling::zet(kv, false);
        EXPECT_EQ(kv.getString(key), QStringLiteral("0"));
    });
}

TEST(KlantdisplayReclameConfigTest, PortalListAndStoredPaths) {
    // The address is trimmed, the item with an empty address is dropped, and so is the bare number
    // 5. One item remains of three.
    const auto een = parseKlantdisplayReclameConfigJson(
        QStringLiteral(R"([{"imageUrl":"  https://cdn.test/a.png  ","duurSeconden":8},{"imageUrl":""},5])"));
    EXPECT_EQ(een, (QList<KlantdisplayReclameItem>{{QStringLiteral("https://cdn.test/a.png")}}));
    // A field of the wrong type costs the whole list, not just its item: the duration "8" as text
    // in the second object also discards the valid first one.
    const std::optional<QString> leeg[] = {
        QStringLiteral(R"([{"imageUrl":"https://a"},{"imageUrl":"https://b","duurSeconden":"8"}])"),
        QStringLiteral(R"([{"imageUrl":5}])"),
        QStringLiteral(R"({"imageUrl":"https://a"})"),
        QStringLiteral("[kapot"),
        QString(),
        std::nullopt};
    for (const auto& text : leeg)
        EXPECT_TRUE(parseKlantdisplayReclameConfigJson(text).isEmpty())
            << text.value_or("(geen)").toStdString();

    const QString paden = encodeKlantdisplayReclameAfbeeldingenJson(
        {QStringLiteral("C:/Docs/klantdisplay_reclame/loc_0.jpg"), QStringLiteral("/r/é.png")});
    // The encoded text is compared literally, so it must stay compact and keep é as a plain
    // character instead of an escape.
    EXPECT_EQ(paden, QStringLiteral(R"({"paths":["C:/Docs/klantdisplay_reclame/loc_0.jpg","/r/é.png"]})"));
    EXPECT_EQ(parseKlantdisplayReclameAfbeeldingenJson(paden).size(), 2);
    // This reader is milder than the portal one: the number 3 is skipped and the texts around it
    // are kept in order.
    EXPECT_EQ(parseKlantdisplayReclameAfbeeldingenJson(QStringLiteral(R"({"paths":["a.png",3,"b.jpg"]})")),
              (QStringList{QStringLiteral("a.png"), QStringLiteral("b.jpg")}));
    for (const char* text : {R"(["a.png"])", R"({"paths":"a.png"})", "{kapot", ""})
        EXPECT_TRUE(parseKlantdisplayReclameAfbeeldingenJson(QString::fromLatin1(text)).isEmpty()) << text;
    EXPECT_TRUE(parseKlantdisplayReclameAfbeeldingenJson(std::nullopt).isEmpty());
}

TEST(KioskScreensaverConfigTest, ReadsAllOrGivesTheDefaults) {
    const KioskScreensaverConfig defaults;
    EXPECT_TRUE(defaults.enabled);
    EXPECT_EQ(defaults.inactivitySeconds, 60);
    EXPECT_EQ(defaults.afterOrderSeconds, 10);
    EXPECT_EQ(defaults.slideDurationSeconds, 5);
    // One wrongly typed field or item throws away everything read, including a good item before
    // it. Null is treated as absent, so the last text gives the defaults as well.
    for (const char* text : {"{}", "geen json", "[1,2]", R"({"inactivitySeconds":"90"})", R"({"enabled":1})",
                             R"({"items":{}})", R"({"items":[{"url":"a"},3]})", R"({"items":[{"type":5}]})",
                             R"({"enabled":null,"items":null,"afterOrderSeconds":null})"})
        EXPECT_EQ(KioskScreensaverConfig::fromJson(QString::fromLatin1(text)), defaults) << text;

    KioskScreensaverConfig negentig;
    negentig.inactivitySeconds = 90;
    // A fraction is cut off, not rounded: 90.7 becomes 90.
    EXPECT_EQ(KioskScreensaverConfig::fromJson(QStringLiteral(R"({"inactivitySeconds":90.7})")), negentig);

    const auto read = KioskScreensaverConfig::fromJson(
        QStringLiteral(R"({"enabled":false,"slideDurationSeconds":7,"items":[{"url":"https://a.test/1.png"},)"
                       R"({"type":"video","url":"https://a.test/2.mp4"},{"type":null}]})"));
    EXPECT_FALSE(read.enabled);
    EXPECT_EQ(read.slideDurationSeconds, 7);
    // Stops the test here on a wrong size, since the lines below index up to items[2].
    ASSERT_EQ(read.items.size(), 3);
    EXPECT_EQ(read.items[0],
              (KioskScreensaverItem{QStringLiteral("image"), QStringLiteral("https://a.test/1.png")}));
    EXPECT_EQ(read.items[1].type, QStringLiteral("video"));
    // A null type becomes "image" and a missing address becomes an empty text. The item is kept,
    // whereas the advertising list drops items without an address.
    EXPECT_EQ(read.items[2], (KioskScreensaverItem{QStringLiteral("image"), QString()}));
}

TEST(KioskScreensaverConfigTest, WritesInKeyOrderAndCopiesKeepTheItems) {
    // The JSON is compared as text, so key order is part of the expectation. A QJsonObject sorts
    // its keys and would put afterOrderSeconds first.
    EXPECT_EQ(KioskScreensaverConfig().toJson(),
              QStringLiteral(R"({"enabled":true,"inactivitySeconds":60,"afterOrderSeconds":10,)"
                             R"("slideDurationSeconds":5,"items":[]})"));
    KioskScreensaverConfig config;
    config.items = {{QStringLiteral("image"), QStringLiteral("https://a.test/1.png")}};
    // The arguments are enabled, inactivitySeconds and afterOrderSeconds in that order. An empty
    // optional keeps the present value, hence 60 stays while 30 replaces 10.
    const KioskScreensaverConfig copy = config.copyWith(false, std::nullopt, 30);
    EXPECT_FALSE(copy.enabled);
    EXPECT_EQ(copy.inactivitySeconds, 60);
    EXPECT_EQ(copy.afterOrderSeconds, 30);
    EXPECT_EQ(copy.items, config.items);
    EXPECT_EQ(copy.toJson(),
              QStringLiteral(R"({"enabled":false,"inactivitySeconds":60,"afterOrderSeconds":30,)"
                             R"("slideDurationSeconds":5,"items":[{"type":"image",)"
                             R"("url":"https://a.test/1.png"}]})"));
    EXPECT_EQ(KioskScreensaverConfig::fromJson(copy.toJson()), copy);
    EXPECT_EQ(config.copyWith(std::nullopt), config);
}

} // namespace customer_screen_settings_test
