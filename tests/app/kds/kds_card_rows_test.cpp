// The grid's card rows change one by one: a new ticket inserts its row, a bumped one removes its row, and
// the rows of the other cards stay (so their cards and tiles are not built again); a new order of the same
// cards resets them.

#include "app/kds/kds_card_rows.h"

#include <QSignalSpy>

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

} // namespace kds_card_rows_test
