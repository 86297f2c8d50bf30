#include "app/kds/kds_service_provider.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "services/customer_api/customer_api_client.h"
#include "services/sync/sale_finalized_outbox_scheduler.h"

namespace venquil {

KdsServiceProvider::KdsServiceProvider() = default;

KdsServiceProvider::~KdsServiceProvider() {
    reset();
}

KdsService& KdsServiceProvider::service(PosShellDependencies& dependencies) {
    if (_service && _holder == &dependencies)
        return *_service;
    reset();
    _holder = &dependencies;
    _service = std::make_unique<KdsService>(
        dependencies.database, dependencies.customerApi.get(), dependencies.deviceId, dependencies.locationId,
        dependencies.saleFinalizedScheduler.get(), dependencies.tenantId, _options);
    return *_service;
}

void KdsServiceProvider::reset() {
    if (_service) {
        // Stopping does not wait for anything: the task has ended when it returns.
        [[maybe_unused]] auto stopping = _service->stop();
    }
    _service.reset();
    _holder = nullptr;
}

KdsServiceProvider& kdsServiceProvider() {
    static KdsServiceProvider provider;
    return provider;
}

} // namespace venquil
