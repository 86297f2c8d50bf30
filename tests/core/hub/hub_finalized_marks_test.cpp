// Finalized marks of parked orders are rows of the hub database: a mark writes one row whatever the number
// of marks, marks of an earlier version's metadata value come along, and a device cannot flood them.

#include "core/database/sql/connection.h"
#include "core/hub/hub_tables.h"
#include "hub_state_fixture.h"

#include <gtest/gtest.h>

namespace hub_finalized_marks_test {

using namespace venquil;
using venquil::testing::HubStateFixture;

qint64 markRows(HubStateFixture& hub) {
    return hub.hub([&] {
        return hub.database()
            .connection()
            .queryScalar<qint64>("SELECT count(*) FROM hub_parked_finalized_rows")
            .value_or(-1);
    });
}

std::optional<QString> metadataValue(HubStateFixture& hub, const char* key) {
    return hub.hub([&] {
        return hub.database().connection().queryScalar<QString>(
            "SELECT value FROM hub_runtime_metadata_rows WHERE key = ?", QString::fromLatin1(key));
    });
}

TEST(HubFinalizedMarksTest, EachMarkIsOneRowAndNoValueGrowsWithTheirCount) {
    HubStateFixture hub;
    for (int i = 0; i < 300; ++i) {
        const QString id = QStringLiteral("o-%1-").arg(i) + QString(100, QLatin1Char('x'));
        ASSERT_EQ(
            hub.hub([&] { return hub.store().markParkedOrderFinalized(id, QStringLiteral("kassa-a")); }),
            HubStateStore::FinalizedMark::marked);
        // One row more per mark; nothing is rewritten as a whole.
        if (i % 100 == 0) {
            EXPECT_EQ(markRows(hub), i + 1);
        }
    }
    EXPECT_EQ(markRows(hub), 300);
    EXPECT_EQ(metadataValue(hub, "parked:finalized"), std::nullopt);
    // Marking the same order again keeps one row.
    hub.hub([&] {
        hub.store().markParkedOrderFinalized(QStringLiteral("o-0-") + QString(100, QLatin1Char('x')),
                                             QStringLiteral("kassa-a"));
    });
    EXPECT_EQ(markRows(hub), 300);

    // After the two hours the next mark takes the old rows with it.
    hub.clock.advanceSeconds(7201);
    hub.hub(
        [&] { hub.store().markParkedOrderFinalized(QStringLiteral("o-new"), QStringLiteral("kassa-a")); });
    EXPECT_EQ(markRows(hub), 1);
    hub.restart();
    EXPECT_TRUE(hub.store().isParkedOrderFinalized(QStringLiteral("o-new")));
}

TEST(HubFinalizedMarksTest, BoundsRefuseClearlyAndTheMainRegisterIsNotCounted) {
    HubStateFixture hub;
    const QString longId(HubStateStore::kMaxOrderIdLength + 1, QLatin1Char('y'));
    EXPECT_EQ(
        hub.hub([&] { return hub.store().markParkedOrderFinalized(longId, QStringLiteral("kassa-a")); }),
        HubStateStore::FinalizedMark::idTooLong);
    EXPECT_FALSE(hub.store().isParkedOrderFinalized(longId));
    const auto marks = hub.hub([&] {
        std::size_t marked = 0;
        for (std::size_t i = 0; i <= HubStateStore::kFinalizedMarksPerDevice; ++i)
            if (hub.store().markParkedOrderFinalized(QStringLiteral("a-%1").arg(i),
                                                     QStringLiteral("kassa-a")) ==
                HubStateStore::FinalizedMark::marked)
                ++marked;
        return marked;
    });
    EXPECT_EQ(marks, HubStateStore::kFinalizedMarksPerDevice);
    EXPECT_EQ(hub.hub([&] {
        return hub.store().markParkedOrderFinalized(QStringLiteral("a-x"), QStringLiteral("kassa-a"));
    }),
              HubStateStore::FinalizedMark::tooMany);
    // Another register still marks; so does the main register (its own sales).
    EXPECT_EQ(hub.hub([&] {
        return hub.store().markParkedOrderFinalized(QStringLiteral("b-1"), QStringLiteral("kassa-b"));
    }),
              HubStateStore::FinalizedMark::marked);
    // The count comes back after a restart, and the marks' end frees the device again.
    hub.restart();
    EXPECT_EQ(hub.hub([&] {
        return hub.store().markParkedOrderFinalized(QStringLiteral("a-y"), QStringLiteral("kassa-a"));
    }),
              HubStateStore::FinalizedMark::tooMany);
    hub.clock.advanceSeconds(7201);
    EXPECT_EQ(hub.hub([&] {
        return hub.store().markParkedOrderFinalized(QStringLiteral("a-z"), QStringLiteral("kassa-a"));
    }),
              HubStateStore::FinalizedMark::marked);
}

TEST(HubFinalizedMarksTest, MarksAnEarlierVersionKeptInItsMetadataBecomeRows) {
    HubStateFixture hub;
    // The file as an earlier version left it: schema 9, the marks as one metadata value.
    hub.hub([&] {
        sql::Connection& c = hub.database().connection();
        c.exec("DROP TABLE hub_parked_finalized_rows");
        schema::putHubMetadata(
            c, QStringLiteral("parked:finalized"),
            QStringLiteral(
                R"({"p-1":"2026-03-02T11:30:00.000Z","p-2":"2026-03-02T11:45:00.000Z","p-bad":5})"),
            hub.clock.nowUtc());
        c.exec("PRAGMA user_version = 9;");
    });
    hub.restart();
    EXPECT_EQ(markRows(hub), 2);
    EXPECT_EQ(metadataValue(hub, "parked:finalized"), std::nullopt);
    EXPECT_TRUE(hub.store().isParkedOrderFinalized(QStringLiteral("p-1")));
    EXPECT_TRUE(hub.store().isParkedOrderFinalized(QStringLiteral("p-2")));
    // Still two hours from when they were made.
    hub.clock.set(QDateTime(QDate(2026, 3, 2), QTime(13, 31), Qt::UTC));
    hub.store().cleanupStaleRuntimeState(hub.clock.nowUtc());
    EXPECT_FALSE(hub.store().isParkedOrderFinalized(QStringLiteral("p-1")));
    EXPECT_TRUE(hub.store().isParkedOrderFinalized(QStringLiteral("p-2")));
}

} // namespace hub_finalized_marks_test
