#pragma once

// The pure parts of the tables overview: the foreign table-order snapshots grouped per table, the local view
// of a table this register holds and the remote view of a table held only by another register.

#include "app/pos_shell/pos_shell_views.h"

#include <QHash>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace venquil {

using Json = nlohmann::ordered_json;

struct HubTableSession;
struct TableOverviewDto;

// Snapshots per "tableId", each list in listing order.
using TableSnapshotGroups = QHash<QString, std::vector<Json>>;

// What the register itself knows of a table beyond its overview row.
struct TableLocalFacts {
    // The first active order with an active "active_edit" lock: the lock's device and user.
    struct EditLock {
        QString deviceId;
        std::optional<QString> userId;
    };
    std::optional<EditLock> editLock;
    // The customer name of the first active order.
    std::optional<QString> customerName;
    // The bill number of every active order (1 when it has none or is missing).
    QList<qint64> billNumbers;
};

// "totalCents" when it is an integer; otherwise the sum of the integer "totalCents" of the map entries of
// "lines" when that is a list; otherwise 0.
qint64 snapshotTotalCents(const Json& snapshot);

// Groups the snapshots of other registers by "tableId"; a snapshot without "tableId" or from `ownDeviceId`
// is left out. A snapshot that cannot be read (no object, or "tableId" or "sourceDeviceId" not a text)
// ends the grouping with the groups made so far.
TableSnapshotGroups groupForeignTableSnapshots(const std::vector<Json>& snapshots,
                                               const QString& ownDeviceId);

// The first session of the table whose status is "occupied"; null when there is none.
const HubTableSession* occupiedTableSession(const std::vector<HubTableSession>& sessions,
                                            const QString& tableId);

// The table as this register holds it, with the other registers' snapshots added.
PosTableView localTableView(const TableOverviewDto& row, const TableLocalFacts& facts,
                            const std::vector<Json>& snapshots, const QString& deviceId,
                            const std::optional<QString>& actorUserId);

// The table as another register holds it: from its snapshots and the main register's session (may be null).
PosTableView remoteTableView(const TableOverviewDto& row, const std::vector<Json>& snapshots,
                             const HubTableSession* session, const QString& deviceId);

// One view per row, in row order: the local view when the table has neither a session nor snapshots or is
// occupied here, else the remote view. `facts` holds one entry per row (missing ones count as none).
QList<PosTableView> buildTableViews(const std::vector<TableOverviewDto>& rows,
                                    const std::vector<TableLocalFacts>& facts,
                                    const std::vector<HubTableSession>& sessions,
                                    const TableSnapshotGroups& groups, const QString& deviceId,
                                    const std::optional<QString>& actorUserId);

} // namespace venquil
