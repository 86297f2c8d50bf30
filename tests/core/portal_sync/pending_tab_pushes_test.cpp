// The pending pushes of a back-office list tab on a real register file: one record per row, the kinds
// merged as later edits arrive, one key per tab, and unreadable stored text ignored.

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
    add(kPendingTablePushesKey, QString::fromLatin1(kPendingPlanId), Kind::updated);
    add(kPendingTablePushesKey, QStringLiteral("t1"), Kind::created);
    add(kPendingPrintCategoryPushesKey, QStringLiteral("pc1"), Kind::updated);

    db.run([&](AppDatabase& d) { removePendingTabPush(d, kPendingTablePushesKey, QStringLiteral("plan")); });
    db.reopen();

    const std::vector<PendingTabPush> tables = read(kPendingTablePushesKey);
    EXPECT_EQ(tables, (std::vector<PendingTabPush>{{QStringLiteral("t1"), Kind::created}}));
    EXPECT_TRUE(isPendingTabPush(tables, QStringLiteral("t1")));
    EXPECT_FALSE(isPendingTabPush(tables, QStringLiteral("plan")));
    EXPECT_EQ(read(kPendingPrintCategoryPushesKey),
              (std::vector<PendingTabPush>{{QStringLiteral("pc1"), Kind::updated}}));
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
