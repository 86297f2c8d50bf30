/*
 * Tests the guarded parsing of JSON received from a peer: limits on size and nesting, the error
 * reported for a refusal, and range-checked reading of integers. One table of texts goes through
 * both the form that reports an error code and the form that throws, so the two must agree.
 * Further tests measure the depth of values and texts, and convert numbers without letting them
 * wrap.
 */
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

using namespace venquil;

namespace peer_json_test {

namespace {

// A depth of 2 gives "[[]]", so depth counts the brackets that are open at the innermost point.
std::string nestedArrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// A depth of 2 gives {"a":{"a":1}}. The number in the middle adds no level.
std::string nestedObjects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += "{\"a\":";
    text += "1";
    text += std::string(depth, '}');
    return text;
}

} // namespace

TEST(PeerJsonTest, ParsesWhatIsSoundAndRefusesTheRestBeforeBuildingIt) {
    // Only the size limit is lowered; cases written with {} run under the default limits, whose
    // greatest depth is the 64 tried below.
    PeerJsonLimits small;
    small.maxBytes = 1000;
    struct Case {
        const char* name;
        std::string text;
        PeerJsonLimits limits;
        PeerJsonError error;
    };
    // The unterminated text is both too deep and malformed, and must report TooDeep: depth is
    // judged before the parser could reach the missing end. The oversized text is 2000 characters
    // plus 4 of brackets and quotes, against a limit of 1000. 1e400 is correct JSON syntax but
    // exceeds the largest double, about 1.8e308.
    const std::vector<Case> cases = {
        {"object", R"({"orderId":"o1","lines":[{"qty":2}]})", {}, PeerJsonError::None},
        {"nesting at the limit", nestedArrays(64), {}, PeerJsonError::None},
        {"one level beyond the limit", nestedArrays(65), {}, PeerJsonError::TooDeep},
        {"100 000 nested arrays", nestedArrays(100000), {}, PeerJsonError::TooDeep},
        {"100 000 nested objects", nestedObjects(100000), {}, PeerJsonError::TooDeep},
        {"deep but unterminated", std::string(100000, '['), {}, PeerJsonError::TooDeep},
        {"oversized text", "[\"" + std::string(2000, 'x') + "\"]", small, PeerJsonError::TooLarge},
        {"not JSON", "{\"orderId\":", {}, PeerJsonError::Malformed},
        {"empty text", "", {}, PeerJsonError::Malformed},
        {"invalid UTF-8", "[\"\xff\xfe\"]", {}, PeerJsonError::Malformed},
        {"number beyond a double", "[1e400]", {}, PeerJsonError::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as Malformed so that the successful cases prove that None is really written.
        PeerJsonError error = PeerJsonError::Malformed;
        const Json value = parsePeerJson(std::string_view(c.text), &error, c.limits);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(value.is_discarded(), c.error != PeerJsonError::None);
        EXPECT_EQ(peerJsonErrorText(error).isEmpty(), c.error == PeerJsonError::None);
        // The throwing form refuses the same texts: limits with the Dutch text, malformed text with the
        // parser's own error.
        switch (c.error) {
        case PeerJsonError::None:
            EXPECT_EQ(parsePeerJsonOrThrow(std::string_view(c.text), c.limits), value);
            break;
        // Json::exception and std::invalid_argument are unrelated types, so a caller can tell
        // broken text from text that exceeds a limit.
        case PeerJsonError::Malformed:
            EXPECT_THROW(parsePeerJsonOrThrow(std::string_view(c.text), c.limits), Json::exception);
            break;
        default:
            EXPECT_THROW(parsePeerJsonOrThrow(std::string_view(c.text), c.limits), std::invalid_argument);
        }
    }
    // The text form checks its size before converting.
    PeerJsonError error = PeerJsonError::None;
    // Blank text would count as malformed if it were parsed, so TooLarge shows that the size was
    // looked at first.
    EXPECT_TRUE(parsePeerJson(QString(2000, QLatin1Char(' ')), &error, small).is_discarded());
    EXPECT_EQ(error, PeerJsonError::TooLarge);
    EXPECT_EQ(parsePeerJson(QStringLiteral(R"({"naam":"Café"})"))["naam"], "Café");
    EXPECT_EQ(peerJsonErrorText(PeerJsonError::TooDeep),
              QStringLiteral("Ontvangen gegevens zijn te diep genest."));
}

TEST(PeerJsonTest, DepthOfABuiltValueIsMeasuredWithoutRecursion) {
    // nlohmann builds and frees deep values without recursion; dumping or copying them would recurse.
    const Json deep = Json::parse(nestedArrays(100000));
    EXPECT_FALSE(peerJsonWithinDepth(deep, 64));
    EXPECT_TRUE(peerJsonWithinDepth(Json::parse(nestedObjects(64)), 64));
    EXPECT_FALSE(peerJsonWithinDepth(Json::parse(nestedObjects(65)), 64));
    // A bare number has depth 0 and passes even a limit of 0.
    EXPECT_TRUE(peerJsonWithinDepth(Json(5), 0));
    EXPECT_TRUE(peerJsonWithinDepth(std::string_view("[[1]]"), 2));
    EXPECT_FALSE(peerJsonWithinDepth(std::string_view("[[1]]"), 1));
}

TEST(PeerJsonTest, NumbersAreRangeCheckedBeforeConversion) {
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // 9223372036854775808 is one more than the largest signed value and still fits an unsigned
    // one, so a plain cast would wrap to a negative number. Longer integers are parsed as doubles.
    // A double is accepted only if it is whole and in range: 12.0 gives 12, while 12.5 and 1e30
    // give nothing.
    const std::vector<Case> cases = {
        {"7", 7},
        {"-7", -7},
        {"9223372036854775807", kMax},
        {"-9223372036854775808", kMin},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551615", std::nullopt}, // all bits set: must not become -1
        {"123456789012345678901234567890", std::nullopt},
        {"1e30", std::nullopt},
        {"12.0", 12},
        {"12.5", std::nullopt},
        {"\"12\"", std::nullopt},
        {"[12]", std::nullopt},
        {"{\"n\":12}", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(peerJsonInt64(Json::parse(c.text)), c.value) << c.text;

    EXPECT_EQ(peerJsonIntInRange(Json(9100), 0, 65535), 9100);
    // One past the top and one below the bottom give no value; they are not pulled back to the
    // nearest bound.
    EXPECT_EQ(peerJsonIntInRange(Json(65536), 0, 65535), std::nullopt);
    EXPECT_EQ(peerJsonIntInRange(Json(-1), 0, 65535), std::nullopt);
}

} // namespace peer_json_test
