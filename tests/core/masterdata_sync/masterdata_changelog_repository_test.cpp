/*
 * Exercises the masterdata changelog repository against a real temporary SQLite database: its
 * schema, its two ways of appending a change, and its reads for latest rows, snapshots and paged
 * feeds. Tests either append through the repository or put rows straight into the table to set up
 * states the append checks would refuse, then read back through the repository or the raw tables.
 * Repository calls go through a helper that builds a new repository with a fixed clock and a
 * restarted id sequence, so state carries over between calls in the database alone. Much of the
 * expected data rests on moments being stored in whole seconds, which makes ties within a second
 * and decides where a cursor resumes.
 */
#include "core/database/app_database.h"
#include "core/database/schema/masterdata_sync_tables.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace venquil;

namespace masterdata_changelog_repository_test {

using schema::MasterdataChangelogData;
using schema::MasterdataConflict;
using venquil::testing::TempAppDatabase;

namespace {

// The helpers below use this type for the entities they build; a test that needs a second entity
// type has to overwrite the field, as the tax_rate case does.
const QString kProduct = QStringLiteral("product");

// 2026-03-10 10:<minute>:<second>.<ms> UTC
QDateTime at(int minute, int second, int ms = 0) {
    // UTC keeps the moments the same whatever time zone the test machine uses. Stored rows come
    // back without milliseconds, so an expected value for a stored moment must be written with ms
    // left at 0.
    return QDateTime(QDate(2026, 3, 10), QTime(10, minute, second, ms), Qt::UTC);
}

// Builds an incoming change as the append methods take it. The defaults are a hub change without a
// tenant; changedBy, previous and locationId stay unset, so a test that wants them stored has to
// fill them in itself.
MasterdataChangeEvent change(const QString& entityId, qint64 version, const QDateTime& changedAt,
                             MasterdataChangeSource source = MasterdataChangeSource::hub,
                             std::optional<QString> tenantId = std::nullopt) {
    MasterdataChangeEvent e;
    e.entityType = kProduct;
    e.entityId = entityId;
    e.version = version;
    e.changedAt = changedAt;
    e.source = source;
    e.sourceDeviceId = QStringLiteral("dev-main");
    e.snapshot = Json::object();
    // The name goes in before the id on purpose of the text comparison later on: the stored
    // snapshot is expected as {"name":...,"id":...}, in insertion order, so swapping these two
    // lines breaks that test.
    e.snapshot["name"] = "Bitterballen";
    e.snapshot["id"] = entityId;
    e.tenantId = std::move(tenantId);
    return e;
}

// A row written straight into the table, bypassing the store's duplicate checks.
MasterdataChangelogData row(const QString& rowId, const QString& entityId, qint64 version,
                            const QDateTime& changedAt, std::optional<QString> tenantId = std::nullopt,
                            const QString& source = QStringLiteral("hub")) {
    // The values are positional and must follow the field order of the struct. The event id is
    // left null, so these rows never match an event id lookup, and applied_at is fixed at 10:59:00
    // instead of coming from the column default.
    return MasterdataChangelogData{
        rowId,       kProduct,  entityId,  version, std::nullopt, "dev",     std::nullopt,
        source,      changedAt, at(59, 0), "{}",    std::nullopt, "applied", std::move(tenantId),
        std::nullopt};
}

// Rows are inserted in the order given. Tests that break ties by "written last" depend on that
// order, so it must not be sorted or grouped here.
void putRows(TempAppDatabase& db, const std::vector<MasterdataChangelogData>& rows) {
    db.run([&](AppDatabase& d) {
        for (const auto& r : rows)
            schema::masterdataChangelogTable().insert(d.connection(), r);
    });
}

// Rowid order is the order of writing here, since nothing in these tests deletes rows. That is why
// back() can stand for the row just appended.
std::vector<MasterdataChangelogData> allRows(TempAppDatabase& db) {
    return db.run([](AppDatabase& d) {
        return schema::masterdataChangelogTable().select(d.connection(), "ORDER BY rowid");
    });
}

// Reads the conflicts table directly, in the order written, so a test can check both that a
// conflict was recorded and that a refusal recorded none.
std::vector<MasterdataConflict> allConflicts(TempAppDatabase& db) {
    return db.run([](AppDatabase& d) {
        return schema::masterdataConflictsTable().select(d.connection(), "ORDER BY rowid");
    });
}

// Runs the action on a repository that lives for this one call and hands back its result. The
// clock stands at 10:30:00.500, with a half second so that tests can see it dropped: a conflict's
// detected_at is expected as 10:30:00. The id sequence restarts on each call, so the first
// conflict of any call is conflict-1.
template <typename F> auto withRepo(TempAppDatabase& db, F action) {
    return db.run([&](AppDatabase& d) {
        FixedClock clock(at(30, 0, 500));
        SequenceIdSource ids(QStringLiteral("conflict"));
        MasterdataChangelogRepository repo(d, clock, ids);
        return action(repo);
    });
}

// Reduces rows to their ids so that one comparison checks which rows came back and in what order.
std::vector<QString> idsOf(const std::vector<MasterdataChangelogData>& rows) {
    std::vector<QString> ids;
    for (const auto& r : rows)
        ids.push_back(r.id);
    return ids;
}

} // namespace

TEST(MasterdataChangelogTest, TablesAreCreatedWithTheirColumnsAndIndexes) {
    TempAppDatabase db;
    // One shape serves both the expected list and what SQLite reports, so the two can be compared
    // field by field.
    struct ColumnCase {
        std::string table;
        std::string name;
        std::string type;
        bool notNull;
        std::optional<QString> defaultSql;
        bool primaryKey;
    };
    // SQLite reports a parenthesised default without its outer parentheses.
    const QString now = QString::fromLatin1(db::kCurrentUnixSeconds).mid(1).chopped(1);
    // The list follows the declared column order, changelog first and conflicts second, because
    // the comparison goes by index. The id columns expect NOT NULL as well as primary key: SQLite
    // does not imply NOT NULL for a TEXT primary key in an ordinary table, so the schema has to
    // declare it.
    const std::vector<ColumnCase> expected{
        {"masterdata_changelog", "id", "TEXT", true, {}, true},
        {"masterdata_changelog", "entity_type", "TEXT", true, {}, false},
        {"masterdata_changelog", "entity_id", "TEXT", true, {}, false},
        {"masterdata_changelog", "version", "INTEGER", true, {}, false},
        {"masterdata_changelog", "event_id", "TEXT", false, {}, false},
        {"masterdata_changelog", "source_device_id", "TEXT", true, {}, false},
        {"masterdata_changelog", "changed_by", "TEXT", false, {}, false},
        {"masterdata_changelog", "source", "TEXT", true, {}, false},
        {"masterdata_changelog", "changed_at", "INTEGER", true, {}, false},
        {"masterdata_changelog", "applied_at", "INTEGER", true, now, false},
        {"masterdata_changelog", "snapshot_json", "TEXT", true, {}, false},
        {"masterdata_changelog", "previous_json", "TEXT", false, {}, false},
        {"masterdata_changelog", "status", "TEXT", true, QStringLiteral("'applied'"), false},
        {"masterdata_changelog", "tenant_id", "TEXT", false, {}, false},
        {"masterdata_changelog", "location_id", "TEXT", false, {}, false},
        {"masterdata_conflicts", "id", "TEXT", true, {}, true},
        {"masterdata_conflicts", "entity_type", "TEXT", true, {}, false},
        {"masterdata_conflicts", "entity_id", "TEXT", true, {}, false},
        {"masterdata_conflicts", "hub_version", "INTEGER", false, {}, false},
        {"masterdata_conflicts", "cloud_version", "INTEGER", false, {}, false},
        {"masterdata_conflicts", "reason", "TEXT", true, {}, false},
        {"masterdata_conflicts", "detail_json", "TEXT", false, {}, false},
        {"masterdata_conflicts", "detected_at", "INTEGER", true, {}, false},
        {"masterdata_conflicts", "status", "TEXT", true, QStringLiteral("'open'"), false},
        {"masterdata_conflicts", "resolved_at", "INTEGER", false, {}, false},
    };
    const auto actual = db.run([](AppDatabase& d) {
        std::vector<ColumnCase> out;
        for (const char* table : {"masterdata_changelog", "masterdata_conflicts"}) {
            // In a table_info row, columns 1 to 5 are name, type, notnull, default and pk. The pk
            // value is a position within the key, with 0 for a column outside it, hence the test
            // against zero. A missing default is SQL NULL and must stay apart from a default that
            // is text.
            auto st = d.connection().prepare(std::string("PRAGMA table_info(") + table + ")");
            while (st.step())
                out.push_back({table, st.readText(1).toStdString(), st.readText(2).toStdString(),
                               st.readInt64(3) != 0,
                               st.isNull(4) ? std::nullopt : std::optional<QString>(st.readText(4)),
                               st.readInt64(5) != 0});
        }
        return out;
    });
    // Stops the test on a size mismatch, since the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].table + "." + expected[i].name);
        EXPECT_EQ(actual[i].table, expected[i].table);
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_EQ(actual[i].type, expected[i].type);
        EXPECT_EQ(actual[i].notNull, expected[i].notNull);
        EXPECT_EQ(actual[i].defaultSql, expected[i].defaultSql);
        EXPECT_EQ(actual[i].primaryKey, expected[i].primaryKey);
    }

    // The lookup result is not used; the call makes sure a repository has been opened and queried
    // on this database before its indexes are listed.
    withRepo(db, [](auto& r) { return r.hasEventId(QStringLiteral("x")); });
    const auto indexes = db.run([](AppDatabase& d) {
        std::vector<QString> names;
        // The condition sql IS NOT NULL leaves out the indexes SQLite creates by itself for key
        // constraints, which have no CREATE statement. Ordering by name keeps the result
        // independent of the order of creation.
        auto st = d.connection().prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                         "'masterdata_changelog' AND sql IS NOT NULL ORDER BY name");
        while (st.step())
            names.push_back(st.readText(0));
        return names;
    });
    EXPECT_EQ(indexes,
              (std::vector<QString>{"idx_masterdata_changelog_changed_at", "idx_masterdata_changelog_entity",
                                    "idx_masterdata_changelog_event_id", "idx_masterdata_changelog_feed"}));
}

TEST(MasterdataChangelogTest, AppendAppliedStoresTheChangeAsGiven) {
    TempAppDatabase db;
    // The change is given at 10:00:00.700 but expected back as 10:00:00, which pins the cut to
    // whole seconds. Version 4 on an empty table is accepted, so versions need not start at 1.
    auto e =
        change(QStringLiteral("p1"), 4, at(0, 0, 700), MasterdataChangeSource::cloud, QStringLiteral("t1"));
    e.changedBy = QStringLiteral("user-7");
    e.locationId = QStringLiteral("l1");
    e.previous = Json::object();
    (*e.previous)["name"] = "Kroket";
    // The applied moment follows the real time and not the fixed clock of the repository, so it
    // can't be compared with a constant. It is bracketed by the seconds before and after the call
    // and then copied into the expected row.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    EXPECT_TRUE(
        withRepo(db, [&](auto& r) { return r.appendApplied(e, QStringLiteral("hub-evt-9"), "row-1"); }));

    const auto rows = allRows(db);
    ASSERT_EQ(rows.size(), 1u);
    const auto& stored = rows.front();
    EXPECT_GE(stored.appliedAt.toSecsSinceEpoch(), before);
    EXPECT_LE(stored.appliedAt.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch());
    const MasterdataChangelogData expected{"row-1",
                                           kProduct,
                                           "p1",
                                           4,
                                           QStringLiteral("hub-evt-9"),
                                           "dev-main",
                                           QStringLiteral("user-7"),
                                           "cloud",
                                           at(0, 0),
                                           stored.appliedAt,
                                           R"({"name":"Bitterballen","id":"p1"})",
                                           QStringLiteral(R"({"name":"Kroket"})"),
                                           "applied",
                                           QStringLiteral("t1"),
                                           QStringLiteral("l1")};
    EXPECT_EQ(stored, expected);
}

TEST(MasterdataChangelogTest, AppendAppliedRefusesRecordedChanges) {
    // One append attempt and whether it should write a row. The steps of a case run in order on
    // the same database, so later steps meet the rows of earlier ones.
    struct Step {
        const char* entityId;
        qint64 version;
        const char* eventId;
        bool written;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Two separate rules refuse a change: its event id is already recorded, even for another
    // entity, or its entity already has that version. Going back is allowed: after version 5,
    // version 2 is written. Empty event ids skip the first rule but not the second, so the third
    // step of the last case fails on the repeated version 2.
    const std::vector<Case> cases{
        {"same event id twice", {{"p1", 1, "evt-1", true}, {"p1", 2, "evt-1", false}}},
        {"event id of another record", {{"p1", 1, "evt-1", true}, {"p2", 1, "evt-1", false}}},
        {"same version under a new event id", {{"p1", 3, "evt-1", true}, {"p1", 3, "evt-2", false}}},
        {"lower version is not compared", {{"p1", 5, "evt-1", true}, {"p1", 2, "evt-2", true}}},
        {"empty event ids do not collide", {{"p1", 1, "", true}, {"p1", 2, "", true}, {"p1", 2, "", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        int rowNumber = 0;
        for (const auto& s : c.steps) {
            const bool written = withRepo(db, [&](auto& r) {
                // The counter gives each attempt a row id of its own. With a repeated id the
                // primary key would be violated and the call would throw instead of returning
                // false.
                return r.appendApplied(change(s.entityId, s.version, at(0, 0)), s.eventId,
                                       QStringLiteral("row-%1").arg(++rowNumber));
            });
            EXPECT_EQ(written, s.written) << s.entityId << " v" << s.version << " " << s.eventId;
        }
        // In Qt a null QString equals an empty one, so this rules out both forms. An absent event
        // id has to be stored as NULL.
        for (const auto& stored : allRows(db))
            EXPECT_NE(stored.eventId, std::optional<QString>(QString())) << "empty event id stored as text";
    }
}

TEST(MasterdataChangelogTest, HasEventIdMatchesExactText) {
    TempAppDatabase db;
    withRepo(db, [](auto& r) { return r.appendApplied(change("p1", 1, at(0, 0)), "hub-evt-1", "row-1"); });
    withRepo(db, [](auto& r) { return r.appendIfNewer(change("p2", 1, at(0, 0)), "row-2"); });
    // row-2 is the id of a row and not an event id, and that row was appended without one. Neither
    // its row id nor the empty string may therefore count as a recorded event.
    const std::vector<std::pair<const char*, bool>> cases{
        {"hub-evt-1", true}, {"HUB-EVT-1", false}, {"hub-evt-", false}, {"row-2", false}, {"", false}};
    // The init capture is needed because a structured binding can't be captured by name in a
    // lambda before C++20.
    for (const auto& [eventId, expected] : cases)
        EXPECT_EQ(withRepo(db, [&eventId = eventId](auto& r) { return r.hasEventId(eventId); }), expected)
            << eventId;
}

TEST(MasterdataChangelogTest, AppendIfNewerWritesOnlyHigherVersions) {
    using S = MasterdataChangeSource;
    // One incoming change against at most one stored row. Without a stored pair the table starts
    // empty; without a conflict pair the conflicts table must stay empty.
    struct Case {
        const char* name;
        std::optional<std::pair<qint64, const char*>> stored; // version, source
        qint64 incoming;
        S source;
        bool written;
        std::optional<std::pair<qint64, qint64>> conflict; // hub version, cloud version
    };
    // Only a strictly higher version is written. A refusal leaves a conflict when the incoming
    // version is lower and its source differs from the stored one; an equal version, or a lower
    // one from the same source, is dropped quietly. Hub 5 against incoming cloud 3 gives the pair
    // 5 and 3. A stored system row belongs to neither side, so both columns take the incoming 3
    // and the stored 5 appears in the detail alone.
    const std::vector<Case> cases{
        {"first version of a record", std::nullopt, 1, S::system, true, std::nullopt},
        {"higher version", std::pair{5, "hub"}, 6, S::cloud, true, std::nullopt},
        {"equal version of another origin", std::pair{5, "hub"}, 5, S::cloud, false, std::nullopt},
        {"lower version of the same origin", std::pair{5, "hub"}, 3, S::hub, false, std::nullopt},
        {"lower cloud version against hub", std::pair{5, "hub"}, 3, S::cloud, false, std::pair{5, 3}},
        {"lower hub version against cloud", std::pair{5, "cloud"}, 3, S::hub, false, std::pair{3, 5}},
        {"lower version against system", std::pair{5, "system"}, 3, S::cloud, false, std::pair{3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        if (c.stored)
            putRows(db, {row("stored", "p1", c.stored->first, at(0, 0), std::nullopt, c.stored->second)});
        const bool written = withRepo(db, [&](auto& r) {
            return r.appendIfNewer(change("p1", c.incoming, at(5, 0), c.source), "new");
        });
        EXPECT_EQ(written, c.written);

        const auto rows = allRows(db);
        // Counts the stored row and the new one, if any: a refused change must neither add a row
        // nor replace the stored one.
        ASSERT_EQ(rows.size(), (c.stored ? 1u : 0u) + (c.written ? 1u : 0u));
        if (c.written) {
            EXPECT_EQ(rows.back().id, "new");
            EXPECT_EQ(rows.back().version, c.incoming);
            EXPECT_FALSE(rows.back().eventId);
            EXPECT_EQ(rows.back().source, toString(c.source));
        }

        const auto conflicts = allConflicts(db);
        ASSERT_EQ(conflicts.size(), c.conflict ? 1u : 0u);
        if (c.conflict) {
            // The detail is compared as text, so the order of these keys matters as much as their
            // values. The event id is empty because appendIfNewer is given none.
            const Json detail = {{"incomingSource", toString(c.source)},
                                 {"storedSource", c.stored->second},
                                 {"incomingVersion", c.incoming},
                                 {"storedVersion", c.stored->first},
                                 {"eventId", ""}};
            const MasterdataConflict expected{"conflict-1",      kProduct,           "p1",
                                              c.conflict->first, c.conflict->second, "cloud_hub_divergence",
                                              jsonText(detail),  at(30, 0),          "open",
                                              std::nullopt};
            EXPECT_EQ(conflicts.front(), expected);
        }
    }
}

// The second change is a minute later but carries the same version 3, so it is refused: the
// version decides, not the time. Versions count per entity, which is why p2 may also have a
// version 3.
TEST(MasterdataChangelogTest, AppendIfNewerRefusesARepeatedVersion) {
    TempAppDatabase db;
    EXPECT_TRUE(withRepo(db, [](auto& r) { return r.appendIfNewer(change("p1", 3, at(0, 0)), "row-1"); }));
    EXPECT_FALSE(withRepo(db, [](auto& r) { return r.appendIfNewer(change("p1", 3, at(1, 0)), "row-2"); }));
    EXPECT_TRUE(withRepo(db, [](auto& r) { return r.appendIfNewer(change("p2", 3, at(1, 0)), "row-3"); }));
    EXPECT_EQ(idsOf(allRows(db)), (std::vector<QString>{"row-1", "row-3"}));
    EXPECT_TRUE(allConflicts(db).empty());
}

// A database failure must come out as an exception, so that callers can tell it from false, which
// means the change was refused. Each failing call uses a new entity, and for appendApplied a new
// event id too, so it passes the duplicate checks and fails on the reused row id.
TEST(MasterdataChangelogTest, DatabaseErrorsReachTheCallerAndWriteNothing) {
    TempAppDatabase db;
    withRepo(db, [](auto& r) { return r.appendApplied(change("p1", 1, at(0, 0)), "evt-1", "row-1"); });
    EXPECT_THROW(
        withRepo(db, [](auto& r) { return r.appendApplied(change("p2", 1, at(0, 0)), "evt-2", "row-1"); }),
        sql::SqlError);
    EXPECT_THROW(withRepo(db, [](auto& r) { return r.appendIfNewer(change("p3", 1, at(0, 0)), "row-1"); }),
                 sql::SqlError);
    ASSERT_EQ(allRows(db).size(), 1u);
    EXPECT_EQ(allRows(db).front().entityId, "p1");
}

// latestFor and the snapshot choose the same row: highest version, then later change, then last written.
TEST(MasterdataChangelogTest, LatestForAndSnapshotAgreeOnTheLatestRow) {
    struct Case {
        const char* name;
        std::vector<MasterdataChangelogData> rows;
        QString expected;
    };
    // Each case removes one criterion to reach the next. In the second, 10:01:00.100 and
    // 10:01:00.900 are stored as the same second, so the times tie and version 5 wins although it
    // was written first. In the last, version and second are equal and the writing order decides.
    const std::vector<Case> cases{
        {"higher version beats later change",
         {row("v4-late", "p1", 4, at(10, 0)), row("v5-early", "p1", 5, at(1, 0))},
         "v5-early"},
        {"same second: higher version though written first",
         {row("v5", "p1", 5, at(1, 0, 100)), row("v4", "p1", 4, at(1, 0, 900))},
         "v5"},
        {"same version: later change",
         {row("late", "p1", 2, at(3, 0)), row("early", "p1", 2, at(2, 0))},
         "late"},
        {"same version and second: written last",
         {row("first", "p1", 2, at(2, 0)), row("last", "p1", 2, at(2, 0))},
         "last"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        putRows(db, c.rows);
        const auto latest = withRepo(db, [](auto& r) { return r.latestFor("p1", kProduct); });
        ASSERT_TRUE(latest);
        EXPECT_EQ(latest->id, c.expected);
        // The rows have no tenant, so a snapshot for t1 includes them. The limit of 10 is well
        // above the one row expected, so it plays no part here.
        EXPECT_EQ(idsOf(withRepo(db, [](auto& r) { return r.listSnapshotForTenant(10, "t1"); })),
                  std::vector<QString>{c.expected});
    }
}

// Nothing found is an ordinary result: an empty optional or an empty list, without an exception.
TEST(MasterdataChangelogTest, EmptyTableGivesNothing) {
    TempAppDatabase db;
    EXPECT_FALSE(withRepo(db, [](auto& r) { return r.latestFor("p1", kProduct); }));
    EXPECT_TRUE(withRepo(db, [](auto& r) { return r.listLatestPerEntity(); }).empty());
    EXPECT_TRUE(withRepo(db, [](auto& r) { return r.listSnapshotForTenant(10, "t1"); }).empty());
    EXPECT_TRUE(withRepo(db, [](auto& r) { return r.listChangedSince(10, at(0, 0)); }).empty());
}

TEST(MasterdataChangelogTest, LatestForLooksAtTypeAndId) {
    TempAppDatabase db;
    // Shares the id p1 with the product row and has the higher version, 9 against 1. A lookup that
    // ignored the type would return this row for both.
    auto tax = row("tax", "p1", 9, at(0, 0));
    tax.entityType = "tax_rate";
    putRows(db, {tax, row("product", "p1", 1, at(0, 0)), row("other", "p2", 7, at(0, 0))});
    EXPECT_EQ(withRepo(db, [](auto& r) { return r.latestFor("p1", kProduct); })->id, "product");
    EXPECT_EQ(withRepo(db, [](auto& r) { return r.latestFor("p1", "tax_rate"); })->id, "tax");
    EXPECT_FALSE(withRepo(db, [](auto& r) { return r.latestFor("p3", kProduct); }));
}

TEST(MasterdataChangelogTest, ListLatestPerEntityGivesTheMostRecentChange) {
    TempAppDatabase db;
    // The result is one row for the whole table, not one per entity: b, changed last at 10:07:00.
    // Its version 1 is the lowest of the three, so the version does not count here.
    putRows(db, {row("a", "p1", 9, at(1, 0)), row("b", "p2", 1, at(7, 0)), row("c", "p3", 3, at(4, 0))});
    EXPECT_EQ(idsOf(withRepo(db, [](auto& r) { return r.listLatestPerEntity(); })),
              std::vector<QString>{"b"});
}

TEST(MasterdataChangelogTest, SnapshotKeepsRecordsWhoseLatestRowBelongsToTheTenant) {
    TempAppDatabase db;
    putRows(db, {
                    // p1: latest row belongs to another tenant, so the older own row does not count
                    row("p1-own", "p1", 1, at(1, 0), "t1"),
                    row("p1-other", "p1", 2, at(2, 0), "t2"),
                    // p2: latest row has no tenant
                    row("p2-old", "p2", 1, at(1, 0), "t2"),
                    row("p2-any", "p2", 2, at(3, 0)),
                    // p3: own tenant, ordered before p2 by its change
                    row("p3", "p3", 1, at(0, 30), "t1"),
                });
    EXPECT_EQ(idsOf(withRepo(db, [](auto& r) { return r.listSnapshotForTenant(10, "t1"); })),
              (std::vector<QString>{"p3", "p2-any"}));
    // The row without a tenant shows up for both tenants, while p3 belongs to t1 and stays out of
    // this list.
    EXPECT_EQ(idsOf(withRepo(db, [](auto& r) { return r.listSnapshotForTenant(10, "t2"); })),
              (std::vector<QString>{"p1-other", "p2-any"}));
}

// Four records: two alone in their second, two sharing 10:02:00 (ordered there by version).
TEST(MasterdataChangelogTest, SnapshotAndChangeFeedOrderAndLimit) {
    TempAppDatabase db;
    // Written out of order so that the result can't follow the insertion order by chance. Within
    // 10:02:00, b-v2 comes before c-v7 although its milliseconds are later, because they are gone
    // once stored and the version orders the tie.
    putRows(db, {row("d", "p4", 1, at(3, 0)), row("c-v7", "p3", 7, at(2, 0, 200)),
                 row("b-v2", "p2", 2, at(2, 0, 800)), row("a", "p1", 1, at(1, 0))});
    struct Case {
        int limit;
        std::vector<QString> expected;
    };
    // The limit is a target, not a cap: with 2, three rows come back. Callers must not size a
    // buffer by it or take a longer batch for an error. Zero and negative limits give nothing, not
    // everything.
    const std::vector<Case> cases{
        {0, {}},
        {-1, {}},
        {1, {"a"}},
        // the limit ends inside 10:02:00: the rest of that second comes along
        {2, {"a", "b-v2", "c-v7"}},
        {3, {"a", "b-v2", "c-v7"}},
        {4, {"a", "b-v2", "c-v7", "d"}},
        {50, {"a", "b-v2", "c-v7", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(idsOf(withRepo(db, [&](auto& r) { return r.listSnapshotForTenant(c.limit, "t1"); })),
                  c.expected);
        // The cursor of 10:00:00 lies before all four rows, so the change feed sees the same set
        // as the snapshot and both can share the expected lists.
        EXPECT_EQ(idsOf(withRepo(db, [&](auto& r) { return r.listChangedSince(c.limit, at(0, 0)); })),
                  c.expected);
    }
}

TEST(MasterdataChangelogTest, ChangeFeedStartsAfterTheSecondOfItsCursor) {
    TempAppDatabase db;
    putRows(db, {row("before", "p1", 1, at(0, 0, 0)), row("same-second", "p2", 1, at(0, 0, 999)),
                 row("next-second", "p3", 1, at(0, 1)), row("later-v2", "p4", 2, at(0, 2)),
                 row("later-v1", "p5", 1, at(0, 2))});
    struct Case {
        QDateTime since;
        std::vector<QString> expected;
    };
    // The cursor is cut to its second and that whole second counts as delivered. From 10:00:00.900
    // the row changed at .999 is therefore not returned. To include a second, the cursor has to
    // lie before it, as 09:59:59 does in the last case. Rows sharing 10:00:02 come in version
    // order.
    const std::vector<Case> cases{
        {at(0, 0, 900), {"next-second", "later-v1", "later-v2"}},
        {at(0, 0), {"next-second", "later-v1", "later-v2"}},
        {at(0, 1, 500), {"later-v1", "later-v2"}},
        {at(0, 2), {}},
        {at(0, 0).addSecs(-1), {"before", "same-second", "next-second", "later-v1", "later-v2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.since.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(idsOf(withRepo(db, [&](auto& r) { return r.listChangedSince(100, c.since); })), c.expected);
    }
}

// Pages taken from the last second returned deliver every row once.
TEST(MasterdataChangelogTest, ChangeFeedPagesMissNothing) {
    TempAppDatabase db;
    std::vector<MasterdataChangelogData> rows;
    // Integer division puts three rows in each of the seconds 0, 1 and 2. With a limit of 2, each
    // page would end inside a second if it were cut exactly there.
    for (int i = 0; i < 9; ++i)
        rows.push_back(row(QStringLiteral("r%1").arg(i), QStringLiteral("p%1").arg(i), 1, at(0, i / 3)));
    putRows(db, rows);
    std::vector<QString> seen;
    QDateTime cursor = at(0, 0).addSecs(-1);
    // Three pages of three rows and one empty page are enough; the bound of 10 keeps a cursor that
    // fails to advance from looping forever.
    for (int page = 0; page < 10; ++page) {
        const auto batch = withRepo(db, [&](auto& r) { return r.listChangedSince(2, cursor); });
        if (batch.empty())
            break;
        for (const auto& r : batch)
            seen.push_back(r.id);
        // This step relies on a page never ending inside a second. If the first page held just r0
        // and r1, the next one would start after 10:00:00 and r2 would be lost.
        cursor = batch.back().changedAt;
    }
    EXPECT_EQ(seen, idsOf(rows));
}

// The feed's keyset pages, cursor (change moment, id) of the last row: every row of the tenant and of no
// tenant once, in (moment, id) order, also where a page ends inside a second; other tenants' rows never.
TEST(MasterdataChangelogTest, FeedPagesByKeysetDeliverTheTenantsRowsOnce) {
    TempAppDatabase db;
    // The rows are written out of order, so the expected sequence has to come from the query. r4
    // carries an empty QString as tenant instead of nullopt and must still be delivered as a row
    // of no tenant.
    putRows(db, {row("r5", "p5", 1, at(0, 2), QStringLiteral("t1")), row("r1", "p1", 1, at(0, 0)),
                 row("r3", "p3", 1, at(0, 1), QStringLiteral("t1")),
                 row("other", "p9", 1, at(0, 1), QStringLiteral("t2")),
                 row("r2", "p2", 1, at(0, 0), QStringLiteral("t1")), row("r4", "p4", 1, at(0, 1), QString()),
                 row("r0", "p0", 1, at(0, 0).addSecs(-5), QStringLiteral("t1"))});
    const std::vector<QString> all{"r0", "r1", "r2", "r3", "r4", "r5"};
    // Size 1 ends a page after every row, and size 4 ends between r3 and r4, which share 10:00:01.
    // Size 10 takes everything in one page.
    for (int pageSize : {1, 2, 4, 10}) {
        SCOPED_TRACE(pageSize);
        std::vector<QString> seen;
        QDateTime since = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
        std::optional<QString> afterId;
        for (int page = 0; page < 20; ++page) {
            const auto batch =
                withRepo(db, [&](auto& r) { return r.listFeedPage("t1", since, afterId, pageSize); });
            if (batch.empty())
                break;
            // Unlike listChangedSince, this feed keeps strictly to its limit, since the id in the
            // cursor lets the next page resume inside a second.
            EXPECT_LE(static_cast<int>(batch.size()), pageSize);
            for (const auto& r : batch)
                seen.push_back(r.id);
            // Both parts of the cursor must come from the same last row. After a page ending at
            // r3, the pair 10:00:01 and r3 leads on to r4; with the moment alone, r4 would be
            // skipped.
            since = batch.back().changedAt;
            afterId = batch.back().id;
        }
        EXPECT_EQ(seen, all);
    }
    // Without an id the cursor's whole second is behind it; a limit of nothing gives nothing.
    EXPECT_EQ(idsOf(withRepo(db, [&](auto& r) { return r.listFeedPage("t1", at(0, 0), std::nullopt, 10); })),
              (std::vector<QString>{"r3", "r4", "r5"}));
    // An empty id counts as no id. If it were compared as text, r1 and r2 would sort after it
    // within 10:00:00 and be delivered again.
    EXPECT_EQ(idsOf(withRepo(db, [&](auto& r) { return r.listFeedPage("t1", at(0, 0), QString(), 10); })),
              (std::vector<QString>{"r3", "r4", "r5"}));
    EXPECT_TRUE(
        withRepo(db, [&](auto& r) { return r.listFeedPage("t1", at(0, 0), std::nullopt, 0); }).empty());
}

} // namespace masterdata_changelog_repository_test
