#include "core/database/app_database.h"
#include "core/database/schema/journal_tables.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace journal_tables_test {

using venquil::testing::TempAppDatabase;

namespace {

TEST(JournalTablesTest, ANewFileHasBothTablesWithTheirColumns) {
    struct Case {
        const char* table;
        // The five values are joined by single spaces, so a column without a default shows two
        // spaces in a row, as in "id TEXT 1  1". A default appears as its SQL text, quotes
        // included, which is why chain_id reads "1 '' 0".
        QStringList columns; // "name type notnull default pk"
    };
    const std::vector<Case> cases{
        {"fiscal_journal_entries",
         {"id TEXT 1  1", "tenant_id TEXT 1  0", "location_id TEXT 1  0", "device_id TEXT 1  0",
          "chain_id TEXT 1 '' 0", "sequence_no INTEGER 1  0", "sale_id TEXT 1  0", "entry_type TEXT 1  0",
          "payload_json TEXT 1  0", "previous_hash TEXT 0  0", "payload_hash TEXT 1  0",
          "entry_hash TEXT 1  0", "created_at INTEGER 1  0"}},
        {"report_journal",
         {"id TEXT 1  1", "tenant_id TEXT 1  0", "location_id TEXT 1  0", "report_type TEXT 1  0",
          "period_start INTEGER 1  0", "period_end INTEGER 1  0", "period_key TEXT 1  0",
          "payload_json TEXT 1  0", "payload_hash TEXT 1  0", "created_at INTEGER 1  0"}},
    };
    TempAppDatabase db;
    for (const auto& c : cases) {
        const QStringList columns = db.run([table = QString::fromLatin1(c.table)](AppDatabase& d) {
            QStringList out;
            auto info = d.connection().prepare(
                "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid");
            info.bind(1, table);
            while (info.step())
                out << QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(info.readText(0), info.readText(1), info.readText(2), info.readText(3),
                                info.readText(4));
            return out;
        });
        // A table that does not exist yields no rows instead of an error, so it would show up here
        // as an empty list.
        EXPECT_EQ(columns, c.columns) << c.table;
    }
    const QStringList references = db.run([](AppDatabase& d) {
        QStringList refs;
        auto keys = d.connection().prepare(
            "SELECT \"from\", \"table\" FROM pragma_foreign_key_list('fiscal_journal_entries')");
        while (keys.step())
            refs << keys.readText(0) + QStringLiteral("->") + keys.readText(1);
        return refs;
    });
    // The whole list is compared, so an extra foreign key fails just as a missing one does.
    EXPECT_EQ(references, QStringList{QStringLiteral("sale_id->sales")});
}

// The two digits after an index name are its unique and partial flags. "1 1" is a unique index
// with a WHERE clause, which binds only the rows that clause selects; "0 0" is a plain index over
// all rows.
TEST(JournalTablesTest, IndexesAreCreatedAndOnlyTheZPeriodIndexIsUnique) {
    TempAppDatabase db;
    const QStringList indexes = db.run([](AppDatabase& d) {
        schema::ensureJournalIndexes(d.connection());
        schema::ensureJournalIndexes(d.connection()); // repeatable
        QStringList out;
        // Origin 'c' keeps the indexes made by CREATE INDEX and leaves out those SQLite adds by
        // itself for a primary key.
        auto st = d.connection().prepare(
            "SELECT il.name, il.\"unique\", il.partial FROM sqlite_master m, pragma_index_list(m.name) il "
            "WHERE m.type = 'table' AND m.name IN ('fiscal_journal_entries', 'report_journal') "
            "AND il.origin = 'c' ORDER BY il.name");
        while (st.step())
            out << QStringLiteral("%1 %2 %3").arg(st.readText(0), st.readText(1), st.readText(2));
        return out;
    });
    // The period lookup index comes with every opening of the file.
    EXPECT_EQ(indexes, (QStringList{QStringLiteral("idx_fiscal_journal_chain_position 0 0"),
                                    QStringLiteral("idx_fiscal_journal_location_created 0 0"),
                                    QStringLiteral("idx_report_journal_z_period_unique 1 1")}));
}

TEST(JournalTablesTest, RowTextAndJsonFollowColumnOrder) {
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // The values are matched to members by position, so a member added or moved in the row type
    // shifts everything after it. The nullopt stands for previousHash.
    const schema::FiscalJournalEntryRow row{QStringLiteral("e-1"),
                                            QStringLiteral("t-1"),
                                            QStringLiteral("l-1"),
                                            QStringLiteral("d-1"),
                                            QStringLiteral("c-1"),
                                            3,
                                            QStringLiteral("s-1"),
                                            QStringLiteral("sale_finalized"),
                                            QStringLiteral("{}"),
                                            std::nullopt,
                                            QStringLiteral("ph"),
                                            QStringLiteral("eh"),
                                            at};
    const QString text = schema::fiscalJournalEntriesTable().toText(row);
    // Only the start is compared; the text stops at "createdAt: " and so leaves the form of the
    // time open.
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "FiscalJournalEntry(id: e-1, tenantId: t-1, locationId: l-1, deviceId: d-1, chainId: c-1, "
        "sequenceNo: 3, "
        "saleId: s-1, entryType: sale_finalized, payloadJson: {}, previousHash: null, payloadHash: ph, "
        "entryHash: eh, createdAt: ")))
        << text.toStdString();
    const Json json = schema::fiscalJournalEntriesTable().toJson(row);
    // This holds only while Json keeps insertion order: with keys sorted by name, chainId would
    // come first.
    EXPECT_EQ(json.begin().key(), "id");
    EXPECT_TRUE(json["previousHash"].is_null());
    // JSON carries milliseconds: 1,700,000,000 seconds become 1,700,000,000,000.
    EXPECT_EQ(json["createdAt"], 1'700'000'000'000LL);
}

} // namespace

} // namespace journal_tables_test
