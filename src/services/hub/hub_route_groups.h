#pragma once

// The route groups of the hub server, registered by the server in route-table order.

namespace venquil {

class HubRouteContext;
class LanHttpRouter;

// Shared orders: snapshots, parked orders, sequences, sale receipts.
void registerHubOrderRoutes(LanHttpRouter& router, HubRouteContext& context);
// Table claims and releases, adoption, table state and the manager lock routes.
void registerHubLockRoutes(LanHttpRouter& router, HubRouteContext& context);
// Relays and operations answered by the register that runs the hub.
void registerHubOperationRoutes(LanHttpRouter& router, HubRouteContext& context);

} // namespace venquil
