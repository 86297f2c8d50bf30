#pragma once

// A started test hub (HubTestServer) serving the signage routes over its register database, with a design
// store in a temporary folder, the player files shipped with the program and a reader of its own over the
// register database, as the program builds it.

#include "core/database/app_database.h"
#include "core/signage/signage_bundle_builder.h"
#include "services/signage/signage_design_store.h"
#include "services/signage/signage_http_service.h"
#include "support/hub_test_server.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace venquil::testing {

class SignageTestHub {
public:
    // `routes` adds the routes to the hub's router; none: only the service's own.
    explicit SignageTestHub(std::function<void(LanHttpRouter&, SignageHttpService&)> routes = {},
                            SignageBundleLimits limits = {});
    // The service leaves the register database (the hub's) before that goes.
    ~SignageTestHub();

    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> reader;
    std::shared_ptr<SignageDesignStore> store;
    std::unique_ptr<SignageHttpService> service;
    std::unique_ptr<HubTestServer> hub;
};

} // namespace venquil::testing
