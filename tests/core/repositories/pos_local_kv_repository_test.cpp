/*
 * Checks a small key-value store kept in one SQLite table. The tests follow a value from creation
 * of the table through writing, replacing and removal to reading it as a boolean. Values are
 * stored as text, so booleans rest on the same string methods, and each test starts from its own
 * temporary database.
 */
#include "core/repositories/device/pos_local_kv_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_local_kv_repository_test {

using venquil::testing::TempAppDatabase;

namespace {
// Asks SQLite's own schema table, so the check doesn't go through the repository and can't create
// the table itself.
bool kvTableExists(AppDatabase& d) {
    return d.connection()
        .queryScalar<qint64>("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'pos_local_kv'")
        .has_value();
}
} // namespace

TEST(PosLocalKvRepositoryTest, CreatesItsTableOnFirstUseOnly) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        // The table may already exist in the temporary database. Dropping it first makes sure that
        // the repository is what creates it.
        d.connection().exec("DROP TABLE IF EXISTS pos_local_kv");
        ASSERT_FALSE(kvTableExists(d));
        PosLocalKvRepository kv(d);
        // A read is enough to bring the table into being, and a key without a row gives nullopt
        // instead of an error.
        EXPECT_EQ(kv.getString("never.written"), std::nullopt);
        EXPECT_TRUE(kvTableExists(d));
        kv.setString("a", QStringLiteral("1"));
        // A second instance over an existing table changes nothing.
        EXPECT_EQ(PosLocalKvRepository(d).getString("a"), QStringLiteral("1"));
    });
}

TEST(PosLocalKvRepositoryTest, StringsReplaceAndNothingDeletes) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        kv.setString("k", QStringLiteral("één"));
        kv.setString("k", QStringLiteral("twee"));
        EXPECT_EQ(kv.getString("k"), QStringLiteral("twee"));
        // Writing nullopt removes the key. The row count at the end shows that no row with an
        // empty value stays behind.
        kv.setString("k", std::nullopt);
        EXPECT_EQ(kv.getString("k"), std::nullopt);
        kv.setString("absent", std::nullopt); // no row, no error
        // The row "schema_hoogste_versie" is left out of the count, because this test didn't write
        // it.
        EXPECT_EQ(d.connection().queryScalar<qint64>(
                      "SELECT count(*) FROM pos_local_kv WHERE key <> 'schema_hoogste_versie'"),
                  0);
    });
}

TEST(PosLocalKvRepositoryTest, BooleansAreOneAndZeroAndOnlyOneOrTrueReadTrue) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        // The default is used only when the key is missing, and it is false unless the caller
        // gives another.
        EXPECT_FALSE(kv.getBool("missing"));
        EXPECT_TRUE(kv.getBool("missing", true));
        kv.setBool("on", true);
        kv.setBool("off", false);
        EXPECT_EQ(kv.getString("on"), QStringLiteral("1"));
        EXPECT_EQ(kv.getString("off"), QStringLiteral("0"));

        // The match is exact, with no trimming and no change of case, so " 1" and "TRUE" both read
        // as false.
        const std::vector<std::pair<QString, bool>> cases = {
            {"1", true},     {"true", true},  {"0", false},  {"yes", false},
            {"TRUE", false}, {"True", false}, {" 1", false}, {"", false},
        };
        for (const auto& [stored, expected] : cases) {
            kv.setString("flag", stored);
            // The default is true here on purpose. A false result can then come only from the
            // stored text, which proves that an unknown or empty value doesn't fall back to the
            // default.
            EXPECT_EQ(kv.getBool("flag", true), expected) << stored.toStdString();
        }
    });
}

} // namespace pos_local_kv_repository_test
