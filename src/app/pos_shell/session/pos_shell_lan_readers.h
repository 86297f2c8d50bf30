#pragma once

// The sales session controller's LAN readers over the application's one LAN runtime owner: each call asks
// the runtime that runs at that moment, so a restart or a role change takes effect at the next operation.

namespace venquil {

class HubNetworkRuntimeNotifier;
class PosShellController;
class VenquilNetworkProviders;
struct PosShellReaders;

// Sets the lock gate, the main register's client, the table operation context, the hub of a main register,
// whether this register works through a main register and whether the LAN blocks shared resources.
// `runtime` must outlive the readers; once it is gone they answer their defaults.
void addPosShellLanReaders(PosShellReaders& readers, const HubNetworkRuntimeNotifier& runtime);

// Gives the controller the return services of the main register this register runs (receipt search, claim,
// release), read from the running hub server at each call. `runtime` must outlive the controller's use.
void addPosShellMainRegisterReturns(PosShellController& controller, const HubNetworkRuntimeNotifier& runtime);

// Gives the controller the link its sale receipt reports and the hub receipt outbox are sent through: the
// running runtime's client of the main register, and whether this register is the main register itself.
// `runtime` must outlive the controller's use.
void addPosShellHubReceiptPorts(PosShellController& controller, const HubNetworkRuntimeNotifier& runtime);

// Sets the main register's table sessions as the sales screen keeps them in the network values. `network`
// must outlive the reader; once it is gone the reader answers none.
void addPosShellTableSessionReader(PosShellReaders& readers, const VenquilNetworkProviders& network);

} // namespace venquil
