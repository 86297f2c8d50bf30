#pragma once

// The pure parts of the sales page's background links: the notices about kitchen tickets that wait and the
// card-terminal recovery, the business-day key, and the open-tables summary the main register's LAN status
// report sends (read inside a database job).

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;
struct OpenTafelStand;
struct PosPageNotice;

// What a change of the number of waiting kitchen tickets tells the operator: more waiting than last seen
// (8 s), or all delivered after some waited (4 s); none otherwise.
std::optional<PosPageNotice> keukenbonnenWachtMelding(int laatstGezien, int nu);

// The card-terminal recovery notice for the counts of completed, failed and reconciled results and the
// orders finalized automatically: "PIN herstel: " and the phrases joined by " — ", persistent with "OK",
// 14 s, dark orange when a payment needs a manual check. None when every count is 0.
std::optional<PosPageNotice> ccvHerstelMelding(int completed, int failed, int reconciled, int finalized);

// What the start tells the operator after it finalized `finished` sales that a stop had left paid but
// unfinished (persistent with "OK"); none when it finalized none.
std::optional<PosPageNotice> betaaldeVerkopenAfgerondMelding(int finished);

// The local calendar day of `time` as "yyyy-MM-dd" (the year at least 4 digits); the location's day-start
// hour plays no part.
QString bedrijfsdagSleutelVan(const QDateTime& time);

// The location's open table orders: this register's own (every bill on an active table) and the copies of
// other registers' table orders, with their total and the earliest opening time. `businessDate` is left
// empty. Synchronous; call inside a database job. Store errors reach the caller.
OpenTafelStand openTafelStandVan(AppDatabase& database, const QString& locationId, const QString& tenantId,
                                 const QString& ownDeviceId);

} // namespace venquil
