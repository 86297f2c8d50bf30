#pragma once

// Stand-ins for the steps of the sales page's start-up chain and its outside calls. An empty field means
// the real call; tests set the ones whose order or failure they check. The update prompt and the system
// back action have no counterpart on this platform: empty, they do nothing.

#include "app/sales/page/pos_shell_page_state.h"
#include "services/portal_sync/volledige_download_uitkomst.h"

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace venquil {

struct PosShellPageState::StartupHooks {
    using Step = std::function<QCoro::Task<void>()>;
    using Call = std::function<void()>;

    // The chain, in its order.
    Step hydratePrefs;                 // 1
    Step hydrateNetworkSettings;       // 2
    Step startHubNetworkRuntime;       // 3
    Call koppelKdsPostbus;             // 3a
    Call volgKeukenbonnenDieWachten;   // 3a
    Call startKassaTelling;            // 3a
    Call herpubliceerEigenTafelbonnen; // 3b
    Call hydratePriceLevels;           // 4
    Call hydratePriceContext;          // 5
    Step initializeController;         // 6
    Step resumeActiveTable;            // 7
    Step recoverCardTerminal;          // 8
    Step finishPaidSales;              // 9

    // The first-frame work.
    Call startupUpdatePrompt; // after updatePromptDelay; nothing by default
    Call handleBackAction;    // after backActionDelay; nothing by default
    Call maybeOpenPendingNetworkSetup;
    Call registerReactions;
    std::function<void(const VolledigeDownloadUitkomst&)> verwerkVolledigeDownload;
    std::chrono::milliseconds updatePromptDelay{4000};
    std::chrono::milliseconds backActionDelay{6000};

    // Every resume after a pause.
    Call recoverAfterAppLifecycle;
    // Steady microseconds for the barcode wedge.
    std::function<qint64()> nowUs;
    // Told each step dispose carries out ("voorraadCheck", "keukenbonnen", "toetsen", "levenscyclus",
    // "timers", "portal", "kassaTelling", "klantendisplay").
    std::function<void(const QString& step)> disposeStep;
};

} // namespace venquil
