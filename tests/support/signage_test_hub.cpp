#include "support/signage_test_hub.h"

#include "core/database/app_database.h"
#include "services/hub/hub_register_database.h"

namespace venquil::testing {

SignageTestHub::SignageTestHub(std::function<void(LanHttpRouter&, SignageHttpService&)> routes) {
    HubTestServer::Config config;
    config.beforeStart = [this, tenant = config.tenantId,
                          location = config.locationId](VenquilHubServer& server) {
        // The test's register database outlives the server and its link.
        AppDatabase& database = *server.context().registerDatabase().database();
        store = std::make_shared<SignageDesignStore>(dir.filePath(QStringLiteral("signage")), database,
                                                     tenant, location);
        service = std::make_unique<SignageHttpService>(database, tenant, location, store,
                                                       &SignageHttpService::shippedAsset);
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
    service.reset();
    hub.reset();
}

} // namespace venquil::testing
