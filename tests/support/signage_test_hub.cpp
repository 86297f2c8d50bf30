/*
 * Wires the signage service into a test hub through two hooks: the first builds reader, store and
 * service on the hub's register database, the second hands that service to the router, so it must
 * run after the first.
 */
#include "support/signage_test_hub.h"

#include "core/database/app_database.h"
#include "services/hub/hub_register_database.h"

namespace venquil::testing {

SignageTestHub::SignageTestHub(std::function<void(LanHttpRouter&, SignageHttpService&)> routes,
                               SignageBundleLimits limits) {
    HubTestServer::Config config;
    config.beforeStart = [this, limits, tenant = config.tenantId,
                          location = config.locationId](VenquilHubServer& server) {
        // The test's register database outlives the server and its link.
        AppDatabase& database = *server.context().registerDatabase().database();
        reader = database.openReader();
        store = std::make_shared<SignageDesignStore>(dir.filePath(QStringLiteral("signage")), *reader, tenant,
                                                     location);
        service = std::make_unique<SignageHttpService>(reader, tenant, location, store,
                                                       &SignageHttpService::shippedAsset, limits);
    };
    config.extraRoutes = [this, routes](LanHttpRouter& router) {
        if (routes)
            routes(router, *service);
        else
            service->registerRoutes(router);
    };
    hub = std::make_unique<HubTestServer>(config);
}

SignageTestHub::~SignageTestHub() {
    // Left to themselves the members would go in reverse order, the hub first; the store works on
    // the reader and the reader on the hub's database, so each goes before what it uses.
    service.reset();
    store.reset();
    reader.reset();
    hub.reset();
}

} // namespace venquil::testing
