/*
 * Exercises appending to and searching the report journal on a temporary SQLite database. Entries
 * come from one builder with fixed defaults, and each repository call goes through a helper that
 * creates the repository inside run and drops it afterwards, so the database is the only state
 * that carries over between calls. The tests cover the finders for Z reports, the rule of one Z
 * per period key and location, and the refusal of incomplete entries.
 */
#include "core/database/app_database.h"
#include "core/database/sql/sql_error.h"
#include "core/repositories/journals/journal_record_error.h"
#include "core/repositories/journals/report_journal_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace venquil;

namespace report_journal_repository_test {

using venquil::testing::TempAppDatabase;

namespace {

const QString kT = QStringLiteral("tenant-1");
const QString kL = QStringLiteral("loc-1");
// The fraction .482 matches the default period end in report(). Times are stored in whole seconds,
// so this text is where the fraction survives.
const QString kKey = QStringLiteral("1970-01-01T00:00:00.000Z_2025-03-01T22:15:07.482Z");

QDateTime utc(int day, int h, int m, int s, int ms = 0) {
    return QDateTime(QDate(2025, 3, day), QTime(h, m, s, ms), Qt::UTC);
}

// Passing another key leaves periodStart and periodEnd as they are, so entries with different keys
// still cover the same period unless a test changes the times itself.
ReportJournalEntry report(const QString& id, const QString& type, const QDateTime& createdAt,
                          QString key = kKey, QString location = kL) {
    return ReportJournalEntry{id,
                              kT,
                              std::move(location),
                              type,
                              QDateTime::fromSecsSinceEpoch(0, Qt::UTC),
                              utc(1, 22, 15, 7, 482),
                              std::move(key),
                              QStringLiteral("{\"plainText\":\"X\"}"),
                              QStringLiteral("abc123"),
                              createdAt};
}

// The repository lives only for the duration of the action, so an action should return values and
// not references into it. The action takes its repository as auto&, which lets one helper serve
// every finder whatever its result type.
template <typename F> auto withRepo(TempAppDatabase& db, F action) {
    return db.run([&](AppDatabase& d) {
        ReportJournalRepository repo(d);
        return action(repo);
    });
}

void append(TempAppDatabase& db, const ReportJournalEntry& entry) {
    withRepo(db, [&](auto& r) {
        r.append(entry);
        return 0;
    });
}

TEST(ReportJournalStoreTest, WithoutZReportsTheFindersYieldNothing) {
    TempAppDatabase db;
    // This X row has the same tenant, location and period key as the searches below, so empty
    // results show that the type is checked, not merely that the table is empty.
    append(db, report(QStringLiteral("x1"), QStringLiteral("x"), utc(2, 9, 0, 0)));
    EXPECT_FALSE(withRepo(db, [](auto& r) { return r.findLatestZReport(kL, kT); }));
    EXPECT_FALSE(withRepo(db, [](auto& r) { return r.findLatestZClose(kL, kT); }));
    EXPECT_FALSE(withRepo(db, [](auto& r) { return r.hasZForPeriod(kL, kKey, kT); }));
    EXPECT_FALSE(withRepo(db, [](auto& r) { return r.findById(QStringLiteral("missing")); }));
}

TEST(ReportJournalStoreTest, AppendAndFindByIdKeepTheKeyFractionButStoreWholeSeconds) {
    TempAppDatabase db;
    append(db, report(QStringLiteral("z1"), QStringLiteral("z"), utc(1, 22, 15, 7, 482)));
    const auto found = withRepo(db, [](auto& r) { return r.findById(QStringLiteral("z1")); });
    ASSERT_TRUE(found);
    // The period end went in as 22:15:07.482 and comes back as 22:15:07. Two periods ending within
    // the same second can therefore be told apart only by their key.
    EXPECT_EQ(found->periodEnd, utc(1, 22, 15, 7));
    EXPECT_EQ(found->createdAt, utc(1, 22, 15, 7));
    EXPECT_EQ(found->periodKey, kKey);
    EXPECT_EQ(found->payloadJson, QStringLiteral("{\"plainText\":\"X\"}"));
    EXPECT_EQ(found->payloadHash, QStringLiteral("abc123"));
    EXPECT_EQ(found->periodStart.toSecsSinceEpoch(), 0);
}

TEST(ReportJournalStoreTest, OneZPerPeriodKeyWhileXRowsAreUnlimited) {
    // A case starts with row "a" of firstType under the default key and location, then tries to
    // add second.
    struct Case {
        const char* name;
        QString firstType;
        ReportJournalEntry second;
        bool refused;
    };
    const QDateTime t = utc(2, 9, 0, 0);
    const QString z = QStringLiteral("z");
    const QString x = QStringLiteral("x");
    // Keys are compared as text, so .482 and .482001 are two periods. The "same id" case uses type
    // X and another key, which keeps the Z rule out of play and leaves the primary key as the
    // reason for the refusal.
    const std::vector<Case> cases{
        {"second Z of the same key", z, report(QStringLiteral("b"), z, t), true},
        {"Z of the same key elsewhere", z, report(QStringLiteral("b"), z, t, kKey, QStringLiteral("loc-2")),
         false},
        {"Z of a key differing in its fraction", z,
         report(QStringLiteral("b"), z, t,
                QStringLiteral("1970-01-01T00:00:00.000Z_2025-03-01T22:15:07.482001Z")),
         false},
        {"X beside a Z of the same key", z, report(QStringLiteral("b"), x, t), false},
        {"second X of the same key", x, report(QStringLiteral("b"), x, t), false},
        {"Z beside an X of the same key", x, report(QStringLiteral("b"), z, t), false},
        {"same id", z, report(QStringLiteral("a"), x, t, QStringLiteral("other")), true},
    };
    for (const auto& c : cases) {
        // A new database per case, because the rows "a" and "b" are used again and would collide.
        TempAppDatabase db;
        append(db, report(QStringLiteral("a"), c.firstType, t));
        if (c.refused) {
            try {
                append(db, c.second);
                // ADD_FAILURE records the failure without leaving the test, so the remaining cases
                // still run.
                ADD_FAILURE() << c.name << ": not refused";
            } catch (const sql::SqlError& error) {
                // A duplicate primary key and a breach of a unique index have different extended
                // codes in SQLite but share this primary code, so one check fits both kinds of
                // refusal.
                EXPECT_EQ(error.primaryCode(), SQLITE_CONSTRAINT) << c.name;
            }
        } else {
            EXPECT_NO_THROW(append(db, c.second)) << c.name;
        }
        // The count shows that a refused append leaves just the first row, and that an accepted
        // one adds a row without replacing the other.
        const qint64 rows = db.run([](AppDatabase& d) {
            return *d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM report_journal");
        });
        EXPECT_EQ(rows, c.refused ? 1 : 2) << c.name;
    }
}

TEST(ReportJournalStoreTest, NewestZDecidesAndXRowsNeverCount) {
    TempAppDatabase db;
    // The four rows are created on 2, 3, 4 and 5 March. The one of the 4th is an X and the one of
    // the 5th belongs to loc-2, which leaves z-new of the 3rd. Sorting by period end would pick
    // z-old instead, as its end is moved to 9 March.
    auto older = report(QStringLiteral("z-old"), QStringLiteral("z"), utc(2, 9, 0, 0), QStringLiteral("k1"));
    older.periodEnd = utc(9, 0, 0, 0); // the period end plays no part
    append(db, older);
    append(db, report(QStringLiteral("z-new"), QStringLiteral("z"), utc(3, 9, 0, 0), QStringLiteral("k2")));
    append(db, report(QStringLiteral("x-newer"), QStringLiteral("x"), utc(4, 9, 0, 0), QStringLiteral("k3")));
    append(db, report(QStringLiteral("z-other"), QStringLiteral("z"), utc(5, 9, 0, 0), QStringLiteral("k4"),
                      QStringLiteral("loc-2")));
    const auto latest = withRepo(db, [](auto& r) { return r.findLatestZReport(kL, kT); });
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->id, QStringLiteral("z-new"));
    // The close time is the creation time of the newest Z, 3 March 09:00, not its period end of 1
    // March 22:15:07.
    EXPECT_EQ(withRepo(db, [](auto& r) { return r.findLatestZClose(kL, kT); }), utc(3, 9, 0, 0));

    struct Case {
        QString key;
        bool expected;
    };
    // k1 counts although a newer Z exists: the question is whether any Z has this key, not whether
    // the latest one has. K1 shows that upper and lower case differ.
    const std::vector<Case> cases{{QStringLiteral("k1"), true},
                                  {QStringLiteral("k2"), true},
                                  {QStringLiteral("k3"), false}, // an X row
                                  {QStringLiteral("k4"), false}, // another location
                                  {QStringLiteral("K1"), false}};
    for (const auto& c : cases)
        EXPECT_EQ(withRepo(db, [&](auto& r) { return r.hasZForPeriod(kL, c.key, kT); }), c.expected)
            << c.key.toStdString();
}

TEST(ReportJournalStoreTest, IncompleteRecordIsRefusedBeforeWriting) {
    TempAppDatabase db;
    // Three fields are missing at once: an empty type, an invalid creation time and, below, an
    // empty key.
    auto incomplete = report(QStringLiteral("a"), QString(), QDateTime());
    incomplete.periodKey = QString();
    try {
        append(db, incomplete);
        FAIL() << "expected JournalRecordInvalidError";
    } catch (const JournalRecordInvalidError& error) {
        // The error names all the gaps together, and the list comparison also fixes their order.
        EXPECT_EQ(error.missingFields(),
                  (QStringList{QStringLiteral("reportType"), QStringLiteral("periodKey"),
                               QStringLiteral("createdAt")}));
    }
    // The id itself was filled in, so a row written before the check would be found here.
    EXPECT_FALSE(withRepo(db, [](auto& r) { return r.findById(QStringLiteral("a")); }));
}

} // namespace

} // namespace report_journal_repository_test
