#pragma once

// An extra register's takeover of the main register's stock state: the list broadcast as
// "stock.availability.state" and the stock route's answer fetched after the join. Both write the plain local
// store, so nothing is reported back to the main register. A failure reaches the awaiting caller.

#include <QCoroTask>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace venquil {

using Json = nlohmann::ordered_json;

struct HubStockRecord;
struct PosShellDependencies;

// `items` is the event's list; the location and tenant are the register's own.
QCoro::Task<void> neemVoorraadVanHoofdkassaOver(PosShellDependencies& dependencies, Json items,
                                                QString locationId, QString tenantId);

// The fetched stock state: the list under the register's own location and tenant, and the "sell sold-out
// products all the same" setting when the main register has one.
QCoro::Task<void> neemJoinVoorraadOver(PosShellDependencies& dependencies, HubStockRecord record);

// The mark a fetch of the main register's stock takes before it asks.
std::uint64_t voorraadMerkVoorVragen(const PosShellDependencies& dependencies);

// A fetched answer as far as it is still news: when a broadcast list was taken over after `merkVoorVragen`,
// that list is newer than the answer's (read earlier by the main register), so only the setting remains.
HubStockRecord voorraadAntwoordNogNieuw(const PosShellDependencies& dependencies, HubStockRecord answer,
                                        std::uint64_t merkVoorVragen);

} // namespace venquil
