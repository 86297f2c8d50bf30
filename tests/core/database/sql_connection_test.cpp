/*
 * Exercises the SQLite connection wrapper on a file in a temporary folder: binding and reading
 * values, error reporting, nested transactions, write notes and one-time setup. Transactions share
 * one depth counter on the connection, and the inner levels act as savepoints within the outermost
 * one. Write notes and once marks follow the same nesting, so a rollback takes them back along
 * with the rows. Tests about locking open a second connection to the same file.
 */
#include "core/database/sql/connection.h"
#include "core/database/sql/sql_error.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace venquil;

namespace sql_connection_test {

using venquil::sql::Connection;
using venquil::sql::SqlError;

namespace {
// The directory is declared before the connection because members are initialised in that order
// and the connection needs the path. Destruction runs the other way, closing the file before the
// folder goes. The table has one column for each kind of value under test.
class SqlConnectionTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Connection db{dir.filePath(QStringLiteral("t.sqlite"))};
    void SetUp() override {
        db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, txt TEXT, num REAL, flag INTEGER, blob BLOB, at "
                "INTEGER)");
    }
};
} // namespace

TEST_F(SqlConnectionTest, BindsAndReadsEveryType) {
    const QString text = QStringLiteral("café € ✓");
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    const QByteArray blob("\x00\x01\xff", 3);
    // The 123 milliseconds are there to be lost: the column stores whole seconds, so 1765790527123
    // comes back as 1765790527000.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1765790527123, Qt::UTC);
    db.execute("INSERT INTO t (id, txt, num, flag, blob, at) VALUES (?, ?, ?, ?, ?, ?)", qint64(1), text, 2.5,
               true, blob, at);

    auto st = db.prepare("SELECT id, txt, num, flag, blob, at FROM t");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.read<qint64>(0), 1);
    EXPECT_EQ(st.read<QString>(1), text);
    EXPECT_DOUBLE_EQ(st.read<double>(2), 2.5);
    EXPECT_TRUE(st.read<bool>(3));
    EXPECT_EQ(st.read<QByteArray>(4), blob);
    const QDateTime readBack = st.read<QDateTime>(5);
    // Whole seconds, same instant, read back as local time.
    EXPECT_EQ(readBack.toMSecsSinceEpoch(), 1765790527000);
    EXPECT_EQ(readBack.timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(st.step());
}

TEST_F(SqlConnectionTest, OptionalsBindNullAndReadBackEmpty) {
    // The empty optional binds NULL explicitly, while the column at is NULL because the insert
    // leaves it out. Both must read back as an empty optional.
    db.execute("INSERT INTO t (id, txt, num) VALUES (?, ?, ?)", qint64(1), std::optional<QString>(),
               std::optional<double>(4.0));
    auto st = db.prepare("SELECT txt, num, at FROM t");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.read<std::optional<QString>>(0), std::nullopt);
    EXPECT_EQ(st.read<std::optional<double>>(1), 4.0);
    EXPECT_EQ(st.read<std::optional<QDateTime>>(2), std::nullopt);
}

TEST_F(SqlConnectionTest, NegativeMillisecondsRoundDownToTheWholeSecond) {
    // -1500 ms is -1.5 seconds and must become -2. Plain integer division would cut towards zero
    // and give -1, placing the moment later than it was.
    EXPECT_EQ(sql::toUnixSeconds(QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC)), -2);
    EXPECT_EQ(sql::toUnixSeconds(QDateTime::fromMSecsSinceEpoch(1999, Qt::UTC)), 1);
}

TEST_F(SqlConnectionTest, ErrorsCarryTheExtendedCode) {
    db.execute("INSERT INTO t (id) VALUES (?)", qint64(1));
    try {
        db.execute("INSERT INTO t (id) VALUES (?)", qint64(1));
        FAIL() << "expected a constraint error";
    } catch (const SqlError& e) {
        // The extended code tells a primary key conflict from other constraint failures; the
        // primary code names just the general class. SQLite words the message as UNIQUE even for a
        // primary key.
        EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
        EXPECT_EQ(e.primaryCode(), SQLITE_CONSTRAINT);
        EXPECT_NE(std::string(e.what()).find("UNIQUE constraint failed"), std::string::npos);
    }
    // Bad SQL fails when it is prepared, before any step.
    EXPECT_THROW(db.prepare("SELEC nonsense"), SqlError);
}

// Another connection holding the write lock: the failure carries SQLite's code and text, and reads as the
// Dutch operator sentence.
TEST_F(SqlConnectionTest, ALockedDatabaseSaysInDutchWhatToDo) {
    Connection other{dir.filePath(QStringLiteral("t.sqlite"))};
    // BEGIN IMMEDIATE takes the write lock at once, without a write of its own.
    other.exec("BEGIN IMMEDIATE");
    try {
        db.execute("INSERT INTO t (id) VALUES (?)", qint64(1));
        FAIL() << "expected a busy error";
    } catch (const SqlError& e) {
        EXPECT_EQ(e.primaryCode(), SQLITE_BUSY);
        EXPECT_TRUE(e.isBusy());
        // The two texts are kept apart: sqliteMessage holds SQLite's own words for diagnosis,
        // while what() gives the sentence for the operator.
        EXPECT_EQ(e.sqliteMessage(), "database is locked");
        EXPECT_STREQ(e.what(), venquil::sql::kDatabaseBusyText);
    }
    other.exec("ROLLBACK");
    // Once the lock is gone the same connection can write again, so the busy error has left
    // nothing behind in it.
    db.execute("INSERT INTO t (id) VALUES (?)", qint64(1));
}

TEST_F(SqlConnectionTest, NestedSavepointRollsBackOnlyTheInnerWork) {
    db.transaction([&] {
        db.execute("INSERT INTO t (id) VALUES (1)");
        // The exception is caught inside the outer body, so the outer transaction goes on and
        // commits row 1. If it escaped, row 1 would be rolled back as well.
        EXPECT_THROW(db.transaction([&] {
            db.execute("INSERT INTO t (id) VALUES (2)");
            throw std::runtime_error("inner");
        }),
                     std::runtime_error);
        EXPECT_EQ(db.transactionDepth(), 1);
    });
    EXPECT_EQ(db.transactionDepth(), 0);
    EXPECT_EQ(db.queryScalar<QString>("SELECT group_concat(id) FROM t"), QStringLiteral("1"));
}

TEST_F(SqlConnectionTest, OuterRollbackUndoesReleasedInnerWork) {
    EXPECT_THROW(db.transaction([&] {
        // The inner call ends normally, but that merely releases its savepoint into the outer
        // transaction. Nothing is final until the outermost level commits.
        db.transaction([&] { db.execute("INSERT INTO t (id) VALUES (1)"); });
        throw std::runtime_error("outer");
    }),
                 std::runtime_error);
    EXPECT_EQ(db.queryScalar<qint64>("SELECT count(*) FROM t"), 0);
}

// Inside a covering savepoint nested calls open none: a failure undoes the whole covering savepoint,
// its released nested work included, and nothing before it; afterwards nesting works as before.
// A write transaction holds the write lock from its start, nests and undoes as a transaction does, and
// leaves no transaction open after a commit or a rollback.
TEST_F(SqlConnectionTest, WriteTransactionTakesTheLockFirstAndNestsLikeATransaction) {
    Connection other{dir.filePath(QStringLiteral("t.sqlite"))};
    db.writeTransaction([&] {
        EXPECT_THROW(other.exec("BEGIN IMMEDIATE"), SqlError); // before anything is written
        db.execute("INSERT INTO t (id) VALUES (1)");
        // The nested write transaction rolls back row 2 alone, and row 1 is still committed with
        // the outer one.
        EXPECT_THROW(db.writeTransaction([&] {
            db.execute("INSERT INTO t (id) VALUES (2)");
            throw std::runtime_error("inner");
        }),
                     std::runtime_error);
    });
    EXPECT_THROW(db.writeTransaction([&] {
        db.execute("INSERT INTO t (id) VALUES (3)");
        throw std::runtime_error("outer");
    }),
                 std::runtime_error);
    EXPECT_EQ(db.transactionDepth(), 0);
    EXPECT_EQ(db.queryScalar<QString>("SELECT group_concat(id) FROM t"), QStringLiteral("1"));
    // This would throw if the commit or the rollback above had left a transaction open on the
    // first connection.
    other.exec("BEGIN IMMEDIATE");
    other.exec("ROLLBACK");
}

TEST_F(SqlConnectionTest, CoveringSavepointTakesInTheNestedCalls) {
    db.transaction([&] {
        db.execute("INSERT INTO t (id) VALUES (1)");
        EXPECT_THROW(db.coveringTransaction([&] {
            db.transaction([&] {
                db.execute("INSERT INTO t (id) VALUES (2)");
                // The outer transaction is level 1 and the covering savepoint level 2. The nested
                // call adds no level, so the depth stays at 2 and its row falls with the covering
                // savepoint.
                EXPECT_EQ(db.transactionDepth(), 2);
            });
            throw std::runtime_error("row failed");
        }),
                     std::runtime_error);
        // A second covering call after a failed one must work normally, and row 3 is kept.
        db.coveringTransaction([&] { db.transaction([&] { db.execute("INSERT INTO t (id) VALUES (3)"); }); });
        // Outside a covering savepoint a nested call counts as a level of its own again, giving 1
        // + 1 = 2.
        db.transaction([&] { EXPECT_EQ(db.transactionDepth(), 2); });
    });
    EXPECT_EQ(db.transactionDepth(), 0);
    EXPECT_EQ(db.queryScalar<QString>("SELECT group_concat(id) FROM t"), QStringLiteral("1,3"));
}

TEST_F(SqlConnectionTest, WriteNotesFollowCommitAndRollback) {
    // Noted outside a transaction, a counts as committed straight away. b has to wait for the
    // outer commit, and c disappears with the inner rollback.
    db.noteWrite(QStringLiteral("a"));
    db.transaction([&] {
        db.noteWrite(QStringLiteral("b"));
        try {
            db.transaction([&] {
                db.noteWrite(QStringLiteral("c"));
                throw std::runtime_error("x");
            });
        } catch (const std::runtime_error&) {
        }
        // Taking the notes inside the open transaction returns a alone; b is still pending. Taking
        // also empties the list, as the last check shows.
        EXPECT_TRUE(db.takeCommittedWrites() == std::set<QString>{QStringLiteral("a")});
    });
    EXPECT_TRUE(db.takeCommittedWrites() == std::set<QString>{QStringLiteral("b")});
    EXPECT_TRUE(db.takeCommittedWrites().empty());
}

TEST_F(SqlConnectionTest, OnceRunsItsSetupOncePerConnectionUnlessRolledBack) {
    int runs = 0;
    const auto setup = [&] { ++runs; };
    EXPECT_THROW(db.transaction([&] {
        db.once("indexes:t", setup);
        throw std::runtime_error("rolled back");
    }),
                 std::runtime_error);
    db.once("indexes:t", setup); // the rollback forgot the mark
    db.transaction([&] { db.once("indexes:t", setup); });
    db.once("indexes:t", setup);
    // The first run is undone by the rollback and the second one stands. The two later calls find
    // the mark, so the count is 2 and not 4.
    EXPECT_EQ(runs, 2);
}

// Connections keep no memory statistics: that count is one lock that every allocation of every connection
// in the process takes, so a reader's work would hold up the writer's.
TEST_F(SqlConnectionTest, ConnectionsKeepNoMemoryStatistics) {
    db.execute("INSERT INTO t (id, txt) VALUES (?, ?)", qint64(1), QString(5000, QLatin1Char('x')));
    Connection reader(dir.filePath(QStringLiteral("t.sqlite")), true);
    auto st = reader.prepare("SELECT txt FROM t");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.read<QString>(0).size(), 5000);
    // SQLite reports 0 here only when counting is switched off, since both connections and the
    // open statement hold memory at this point.
    EXPECT_EQ(sqlite3_memory_used(), 0);
}

} // namespace sql_connection_test
