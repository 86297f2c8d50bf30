// The master-data reads by turns over a real register database: a page of fewer rows is cut from a longer
// build byte for byte as its own build would give it, a device runs one build of its own at a time, and a
// device refused for the builds' bound gets the next free one before a device already served.

#include "core/runtime/owner_guard.h"
#include "services/hub/hub_masterdata_events.h"
#include "services/hub/hub_masterdata_reads.h"
#include "services/hub/hub_register_database.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <vector>

using namespace venquil;

namespace hub_masterdata_turns_test {

using venquil::testing::TempAppDatabase;

// Rows whose times repeat in pairs (a product and its price change at the same moment), as a feed holds.
std::vector<schema::MasterdataChangelogData> rowsInPairs(int count) {
    std::vector<schema::MasterdataChangelogData> rows;
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        schema::MasterdataChangelogData row;
        row.id = QStringLiteral("row-%1").arg(i);
        row.entityType = i % 2 ? QStringLiteral("product_price") : QStringLiteral("product");
        row.entityId = QStringLiteral("e-%1").arg(i);
        row.version = 1;
        row.sourceDeviceId = QStringLiteral("hub-1");
        row.source = QStringLiteral("hub");
        row.changedAt = at.addSecs(i / 2);
        row.snapshotJson = QStringLiteral(R"({"naam":"%1"})").arg(i);
        row.tenantId = QStringLiteral("tenant-1");
        rows.push_back(row);
    }
    return rows;
}

QByteArray bodyOf(const HubReadPage& page, const HubPageCut& cut) {
    return page.body.left(cut.keep) + cut.rest;
}

TEST(HubMasterdataTurns, APageCutFromALongerOneIsTheShorterPageItself) {
    const std::vector<schema::MasterdataChangelogData> rows = rowsInPairs(10);
    HubReadPage page;
    page.tail = Json{{"epoch", "ep-1"}};
    Json fullTail = page.tail;
    fullTail["cursor"] = Json{{"since", "2026-03-01T09:00:04.000Z"}, {"afterId", "row-9"}};
    page.body = hubMasterdataEventsAnswer(rows, QStringLiteral("tenant-1"), fullTail, {}, &page.marks);
    ASSERT_EQ(page.marks.ends.size(), rows.size());
    for (int limit = 1; limit <= 12; ++limit) {
        SCOPED_TRACE(limit);
        // The change feed: exactly `limit` rows, with the cursor after the last.
        const std::vector<schema::MasterdataChangelogData> first(rows.begin(),
                                                                 rows.begin() + std::min<int>(limit, 10));
        Json tail = page.tail;
        tail["cursor"] = Json{{"since", jsonUtcTime(first.back().changedAt)}, {"afterId", first.back().id}};
        EXPECT_EQ(bodyOf(page, hubChangesCut(page, limit)),
                  hubMasterdataEventsAnswer(first, QStringLiteral("tenant-1"), tail));
        // The snapshot: the rows up to the moment of the `limit`-th, ties included.
        HubReadPage snapshot;
        snapshot.body =
            hubMasterdataEventsAnswer(rows, QStringLiteral("tenant-1"), Json::object(), {}, &snapshot.marks);
        const int withTies = std::min(10, limit % 2 ? limit + 1 : limit);
        const std::vector<schema::MasterdataChangelogData> upTo(rows.begin(), rows.begin() + withTies);
        EXPECT_EQ(bodyOf(snapshot, hubSnapshotCut(snapshot, limit)),
                  hubMasterdataEventsAnswer(upTo, QStringLiteral("tenant-1"), Json::object()));
    }
}

bool spinUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A page naming the limit it was built for; its build waits for `until` when given.
HubMasterdataAsk askFor(const QString& family, int limit, std::shared_future<void> until = {}) {
    HubMasterdataAsk ask;
    ask.family = family;
    ask.limit = limit;
    ask.cut = hubChangesCut;
    ask.read = [limit, until](AppDatabase&, const std::function<bool()>&) {
        if (until.valid())
            until.wait();
        HubReadPage page;
        page.body = QByteArray::number(limit);
        return page;
    };
    return ask;
}

TEST(HubMasterdataTurns, OneBuildADeviceAndAFreeBuildForTheDeviceThatWaitedFirst) {
    TempAppDatabase registerDb;
    registerDb.run([](AppDatabase&) {});
    auto link = std::make_shared<HubRegisterDatabase>(registerDb.database());
    HubMasterdataReads::Limits limits;
    limits.builds = 2;
    HubMasterdataReads reads(link, limits);
    // The long reader is held, so the builds stay running until the test lets it go; B's change page
    // holds it longer.
    std::promise<void> held;
    std::shared_future<void> release = held.get_future().share();
    auto holding = link->readLong([release](AppDatabase&) { release.wait(); });
    std::promise<void> heldLonger;
    std::shared_future<void> releaseLonger = heldLonger.get_future().share();
    const auto here = std::make_shared<std::atomic<bool>>(false);
    std::optional<LanHttpResponse> refusal;
    const auto join = [&](const char* caller, const char* family, int limit,
                          std::shared_future<void> until = {}) {
        return reads.join(QString::fromLatin1(caller), askFor(QString::fromLatin1(family), limit, until),
                          here, refusal);
    };
    const auto retryAfter = [&] {
        for (const auto& [name, value] : refusal->headers)
            if (name.toLower() == "retry-after")
                return value;
        return QByteArray();
    };

    // A's two limits, and B's, share one build.
    const HubMasterdataReads::Joined a1 = join("a", "snapshot", 20000);
    EXPECT_FALSE(refusal);
    join("a", "snapshot", 19999);
    EXPECT_FALSE(refusal);
    const HubMasterdataReads::Joined b1 = join("b", "snapshot", 19998);
    EXPECT_FALSE(refusal);
    EXPECT_EQ(b1.limit, 20000);
    EXPECT_EQ(reads.buildsStarted(), 1);
    EXPECT_EQ(reads.buildsJoined(), 2);
    // A page of A's that no running build holds waits for A's own build.
    join("a", "changes", 500);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->status, 429);
    // B's change page takes the second build; C is refused and waits in line.
    const HubMasterdataReads::Joined b2 = join("b", "changes", 500, releaseLonger);
    EXPECT_FALSE(refusal);
    join("c", "changes-c", 500);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->status, 503);
    EXPECT_EQ(retryAfter(), "1");

    // A's build ends: the one free build is C's, not A's asking again first.
    held.set_value();
    ASSERT_TRUE(spinUntil([&] { return a1.page.isFinished() && b1.page.isFinished(); }));
    EXPECT_EQ(a1.page.result().body, "20000");
    join("a", "snapshot", 20000);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->status, 503);
    const HubMasterdataReads::Joined c = join("c", "changes-c", 500);
    EXPECT_FALSE(refusal);
    EXPECT_EQ(reads.buildsStarted(), 3);
    heldLonger.set_value();
    ASSERT_TRUE(spinUntil([&] { return b2.page.isFinished() && c.page.isFinished(); }));
    EXPECT_EQ(c.page.result().body, "500");
    // A waited meanwhile and has its turn now.
    const HubMasterdataReads::Joined last = join("a", "snapshot", 20000);
    EXPECT_FALSE(refusal);
    EXPECT_EQ(reads.buildsStarted(), 4);
    ASSERT_TRUE(spinUntil([&] { return last.page.isFinished(); }));
    holding.waitForFinished();
}

} // namespace hub_masterdata_turns_test
