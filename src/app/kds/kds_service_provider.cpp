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
    auto found = _services.find(&dependencies);
    // A holder at the address of one that went gets a service of its own.
    if (found != _services.end() && found->second.holderAlive.expired()) {
        stopAndDrop(found);
        found = _services.end();
    }
    if (found == _services.end()) {
        Entry entry;
        entry.holderAlive = dependencies.lifetime.watch();
        entry.service = std::make_unique<KdsService>(dependencies.database, dependencies.customerApi.get(),
                                                     dependencies.deviceId, dependencies.locationId,
                                                     dependencies.saleFinalizedScheduler.get(),
                                                     dependencies.tenantId, _options);
        found = _services.emplace(&dependencies, std::move(entry)).first;
    }
    _current = found->second.service.get();
    return *_current;
}

void KdsServiceProvider::release(const PosShellDependencies& dependencies) {
    const auto found = _services.find(&dependencies);
    if (found != _services.end())
        stopAndDrop(found);
}

void KdsServiceProvider::stopAndDrop(std::map<const PosShellDependencies*, Entry>::iterator entry) {
    if (_current == entry->second.service.get())
        _current = nullptr;
    // Stopping does not wait for anything: the task has ended when it returns.
    [[maybe_unused]] auto stopping = entry->second.service->stop();
    _services.erase(entry);
}

void KdsServiceProvider::reset() {
    while (!_services.empty())
        stopAndDrop(_services.begin());
}

// Never destroyed: a holder that goes at process exit, after the statics, still releases its service here.
KdsServiceProvider& kdsServiceProvider() {
    static auto* provider = new KdsServiceProvider;
    return *provider;
}

} // namespace venquil
