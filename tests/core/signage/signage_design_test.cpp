/*
 * Checks how signage slides, screens and whole designs are read from JSON and written back. Most
 * cases parse a short JSON text, pass it through fromJson and compare single fields, which pins
 * down where a bad value falls back to a default and where it raises std::invalid_argument
 * instead. The writing cases compare the dumped text, so key order and left-out keys count as much
 * as values. The last case ties both directions together by reading a full document, writing it
 * and reading it again.
 */
#include "core/json/qt_json.h"
#include "core/signage/signage_design.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace signage_design_test {

using namespace venquil;

// Takes JSON text rather than a Json value, so a case can show exactly what kind of value arrives:
// "8000" as text and 8000 as a number are different inputs here.
SignageSlide slide(const char* json) {
    return SignageSlide::fromJson(Json::parse(json));
}

TEST(SignageDesignTest, SlideFieldsReadWithTheirDefaultsAndNumberRules) {
    // A number may arrive as text. A fraction is cut off, not rounded: 7999.6 gives 7999.
    EXPECT_EQ(slide(R"({"durationMs":"8000"})").durationMs, 8000);
    EXPECT_EQ(slide(R"({"durationMs":7999.6})").durationMs, 7999);
    EXPECT_EQ(slide(R"({"durationMs":"x"})").durationMs, 12000);
    // This is 2^64 - 1, too large for a signed 64-bit number. It has to end in the default and not
    // wrap around to a negative duration.
    EXPECT_EQ(slide(R"({"durationMs":18446744073709551615})").durationMs, 12000);
    // Weekdays run from 1 to 7. 0 and 8 fall outside, "x" is no number, and the text "7" counts as
    // 7, so two entries remain.
    EXPECT_EQ(slide(R"({"weekdays":[0,1,"7",8,"x"]})").weekdays, (QList<int>{1, 7}));
    EXPECT_EQ(slide(R"({"imagePosition":"left"})").imagePosition, QStringLiteral("right"));
    EXPECT_EQ(slide(R"({"imagePosition":"bottom"})").imagePosition, QStringLiteral("bottom"));
    // A slide without an id gets a generated one, so only its prefix can be checked. Cases that
    // compare a whole dump therefore pass an id themselves.
    EXPECT_TRUE(slide("{}").id.startsWith(QStringLiteral("slide-")));
    EXPECT_EQ(slide(R"({"id":42})").id, QStringLiteral("42"));
    EXPECT_EQ(slide(R"({"animation":5})").animation, QStringLiteral("fade"));
    EXPECT_EQ(slide(R"({"animation":"slide"})").animation, QStringLiteral("slide"));
    EXPECT_EQ(slide(R"({"type":"canvas"})").type, SignageSlideType::canvas);
    EXPECT_EQ(slide(R"({"type":"iets"})").type, SignageSlideType::productList);
    // Flags are stricter than numbers: the text "true" does not switch one on, only the JSON value
    // does.
    EXPECT_FALSE(slide(R"({"showAllergens":"true"})").showAllergens);
    EXPECT_TRUE(slide(R"({"showAllergens":true})").showAllergens);
    EXPECT_EQ(slide(R"({"priceCents":"x"})").priceCents, std::nullopt);

    // The source object wins over the top-level keys; the top-level ones stand in for it.
    const SignageSlide viaSource =
        slide(R"({"source":{"kind":"custom","id":"g1"},"sourceKind":"revenue_group",
                                              "sourceId":"g2"})");
    EXPECT_EQ(viaSource.sourceKind, SignageSourceKind::custom);
    EXPECT_EQ(viaSource.sourceId, QStringLiteral("g1"));
    const SignageSlide topLevel = slide(R"({"sourceKind":"revenue_group","sourceId":"g2"})");
    EXPECT_EQ(topLevel.sourceKind, SignageSourceKind::revenueGroup);
    EXPECT_EQ(topLevel.sourceId, QStringLiteral("g2"));

    // Ids are trimmed before duplicates are dropped, so "  a " and "a" become one entry at the
    // place of the first. null is skipped and the number 5 becomes text.
    EXPECT_EQ(leesBronProductIds(Json::parse(R"({"productIds":["  a ","b","a",null,5]})")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("5")}));
    // Unlike the slide fields below, a source of the wrong shape gives an empty list here and does
    // not throw.
    EXPECT_TRUE(leesBronProductIds(Json::parse(R"({"productIds":"a"})")).isEmpty());
    EXPECT_TRUE(leesBronProductIds(Json::parse("[1]")).isEmpty());

    // A value of the wrong kind where an object, a list or an optional text belongs is an error.
    for (const char* bad : {R"({"title":5})", R"({"source":[]})", R"({"source":{"id":3}})",
                            R"({"weekdays":"1"})", R"({"elements":{}})", R"({"mediaId":true})"})
        EXPECT_THROW(slide(bad), std::invalid_argument) << bad;
}

TEST(SignageDesignTest, ScreensAndDesignReadWithDefaults) {
    // Three entries stand in the screens list, but the second is a bare 3. The wrong kinds inside
    // the objects are deliberate too, each tied to one expectation below.
    const SignageDesign design = SignageDesign::fromJson(Json::parse(
        R"({"updatedAt":"2026-03-01T10:00:00+01:00","branding":{"accentHex":"  #00FF00 ","textHex":" ",
            "logoMediaId":7},"screens":[{"number":"2","orientation":"Portrait","name":5},3,
            {"number":2.5,"orientation":"portrait","priceKey":"pl-happy","slides":[{"id":"s1"},"x"]}],
            "generated":"true"})"));
    // The offset is taken into account: 10:00 at +01:00 is 09:00 UTC.
    EXPECT_EQ(design.updatedAt, QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    EXPECT_EQ(design.branding.accentHex, QStringLiteral("#00FF00"));
    // A text of only spaces counts as missing and gives the standard colour, while the accent
    // above is merely trimmed.
    EXPECT_EQ(design.branding.textHex, QStringLiteral("#F5F7FA"));
    EXPECT_EQ(design.branding.logoMediaId, std::nullopt);
    // The bare 3 is dropped without an error, so index 1 is the object that came third in the
    // input.
    ASSERT_EQ(design.screens.size(), 2);
    EXPECT_EQ(design.screens[0].number, 2);
    // Orientation is matched with its case: "Portrait" is not "portrait" and falls back to
    // landscape.
    EXPECT_EQ(design.screens[0].orientation, QStringLiteral("landscape"));
    EXPECT_EQ(design.screens[0].name, QStringLiteral("5"));
    EXPECT_EQ(design.screens[0].priceKey, QStringLiteral("default"));
    // A screen number of 2.5 is not cut to 2 as a duration would be; it gives 1.
    EXPECT_EQ(design.screens[1].number, 1);
    EXPECT_EQ(design.screens[1].orientation, QStringLiteral("portrait"));
    EXPECT_EQ(design.screens[1].slides.size(), 1);
    EXPECT_FALSE(design.generated);
    // The lookup goes by the screen's number, not its place in the list: number 2 sits at index 0.
    EXPECT_EQ(design.screen(2)->name, QStringLiteral("5"));
    EXPECT_EQ(design.screen(3), std::nullopt);

    const SignageDesign empty = SignageDesign::fromJson(Json::object());
    EXPECT_EQ(empty.branding, SignageBranding::standaard());
    EXPECT_TRUE(empty.screens.isEmpty());
    // Without updatedAt the current time is used, so the check allows five seconds for the test's
    // own running time.
    EXPECT_LE(qAbs(empty.updatedAt.secsTo(QDateTime::currentDateTimeUtc())), 5);
    EXPECT_EQ(SignageScreen::fromJson(Json::object()).name, QStringLiteral("Scherm"));
    EXPECT_THROW(SignageDesign::fromJson(Json::parse(R"({"branding":"rood"})")), std::invalid_argument);
    EXPECT_THROW(SignageDesign::fromJson(Json::parse(R"({"screens":{}})")), std::invalid_argument);
}

TEST(SignageDesignTest, WritesInKeyOrderWithOmissionsAndRoundTrips) {
    // logoMediaId is absent from the expected text: an unset logo is left out, not written as
    // null.
    EXPECT_EQ(
        SignageBranding::standaard().toJson().dump(),
        R"({"backgroundHex":"#101418","surfaceHex":"#1A2027","textHex":"#F5F7FA","mutedHex":"#9AA5B1",)"
        R"("accentHex":"#E4572E","fontFamily":"system-ui, -apple-system, 'Segoe UI', Roboto, Arial, sans-serif"})");
    EXPECT_EQ(
        slide(R"({"id":"s1","sourceKind":"custom","sourceId":"x"})").toJson().dump(),
        R"({"id":"s1","type":"product_list","durationMs":12000,"animation":"fade","source":{"kind":"custom",)"
        R"("id":"x"},"columns":1,"showAllergens":false,"showDescription":false,"maxItems":24,)"
        R"("imagePosition":"right"})");
    // The source's id is the exception to leaving out unset values: it is written as null.
    EXPECT_EQ(slide(R"({"id":"s2"})").toJson().at("source").dump(),
              R"({"kind":"screen_category","id":null})");

    // The timestamp is already in UTC with milliseconds, the form the writer produces. Another
    // spelling of the same moment would read well but fail the comparison with the written
    // document.
    const Json full = Json::parse(
        R"({"updatedAt":"2026-03-01T09:00:00.000Z","branding":{"backgroundHex":"#000000","surfaceHex":"#111111",
            "textHex":"#FFFFFF","mutedHex":"#999999","accentHex":"#FF0000","fontFamily":"Inter","logoMediaId":"logo"},
            "screens":[{"number":4,"name":"Bar","orientation":"portrait","priceKey":"happy","slides":[
              {"id":"p","type":"promo","durationMs":8000,"animation":"slide","title":"Bier","subtitle":"Vers",
               "text":"Van de tap","source":{"kind":"custom","id":null,"productIds":["a","b"]},"columns":3,
               "showAllergens":true,"showDescription":true,"maxItems":6,"priceCents":450,"mediaId":"m1",
               "imagePosition":"inline","startMinuteOfDay":960,"endMinuteOfDay":1140,"weekdays":[5,6],
               "elements":[{"kind":"text","text":"Hallo"}]}]}],"generated":true})");
    const SignageDesign design = SignageDesign::fromJson(full);
    EXPECT_EQ(design.toJson(), full);
    // Compares the objects as well, so a field that is lost on both reading and writing is not the
    // only thing that could go unnoticed in the JSON comparison.
    EXPECT_EQ(SignageDesign::fromJson(design.toJson()), design);
}

} // namespace signage_design_test
