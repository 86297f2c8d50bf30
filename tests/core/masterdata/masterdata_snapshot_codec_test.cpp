/*
 * Exercises the readers that turn one key of a JSON map into text, a whole number, a flag, a UTC
 * time or a source name. The tests call them on a constant shared map or on small maps of their
 * own, so no test depends on what another one did. Values are compared directly, while a value of
 * the wrong type must raise a state error whose message is compared as text. Text that has the
 * right type but is no readable time must raise a format error instead.
 */
#include "core/masterdata/masterdata_snapshot_codec.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace venquil;

namespace masterdata_snapshot_codec_test {

using Codec = MasterdataSnapshotCodec;

namespace {

// Runs one reader and gives back its error text, so that a table of cases can compare plain
// strings. An exception of another type is not caught here and fails the calling test.
QString errorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const MasterdataSnapshotStateError& error) {
        return error.message();
    }
    // A reader that returns normally ends here; the marker matches no expected message, so the
    // comparison fails and shows what happened.
    return QStringLiteral("<no error>");
}

// "n" is present with null, while "absent" and "sortOrder" are left out on purpose, so null and
// missing can be tried separately. "ts" and "num" look like a flag and a number but are strings,
// which the readers must not convert.
const Json kMap = Json::parse(R"({
    "s": "abc", "empty": "", "n": null, "i": 7, "neg": -2.9, "f": 2.9, "big": 1e30,
    "t": true, "fl": false, "zero": 0, "one": 1, "ts": "true", "num": "12",
    "obj": {"a": 1}, "list": [1, 2], "src": "cloud", "srcUpper": "CLOUD", "srcNum": 1
})");

// The call is stored as a function so that it runs inside the try block of errorOf and not while
// the table is being built.
struct ErrorCase {
    const char* name;
    std::function<void()> read;
    const char* message;
};

// A message names the key, the expected kind, the actual type and the value. The OrNull readers
// add a question mark to the kind: a list read by intFieldOrNull gives "expected int?, got List
// ([1,2])". A missing key is reported just like a stored null.
TEST(MasterdataSnapshotCodecTest, ErrorMessagesNameKeyKindTypeAndValue) {
    // A fallback covers a missing or null value but not a wrong type: boolFieldOr on 0 throws
    // although it was given true. 1e30 is a number, yet it is refused as an int because it is out
    // of range.
    const std::vector<ErrorCase> cases = {
        {"string missing", [] { Codec::stringField(kMap, "absent"); },
         R"(masterdata snapshot field "absent" expected String, got null (null))"},
        {"string null", [] { Codec::stringField(kMap, "n"); },
         R"(masterdata snapshot field "n" expected String, got null (null))"},
        {"string from int", [] { Codec::stringField(kMap, "i"); },
         R"(masterdata snapshot field "i" expected String, got int (7))"},
        {"string? from bool", [] { Codec::stringFieldOrNull(kMap, "t"); },
         R"(masterdata snapshot field "t" expected String?, got bool (true))"},
        {"string-or from map", [] { Codec::stringFieldOr(kMap, "obj", QStringLiteral("x")); },
         R"(masterdata snapshot field "obj" expected String, got Map ({"a":1}))"},
        {"int missing", [] { Codec::intField(kMap, "absent"); },
         R"(masterdata snapshot field "absent" expected int, got null (null))"},
        {"int from text", [] { Codec::intField(kMap, "num"); },
         R"(masterdata snapshot field "num" expected int, got String (12))"},
        {"int? from list", [] { Codec::intFieldOrNull(kMap, "list"); },
         R"(masterdata snapshot field "list" expected int?, got List ([1,2]))"},
        {"int-or from bool", [] { Codec::intFieldOr(kMap, "t", 0); },
         R"(masterdata snapshot field "t" expected int, got bool (true))"},
        {"int out of range", [] { Codec::intField(kMap, "big"); },
         R"(masterdata snapshot field "big" expected int, got double (1e+30))"},
        {"bool missing", [] { Codec::boolField(kMap, "absent"); },
         R"(masterdata snapshot field "absent" expected bool, got null (null))"},
        {"bool from 1", [] { Codec::boolField(kMap, "one"); },
         R"(masterdata snapshot field "one" expected bool, got int (1))"},
        {"bool from text", [] { Codec::boolField(kMap, "ts"); },
         R"(masterdata snapshot field "ts" expected bool, got String (true))"},
        {"bool-or from 0", [] { Codec::boolFieldOr(kMap, "zero", true); },
         R"(masterdata snapshot field "zero" expected bool, got int (0))"},
        {"date missing", [] { Codec::dateTimeField(kMap, "absent"); },
         R"(masterdata snapshot field "absent" expected ISO 8601 String, got null (null))"},
        {"date from int", [] { Codec::dateTimeField(kMap, "i"); },
         R"(masterdata snapshot field "i" expected ISO 8601 String, got int (7))"},
        {"date? from bool", [] { Codec::dateTimeFieldOrNull(kMap, "fl"); },
         R"(masterdata snapshot field "fl" expected ISO 8601 String?, got bool (false))"},
        {"source from number", [] { Codec::sourceNameFieldOr(kMap, "srcNum", QStringLiteral("local")); },
         R"(masterdata snapshot field "srcNum" expected MasterdataSource name, got int (1))"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.read), QString::fromUtf8(c.message)) << c.name;
}

TEST(MasterdataSnapshotCodecTest, ReadersReturnValuesAndDefaults) {
    EXPECT_EQ(Codec::stringField(kMap, "s"), QStringLiteral("abc"));
    // An empty string counts as a value and not as missing; a null QString compares equal to an
    // empty one, so this accepts both.
    EXPECT_EQ(Codec::stringField(kMap, "empty"), QString());
    EXPECT_EQ(Codec::stringFieldOrNull(kMap, "n"), std::nullopt);
    EXPECT_EQ(Codec::stringFieldOrNull(kMap, "absent"), std::nullopt);
    EXPECT_EQ(Codec::stringFieldOrNull(kMap, "s"), QStringLiteral("abc"));
    EXPECT_EQ(Codec::stringFieldOr(kMap, "absent", QStringLiteral("fb")), QStringLiteral("fb"));
    EXPECT_EQ(Codec::stringFieldOr(kMap, "s", QStringLiteral("fb")), QStringLiteral("abc"));

    EXPECT_EQ(Codec::intField(kMap, "i"), 7);
    EXPECT_EQ(Codec::intField(kMap, "f"), 2);
    // Fractions are cut towards zero: -2.9 gives -2, where rounding down would give -3.
    EXPECT_EQ(Codec::intField(kMap, "neg"), -2);
    EXPECT_EQ(Codec::intFieldOrNull(kMap, "n"), std::nullopt);
    EXPECT_EQ(Codec::intFieldOrNull(kMap, "f"), 2);
    EXPECT_EQ(Codec::intFieldOr(kMap, "sortOrder", 0), 0);
    // With the key present the stored 2.9 wins over the fallback and is cut to 2, as in intField.
    EXPECT_EQ(Codec::intFieldOr(Json{{"sortOrder", 2.9}}, "sortOrder", 0), 2);

    EXPECT_TRUE(Codec::boolField(kMap, "t"));
    EXPECT_FALSE(Codec::boolField(kMap, "fl"));
    EXPECT_TRUE(Codec::boolFieldOr(kMap, "absent", true));
    EXPECT_FALSE(Codec::boolFieldOr(kMap, "n", false));
    // A stored false must win over a fallback of true; a reader that took false for missing would
    // return true here.
    EXPECT_FALSE(Codec::boolFieldOr(kMap, "fl", true));
}

// Values from another machine that no reader can use: the error names them briefly and never walks a deep
// value recursively (a full dump of 100 000 nested lists overflowed the stack).
TEST(MasterdataSnapshotCodecTest, HostileValuesEndInAShortStateError) {
    // One key per map: growing an ordered map copies its values, and copying recurses too.
    const auto single = [](const char* key, Json value) {
        Json map = Json::object();
        map[key] = std::move(value);
        return map;
    };
    // The nesting is written as text and then parsed: 100 000 openings, the value 1, and as many
    // closing braces.
    std::string deepObject;
    for (int i = 0; i < 100000; ++i)
        deepObject += "{\"a\":";
    // This list is flat but long, so it tests the limit on width where the two nested values test
    // the limit on depth.
    Json wide = Json::array();
    for (int i = 0; i < 100000; ++i)
        wide.push_back(i);
    const Json deepList =
        single("deepList", Json::parse(std::string(100000, '[') + std::string(100000, ']')));
    const Json deepMap = single("deepMap", Json::parse(deepObject + "1" + std::string(100000, '}')));
    const Json wideList = single("wideList", std::move(wide));
    // The first number is 2^64 - 1, which fits only an unsigned 64-bit integer; a plain cast to a
    // signed one would turn it into -1. The second exceeds even that, so the parser keeps it as a
    // double and the message shows it rounded.
    const Json numbers =
        Json::parse(R"({"allBits":18446744073709551615,"huge":123456789012345678901234567890})");
    // Just the start of the message is compared, because the rest depends on where the value is
    // cut off.
    struct Case {
        const char* name;
        std::function<void()> read;
        const char* messageStart;
    };
    const std::vector<Case> cases = {
        {"deep list as text", [&] { Codec::stringField(deepList, "deepList"); },
         "masterdata snapshot field \"deepList\" expected String, got List ([[[[[[[[[\u2026]]]]]]]]])"},
        {"deep map as time", [&] { Codec::dateTimeField(deepMap, "deepMap"); },
         "masterdata snapshot field \"deepMap\" expected ISO 8601 String, got Map ({\"a\":{\"a\":"},
        {"deep list as number", [&] { Codec::intFieldOr(deepList, "deepList", 0); },
         "masterdata snapshot field \"deepList\" expected int, got List ("},
        {"wide list as flag", [&] { Codec::boolField(wideList, "wideList"); },
         "masterdata snapshot field \"wideList\" expected bool, got List ([0,1,2,"},
        {"all 64 bits set", [&] { Codec::intField(numbers, "allBits"); },
         "masterdata snapshot field \"allBits\" expected int, got int (18446744073709551615)"},
        {"beyond 64 bits", [&] { Codec::intFieldOrNull(numbers, "huge"); },
         "masterdata snapshot field \"huge\" expected int?, got double (1.2345678901234568e+29)"},
    };
    for (const auto& c : cases) {
        const QString message = errorOf(c.read);
        // The expected text holds an ellipsis, which takes several bytes in UTF-8, so it has to be
        // decoded before the comparison.
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.messageStart)))
            << c.name << ": " << message.toStdString();
        // Without this bound a full dump would pass the prefix check too: the wide list alone
        // takes 588 891 characters when written out.
        EXPECT_LT(message.size(), 500) << c.name;
    }
    // An oversized text where a time belongs is a format error, as any unreadable time.
    const Json longText{{"at", std::string(1 << 20, '9')}};
    // The value is a string of 1 048 576 digits, so it passes the type check and fails in the
    // parsing.
    EXPECT_THROW(Codec::dateTimeField(longText, "at"), MasterdataSnapshotFormatError);
}

// Names are matched by exact case: "cloud" is returned, "CLOUD" gives the fallback. An unknown
// name is thus no error, whereas a number under the key throws.
TEST(MasterdataSnapshotCodecTest, SourceNameFallsBackForUnknownNames) {
    const QString local = QStringLiteral("local");
    EXPECT_EQ(Codec::sourceNameFieldOr(kMap, "src", local), QStringLiteral("cloud"));
    EXPECT_EQ(Codec::sourceNameFieldOr(kMap, "srcUpper", local), local);
    EXPECT_EQ(Codec::sourceNameFieldOr(kMap, "absent", local), local);
    // Called without a fallback, the reader uses "local".
    EXPECT_EQ(Codec::sourceNameFieldOr(kMap, "n"), local);
    EXPECT_EQ(Codec::sourceNameFieldOr(Json{{"source", "system"}}, "source"), QStringLiteral("system"));
}

struct DateCase {
    const char* text;
    QDateTime utc;
};

TEST(MasterdataSnapshotCodecTest, DateTimesParseToUtc) {
    const QDate day(2024, 3, 5);
    const std::vector<DateCase> cases = {
        {"2024-03-05T10:00:00+01:00", QDateTime(day, QTime(9, 0), Qt::UTC)},
        {"2024-03-05T10:00:00Z", QDateTime(day, QTime(10, 0), Qt::UTC)},
        {"2024-03-05T10:00:00.123456Z", QDateTime(day, QTime(10, 0, 0, 123), Qt::UTC)},
        {"2024-03-05 10:00:00-0230", QDateTime(day, QTime(12, 30), Qt::UTC)},
        {"20240305T100000Z", QDateTime(day, QTime(10, 0), Qt::UTC)},
        // Without a zone designator: local time (Amsterdam, winter time +01:00; summer +02:00).
        {"2024-03-05T10:00:00", QDateTime(day, QTime(9, 0), Qt::UTC)},
        {"2024-07-01T10:00:00", QDateTime(QDate(2024, 7, 1), QTime(8, 0), Qt::UTC)},
        {"2024-03-05", QDateTime(QDate(2024, 3, 4), QTime(23, 0), Qt::UTC)},
    };
    for (const auto& c : cases) {
        const Json map{{"at", c.text}};
        const QDateTime value = Codec::dateTimeField(map, "at");
        EXPECT_EQ(value, c.utc) << c.text;
        // QDateTime equality compares moments, so a local time for the same moment would pass the
        // check above; this one demands that the result is expressed in UTC.
        EXPECT_EQ(value.timeSpec(), Qt::UTC) << c.text;
        EXPECT_EQ(Codec::dateTimeFieldOrNull(map, "at"), c.utc) << c.text;
    }
    EXPECT_EQ(Codec::dateTimeFieldOrNull(kMap, "n"), std::nullopt);
    EXPECT_EQ(Codec::dateTimeFieldOrNull(kMap, "absent"), std::nullopt);
}

// The texts cover an empty string, plain words, a month, day or hour out of range, and an offset
// of one digit.
TEST(MasterdataSnapshotCodecTest, UnparsableDateTextThrowsFormatError) {
    for (const char* text : {"", "yesterday", "2024-13-01T00:00:00Z", "2024-02-30", "2024-03-05T25:00:00Z",
                             "2024-03-05T10:00:00+1"}) {
        const Json map{{"at", text}};
        EXPECT_THROW(Codec::dateTimeField(map, "at"), MasterdataSnapshotFormatError) << text;
        // The OrNull reader returns nothing just for a missing or null value; text that cannot be
        // read still throws, so a damaged time is not mistaken for an unset one.
        EXPECT_THROW(Codec::dateTimeFieldOrNull(map, "at"), MasterdataSnapshotFormatError) << text;
    }
}

} // namespace

} // namespace masterdata_snapshot_codec_test
