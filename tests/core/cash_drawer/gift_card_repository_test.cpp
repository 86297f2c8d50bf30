/*
 * Runs the gift card repository and its two tables against a temporary database: creating cards,
 * finding them by code, updating balances, listing what still has to be synchronised and storing
 * movements. The tests go through a small helper that opens a new repository for each call, so a
 * later call sees only what an earlier one left in the database. Where the repository itself would
 * refuse or hide a state, a test writes or reads the tables directly. Times derive from one shared
 * base time, which lets whole entries be compared for equality.
 */
#include "core/database/app_database.h"
#include "core/database/schema/gift_card_tables.h"
#include "core/database/sql/sql_error.h"
#include "core/repositories/money/gift_card_repository.h"
#include "support/temp_database.h"

#include "cash_drawer_test_support.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace gift_card_repository_test {

using namespace venquil::cash_drawer_testing;
using venquil::testing::TempAppDatabase;

namespace {

// Initial and remaining value both start at 2500 cents and the source is "local", so a card built
// here is unspent and counts as waiting for synchronisation unless a test changes that.
GiftCardEntry card(const QString& id, const QString& code, const QString& tenant = "t1") {
    GiftCardEntry e;
    e.id = id;
    e.tenantId = tenant;
    e.locationId = QStringLiteral("l1");
    e.code = code;
    e.initialValueCents = 2500;
    e.remainingValueCents = 2500;
    e.currencyCode = "EUR";
    e.status = "active";
    e.expiresAt = baseTime().addDays(365);
    e.issuedBySaleId = "sale-1";
    e.version = 1;
    e.source = "local";
    e.createdAt = baseTime();
    e.updatedAt = baseTime();
    e.redemptionScope = "issued_location_only";
    e.linkedProductId = QStringLiteral("prod-gift");
    return e;
}

// Owns the database of one test. Declaring a new one at the top of each test keeps cards from
// leaking between tests.
struct Cards {
    TempAppDatabase db;
    // Passes on whatever the job returns; jobs with nothing to report return 0. An error thrown
    // inside a job also reaches the caller, which the EXPECT_THROW checks depend on.
    template <typename Job> auto with(Job job) {
        return db.run([job](AppDatabase& d) {
            GiftCardRepository repository(d);
            return job(repository);
        });
    }
    void create(const GiftCardEntry& e) {
        with([e](GiftCardRepository& r) {
            r.create(e);
            return 0;
        });
    }
    std::optional<GiftCardEntry> byCode(const QString& code, const QString& tenant = "t1") {
        return with([=](GiftCardRepository& r) { return r.findByCode(code, tenant); });
    }
    std::optional<GiftCardEntry> byId(const QString& id) {
        return with([=](GiftCardRepository& r) { return r.findById(id); });
    }
    std::vector<GiftCardEntry> pending(const QString& tenant = "t1") {
        return with([=](GiftCardRepository& r) { return r.listPendingSync(tenant); });
    }
};

} // namespace

TEST(GiftCardTablesTest, FreshFileHasBothTablesWithTheirColumns) {
    TempAppDatabase db;
    struct Case {
        std::string table;
        std::vector<ColumnInfo> columns;
    };
    // Each column lists its name, declared type, whether it is NOT NULL and its default as SQL
    // text, hence the inner quotes in 'EUR'. The vectors are compared as a whole, so moving a
    // column in the schema fails the test just as dropping one does.
    const std::vector<Case> cases = {
        {"gift_cards",
         {{"id", "TEXT", true, ""},
          {"tenant_id", "TEXT", true, ""},
          {"location_id", "TEXT", false, ""},
          {"code", "TEXT", true, ""},
          {"initial_value_cents", "INTEGER", true, ""},
          {"remaining_value_cents", "INTEGER", true, ""},
          {"currency_code", "TEXT", true, "'EUR'"},
          {"status", "TEXT", true, "'active'"},
          {"expires_at", "INTEGER", false, ""},
          {"issued_by_sale_id", "TEXT", false, ""},
          {"issued_by_product_id", "TEXT", false, ""},
          {"redemption_scope", "TEXT", false, ""},
          {"linked_product_id", "TEXT", false, ""},
          {"version", "INTEGER", true, "1"},
          {"source", "TEXT", true, "'local'"},
          {"created_at", "INTEGER", true, ""},
          {"updated_at", "INTEGER", true, ""}}},
        {"gift_card_transactions",
         {{"id", "TEXT", true, ""},
          {"gift_card_id", "TEXT", true, ""},
          {"tenant_id", "TEXT", true, ""},
          {"type", "TEXT", true, ""},
          {"amount_cents", "INTEGER", true, ""},
          {"balance_after_cents", "INTEGER", true, ""},
          {"sale_id", "TEXT", false, ""},
          {"note", "TEXT", false, ""},
          {"created_at", "INTEGER", true, ""}}},
    };
    for (const auto& c : cases) {
        const auto actual = db.run([&](AppDatabase& d) { return columnsOf(d.connection(), c.table); });
        EXPECT_EQ(actual, c.columns) << c.table;
    }
    // The column list carries no foreign keys, so the link from a movement to its card is checked
    // in the CREATE TABLE text instead.
    const auto sql = schema::giftCardTransactionsTable().createTableSql();
    EXPECT_NE(sql.find("REFERENCES gift_cards (id)"), std::string::npos) << sql;
}

TEST(GiftCardRepositoryTest, CreateStoresEveryFieldAndReadsItBack) {
    Cards s;
    auto e = card("g1", "ABCD-EFGH-JK23");
    s.create(e);
    EXPECT_EQ(s.byId("g1"), e);
    EXPECT_EQ(s.byId("nope"), std::nullopt);

    // Empty optional texts stay empty, an empty source is written as "local".
    auto bare = card("g2", "ZZZZ-0000-1111");
    bare.locationId.reset();
    bare.expiresAt.reset();
    bare.issuedBySaleId = QString();
    bare.redemptionScope = QString();
    bare.linkedProductId.reset();
    bare.source = QString();
    s.create(bare);
    // Only the source may differ from what was handed in. Every field cleared above has to come
    // back cleared, not filled with a default.
    auto expected = bare;
    expected.source = "local";
    EXPECT_EQ(s.byId("g2"), expected);
}

TEST(GiftCardRepositoryTest, FindByCodeIgnoresCaseAndPunctuationWithinTheTenant) {
    Cards s;
    s.create(card("g1", "ABCD-EFGH-JK23"));
    s.create(card("g-other", "WXYZ-0000-1111", "t2"));
    struct Case {
        QString code;
        QString tenant;
        std::optional<QString> found;
    };
    // Spaces, dashes and dots do not count, nor does case: " ABCD EFGH.JK23 " comes down to
    // ABCDEFGHJK23 and finds g1. A text with nothing but punctuation leaves no code to search for
    // and finds no card, the same as an empty one.
    const std::vector<Case> cases = {
        {"ABCD-EFGH-JK23", "t1", QStringLiteral("g1")},
        {"abcd-efgh-jk23", "t1", QStringLiteral("g1")},
        {"abcdefghjk23", "t1", QStringLiteral("g1")},
        {" ABCD EFGH.JK23 ", "t1", QStringLiteral("g1")},
        {"ABCD-EFGH-JK24", "t1", std::nullopt},
        {"WXYZ-0000-1111", "t1", std::nullopt}, // another tenant's card
        {"WXYZ00001111", "t2", QStringLiteral("g-other")},
        {" - . ", "t1", std::nullopt},
        {"", "t1", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = s.byCode(c.code, c.tenant);
        EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, c.found) << c.code.toStdString();
    }
}

TEST(GiftCardRepositoryTest, CreateRefusesTakenIdsAndCodes) {
    Cards s;
    const auto first = card("g1", "ABCD-EFGH-JK23");
    s.create(first);
    struct Case {
        const char* name;
        GiftCardEntry entry;
        bool codeError; // else the database's constraint error
    };
    // This entry has a code of its own, so only the id collides. The changed balance of 1 cent
    // would show up in g1 below if create overwrote the row instead of refusing it.
    auto sameId = card("g1", "QQQQ-QQQQ-QQQQ");
    sameId.remainingValueCents = 1;
    const std::vector<Case> cases = {
        {"same id", sameId, false},
        {"same stored code", card("g2", "ABCD-EFGH-JK23"), true},
        {"same normalised code", card("g3", "abcdefghjk23"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A taken code has its own error type, also when it is only written differently, while a
        // taken id surfaces as the database's error. Callers can thus tell the two apart.
        if (c.codeError)
            EXPECT_THROW(s.create(c.entry), GiftCardCodeInUseError);
        else
            EXPECT_THROW(s.create(c.entry), sql::SqlError);
    }
    // A refused create must leave no trace: the first card is unchanged and neither new id exists.
    EXPECT_EQ(s.byId("g1"), first);
    EXPECT_EQ(s.byId("g2"), std::nullopt);
    EXPECT_EQ(s.byId("g3"), std::nullopt);
    // The same code under another tenant is a card of its own.
    s.create(card("g4", "ABCD-EFGH-JK23", "t2"));
    EXPECT_EQ(s.byCode("abcdefghjk23", "t2")->id, "g4");
}

TEST(GiftCardRepositoryTest, FindByCodePrefersTheExactCodeAndRefusesAmbiguity) {
    Cards s;
    // Codes that differ only in punctuation, as an older file or the portal can hold them.
    s.db.run([](AppDatabase& d) {
        // The rows go straight into the table because create would refuse the second one: both
        // codes come down to ABCDEFGHJK23.
        const auto& table = schema::giftCardsTable();
        auto a = card("g1", "ABCD-EFGH-JK23");
        auto b = card("g2", "ABCDEFGHJK23");
        for (const auto& e : {a, b}) {
            // The row is filled by position, in the order of the table's columns. The nullopt
            // after the sale id is issued_by_product_id, so a new column in the schema has to be
            // given its place here too.
            schema::GiftCard row{e.id,
                                 e.tenantId,
                                 e.locationId,
                                 e.code,
                                 2500,
                                 2500,
                                 "EUR",
                                 "active",
                                 e.expiresAt,
                                 e.issuedBySaleId,
                                 std::nullopt,
                                 e.redemptionScope,
                                 e.linkedProductId,
                                 1,
                                 "local",
                                 e.createdAt,
                                 e.updatedAt};
            table.insert(d.connection(), row);
        }
    });
    // An exact match wins even though the other card matches after normalising. "abcd efgh jk23"
    // equals neither stored text and fits both, so the lookup throws rather than picking a card
    // whose balance might be the wrong one.
    EXPECT_EQ(s.byCode("ABCD-EFGH-JK23")->id, "g1");
    EXPECT_EQ(s.byCode("ABCDEFGHJK23")->id, "g2");
    EXPECT_THROW(s.byCode("abcd efgh jk23"), GiftCardCodeAmbiguousError);
}

TEST(GiftCardRepositoryTest, UpdateWritesOnlyBalanceStatusVersionSourceAndTime) {
    Cards s;
    const auto stored = card("g1", "ABCD-EFGH-JK23");
    s.create(stored);
    auto changed = stored;
    // Code, initial value, expiry and scope get new values that update must ignore; the expected
    // entry below therefore keeps the stored ones.
    changed.code = "OTHER";
    changed.initialValueCents = 9;
    changed.expiresAt.reset();
    changed.redemptionScope = "anywhere";
    changed.remainingValueCents = 1500;
    changed.status = "active";
    changed.version = 2;
    changed.source = "cloud";
    changed.updatedAt = baseTime().addSecs(60);
    s.with([changed](GiftCardRepository& r) {
        r.update(changed);
        // Updating an id that does not exist neither throws nor inserts a row, as the last check
        // confirms.
        auto missing = changed;
        missing.id = "missing";
        r.update(missing);
        return 0;
    });
    auto expected = stored;
    expected.remainingValueCents = 1500;
    expected.version = 2;
    expected.source = "cloud";
    expected.updatedAt = baseTime().addSecs(60);
    EXPECT_EQ(s.byId("g1"), expected);
    EXPECT_EQ(s.byId("missing"), std::nullopt);
}

TEST(GiftCardRepositoryTest, PendingSyncFollowsTheMarker) {
    Cards s;
    // Three cards, of which only g1 is both marked "local" and owned by t1. The second fails on
    // its source, the third on its tenant.
    s.create(card("g1", "AAAA-AAAA-AAAA"));
    auto cloud = card("g2", "BBBB-BBBB-BBBB");
    cloud.source = "cloud";
    s.create(cloud);
    s.create(card("g3", "CCCC-CCCC-CCCC", "t2"));
    auto pending = s.pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].id, "g1");

    s.with([](GiftCardRepository& r) {
        r.markSynced("g1");
        // Marking an unknown id passes without an error and does not disturb the other cards.
        r.markSynced("missing");
        return 0;
    });
    const auto synced = s.byId("g1");
    // Marking touches only the source. The version and update time stay put, so a finished
    // synchronisation does not itself look like a change to the card.
    EXPECT_EQ(synced->source, "synced");
    EXPECT_EQ(synced->version, 1);
    EXPECT_EQ(synced->updatedAt, baseTime());
    EXPECT_TRUE(s.pending().empty());

    // Writing the card with source "local" puts it back in the pending list, now carrying version
    // 2. An update that kept "synced" would leave the new balance out of that list.
    auto redeemed = *synced;
    redeemed.remainingValueCents = 1000;
    redeemed.version = 2;
    redeemed.source = "local";
    s.with([redeemed](GiftCardRepository& r) {
        r.update(redeemed);
        return 0;
    });
    pending = s.pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].version, 2);
}

TEST(GiftCardRepositoryTest, PendingSyncSkipsAnUnreadableRow) {
    Cards s;
    s.create(card("g1", "AAAA-AAAA-AAAA"));
    s.create(card("g2", "BBBB-BBBB-BBBB"));
    s.db.run([](AppDatabase& d) {
        // SQLite lets an INTEGER column hold text that is not a number, so this succeeds and
        // leaves g2 with a balance that cannot be read as one.
        d.connection().execute("UPDATE gift_cards SET remaining_value_cents = ? WHERE id = ?",
                               QStringLiteral("lots"), QStringLiteral("g2"));
    });
    // The damaged row is left out and g1 is still returned, so one bad card does not hold up the
    // synchronisation of the rest.
    const auto pending = s.pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].id, "g1");
}

TEST(GiftCardRepositoryTest, IssueAndRedemptionMovementsAreStored) {
    Cards s;
    const auto issued = card("g1", "ABCD-EFGH-JK23");
    // Amounts are signed and each movement carries the balance after it: 2500 issued, then -1000
    // redeemed, leaves 1500.
    const std::vector<GiftCardTransactionEntry> movements = {
        {"m1", "g1", "t1", "issued", 2500, 2500, QStringLiteral("sale-1"), std::nullopt, baseTime()},
        {"m2", "g1", "t1", "redeemed", -1000, 1500, QStringLiteral("pending_12345678"), std::nullopt,
         baseTime().addSecs(600)},
    };
    // The card is created first because both movements refer to it through their gift_card_id.
    s.with([&](GiftCardRepository& r) {
        r.create(issued);
        for (const auto& m : movements)
            r.createTransaction(m);
        return 0;
    });
    // Storing m1 a second time is refused. The count of two rows below shows that it was not added
    // again.
    EXPECT_THROW(s.with([&](GiftCardRepository& r) {
        r.createTransaction(movements[0]);
        return 0;
    }),
                 sql::SqlError);
    const auto rows = s.db.run([](AppDatabase& d) {
        // Sorting by id puts m1 before m2, so row i lines up with movements[i] in the loop.
        return schema::giftCardTransactionsTable().select(d.connection(), "ORDER BY id");
    });
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& m = movements[i];
        EXPECT_EQ(rows[i], (schema::GiftCardTransaction{m.id, m.giftCardId, m.tenantId, m.type, m.amountCents,
                                                        m.balanceAfterCents, m.saleId, m.note, m.createdAt}));
    }
}

} // namespace gift_card_repository_test
