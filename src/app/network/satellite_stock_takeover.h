#pragma once

// An extra register's takeover of the main register's stock state: the list broadcast as
// "stock.availability.state" and the stock route's answer fetched after the join. Both write the plain local
// store, so nothing is reported back to the main register. A failure reaches the awaiting caller.

#include <QCoroTask>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace venquil {

using Json = nlohmann::ordered_json;

struct HubStockRecord;
struct PosShellDependencies;

// `items` is the event's list; the location and tenant are the register's own.
QCoro::Task<void> neemVoorraadVanHoofdkassaOver(PosShellDependencies& dependencies, Json items,
                                                QString locationId, QString tenantId);

// The join's fetched stock state: the list under the register's own location and tenant, and the
// "sell sold-out products all the same" setting when the main register has one.
QCoro::Task<void> neemJoinVoorraadOver(PosShellDependencies& dependencies, HubStockRecord record);

} // namespace venquil
