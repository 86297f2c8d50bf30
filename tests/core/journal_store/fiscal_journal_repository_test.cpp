/*
 * Checks the fiscal journal store: appending own and received entries, finding the latest one, and
 * reading by device, by row or by period. Entries come from one builder and go through short-lived
 * repositories on a temporary database that each test creates for itself. Reads are judged mainly
 * by their ordered ids or sequence numbers, with neighbouring devices, locations and tenants
 * stored alongside to expose a missing filter. Hashes are plain labels here, so the tests cover
 * storage and order, not hash calculation.
 */
#include "core/database/app_database.h"
#include "core/database/sql/sql_error.h"
#include "core/repositories/journals/fiscal_journal_repository.h"
#include "core/repositories/journals/journal_record_error.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace venquil;

namespace fiscal_journal_repository_test {

using venquil::testing::TempAppDatabase;

namespace {

const QString kT = QStringLiteral("tenant-1");
const QString kL = QStringLiteral("loc-1");
const QString kD = QStringLiteral("dev-1");

// 2025-03-01 10:00:00 UTC plus the given milliseconds.
QDateTime at(qint64 addMs = 0) {
    return QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC).addMSecs(addMs);
}

// Builds a complete entry whose hash fields follow from its sequence number: number 3 gets hash-3
// and points back to hash-2. Device and id play no part in that, so two entries with the same
// number also share their entry hash, and the store must accept this.
FiscalJournalEntry entry(const QString& id, qint64 sequenceNo, QString device = kD, QDateTime moment = at(),
                         QString chain = QStringLiteral("chain-a")) {
    FiscalJournalEntry e;
    e.entryId = id;
    e.tenantId = kT;
    e.locationId = kL;
    e.deviceId = std::move(device);
    e.chainId = std::move(chain);
    e.sequenceNo = sequenceNo;
    e.referenceId = QStringLiteral("ref-") + id;
    e.entryType = QStringLiteral("sale_finalized");
    e.payloadRaw = QStringLiteral("{\"journalFormat\":2}");
    // The first entry of a chain has no predecessor, so its previous hash stays unset instead of
    // becoming hash-0.
    if (sequenceNo > 1)
        e.previousHash = QStringLiteral("hash-%1").arg(sequenceNo - 1);
    e.payloadHash = QStringLiteral("ph-") + id;
    e.entryHash = QStringLiteral("hash-%1").arg(sequenceNo);
    e.createdAt = std::move(moment);
    return e;
}

// The entry booked under other ids.
FiscalJournalEntry underIds(FiscalJournalEntry e, const QString& tenant, const QString& location) {
    e.tenantId = tenant;
    e.locationId = location;
    return e;
}

// Gives each action its own repository and returns the action's result. The action is captured by
// reference, which works because its result is needed before this function returns.
template <typename F> auto withRepo(TempAppDatabase& db, F action) {
    return db.run([&](AppDatabase& d) {
        FiscalJournalRepository repo(d);
        return action(repo);
    });
}

// Appends in the order given, which also fixes the row ids that the after-row test counts on. The
// first refused entry throws and the remaining ones are not tried.
void appendAll(TempAppDatabase& db, const std::vector<FiscalJournalEntry>& entries) {
    withRepo(db, [&](auto& r) {
        for (const auto& e : entries)
            r.append(e);
        return 0;
    });
}

std::vector<qint64> sequences(const std::vector<FiscalJournalEntry>& entries) {
    std::vector<qint64> out;
    for (const auto& e : entries)
        out.push_back(e.sequenceNo);
    return out;
}

std::vector<QString> ids(const std::vector<FiscalJournalEntry>& entries) {
    std::vector<QString> out;
    for (const auto& e : entries)
        out.push_back(e.entryId);
    return out;
}

qint64 rowCount(TempAppDatabase& db) {
    return db.run([](AppDatabase& d) {
        // A count yields one row even for an empty table, so the result can be dereferenced
        // without a check.
        return *d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM fiscal_journal_entries");
    });
}

// An empty journal is a normal state: the latest entry is absent and the list is empty, with no
// exception.
TEST(FiscalJournalStoreTest, EmptyTableHasNoLatestAndNoChain) {
    TempAppDatabase db;
    EXPECT_FALSE(withRepo(db, [](auto& r) { return r.findLatest(kD, kL, kT); }));
    EXPECT_TRUE(withRepo(db, [](auto& r) { return r.listForDevice(kD, kL, kT); }).empty());
}

TEST(FiscalJournalStoreTest, AppendStoresEveryFieldAndDropsTheFractionOfASecond) {
    TempAppDatabase db;
    auto first = entry(QStringLiteral("e1"), 1, kD, at(700));
    first.chainId = QString(); // a chain id may be empty (entries from before chain ids existed)
    appendAll(db, {first});
    const auto latest = withRepo(db, [](auto& r) { return r.findLatest(kD, kL, kT); });
    ASSERT_TRUE(latest);
    auto expected = first;
    expected.createdAt = at();
    EXPECT_FALSE(latest->previousHash);
    EXPECT_EQ(latest->createdAt, at());
    // Qt treats a null and an empty string as equal, so this holds whichever of the two the store
    // returns.
    EXPECT_EQ(latest->chainId, QString());
    EXPECT_EQ(latest->entryId, expected.entryId);
    EXPECT_EQ(latest->referenceId, expected.referenceId);
    EXPECT_EQ(latest->payloadRaw, expected.payloadRaw);
    EXPECT_EQ(latest->payloadHash, expected.payloadHash);
    EXPECT_EQ(latest->entryHash, expected.entryHash);
    EXPECT_EQ(latest->sequenceNo, 1);
    // Asks SQL directly whether the column is NULL, since the entry read back could look the same
    // if an empty text had been stored.
    const bool nullPrevious = db.run([](AppDatabase& d) {
        return *d.connection().queryScalar<qint64>(
                   "SELECT previous_hash IS NULL FROM fiscal_journal_entries WHERE id = 'e1'") == 1;
    });
    EXPECT_TRUE(nullPrevious);
}

TEST(FiscalJournalStoreTest, AppendRefusesATakenIdAndIncompleteRecords) {
    TempAppDatabase db;
    appendAll(db, {entry(QStringLiteral("e1"), 1)});
    // Uses sequence number 2, so the clash with the stored entry lies in the id and not in the
    // chain position.
    auto again = entry(QStringLiteral("e1"), 2);
    EXPECT_THROW(appendAll(db, {again}), sql::SqlError);

    // Blanks three fields at once: the error has to report them together, in this order, rather
    // than stop at the first. The id is new, so a duplicate cannot be the cause.
    FiscalJournalEntry incomplete = entry(QStringLiteral("e2"), 2);
    incomplete.deviceId = QString();
    incomplete.entryHash = QString();
    incomplete.createdAt = QDateTime();
    try {
        appendAll(db, {incomplete});
        // Without this line the test would pass when nothing is thrown.
        FAIL() << "expected JournalRecordInvalidError";
    } catch (const JournalRecordInvalidError& error) {
        EXPECT_EQ(error.missingFields(), (QStringList{QStringLiteral("deviceId"), QStringLiteral("entryHash"),
                                                      QStringLiteral("createdAt")}));
    }
    // Only the first entry remains, so neither refused append left a row behind.
    EXPECT_EQ(rowCount(db), 1);
}

// An append takes part in a transaction that the caller has opened and does not commit by itself.
// When a later step throws, the entry disappears with the rest, and the exception still reaches
// the caller.
TEST(FiscalJournalStoreTest, AppendInsideARolledBackTransactionLeavesNothing) {
    TempAppDatabase db;
    EXPECT_THROW(db.run([](AppDatabase& d) {
        d.connection().transaction([&] {
            FiscalJournalRepository(d).append(entry(QStringLiteral("e1"), 1));
            throw std::runtime_error("command failed");
        });
    }),
                 std::runtime_error);
    EXPECT_EQ(rowCount(db), 0);
}

// The entries that must not be found carry the higher numbers 9, 8 and 5, against 3 for the wanted
// one. A latest lookup that ignored tenant, location or device would therefore return one of them.
// The chain id is no filter: e3 under chain-b follows e1 and e2 under chain-a.
TEST(FiscalJournalStoreTest, ChainLookupsFollowSequenceAcrossChainIdsAndStayWithinTheirIds) {
    TempAppDatabase db;
    const auto otherTenant = underIds(entry(QStringLiteral("x1"), 9), QStringLiteral("tenant-2"), kL);
    const auto otherLocation = underIds(entry(QStringLiteral("x2"), 8), kT, QStringLiteral("loc-2"));
    // Stored out of order and under two chain ids.
    appendAll(db, {entry(QStringLiteral("e3"), 3, kD, at(), QStringLiteral("chain-b")),
                   entry(QStringLiteral("e1"), 1), entry(QStringLiteral("e2"), 2),
                   entry(QStringLiteral("o1"), 5, QStringLiteral("dev-2")), otherTenant, otherLocation});
    const auto latest = withRepo(db, [](auto& r) { return r.findLatest(kD, kL, kT); });
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->entryId, QStringLiteral("e3"));
    EXPECT_EQ(latest->chainId, QStringLiteral("chain-b"));
    const auto chain = withRepo(db, [](auto& r) { return r.listForDevice(kD, kL, kT); });
    EXPECT_EQ(ids(chain),
              (std::vector<QString>{QStringLiteral("e1"), QStringLiteral("e2"), QStringLiteral("e3")}));

    struct Case {
        QString tenant;
        QString location;
        std::vector<qint64> expected;
    };
    const std::vector<Case> cases{
        {QStringLiteral("tenant-2"), kL, {9}},
        {kT, QStringLiteral("loc-2"), {8}},
        {QStringLiteral("tenant-3"), kL, {}},
    };
    for (const auto& c : cases) {
        const auto list = withRepo(db, [&](auto& r) { return r.listForDevice(kD, c.location, c.tenant); });
        EXPECT_EQ(sequences(list), c.expected) << c.tenant.toStdString() << " " << c.location.toStdString();
        const auto one = withRepo(db, [&](auto& r) { return r.findLatest(kD, c.location, c.tenant); });
        // Both lookups must agree: where the list is empty, as for tenant-3, there is no latest
        // entry either.
        EXPECT_EQ(one.has_value(), !c.expected.empty());
    }
}

// The row id selects and the sequence number sorts, and here the two differ on purpose. After row
// 1, e3 is gone although it has the highest number, and the others come back by number. For equal
// numbers the earlier row comes first, so e1 precedes x2 and e2 precedes e2-copy.
TEST(FiscalJournalStoreTest, ListForDeviceAfterRowReadsOnlyLaterRowsInSequenceOrder) {
    TempAppDatabase db;
    const auto otherTenant = underIds(entry(QStringLiteral("x1"), 9), QStringLiteral("tenant-2"), kL);
    const auto otherLocation = underIds(entry(QStringLiteral("x2"), 1), kT, QStringLiteral("loc-2"));
    // Row ids 1 to 7; the last row is a second one under chain position 2.
    appendAll(db, {entry(QStringLiteral("e3"), 3), entry(QStringLiteral("e1"), 1),
                   entry(QStringLiteral("e2"), 2), entry(QStringLiteral("o1"), 5, QStringLiteral("dev-2")),
                   otherTenant, otherLocation, entry(QStringLiteral("e2-copy"), 2)});
    const QStringList bothLocations{kL, QStringLiteral("loc-2")};
    struct Case {
        qint64 afterRowId;
        QStringList locations;
        std::vector<QString> expected;
    };
    // The given row itself is excluded: after row 3, where e2 sits, only e2-copy in row 7 is left
    // for loc-1. After row 7 nothing remains, so a reader can continue from the last row it has
    // seen.
    const std::vector<Case> cases{
        {0, {kL}, {"e1", "e2", "e2-copy", "e3"}},
        {1, bothLocations, {"e1", "x2", "e2", "e2-copy"}},
        {3, {kL}, {"e2-copy"}},
        {7, bothLocations, {}},
    };
    for (const auto& c : cases) {
        const auto list = withRepo(
            db, [&](auto& r) { return r.listForDeviceAfterRow(kD, c.locations, {kT}, c.afterRowId); });
        EXPECT_EQ(ids(list), c.expected) << "after row " << c.afterRowId;
    }
}

// Receiving an entry can be repeated without harm, while a plain append throws on a taken id. The
// id alone decides: a second delivery with other content is ignored without an error and the first
// version stays.
TEST(FiscalJournalStoreTest, AppendOntvangenStoresAPeersEntryUnchangedOnce) {
    TempAppDatabase db;
    auto received =
        entry(QStringLiteral("sat-7"), 7, QStringLiteral("satellite"), at(), QStringLiteral("sat-chain"));
    withRepo(db, [&](auto& r) {
        r.appendOntvangen(received);
        r.appendOntvangen(received); // a repeated delivery
        auto changed = received;
        changed.payloadRaw = QStringLiteral("{\"other\":true}");
        changed.entryHash = QStringLiteral("different");
        r.appendOntvangen(changed); // same id, other content: the first stays
        return 0;
    });
    auto chain = withRepo(db, [](auto& r) { return r.listForDevice(QStringLiteral("satellite"), kL, kT); });
    ASSERT_EQ(chain.size(), 1u);
    // Compares the whole entry, so the peer's device, chain id and hashes must have been kept as
    // delivered.
    EXPECT_EQ(chain[0], received);

    // The chain position is not compared: another id at the same position is a second row.
    auto samePosition = received;
    // Only the id differs from the stored entry; even the hashes are the same, and still it counts
    // as a new row.
    samePosition.entryId = QStringLiteral("sat-7b");
    withRepo(db, [&](auto& r) {
        r.appendOntvangen(samePosition);
        return 0;
    });
    chain = withRepo(db, [](auto& r) { return r.listForDevice(QStringLiteral("satellite"), kL, kT); });
    EXPECT_EQ(chain.size(), 2u);
    EXPECT_EQ(sequences(chain), (std::vector<qint64>{7, 7}));
}

// The start of the period is excluded and the end included, so adjoining periods share no entry.
// From 0 to 3 hours, a1 at the start drops out and a3 at the end stays, while a4 one second later
// is out. Results are grouped by device and then sorted by sequence number, not by time.
TEST(FiscalJournalStoreTest, ListVoorLocatieKeepsTheHalfOpenPeriodInDeviceAndSequenceOrder) {
    TempAppDatabase db;
    const qint64 hour = 3'600'000;
    auto elsewhere = entry(QStringLiteral("x"), 1, kD, at(hour));
    elsewhere.locationId = QStringLiteral("loc-2");
    appendAll(db, {entry(QStringLiteral("b2"), 2, QStringLiteral("dev-b"), at(2 * hour)),
                   entry(QStringLiteral("a1"), 1, QStringLiteral("dev-a"), at(0)), // equals vanaf
                   entry(QStringLiteral("b1"), 1, QStringLiteral("dev-b"), at(hour)),
                   entry(QStringLiteral("a2"), 2, QStringLiteral("dev-a"), at(hour)),
                   entry(QStringLiteral("a3"), 3, QStringLiteral("dev-a"), at(3 * hour)), // equals tot
                   entry(QStringLiteral("a4"), 4, QStringLiteral("dev-a"), at(3 * hour + 1000)), elsewhere});
    struct Case {
        const char* name;
        QDateTime vanaf;
        QDateTime tot;
        std::vector<QString> expected;
    };
    const std::vector<Case> cases{
        {"whole seconds",
         at(0),
         at(3 * hour),
         {QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("b1"), QStringLiteral("b2")}},
        {"fractional bounds compare as whole seconds",
         at(700),
         at(3 * hour + 700),
         {QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("b1"), QStringLiteral("b2")}},
        {"bounds in another zone",
         at(0).toOffsetFromUtc(3600),
         at(hour).toLocalTime(),
         {QStringLiteral("a2"), QStringLiteral("b1")}},
        {"empty period", at(hour), at(hour), {}},
    };
    for (const auto& c : cases) {
        // The end of the period is passed before the start. Both have the same type, so swapping
        // them would still compile.
        const auto list = withRepo(db, [&](auto& r) { return r.listVoorLocatie(kL, kT, c.tot, c.vanaf); });
        EXPECT_EQ(ids(list), c.expected) << c.name;
    }
}

// The position list must match the full list row for row, in size and order, so the full list
// serves as the reference. Payloads are filled in only for the entry types asked for; an empty
// type list gives the same rows without any payload.
TEST(FiscalJournalStoreTest, ListPositiesVoorLocatieReadsTheSamePeriodWithOnlyTheAskedPayloads) {
    TempAppDatabase db;
    const qint64 hour = 3'600'000;
    auto movement =
        entry(QStringLiteral("a2"), 2, QStringLiteral("dev-a"), at(hour), QStringLiteral("chain-b"));
    movement.entryType = QStringLiteral("cash_drawer_movement");
    // The euro sign takes several bytes in UTF-8, so a payload converted through another encoding
    // would not match.
    movement.payloadRaw = QStringLiteral("{\"deltaCenten\":-500,\"reden\":\"wisselgeld \u20ac\"}");
    auto elsewhere = entry(QStringLiteral("x"), 1, kD, at(hour));
    elsewhere.locationId = QStringLiteral("loc-2");
    appendAll(db, {entry(QStringLiteral("b2"), 2, QStringLiteral("dev-b"), at(2 * hour)),
                   entry(QStringLiteral("a1"), 1, QStringLiteral("dev-a"), at(0)), // equals vanaf
                   entry(QStringLiteral("b1"), 1, QStringLiteral("dev-b"), at(hour)), movement,
                   entry(QStringLiteral("a3"), 3, QStringLiteral("dev-a"), at(3 * hour)), // equals tot
                   elsewhere});
    // One of the requested types does not occur in the stored entries, which must have no effect
    // on the result.
    const auto [full, positions, noPayloads] = withRepo(db, [&](auto& r) {
        return std::tuple(r.listVoorLocatie(kL, kT, at(3 * hour), at(0)),
                          r.listPositiesVoorLocatie(kL, kT, at(3 * hour), at(0),
                                                    {QStringLiteral("sale_linked_retour_issued"),
                                                     QStringLiteral("cash_drawer_movement")}),
                          r.listPositiesVoorLocatie(kL, kT, at(3 * hour), at(0), {}));
    });
    // The loop below indexes three lists with one counter, so unequal sizes have to stop the test
    // first.
    ASSERT_EQ(positions.size(), full.size());
    ASSERT_EQ(noPayloads.size(), full.size());
    for (std::size_t i = 0; i < full.size(); ++i) {
        const auto& e = full[i];
        const bool asked = e.entryType == QStringLiteral("cash_drawer_movement");
        // The payload comes back as the stored UTF-8 bytes, not re-encoded.
        const FiscalJournalPosition expected{e.deviceId, e.chainId, e.sequenceNo, e.entryType,
                                             asked ? e.payloadRaw.toUtf8() : QByteArray()};
        EXPECT_EQ(positions[i], expected) << e.entryId.toStdString();
        // Checks for null and not just for empty, so a payload that was not asked for stays
        // distinct from one that is an empty text.
        EXPECT_TRUE(noPayloads[i].payloadJson.isNull()) << e.entryId.toStdString();
        EXPECT_EQ(noPayloads[i].sequenceNo, e.sequenceNo);
    }
    // The first position is a2: dev-a sorts before dev-b, and a1 falls on the excluded start.
    EXPECT_EQ(positions[0].chainId, QStringLiteral("chain-b"));
    EXPECT_EQ(QString::fromUtf8(positions[0].payloadJson), movement.payloadRaw);
}

} // namespace

} // namespace fiscal_journal_repository_test
