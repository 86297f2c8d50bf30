/*
 * Hands the controller and its readers callables that look up the LAN runtime at the moment of use
 * instead of holding on to it. They capture a QPointer to the notifier or provider, so once that
 * object is destroyed they give an empty answer. The hub store and the return services are given
 * out only when a runtime runs in a role other than satellite and has a hub server. The receipt
 * ports differ: they are taken once, when they are set.
 */
#include "app/pos_shell/session/pos_shell_lan_readers.h"

#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_session_ports.h"
#include "core/hub/hub_state_records.h"
#include "core/hub/lan_hub_resource_lock_gate.h"
#include "services/hub/venquil_hub_server.h"
#include "services/network/hub_runtime/hub_network_runtime.h"

#include <QPointer>

namespace venquil {

void addPosShellLanReaders(PosShellReaders& readers, const HubNetworkRuntimeNotifier& runtime) {
    const QPointer<const HubNetworkRuntimeNotifier> owner(&runtime);
    readers.hubResourceLockGate = [owner]() -> std::shared_ptr<HubResourceLockGate> {
        if (!owner || !owner->runtime())
            return nullptr;
        return owner->runtime()->lockGate();
    };
    readers.hubHttpClient = [owner]() -> std::shared_ptr<VenquilHubHttpClient> {
        if (!owner)
            return nullptr;
        // The callable is kept in a local so that the test and the call use the same one; an empty
        // callable means no client.
        const ViaHoofdkassa via = owner->viaHoofdkassa();
        return via ? via() : nullptr;
    };
    // Tells whether the callable is set without calling it, so true here does not promise that
    // hubHttpClient returns a client.
    readers.usesMainRegister = [owner] { return owner && static_cast<bool>(owner->viaHoofdkassa()); };
    readers.tableOperationContext = [owner] {
        return owner ? owner->hubTableOperationContext() : TableOrderOperationContext{};
    };
    readers.hubBlocksSharedResources = [owner] { return owner && owner->hubBlocksSharedResources(); };
    readers.hubStateStore = [owner]() -> std::optional<HubStoreAccess> {
        HubNetworkRuntime* running = owner ? owner->runtime() : nullptr;
        if (!running || running->settings().role == VenquilDeviceRole::satellite || !running->hubServer())
            return std::nullopt;
        // Both pointers have to be set; a half-filled access becomes nullopt, so a caller that
        // gets a value can use the two without testing them.
        HubStoreAccess access{running->hubDatabase(), running->hubStore()};
        if (!access.database || !access.store)
            return std::nullopt;
        return access;
    };
}

void addPosShellMainRegisterReturns(PosShellController& controller,
                                    const HubNetworkRuntimeNotifier& runtime) {
    const QPointer<const HubNetworkRuntimeNotifier> owner(&runtime);
    controller.setRetourOpHoofdkassa(
        [owner]() -> std::optional<PosShellController::RetourOpHoofdkassaDiensten> {
            HubNetworkRuntime* running = owner ? owner->runtime() : nullptr;
            if (!running || running->settings().role == VenquilDeviceRole::satellite || !running->hubServer())
                return std::nullopt;
            const HubServerHooks& hooks = running->hubServer()->context().hooks();
            return PosShellController::RetourOpHoofdkassaDiensten{hooks.retourBonnenZoeker,
                                                                  hooks.retourClaimer, hooks.retourVrijgever};
        });
}

void addPosShellHubReceiptPorts(PosShellController& controller, const HubNetworkRuntimeNotifier& runtime) {
    controller.setHubReceiptPorts(runtime.hubReceiptPorts());
}

void addPosShellTableSessionReader(PosShellReaders& readers, const VenquilNetworkProviders& network) {
    const QPointer<const VenquilNetworkProviders> owner(&network);
    readers.hubRemoteTableSessions = [owner] {
        // An empty list stands both for no sessions and for a provider that is gone.
        return owner ? owner->hubRemoteTableSessions() : std::vector<HubTableSession>();
    };
}

} // namespace venquil
