// The pending pushes of a back-office list tab on a real register file: one record per row, the kinds
// merged as later edits arrive, one key per tab, only the answer to a record's own change removing it, and
// unreadable stored text ignored.

#include "core/database/app_database.h"
#include "core/portal_sync/pending_tab_pushes.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace pending_tab_pushes_test {

using venquil::testing::TempAppDatabase;
using Kind = PendingTabPush::Kind;

class PendingTabPushesTest : public ::testing::Test {
protected:
    void add(const char* key, const QString& id, Kind kind) {
        db.run([&](AppDatabase& d) { addPendingTabPush(d, key, PendingTabPush{id, kind}); });
    }
    PendingTabPush addRecord(const char* key, const QString& id, Kind kind) {
        return db.run([&](AppDatabase& d) { return addPendingTabPush(d, key, PendingTabPush{id, kind}); });
    }
    bool settle(const char* key, const PendingTabPush& sent) {
        return db.run([&](AppDatabase& d) { return settlePendingTabPush(d, key, sent); });
    }
    std::vector<PendingTabPush> read(const char* key) {
        return db.run([&](AppDatabase& d) { return readPendingTabPushes(d, key); });
    }
    TempAppDatabase db;
};

TEST_F(PendingTabPushesTest, LaterEditsMergeIntoOneRecordPerRow) {
    struct Case {
        Kind first;
        Kind second;
        Kind kept;
    };
    const Case cases[] = {
        {Kind::created, Kind::updated, Kind::created}, // still unknown to the portal: create it
        {Kind::updated, Kind::updated, Kind::updated},
        {Kind::created, Kind::deleted, Kind::deleted}, // the create may have arrived: send the delete
        {Kind::updated, Kind::deleted, Kind::deleted},
        {Kind::updated, Kind::created, Kind::created},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("row-%1").arg(++n);
        add(kPendingTablePushesKey, id, c.first);
        add(kPendingTablePushesKey, id, c.second);
    }
    const std::vector<PendingTabPush> pending = read(kPendingTablePushesKey);
    ASSERT_EQ(pending.size(), std::size(cases));
    for (std::size_t i = 0; i < pending.size(); ++i) {
        EXPECT_EQ(pending[i].id, QStringLiteral("row-%1").arg(i + 1));
        EXPECT_EQ(pending[i].kind, cases[i].kept) << i;
    }
}

TEST_F(PendingTabPushesTest, EachTabHasItsOwnListAndAnAcceptedPushLeavesIt) {
    const PendingTabPush plan =
        addRecord(kPendingTablePushesKey, QString::fromLatin1(kPendingPlanId), Kind::updated);
    add(kPendingTablePushesKey, QStringLiteral("t1"), Kind::created);
    add(kPendingPrintCategoryPushesKey, QStringLiteral("pc1"), Kind::updated);

    EXPECT_TRUE(settle(kPendingTablePushesKey, plan));
    db.reopen();

    const std::vector<PendingTabPush> tables = read(kPendingTablePushesKey);
    EXPECT_EQ(tables, (std::vector<PendingTabPush>{{QStringLiteral("t1"), Kind::created, 2}}));
    EXPECT_TRUE(isPendingTabPush(tables, QStringLiteral("t1")));
    EXPECT_FALSE(isPendingTabPush(tables, QStringLiteral("plan")));
    EXPECT_EQ(read(kPendingPrintCategoryPushesKey),
              (std::vector<PendingTabPush>{{QStringLiteral("pc1"), Kind::updated, 1}}));
}

TEST_F(PendingTabPushesTest, OnlyTheAnswerToTheSameChangeRemovesTheRecord) {
    const char* key = kPendingPrintCategoryPushesKey;
    const QString id = QStringLiteral("pc-grill");
    // Made here ("Grill"), then renamed ("Grill XL") before the portal answered the create.
    const PendingTabPush create = addRecord(key, id, Kind::created);
    const PendingTabPush rename = addRecord(key, id, Kind::updated);
    EXPECT_EQ(rename, (PendingTabPush{id, Kind::created, create.change + 1}));

    // The late answer to the create: the portal has the row now, the rename is still to be sent.
    EXPECT_FALSE(settle(key, create));
    EXPECT_EQ(read(key), (std::vector<PendingTabPush>{{id, Kind::updated, rename.change}}));
    // An old answer to an update leaves a newer change as it is; so does one to another row.
    EXPECT_FALSE(settle(key, PendingTabPush{id, Kind::updated, create.change}));
    EXPECT_FALSE(settle(key, PendingTabPush{QStringLiteral("pc-other"), Kind::updated, rename.change}));
    EXPECT_EQ(read(key), (std::vector<PendingTabPush>{{id, Kind::updated, rename.change}}));
    // The answer to the rename itself removes it.
    EXPECT_TRUE(settle(key, PendingTabPush{id, Kind::updated, rename.change}));
    EXPECT_TRUE(read(key).empty());

    // Numbers keep rising once the list is empty, also after a reopen: an answer to a change of before
    // never matches a new one.
    db.reopen();
    const PendingTabPush again = addRecord(key, id, Kind::updated);
    EXPECT_GT(again.change, rename.change);
    EXPECT_FALSE(settle(key, PendingTabPush{id, Kind::updated, rename.change}));
    // A deletion after an unanswered create stays a deletion when the create is accepted.
    const PendingTabPush made = addRecord(key, QStringLiteral("pc-kort"), Kind::created);
    add(key, QStringLiteral("pc-kort"), Kind::deleted);
    EXPECT_FALSE(settle(key, made));
    EXPECT_EQ(read(key).back().kind, Kind::deleted);
}

TEST_F(PendingTabPushesTest, ARecordStoredWithoutAChangeNumberIsSettledByItsResend) {
    db.run([&](AppDatabase& d) {
        PosLocalKvRepository(d).setString(QString::fromLatin1(kPendingTablePushesKey),
                                          QStringLiteral(R"([{"id":"t9","kind":"updated"}])"));
    });
    const std::vector<PendingTabPush> stored = read(kPendingTablePushesKey);
    ASSERT_EQ(stored, (std::vector<PendingTabPush>{{QStringLiteral("t9"), Kind::updated, 0}}));
    EXPECT_EQ(addRecord(kPendingTablePushesKey, QStringLiteral("t10"), Kind::created).change, 1);
    EXPECT_TRUE(settle(kPendingTablePushesKey, stored.front()));
    EXPECT_EQ(read(kPendingTablePushesKey).size(), 1u);
}

TEST_F(PendingTabPushesTest, UnreadableStoredTextGivesNoRecords) {
    for (const char* stored : {"not json", "{\"id\":\"x\"}",
                               "[{\"id\":\"x\",\"kind\":\"gone\"},{\"id\":7},"
                               "{\"id\":\"y\",\"kind\":\"deleted\"}]"}) {
        db.run([&](AppDatabase& d) {
            PosLocalKvRepository(d).setString(QString::fromLatin1(kPendingTablePushesKey),
                                              QString::fromLatin1(stored));
        });
        const std::vector<PendingTabPush> pending = read(kPendingTablePushesKey);
        for (const PendingTabPush& p : pending)
            EXPECT_EQ(p, (PendingTabPush{QStringLiteral("y"), Kind::deleted})) << stored;
    }
}

} // namespace pending_tab_pushes_test
