// The grid's card rows change one by one: a new ticket inserts its row, a bumped one removes its row, and
// the rows of the other cards stay (so their cards and tiles are not built again); a new order of the same
// cards resets them.

#include "app/kds/kds_card_rows.h"

#include <QList>
#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_card_rows_test {

TEST(KdsCardRows, ChangeRowByRow) {
    KdsCardRows rows;
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);

    rows.setIds({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(inserted.count(), 2);
    rows.setIds({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    ASSERT_EQ(inserted.count(), 3);
    EXPECT_EQ(inserted.last().at(1).toInt(), 2); // only the new row
    rows.setIds({QStringLiteral("a"), QStringLiteral("c")});
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.last().at(1).toInt(), 1);
    rows.setIds({QStringLiteral("a"), QStringLiteral("c")});
    EXPECT_EQ(inserted.count() + removed.count(), 4); // nothing changed
    EXPECT_EQ(reset.count(), 0);

    rows.setIds({QStringLiteral("c"), QStringLiteral("a")});
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(rows.ids(), QStringList({QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.data(rows.index(1), Qt::UserRole).toString(), QStringLiteral("a"));
    EXPECT_EQ(rows.roleNames().value(Qt::UserRole), QByteArrayLiteral("orderId"));
}

// Of the rows that stay, the view changes only for the ids named and the clock only where it differs, each
// as a change of that one row and role; a new row comes with its view and clock.
TEST(KdsCardRows, ViewAndClockChangeRowByRow) {
    KdsCardRows rows;
    const auto row = [](const char* id, int version, const char* elapsed) {
        return KdsCardRow{QString::fromLatin1(id), QVariantMap{{QStringLiteral("v"), version}},
                          QVariantMap{{QStringLiteral("elapsed"), QString::fromLatin1(elapsed)}}};
    };
    rows.setRows({row("a", 1, "0:01"), row("b", 1, "0:01")}, {});
    EXPECT_EQ(rows.data(rows.index(1), KdsCardRows::viewRole).toMap().value("v").toInt(), 1);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);

    // One more row: nothing else changes.
    rows.setRows({row("a", 1, "0:01"), row("b", 1, "0:01"), row("c", 1, "0:00")}, {});
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(rows.data(rows.index(2), KdsCardRows::klokRole).toMap().value("elapsed"), "0:00");

    // "b" changed: its view alone. A view not named stays as it was.
    rows.setRows({row("a", 2, "0:01"), row("b", 2, "0:01"), row("c", 1, "0:00")}, {QStringLiteral("b")});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.last().at(2).value<QList<int>>(),
              (QList<int>{KdsCardRows::viewRole, KdsCardRows::hoogteSchattingRole}));
    EXPECT_EQ(rows.data(rows.index(0), KdsCardRows::viewRole).toMap().value("v").toInt(), 1);
    EXPECT_EQ(rows.data(rows.index(1), KdsCardRows::viewRole).toMap().value("v").toInt(), 2);

    // The clock of "a" moved: its clock alone.
    changed.clear();
    rows.setRows({row("a", 2, "0:02"), row("b", 2, "0:01"), row("c", 1, "0:00")}, {});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.last().at(2).value<QList<int>>(), QList<int>{KdsCardRows::klokRole});
}

} // namespace kds_card_rows_test
