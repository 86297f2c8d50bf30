/*
 * Checks the storage of print documents and their journal rows against a temporary register
 * database. Enqueueing writes a document plus a pending journal row that carries the hash of the
 * payload; the journal row then moves through its statuses by upsert, is listed by age and is
 * deleted apart from its document. Each test builds its own database and reaches it through
 * db.run, making repositories inside the callback. The helpers build entries on one shared time
 * base, so age in a test is just a number of seconds.
 */
#include "core/database/app_database.h"
#include "core/database/sql/sql_error.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/runtime/id_source.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace print_journal_store_test {

using venquil::testing::TempAppDatabase;

namespace {

// Whole seconds matter here: stored times come back without their milliseconds, so a fraction in
// this base would break the comparisons of whole entries.
QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(1'800'000'000 + seconds);
}

PrintDocumentEntry document(const QString& id, const QString& type, const QString& reference, qint64 second) {
    return {id, type, reference, QStringLiteral("{}"), at(second)};
}

// The hash is the fixed text "h", which matches no payload; the repository stores it unchecked, so
// only the enqueue test says anything about hashes. Attempts start at 0.
PrintJournalEntry journal(const QString& id, const QString& documentId, const QString& status, qint64 second,
                          std::optional<QString> error = std::nullopt) {
    return {id, documentId, QStringLiteral("h"), status, 0, std::move(error), at(second)};
}

QStringList documentIds(const std::vector<PrintJournalEntry>& rows) {
    QStringList ids;
    for (const auto& row : rows)
        ids << row.documentId;
    return ids;
}

// Fills the journal with one row per (document id, status, second).
void putJournal(TempAppDatabase& db, const std::vector<std::tuple<QString, QString, qint64>>& rows) {
    // The journal id is derived from the document id (d1 gives j-d1), and tests rely on that to
    // hit or miss an existing row. No documents are created here, so the journal accepts rows
    // whose document does not exist.
    db.run([&](AppDatabase& d) {
        PrintJournalRepository repo(d);
        for (const auto& [doc, status, second] : rows)
            repo.create(journal(QStringLiteral("j-") + doc, doc, status, second));
    });
}

} // namespace

TEST(PrintStoreJournalTest, EnqueueStoresDocumentAndPendingRowBoundByHashOfExactText) {
    struct Case {
        QString payload;
        QString hash;
    };
    const std::vector<Case> cases = {
        {QStringLiteral(R"({"total":1250})"),
         QStringLiteral("00c40daa84497e66158c30929395d2dd395946e405345e9f76ffc0cb2813b71d")},
        // Only whitespace differs, yet the hash is another.
        {QStringLiteral(R"({"total": 1250})"),
         QStringLiteral("9d289f653ef45af927eda7956452435f8efe11b135c7641d1278add03f33334c")},
        // UTF-8 bytes of the text.
        {QStringLiteral(R"({"naam":"Café"})"),
         QStringLiteral("f4c66990185617a3139fcffad8f467826280fa10a0ef8d50ba61ec43be69a3d3")},
    };
    // A new database and id source per case, so the ids start again at u-1 and exactly one
    // document and one journal row are expected.
    for (const auto& c : cases) {
        TempAppDatabase db;
        SequenceIdSource ids(QStringLiteral("u"));
        // The 789 ms must be cut off, not rounded: both stored rows are expected at at(0), while
        // rounding would give at(1).
        const QDateTime when = at(0).addMSecs(789);
        const QString documentId = db.run([&](AppDatabase& d) {
            return enqueuePrintDocument(
                d, ids, {QStringLiteral("receipt"), QStringLiteral("sale-1"), c.payload, when});
        });
        // The document draws the first id and the journal row the second, u-2. The next test
        // depends on this order to make only the journal insert fail.
        EXPECT_EQ(documentId, QStringLiteral("u-1"));
        const auto [docs, rows] = db.run([](AppDatabase& d) {
            return std::pair(PrintDocumentRepository(d).listLatest(10),
                             PrintJournalRepository(d).listLatest(10));
        });
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(docs[0], (PrintDocumentEntry{documentId, QStringLiteral("receipt"),
                                               QStringLiteral("sale-1"), c.payload, at(0)}));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], (PrintJournalEntry{QStringLiteral("u-2"), documentId, c.hash,
                                              QStringLiteral("pending"), 0, std::nullopt, at(0)}));
        EXPECT_EQ(printPayloadHash(c.payload), c.hash);
    }
}

TEST(PrintStoreJournalTest, EnqueueLeavesNothingWhenTheJournalRowFails) {
    TempAppDatabase db;
    SequenceIdSource ids(QStringLiteral("u"));
    // A journal row already holds the id the journal insert will draw.
    db.run([](AppDatabase& d) { PrintJournalRepository(d).create(journal("u-2", "other", "pending", 0)); });
    // The clash is on the journal id alone, as the existing row belongs to document "other". The
    // document insert by itself would succeed, so finding no u-1 afterwards shows that both rows
    // are kept or dropped together.
    EXPECT_THROW(db.run([&](AppDatabase& d) {
        return enqueuePrintDocument(
            d, ids, {QStringLiteral("test"), QStringLiteral("t"), QStringLiteral("{}"), at(0)});
    }),
                 sql::SqlError);
    EXPECT_FALSE(
        db.run([](AppDatabase& d) { return PrintDocumentRepository(d).findById(QStringLiteral("u-1")); }));
}

TEST(PrintStoreJournalTest, DocumentsCreateFindAndLatest) {
    TempAppDatabase db;
    // d1 and d2 share type and reference, so time must decide between them. d3 is newer still for
    // the same sale but of another type, and may not turn up as its receipt.
    db.run([](AppDatabase& d) {
        PrintDocumentRepository repo(d);
        repo.create(document("d1", "receipt", "sale-1", 0));
        repo.create(document("d2", "receipt", "sale-1", 10));
        repo.create(document("d3", "order_number_ticket", "sale-1", 20));
        repo.create(document("d4", "receipt", "sale-2", 5));
    });
    struct Case {
        QString type;
        QString reference;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"receipt", "sale-1", QStringLiteral("d2")},
        {"order_number_ticket", "sale-1", QStringLiteral("d3")},
        {"receipt", "sale-2", QStringLiteral("d4")},
        {"receipt", "sale-3", std::nullopt},
        {"bill", "sale-1", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = db.run([&](AppDatabase& d) {
            // The type goes first and the reference second, the reverse of the order in the
            // method's name. Both are QString, so swapped arguments would still compile and simply
            // find nothing.
            return PrintDocumentRepository(d).findLatestByReferenceIdAndType(c.type, c.reference);
        });
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.expected) << c.type.toStdString();
    }
    // d4 was inserted last but has second 5, so the order 20, 10, 5 proves sorting by time and not
    // by insertion; d1 at second 0 falls outside the limit of 3.
    const auto latest = db.run([](AppDatabase& d) { return PrintDocumentRepository(d).listLatest(3); });
    ASSERT_EQ(latest.size(), 3u);
    EXPECT_EQ(latest[0].id, "d3");
    EXPECT_EQ(latest[1].id, "d2");
    EXPECT_EQ(latest[2].id, "d4");
    EXPECT_EQ(db.run([](AppDatabase& d) { return PrintDocumentRepository(d).findById("d1"); }),
              document("d1", "receipt", "sale-1", 0));
    EXPECT_FALSE(db.run([](AppDatabase& d) { return PrintDocumentRepository(d).findById("nope"); }));
    // Type and reference differ from the stored d1, so the id alone causes the failure.
    EXPECT_THROW(
        db.run([](AppDatabase& d) { PrintDocumentRepository(d).create(document("d1", "test", "x", 0)); }),
        sql::SqlError);
}

TEST(PrintStoreJournalTest, StatusMovesAttemptsAndErrorsThroughUpsert) {
    TempAppDatabase db;
    putJournal(db, {{QStringLiteral("d1"), QStringLiteral("pending"), 0}});
    struct Step {
        QString status;
        qint64 attempts;
        std::optional<QString> error;
    };
    const std::vector<Step> steps = {
        {"printing", 1, std::nullopt},
        {"failed", 1, QStringLiteral("verbinding geweigerd")},
        {"printing", 2, std::nullopt}, // a new attempt clears the stored error
        {"printed", 2,
         QStringLiteral("print.fallback_used: primaire printer a faalde (x), afgedrukt op back-up b.")},
        {"pending", 2, std::nullopt},
    };
    for (const auto& s : steps) {
        // Built anew in each step with the id putJournal gave the row. Another id for d1 would be
        // refused as a second row for the document instead of updating this one.
        PrintJournalEntry entry = journal(QStringLiteral("j-d1"), QStringLiteral("d1"), s.status, 0, s.error);
        entry.attempts = s.attempts;
        db.run([&](AppDatabase& d) { PrintJournalRepository(d).upsert(entry); });
        // Comparing the whole entry also shows that an empty error overwrites a stored text. The
        // last step goes from printed back to pending with attempts still 2: the store neither
        // enforces an order of statuses nor resets the count.
        EXPECT_EQ(db.run([](AppDatabase& d) { return PrintJournalRepository(d).findByDocumentId("d1"); }),
                  entry)
            << s.status.toStdString();
    }
}

TEST(PrintStoreJournalTest, OneRowPerDocument) {
    TempAppDatabase db;
    putJournal(db, {{QStringLiteral("d1"), QStringLiteral("pending"), 0}});
    // A second row for the document fails on create, and on upsert under another id.
    EXPECT_THROW(
        db.run([](AppDatabase& d) { PrintJournalRepository(d).create(journal("j-2", "d1", "pending", 0)); }),
        sql::SqlError);
    EXPECT_THROW(
        db.run([](AppDatabase& d) { PrintJournalRepository(d).upsert(journal("j-2", "d1", "pending", 0)); }),
        sql::SqlError);
    // The same id again fails on create.
    EXPECT_THROW(
        db.run([](AppDatabase& d) { PrintJournalRepository(d).create(journal("j-d1", "d9", "pending", 0)); }),
        sql::SqlError);
    // The three refused writes left nothing behind: still one row, and none for d9.
    EXPECT_EQ(db.run([](AppDatabase& d) { return PrintJournalRepository(d).listLatest(10).size(); }), 1u);
    EXPECT_FALSE(db.run([](AppDatabase& d) { return PrintJournalRepository(d).findByDocumentId("d9"); }));
}

TEST(PrintStoreJournalTest, UnprintedListsPendingAndFailedOldestFirst) {
    TempAppDatabase db;
    putJournal(db, {{"a", "printed", 1},
                    {"b", "failed", 4},
                    {"c", "pending", 2},
                    {"d", "printing", 0},
                    {"e", "pending", 3}});
    // Seconds 2, 3, 4 give c, e, b. Row d is the oldest of the five, so it would come first if
    // printing counted as unprinted.
    EXPECT_EQ(documentIds(db.run([](AppDatabase& d) { return PrintJournalRepository(d).listUnprinted(); })),
              (QStringList{"c", "e", "b"}));
    // The latest list ignores status and runs the other way, newest first: b at 4, then e at 3.
    EXPECT_EQ(documentIds(db.run([](AppDatabase& d) { return PrintJournalRepository(d).listLatest(2); })),
              (QStringList{"b", "e"}));
    EXPECT_TRUE(db.run([](AppDatabase& d) { return PrintJournalRepository(d).listLatest(0); }).empty());
}

TEST(PrintStoreJournalTest, UnprintedIsCappedAt200) {
    TempAppDatabase db;
    std::vector<std::tuple<QString, QString, qint64>> rows;
    // Times run against insertion: doc-000 gets second 300 and doc-204 second 96. Oldest first
    // with a cap of 200 therefore drops the newest five, doc-000 to doc-004, so a long backlog
    // hides its most recent rows.
    for (int i = 0; i < 205; ++i)
        rows.emplace_back(QStringLiteral("doc-%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("pending"),
                          300 - i);
    putJournal(db, rows);
    const auto unprinted = db.run([](AppDatabase& d) { return PrintJournalRepository(d).listUnprinted(); });
    ASSERT_EQ(unprinted.size(), 200u);
    EXPECT_EQ(unprinted.front().documentId, "doc-204"); // the oldest
}

TEST(PrintStoreJournalTest, Deletions) {
    TempAppDatabase db;
    EXPECT_EQ(db.run([](AppDatabase& d) { return PrintJournalRepository(d).deleteUnprinted(); }), 0);
    db.run([](AppDatabase& d) {
        PrintDocumentRepository repo(d);
        for (const char* id : {"a", "b", "c", "d", "e"})
            repo.create(document(id, "receipt", "s", 0));
    });
    putJournal(db, {{"a", "printed", 1},
                    {"b", "failed", 4},
                    {"c", "pending", 2},
                    {"d", "printing", 0},
                    {"e", "printed", 3}});
    // Counts b, c and d: deletion also takes the printing row, which listUnprinted leaves out. The
    // rows deleted can thus be more than the rows listed.
    EXPECT_EQ(db.run([](AppDatabase& d) { return PrintJournalRepository(d).deleteUnprinted(); }), 3);
    EXPECT_EQ(documentIds(db.run([](AppDatabase& d) { return PrintJournalRepository(d).listLatest(10); })),
              (QStringList{"e", "a"}));
    EXPECT_EQ(db.run([](AppDatabase& d) { return PrintJournalRepository(d).deleteByDocumentId("e"); }), 1);
    // Deleting a row that is already gone is no error; it reports 0.
    EXPECT_EQ(db.run([](AppDatabase& d) { return PrintJournalRepository(d).deleteByDocumentId("e"); }), 0);
    // Documents stay.
    EXPECT_EQ(db.run([](AppDatabase& d) { return PrintDocumentRepository(d).listLatest(10).size(); }), 5u);
}

TEST(PrintStoreJournalTest, TablesAndIndexOfANewDatabase) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) { PrintJournalRepository(d).findByDocumentId("x"); });
    const auto [tables, index] = db.run([](AppDatabase& d) {
        auto& c = d.connection();
        // Table names are unique in sqlite_master, so a count of 4 means that each of the four
        // named tables exists.
        return std::pair(
            c.queryScalar<qint64>(
                "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                "('print_documents', 'print_journal', 'print_targets', 'print_routing_settings')"),
            c.queryScalar<QString>(
                "SELECT sql FROM sqlite_master WHERE name = 'idx_print_journal_document_unique'"));
    });
    EXPECT_EQ(tables, 4);
    // The scalar is empty when no such index exists; stop here, as the next line dereferences it.
    ASSERT_TRUE(index);
    EXPECT_TRUE(index->startsWith(QStringLiteral("CREATE UNIQUE INDEX"), Qt::CaseInsensitive));
}

} // namespace print_journal_store_test
