#pragma once

// The parts of the sales page's first-start coupling: the models of its dialogs and of the stand-in
// network set-up page, and the steps outside the page that the coupling uses. Every empty step uses the
// real one; tests replace them.

#include "app/sales/page/pos_shell_page_state.h"
#include "core/runtime/owner_guard.h"
#include "services/network/setup/network_setup_service.h"
#include "services/printing/internal_printer_print_adapter.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class EerstePincodeDialoogModel;
class EersteSyncMisluktDialoogModel;
class KassaGekoppeldDialoogModel;
class KassaKoppelenDialoogModel;
class NetworkSetupWizardModel;

struct PosShellPageState::CouplingParts {
    // Whether the portal says a main register runs at this location; empty: the portal sync's value
    // (false without one).
    std::function<bool()> hoofdkassaOpFiliaal;
    // The LAN scan; empty: the network set-up service's.
    std::function<QCoro::Task<std::vector<HubDiscoverResult>>()> discoverHubs;
    // Asks the operator for the main register's pairing code; none when cancelled. Empty: the restart
    // dialog asks through the shared keypad input.
    std::function<QCoro::Task<std::optional<QString>>()> vraagKoppelcode;
    // Pairs with the code; empty: the network set-up service. Network failures are thrown.
    std::function<QCoro::Task<SatellitePairResult>(HubDiscoverResult hub, QString code)> koppel;
    // Stores the satellite settings and restarts the LAN runtime; empty: the LAN runtime's owner.
    std::function<QCoro::Task<void>(VenquilNetworkSettings settings)> applySettings;
    // The first manager PIN and the built-in printer after the restart button; empty: the real steps.
    std::function<QCoro::Task<void>(bool voegtZichBijHoofdkassa)> eerstePincode;
    std::function<QCoro::Task<void>(bool voegtZichBijHoofdkassa)> bonprinter;
    // Starts the program again and ends this one; answers why not when it could not start it. Empty:
    // the platform's restart.
    std::function<std::optional<QString>()> herstart;
    // The limit of the LAN scan.
    int zoekLimietMs = 30'000;

    // Children of the page.
    EersteSyncMisluktDialoogModel* eersteSyncMislukt = nullptr;
    KassaGekoppeldDialoogModel* kassaGekoppeld = nullptr;
    KassaKoppelenDialoogModel* kassaKoppelen = nullptr;
    EerstePincodeDialoogModel* eerstePincodeDialoog = nullptr;
    NetworkSetupWizardModel* netwerkSetup = nullptr;
    // This machine has no built-in printer; the printer step reads it.
    DesktopSunmiInternalPrinterService ingebouwdePrinter;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
