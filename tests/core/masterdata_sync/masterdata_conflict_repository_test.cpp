/*
 * Records master data conflicts through the repository and reads the raw rows back through the
 * table definition, so the check does not depend on the repository's own reads. Each test opens
 * its own temporary database. The helpers fix every argument except id, detail and time, and hand
 * the rows back in insertion order, so results can be compared by index.
 */
#include "core/database/app_database.h"
#include "core/database/schema/masterdata_sync_tables.h"
#include "core/repositories/journals/masterdata_conflict_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace venquil;

namespace masterdata_conflict_repository_test {

using schema::MasterdataConflict;
using venquil::testing::TempAppDatabase;

namespace {

QDateTime at(int second, int ms) {
    return QDateTime(QDate(2026, 3, 10), QTime(10, 0, second, ms), Qt::UTC);
}

// The fixed 5 and 3 are the stored and the incoming version, in that order, as the first test's
// detail map shows.
void record(TempAppDatabase& db, const QString& id, const Json& detail,
            const QDateTime& detectedAt = at(0, 0)) {
    db.run([&](AppDatabase& d) {
        MasterdataConflictsRepository(d).record(id, "product", "p1", 5, 3, detail, detectedAt);
    });
}

std::vector<MasterdataConflict> allConflicts(TempAppDatabase& db) {
    return db.run([](AppDatabase& d) {
        return schema::masterdataConflictsTable().select(d.connection(), "ORDER BY rowid");
    });
}

} // namespace

TEST(MasterdataConflictsTest, RecordWritesAnOpenDivergenceRow) {
    TempAppDatabase db;
    const Json detail = {{"incomingSource", "cloud"},
                         {"storedSource", "hub"},
                         {"incomingVersion", 3},
                         {"storedVersion", 5},
                         {"eventId", "evt-1"}};
    // The 700 ms must be gone from the stored time: the expected row holds 10:00:00.000, since the
    // time is kept in whole seconds.
    record(db, "c-1", detail, at(0, 700));
    const auto rows = allConflicts(db);
    ASSERT_EQ(rows.size(), 1u);
    // The kind, the status and the empty last field are not arguments of record, so the repository
    // fills them in itself.
    const MasterdataConflict expected{
        "c-1",
        "product",
        "p1",
        5,
        3,
        "cloud_hub_divergence",
        QStringLiteral(
            R"({"incomingSource":"cloud","storedSource":"hub","incomingVersion":3,"storedVersion":5,"eventId":"evt-1"})"),
        at(0, 0),
        "open",
        std::nullopt};
    EXPECT_EQ(rows.front(), expected);
}

TEST(MasterdataConflictsTest, DetailMapsAreStoredAsObjects) {
    struct Case {
        const char* name;
        Json detail;
        const char* stored;
    };
    const std::vector<Case> cases{
        {"empty map", Json::object(), "{}"},
        {"null counts as empty", Json(), "{}"},
        {"key order kept", Json{{"z", 1}, {"a", "b"}}, R"({"z":1,"a":"b"})"},
    };
    TempAppDatabase db;
    int n = 0;
    for (const auto& c : cases)
        record(db, QStringLiteral("c-%1").arg(++n), c.detail);
    const auto rows = allConflicts(db);
    ASSERT_EQ(rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(rows[i].detailJson, QString::fromUtf8(cases[i].stored)) << cases[i].name;
}

TEST(MasterdataConflictsTest, RecordFailuresReachTheCaller) {
    TempAppDatabase db;
    record(db, "c-1", Json::object());
    // Two conflicts of one record are two rows; only the id is unique.
    record(db, "c-2", Json::object());
    // Neither failure may leave a row, or the count of 2 below would not hold. The repeated id is
    // refused by the database, the array by the repository, which accepts a map or null as detail.
    EXPECT_THROW(record(db, "c-1", Json::object()), sql::SqlError);
    EXPECT_THROW(record(db, "c-3", Json::array()), std::invalid_argument);
    const auto rows = allConflicts(db);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, "c-1");
    EXPECT_EQ(rows[1].id, "c-2");
}

} // namespace masterdata_conflict_repository_test
