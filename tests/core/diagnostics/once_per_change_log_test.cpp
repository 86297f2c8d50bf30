// A list from another machine with entries that cannot be read is logged once per skipped entry, not again
// on every change of the list: a new unreadable entry is told once, one that went and came back again.

#include "core/diagnostics/once_per_change_log.h"
#include "core/diagnostics/pilot_diag.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace once_per_change_log_test {

int linesWith(const QString& part) {
    int count = 0;
    for (const PilotDiagEntry& entry : PilotDiag::recent())
        count += entry.message.contains(part) ? 1 : 0;
    return count;
}

TEST(OncePerChangeLogTest, ASkippedEntryIsLoggedOnceWhateverTheListDoesAroundIt) {
    const QString key = QStringLiteral("[test] lijst-een");
    const QString tag = QStringLiteral("[test] lijst-een:");
    // The list grows by one order on each pass; PO-bad stays unreadable throughout.
    for (std::size_t total = 2; total <= 60; ++total)
        reportSkippedEntries(key, tag, {QStringLiteral("PO-bad: geen tijd")}, total);
    EXPECT_EQ(linesWith(QStringLiteral("[test] lijst-een: 1 van 2 onleesbaar overgeslagen: PO-bad")), 1);
    EXPECT_EQ(linesWith(QStringLiteral("[test] lijst-een:")), 1);

    // A second one is told alone, once.
    for (std::size_t total = 61; total <= 70; ++total)
        reportSkippedEntries(
            key, tag, {QStringLiteral("PO-bad: geen tijd"), QStringLiteral("PO-odd: geen tijd")}, total);
    EXPECT_EQ(linesWith(QStringLiteral("[test] lijst-een: 1 van 61 onleesbaar overgeslagen: PO-odd")), 1);
    EXPECT_EQ(linesWith(QStringLiteral("[test] lijst-een:")), 2);

    // The list clean again: an unreadable entry after that is new again.
    reportSkippedEntries(key, tag, {}, 70);
    reportSkippedEntries(key, tag, {QStringLiteral("PO-bad: geen tijd")}, 71);
    EXPECT_EQ(linesWith(QStringLiteral("[test] lijst-een: 1 van 71 onleesbaar overgeslagen: PO-bad")), 1);
    EXPECT_EQ(linesWith(QStringLiteral("[test] lijst-een:")), 3);
}

} // namespace once_per_change_log_test
