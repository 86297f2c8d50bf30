/*
 * Checks the in-memory diagnostic log with its printed lines, and the rules that turn configured
 * addresses into usable URLs. PilotDiag is static and shared by the whole process, so its fixture
 * empties it before and after each test. Lines reach the buffer through log, debug or vlog, which
 * differ in what they print; stderr is captured to see that. The environment tests call static
 * functions with plain values and need no fixture.
 */
#include "core/diagnostics/pilot_diag.h"
#include "core/environment/venquil_environment.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace pilot_diag_test {

namespace {
class PilotDiagTest : public ::testing::Test {
protected:
    // Lines logged by earlier tests in the same process would otherwise count in length() and
    // recent().
    void SetUp() override { PilotDiag::clearForTests(); }
    void TearDown() override { PilotDiag::clearForTests(); }
};
} // namespace

TEST_F(PilotDiagTest, KeepsTheLast200LinesOldestFirst) {
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 201; ++i)
        PilotDiag::log("net", QStringLiteral("line %1").arg(i));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(PilotDiag::length(), 200u);
    const auto recent = PilotDiag::recent();
    EXPECT_EQ(recent.front().message, "line 1");
    EXPECT_EQ(recent.back().message, "line 200");
}

TEST_F(PilotDiagTest, RecentIsACopy) {
    PilotDiag::debug("first");
    // The snapshot must keep its size of 1 after the next line is added, so a caller can walk it
    // while logging goes on.
    const auto snapshot = PilotDiag::recent();
    PilotDiag::debug("second");
    EXPECT_EQ(snapshot.size(), 1u);
    EXPECT_EQ(PilotDiag::length(), 2u);
}

TEST_F(PilotDiagTest, LogPrintsTaggedLineAndDebugPrintsNothing) {
    ::testing::internal::CaptureStderr();
    PilotDiag::debug("quiet");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(PilotDiag::recent().back().channel, "runtime");

    ::testing::internal::CaptureStderr();
    PilotDiag::log("join", "hydratie klaar");
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // The time comes from the buffered entry, so the expected text holds whatever the clock says,
    // and it shows that print and buffer carry the same time.
    const QString ts = PilotDiag::formatTimestamp(PilotDiag::recent().back().atUtc);
    EXPECT_EQ(printed, "[4D-join] " + ts.toStdString() + " hydratie klaar\n");
}

TEST_F(PilotDiagTest, TimestampIsUtcTimeWithMillisecondsAndEntryMapHasIsoTime) {
    const QDateTime t(QDate(2026, 12, 15), QTime(14, 3, 7, 45), Qt::UTC);
    EXPECT_EQ(PilotDiag::formatTimestamp(t), "14:03:07.045");
    // The same instant given in local time must be converted back to UTC before it is formatted.
    EXPECT_EQ(PilotDiag::formatTimestamp(t.toLocalTime()), "14:03:07.045");
    const PilotDiagEntry entry{t, "net", "hub weg"};
    EXPECT_EQ(entry.toMap().dump(),
              R"({"atUtc":"2026-12-15T14:03:07.045Z","channel":"net","message":"hub weg"})");
}

TEST_F(PilotDiagTest, VlogPrintsTheLineAndBuffersIt) {
    ::testing::internal::CaptureStderr();
    // Unlike log, vlog adds no channel or time to the printed line; a tag such as "[schema]" is
    // part of the text.
    vlog("[schema] aangevuld: x");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[schema] aangevuld: x\n");
    EXPECT_EQ(PilotDiag::recent().back().message, "[schema] aangevuld: x");
}

TEST(VenquilEnvironmentTest, NormalizesBaseUrls) {
    EXPECT_EQ(VenquilEnvironment::normalizeHttpBaseUrl("  https://api.example.test///  "),
              "https://api.example.test");
    EXPECT_EQ(VenquilEnvironment::normalizeHttpBaseUrl("http://x/v1/"), "http://x/v1");
    try {
        VenquilEnvironment::normalizeHttpBaseUrl("   ");
        // Reached when nothing was thrown; without it a blank address that is accepted would pass
        // the test.
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "HTTP basis-URL is leeg.");
    }
}

// A candidate of spaces counts as empty, and the chosen one is normalised as well. With no
// candidate left the result is nullopt, where normalizeHttpBaseUrl throws.
TEST(VenquilEnvironmentTest, CustomerApiBaseIsTheFirstNonEmptyCandidate) {
    struct Case {
        QString core, customer;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"https://core.test/", "https://customer.test", QStringLiteral("https://core.test")},
        {"   ", " https://customer.test/ ", QStringLiteral("https://customer.test")},
        {"", "", std::nullopt},
        {"  ", "  ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VenquilEnvironment::tryResolveCustomerApiBaseUrl(c.core, c.customer), c.expected)
            << c.core.toStdString();
}

TEST(VenquilEnvironmentTest, ManifestUrlFallsBackToTheBuiltInAddress) {
    EXPECT_EQ(VenquilEnvironment::updateManifestUrl("  https://m.test/manifest.json "),
              "https://m.test/manifest.json");
    EXPECT_EQ(VenquilEnvironment::updateManifestUrl("  "), VenquilEnvironment::kBuiltInUpdateManifestUrl);
    EXPECT_EQ(VenquilEnvironment::environmentName(), "production");
}

} // namespace pilot_diag_test
