#pragma once

// Takes a granted pairing on this register: the main register's business (a fresh register takes it), the
// settings (stored and applied: the LAN runtime restarts and joins) and the register number handed out
// (receipt numbering and the registration). Settings that could not be stored give the own business back.

#include "services/network/setup/network_setup_service.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace venquil {

struct PosShellDependencies;

struct SatellitePairingAdoption {
    // The failure's text, none when everything was taken over.
    std::optional<QString> error;
    // The step that failed: "business", "settings" or "number"; empty on success.
    QString failedStep;
    // The register took another business than it had (a register set up on its own joined): what was
    // started for its own business goes on with the old one until the program starts again.
    bool businessChanged = false;
};

// `apply` replaces the runtime's applySettings (tests); `deps` must outlive the task.
QCoro::Task<SatellitePairingAdoption>
adoptSatellitePairing(PosShellDependencies& deps, SatellitePairResult paired,
                      std::function<QCoro::Task<void>(VenquilNetworkSettings)> apply = {});

} // namespace venquil
