/*
 * Checks the cash drawer ledger in a temporary database: periods (sessions) and the signed
 * movements booked in them. The fixture runs each call on a repository of its own, so what one
 * call leaves for the next is in the database, while ids and clock are shared within a test. Tests
 * book through a start, a sale, a manual movement or a Z-close, then read the tables back. A
 * period is opened by a start, by a first movement or by a Z-close, which ends one period and
 * opens the next. Idempotency keys decide whether a repeated booking counts.
 */
#include "core/database/app_database.h"
#include "core/database/schema/cash_drawer_tables.h"
#include "core/database/sql/sql_error.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "support/temp_database.h"

#include "cash_drawer_test_support.h"

#include <gtest/gtest.h>

#include <map>

using namespace venquil;

namespace cash_drawer_ledger_repository_test {

using namespace venquil::cash_drawer_testing;
using schema::CashDrawerSession;
using schema::CashDrawerTransaction;
using venquil::testing::TempAppDatabase;

namespace {

const std::optional<QString> kDevice = QStringLiteral("dev-1");

struct Ledger {
    TempAppDatabase db;
    SequenceIdSource ids{QStringLiteral("cd")};
    // Later than the times the tests pass in through this fixture, so a moment taken from the
    // clock can be told from one given by the caller. A Z-close stamps its period with the given
    // time, but a merged duplicate with this clock.
    FixedClock clock{baseTime().addSecs(99999)};
    std::map<QString, QStringList> equivalents;

    template <typename Job> auto with(Job job) {
        return db.run([this, job](AppDatabase& d) {
            EquivalentIds translate;
            // Without equivalents the function stays empty, so the repository gets no translation
            // at all instead of one that finds nothing.
            if (!equivalents.empty())
                translate = [this](const QString& id) {
                    // count comes first because operator[] would add an empty entry for each
                    // unknown id.
                    return equivalents.count(id) ? equivalents[id] : QStringList{};
                };
            CashDrawerLedgerRepository repository(d, translate, clock, ids);
            return job(repository);
        });
    }
    QString start(const QString& commandId, qint64 floatCents, qint64 at = 0) {
        return with([=](CashDrawerLedgerRepository& r) {
            return r.startCashDrawerSession(commandId, "t1", "l1", kDevice, baseTime().addSecs(at),
                                            floatCents);
        });
    }
    // prefix is the start of the idempotency keys, so using it twice stands for a repeated
    // booking. Change and cashback are given as positive cents, and the repository turns them
    // negative. The sale id and the time, one minute after the base, are fixed.
    void sale(const QString& prefix, qint64 cash, qint64 change, qint64 cashback = 0,
              std::vector<CashDrawerElectronicTender> tenders = {}) {
        with([=](CashDrawerLedgerRepository& r) {
            r.recordSaleCashMovements(prefix, "t1", "l1", kDevice, "sale-1", baseTime().addSecs(60), cash,
                                      "cash", change, "cash-change", cashback, "cash-back", tenders);
            return 0;
        });
    }
    // counted is the cash found in the drawer, safe the part taken out of it and kept the part for
    // the next period.
    CashDrawerZCloseLedgerSnapshot zClose(const QString& commandId, qint64 counted, qint64 safe,
                                          qint64 kept) {
        return with([=](CashDrawerLedgerRepository& r) {
            return r.applyZReportCashClose(commandId, "t1", "l1", kDevice, baseTime().addSecs(3600), counted,
                                           safe, kept);
        });
    }
    std::vector<CashDrawerSession> sessions() {
        return db.run([](AppDatabase& d) {
            return schema::cashDrawerSessionsTable().select(d.connection(), "ORDER BY opened_at, id");
        });
    }
    std::vector<CashDrawerTransaction> movements() {
        return db.run([](AppDatabase& d) {
            // Order by id is booking order here, because the ids come from one sequence. Tests
            // that index the list count on it.
            return schema::cashDrawerTransactionsTable().select(d.connection(), "ORDER BY id");
        });
    }
    std::vector<CashDrawerTransaction> movementsOf(const QString& sessionId) {
        return db.run([sessionId](AppDatabase& d) {
            return schema::cashDrawerTransactionsTable().select(
                d.connection(), "WHERE session_id = ? ORDER BY id", sessionId);
        });
    }
};

} // namespace

TEST(CashDrawerTablesTest, FreshFileHasTheThreeTablesWithTheirColumns) {
    TempAppDatabase db;
    struct Case {
        std::string table;
        std::vector<ColumnInfo> columns;
    };
    // Each entry gives the name, the type, whether a value is required, and the default as text.
    // Only opening_balance_cents of the sessions has a default.
    const std::vector<Case> cases = {
        {"cash_drawer_states",
         {{"id", "TEXT", true, ""},
          {"tenant_id", "TEXT", true, ""},
          {"location_id", "TEXT", true, ""},
          {"opening_balance_cents", "INTEGER", true, ""},
          {"current_balance_cents", "INTEGER", true, ""},
          {"status", "TEXT", true, ""},
          {"created_at", "INTEGER", true, ""},
          {"updated_at", "INTEGER", true, ""}}},
        {"cash_drawer_sessions",
         {{"id", "TEXT", true, ""},
          {"tenant_id", "TEXT", true, ""},
          {"location_id", "TEXT", true, ""},
          {"device_id", "TEXT", false, ""},
          {"opened_at", "INTEGER", true, ""},
          {"closed_at", "INTEGER", false, ""},
          {"opening_balance_cents", "INTEGER", true, "0"},
          {"closing_counted_balance_cents", "INTEGER", false, ""},
          {"expected_closing_balance_cents", "INTEGER", false, ""},
          {"carry_over_out_cents", "INTEGER", false, ""},
          {"status", "TEXT", true, ""},
          {"created_at", "INTEGER", true, ""}}},
        {"cash_drawer_transactions",
         {{"id", "TEXT", true, ""},
          {"session_id", "TEXT", true, ""},
          {"tenant_id", "TEXT", true, ""},
          {"location_id", "TEXT", true, ""},
          {"sale_id", "TEXT", false, ""},
          {"payment_method_id", "TEXT", false, ""},
          {"occurred_at", "INTEGER", true, ""},
          {"transaction_type", "TEXT", true, ""},
          {"delta_cents", "INTEGER", true, ""},
          {"idempotency_key", "TEXT", false, ""},
          {"created_at", "INTEGER", true, ""},
          {"note", "TEXT", false, ""}}},
    };
    for (const auto& c : cases) {
        const auto actual = db.run([&](AppDatabase& d) { return columnsOf(d.connection(), c.table); });
        EXPECT_EQ(actual, c.columns) << c.table;
    }
    // The column list does not show foreign keys, so the reference is looked up in the create
    // statement.
    const auto sql = schema::cashDrawerTransactionsTable().createTableSql();
    EXPECT_NE(sql.find("REFERENCES cash_drawer_sessions (id)"), std::string::npos) << sql;
}

TEST(CashDrawerTablesTest, UniqueKeyIndexAllowsManyMovementsWithoutKey) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        auto& c = d.connection();
        // In SQLite two NULLs do not clash in a unique index, so movements without a key can
        // repeat freely.
        schema::ensureCashDrawerIndexes(c);
        CashDrawerTransaction row{"m1",       "s1",      "t1", "l1", {},         {},
                                  baseTime(), "paid_in", 100,  {},   baseTime(), {}};
        const auto& table = schema::cashDrawerTransactionsTable();
        table.insert(c, row);
        row.id = "m2";
        table.insert(c, row); // no key: not restricted
        row.id = "m3";
        row.idempotencyKey = "k";
        table.insert(c, row);
        // The key k of m3 is still in the row, so a new id does not help: the second k is refused.
        row.id = "m4";
        EXPECT_ANY_THROW(table.insert(c, row));
    });
}

TEST(CashDrawerLedgerTest, StartWithFloatBooksItOnceAndRefusesASecondStart) {
    Ledger s;
    const QString id = s.start("cmd-1", 5000);
    auto sessions = s.sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].id, id);
    EXPECT_EQ(sessions[0].status, "open");
    // The float is a movement and not an opening balance. Were it both, the expected balance would
    // hold the 5000 twice.
    EXPECT_EQ(sessions[0].openingBalanceCents, 0);
    EXPECT_EQ(sessions[0].deviceId, kDevice);
    EXPECT_EQ(sessions[0].openedAt, baseTime());
    EXPECT_EQ(sessions[0].createdAt, baseTime());
    auto moves = s.movements();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].transactionType, "opening_float");
    EXPECT_EQ(moves[0].deltaCents, 5000);
    // The key is the command id with the movement type behind it.
    EXPECT_EQ(moves[0].idempotencyKey, QStringLiteral("cmd-1:opening_float"));
    EXPECT_EQ(moves[0].paymentMethodId, std::nullopt);
    EXPECT_EQ(moves[0].sessionId, id);

    // Repeating cmd-1 is refused just like a new command: once a float is booked the period is in
    // use, and start does not treat its own earlier command as already done.
    for (const QString command : {"cmd-1", "cmd-2"}) {
        try {
            s.start(command, 1000);
            FAIL() << "second start accepted";
        } catch (const CashDrawerStateError& error) {
            EXPECT_STREQ(error.what(), "cash_drawer.session_already_active");
        }
    }
    EXPECT_EQ(s.sessions(), sessions);
    EXPECT_EQ(s.movements(), moves);
}

TEST(CashDrawerLedgerTest, StartWithoutFloatThenWithFloatUsesTheUntouchedPeriod) {
    Ledger s;
    const QString id = s.start("cmd-1", 0);
    EXPECT_TRUE(s.movements().empty());
    // A period without movements can be started again and keeps its id. The zero float booked
    // nothing, so cmd-2 can still put its 2000 into the same period.
    EXPECT_EQ(s.start("cmd-0", 0), id);
    EXPECT_EQ(s.start("cmd-2", 2000), id);
    ASSERT_EQ(s.sessions().size(), 1u);
    const auto moves = s.movements();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].deltaCents, 2000);
    EXPECT_EQ(moves[0].idempotencyKey, QStringLiteral("cmd-2:opening_float"));
}

TEST(CashDrawerLedgerTest, NegativeFloatIsRefusedAndWritesNothing) {
    Ledger s;
    try {
        // The message has to name the parameter, and the refusal comes before anything is kept:
        // not even a period is opened.
        s.start("cmd-1", -1);
        FAIL() << "negative float accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("openingFloatCents"), std::string::npos);
    }
    EXPECT_TRUE(s.sessions().empty());
}

TEST(CashDrawerLedgerTest, SaleBooksCashAndChangeOncePerKeyPrefix) {
    Ledger s;
    s.sale("fin-1", 2000, 750, 100);
    // Same prefix, so the same three keys: nothing is booked again.
    s.sale("fin-1", 2000, 750, 100);
    const auto sessions = s.sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].status, "open");
    const auto moves = s.movements();
    struct Expect {
        QString type;
        qint64 delta;
        QString method;
        QString key;
    };
    // Cash taken in is positive, change and cashback are negative. This sale adds 2000 - 750 - 100
    // = 1150 cents to the drawer.
    const std::vector<Expect> expected = {
        {"sale_cash_in", 2000, "cash", "fin-1:sale_cash_in"},
        {"change_cash_out", -750, "cash-change", "fin-1:change_cash_out"},
        {"cashback_cash_out", -100, "cash-back", "fin-1:cashback_cash_out"},
    };
    ASSERT_EQ(moves.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(moves[i].transactionType, expected[i].type);
        EXPECT_EQ(moves[i].deltaCents, expected[i].delta);
        EXPECT_EQ(moves[i].paymentMethodId, expected[i].method);
        EXPECT_EQ(moves[i].idempotencyKey, expected[i].key);
        EXPECT_EQ(moves[i].saleId, QStringLiteral("sale-1"));
        EXPECT_EQ(moves[i].occurredAt, baseTime().addSecs(60));
        // Both take the time given with the sale, not the fixture clock.
        EXPECT_EQ(moves[i].createdAt, moves[i].occurredAt);
        EXPECT_EQ(moves[i].sessionId, sessions[0].id);
    }
}

TEST(CashDrawerLedgerTest, ElectronicReceiptIsBookedButNotCountedAsCash) {
    Ledger s;
    // The tender with amount 0 is skipped. The method id ends the key, so tenders of one sale with
    // different methods do not block each other.
    s.sale("fin-1", 0, 0, 0, {{"pin", 1250}, {"credit", 0}});
    auto moves = s.movements();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].transactionType, "electronic_received_in");
    EXPECT_EQ(moves[0].deltaCents, 1250);
    EXPECT_EQ(moves[0].paymentMethodId, QStringLiteral("pin"));
    EXPECT_EQ(moves[0].idempotencyKey, QStringLiteral("fin-1:electronic_received_in:pin"));
    // The 1250 is booked in the period but left out of the expected cash, so a count of 0 matches.
    const auto snapshot = s.zClose("z-1", 0, 0, 0);
    EXPECT_EQ(snapshot.expectedClosingBalanceCents, 0);
}

TEST(CashDrawerLedgerTest, NothingToBookOpensNoPeriod) {
    Ledger s;
    // Neither a zero nor the negative change of -5 is booked. A period is opened only when there
    // is something to book, so none appears.
    s.sale("fin-1", 0, -5, 0, {{"pin", 0}});
    s.with([](CashDrawerLedgerRepository& r) {
        r.recordManualMovement("t1", "l1", kDevice, baseTime(), "paid_in", 0, "cmd:paidIn", std::nullopt);
        return 0;
    });
    EXPECT_TRUE(s.sessions().empty());
    EXPECT_TRUE(s.movements().empty());
}

TEST(CashDrawerLedgerTest, ManualMovementOpensAPeriodAndKeepsNoteAndMethod) {
    Ledger s;
    // Here the caller gives the whole key. The third call repeats the key of the second and adds
    // nothing, which leaves two movements.
    s.with([](CashDrawerLedgerRepository& r) {
        r.recordManualMovement("t1", "l1", std::nullopt, baseTime(), "invoice_cash_in", 4200,
                               "cmd-9:invoice_cash_in", QStringLiteral("Factuurbetaling"),
                               QStringLiteral("cash"));
        r.recordManualMovement("t1", "l1", std::nullopt, baseTime(), "paid_out", -300, "cmd-10:paidOut",
                               QStringLiteral("Bloemen"));
        r.recordManualMovement("t1", "l1", std::nullopt, baseTime(), "paid_out", -300, "cmd-10:paidOut",
                               QStringLiteral("Bloemen"));
        return 0;
    });
    const auto sessions = s.sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].deviceId, std::nullopt);
    const auto moves = s.movements();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].note, QStringLiteral("Factuurbetaling"));
    EXPECT_EQ(moves[0].paymentMethodId, QStringLiteral("cash"));
    EXPECT_EQ(moves[0].saleId, std::nullopt);
    EXPECT_EQ(moves[1].deltaCents, -300);
    EXPECT_EQ(moves[1].paymentMethodId, std::nullopt);
}

TEST(CashDrawerLedgerTest, ZCloseStoresExpectedAndCountedAndCarriesOver) {
    Ledger s;
    const QString first = s.start("cmd-1", 5000);
    s.sale("fin-1", 7500, 500);
    // Expected cash is float 5000 + sale 7500 - change 500 = 12000, equal to the count, so the
    // variance is 0. The count is split into 10000 for the safe and 2000 for the next period.
    const auto snapshot = s.zClose("z-1", 12000, 10000, 2000);
    EXPECT_EQ(snapshot.closedSessionId, first);
    EXPECT_EQ(snapshot.expectedClosingBalanceCents, 12000);
    EXPECT_EQ(snapshot.countedBalanceCents, 12000);
    EXPECT_EQ(snapshot.varianceCents, 0);
    EXPECT_EQ(snapshot.safeDropCents, 10000);
    EXPECT_EQ(snapshot.retainedForNextPeriodCents, 2000);

    const auto sessions = s.sessions();
    ASSERT_EQ(sessions.size(), 2u);
    const auto& closed = sessions[0];
    EXPECT_EQ(closed.status, "closed");
    EXPECT_EQ(closed.closedAt, baseTime().addSecs(3600));
    EXPECT_EQ(closed.closingCountedBalanceCents, 12000);
    // The safe drop of 10000 is booked in this period too, but does not lower its expected
    // balance: that stays the 12000 from before the drop.
    EXPECT_EQ(closed.expectedClosingBalanceCents, 12000);
    EXPECT_EQ(closed.carryOverOutCents, 2000);
    const auto& next = sessions[1];
    EXPECT_EQ(next.id, snapshot.openedSessionId);
    EXPECT_EQ(next.status, "open");
    // Opens at the moment the other one closes, so there is no gap between them.
    EXPECT_EQ(next.openedAt, baseTime().addSecs(3600));
    // The 2000 comes in as the carry_over movement below, as a float would, so the opening balance
    // stays 0.
    EXPECT_EQ(next.openingBalanceCents, 0);

    const auto closedMoves = s.movementsOf(first);
    // Float, sale, change and safe drop; the cashback of 0 made no movement.
    ASSERT_EQ(closedMoves.size(), 4u);
    EXPECT_EQ(closedMoves.back().transactionType, "safe_drop");
    EXPECT_EQ(closedMoves.back().deltaCents, -10000);
    EXPECT_EQ(closedMoves.back().idempotencyKey, QStringLiteral("z-1:safe_drop"));
    const auto nextMoves = s.movementsOf(next.id);
    ASSERT_EQ(nextMoves.size(), 1u);
    EXPECT_EQ(nextMoves[0].transactionType, "carry_over");
    EXPECT_EQ(nextMoves[0].deltaCents, 2000);
    EXPECT_EQ(nextMoves[0].idempotencyKey, QStringLiteral("z-1:carry_over"));

    // The carried-over cash makes the next period touched: a start is refused.
    EXPECT_THROW(s.start("cmd-2", 0), CashDrawerStateError);
}

TEST(CashDrawerLedgerTest, ZCloseWithoutOpenPeriodClosesAnEmptyOne) {
    Ledger s;
    // With no period open, one is opened and closed at once. Nothing was expected, so the variance
    // is the whole count: 300 - 0. The two zero amounts book no safe drop and no carry-over.
    const auto snapshot = s.zClose("z-1", 300, 0, 0);
    EXPECT_EQ(snapshot.expectedClosingBalanceCents, 0);
    EXPECT_EQ(snapshot.varianceCents, 300);
    const auto sessions = s.sessions();
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_NE(snapshot.closedSessionId, snapshot.openedSessionId);
    EXPECT_TRUE(s.movements().empty());
}

TEST(CashDrawerLedgerTest, DuplicateOpenPeriodsOfEquivalentIdsAreMerged) {
    struct Case {
        const char* name;
        QString tenant;
        QString location;
        bool translated;
    };
    // In the second case the young period bears other ids, which only the translation links to t1
    // and l1. The result has to be the same in both.
    const std::vector<Case> cases = {
        {"same ids", "t1", "l1", false},
        {"translated ids", "t-main", "l-main", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ledger s;
        if (c.translated) {
            s.equivalents["t1"] = {"t-main"};
            s.equivalents["l1"] = {"l-main"};
        }
        // Two open periods as an older file or a join can leave them.
        s.db.run([&](AppDatabase& d) {
            auto& conn = d.connection();
            const auto& sessions = schema::cashDrawerSessionsTable();
            sessions.insert(conn,
                            CashDrawerSession{
                                "old", "t1", "l1", {}, baseTime(), {}, 100, {}, {}, {}, "open", baseTime()});
            sessions.insert(conn, CashDrawerSession{"young",
                                                    c.tenant,
                                                    c.location,
                                                    {},
                                                    baseTime().addSecs(10),
                                                    {},
                                                    250,
                                                    {},
                                                    {},
                                                    {},
                                                    "open",
                                                    baseTime().addSecs(10)});
            schema::cashDrawerTransactionsTable().insert(conn,
                                                         CashDrawerTransaction{"m-young",
                                                                               "young",
                                                                               c.tenant,
                                                                               c.location,
                                                                               {},
                                                                               {},
                                                                               baseTime(),
                                                                               "paid_in",
                                                                               40,
                                                                               QStringLiteral("k-young"),
                                                                               baseTime(),
                                                                               {}});
        });
        // The opening balances 100 and 250 are added up in the older period, and the movement of
        // 40 goes along: 350 + 40 = 390. A count of 390 thus leaves no variance.
        const auto snapshot = s.zClose("z-1", 390, 0, 0);
        EXPECT_EQ(snapshot.closedSessionId, "old");
        EXPECT_EQ(snapshot.expectedClosingBalanceCents, 390);
        const auto sessions = s.sessions();
        // The two merged periods and the one the Z-close opens.
        ASSERT_EQ(sessions.size(), 3u);
        EXPECT_EQ(sessions[0].id, "old");
        EXPECT_EQ(sessions[0].openingBalanceCents, 350);
        EXPECT_EQ(sessions[1].id, "young");
        EXPECT_EQ(sessions[1].status, "closed");
        // The duplicate is closed by the merge, at the time of the clock. The time given to the
        // Z-close is for the period it closes itself.
        EXPECT_EQ(sessions[1].closedAt, s.clock.nowUtc());
        EXPECT_EQ(s.movementsOf("old").size(), 1u);
    }
}

namespace {
// Hands out one id over and over, so the second row of a table collides.
class RepeatingIdSource final : public IdSource {
public:
    QString newId() override { return QStringLiteral("same"); }
};
} // namespace

TEST(CashDrawerLedgerTest, FailedZCloseLeavesNothingHalfWritten) {
    // Built by hand, because the fixture has its own id source, which does not repeat ids.
    TempAppDatabase db;
    RepeatingIdSource ids;
    FixedClock clock{baseTime()};
    EXPECT_THROW(db.run([&](AppDatabase& d) {
        CashDrawerLedgerRepository repository(d, {}, clock, ids);
        // The period it opens and the next period get the same id: the second insert fails.
        return repository.applyZReportCashClose("z-1", "t1", "l1", kDevice, baseTime(), 500, 200, 300);
    }),
                 sql::SqlError);
    // The first period was inserted before the second one clashed, so empty tables show that it
    // was undone. The -1 stands for a query without a result, which then cannot pass as a count of
    // 0.
    const auto counts = db.run([](AppDatabase& d) {
        auto& c = d.connection();
        return std::pair(c.queryScalar<qint64>("select count(*) from cash_drawer_sessions").value_or(-1),
                         c.queryScalar<qint64>("select count(*) from cash_drawer_transactions").value_or(-1));
    });
    EXPECT_EQ(counts.first, 0);
    EXPECT_EQ(counts.second, 0);
}

} // namespace cash_drawer_ledger_repository_test
