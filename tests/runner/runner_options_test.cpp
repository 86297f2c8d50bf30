/*
 * Tests the reading of the command line in its three steps: raw arguments to strings, strings to
 * options, and the integer reader with its limits. The option cases compare a complete options
 * value, so an argument that wrongly changes a second setting fails as well. Invalid input is
 * never an error here: it leaves the settings as they were.
 */
#include "runner/runner_options.h"

#include <gtest/gtest.h>

#include <limits>

namespace runner_options_test {

using venquil::runner::parseRunnerOptions;
using venquil::runner::readCommandLineArguments;
using venquil::runner::readLeadingInteger;
using venquil::runner::RunnerOptions;

namespace {

struct OptionsCase {
    const char* name;
    QStringList arguments;
    bool windowed;
    QSize size;
    bool allowMultiple;
    std::optional<qint64> waitForProcessId;
};

// Starts from a default object, so a setting that the case does not list is expected to keep its
// default.
RunnerOptions expectedOptions(const OptionsCase& c) {
    RunnerOptions options;
    options.windowed = c.windowed;
    options.windowSize = c.size;
    options.allowMultiple = c.allowMultiple;
    options.waitForProcessId = c.waitForProcessId;
    return options;
}

} // namespace

TEST(RunnerOptions, ParsesTheStartOptionsExactly) {
    const QSize standard(1280, 720);
    // A size is split at the first `x` and each side is read up to its first character that is no
    // digit: " +1024x768px" gives 1024 and 768, and "1280x1024x5" gives 1280 and 1024. A refused
    // size does not switch to windowed either, and it leaves an earlier valid size in place. The
    // process id is read more strictly: "12x" is refused although "768px" is a valid height.
    const OptionsCase cases[] = {
        {"no arguments: full monitor", {}, false, standard, false, std::nullopt},
        {"windowed alone", {"--windowed"}, true, standard, false, std::nullopt},
        {"size makes windowed", {"--size=1024x768"}, true, {1024, 768}, false, std::nullopt},
        {"201 is the smallest size", {"--size=201x201"}, true, {201, 201}, false, std::nullopt},
        {"200 is too small", {"--size=200x800"}, false, standard, false, std::nullopt},
        {"capital X is no separator", {"--size=1024X768"}, false, standard, false, std::nullopt},
        {"size then windowed", {"--size=800x600", "--windowed"}, true, {800, 600}, false, std::nullopt},
        {"windowed then size", {"--windowed", "--size=800x600"}, true, {800, 600}, false, std::nullopt},
        {"later size wins", {"--size=1024x768", "--size=1600x900"}, true, {1600, 900}, false, std::nullopt},
        {"an invalid later size changes nothing",
         {"--size=1024x768", "--size=100x100"},
         true,
         {1024, 768},
         false,
         std::nullopt},
        {"white space, sign and trailing text",
         {"--size= +1024x768px"},
         true,
         {1024, 768},
         false,
         std::nullopt},
        {"split at the first x", {"--size=1280x1024x5"}, true, {1280, 1024}, false, std::nullopt},
        {"no width", {"--size=x768"}, false, standard, false, std::nullopt},
        {"no height", {"--size=1024x"}, false, standard, false, std::nullopt},
        {"no separator", {"--size=1024"}, false, standard, false, std::nullopt},
        {"does not fit in 32 bits", {"--size=99999999999x768"}, false, standard, false, std::nullopt},
        {"negative", {"--size=-1024x768"}, false, standard, false, std::nullopt},
        {"bare prefix", {"--size="}, false, standard, false, std::nullopt},
        {"compared case-sensitively",
         {"--Windowed", "--SIZE=1024x768"},
         false,
         standard,
         false,
         std::nullopt},
        {"compared whole", {"--windowed ", "--meerdere-toestaan=1"}, false, standard, false, std::nullopt},
        {"allow multiple", {"--meerdere-toestaan"}, false, standard, true, std::nullopt},
        {"other arguments are ignored",
         {"kassa", "-platform", "offscreen"},
         false,
         standard,
         false,
         std::nullopt},
        {"wait for a predecessor", {"--wacht-op-pid=4321"}, false, standard, false, 4321},
        {"pid not a number", {"--wacht-op-pid=abc"}, false, standard, false, std::nullopt},
        {"pid zero", {"--wacht-op-pid=0"}, false, standard, false, std::nullopt},
        {"pid with trailing text", {"--wacht-op-pid=12x"}, false, standard, false, std::nullopt},
    };
    for (const OptionsCase& c : cases) {
        // The name in the message tells which row failed; the remaining rows still run.
        EXPECT_EQ(parseRunnerOptions(c.arguments), expectedOptions(c)) << c.name;
    }
}

TEST(RunnerOptions, ReadsIntegersLikeTheCLibrary) {
    // Leading white space and one sign are accepted, but a digit must follow the sign directly, so
    // " + 5" gives nothing. Unlike `atoi`, which returns 0 for text without a number, the reader
    // returns no value, and so it does one step outside the range of int. The minimum,
    // -2147483648, has no positive counterpart in an int, so negating a positive int afterwards
    // would not reach it.
    const struct {
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        {"1024", 1024},
        {"  \t42abc", 42},
        {"+7", 7},
        {"-12", -12},
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {" + 5", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readLeadingInteger(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

TEST(RunnerOptions, EveryArgumentReachesTheApplicationInOrderWithInvalidTextEmptied) {
    // The third entry is "café" in UTF-8; the two after it are not valid UTF-8. The array has no
    // closing null pointer, unlike the one main receives, so the count alone marks its end.
    const char* argv[] = {"/opt/venquil/venquil", "--windowed", "caf\xc3\xa9",    "\xff\xfe",
                          "\xed\xa0\x80",         "",           "--size=800x600", "kassa"};
    const QStringList arguments = readCommandLineArguments(static_cast<int>(std::size(argv)), argv);
    // Eight entries give seven arguments, because the program's own path is left out. The two
    // invalid texts and the one that was empty already each keep a place, so later arguments do
    // not shift.
    const QStringList expected = {"--windowed", QStringLiteral("café"), "",     "",
                                  "",           "--size=800x600",       "kassa"};
    EXPECT_EQ(arguments, expected);
}

} // namespace runner_options_test
