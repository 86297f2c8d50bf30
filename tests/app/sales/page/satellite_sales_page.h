#pragma once

// The sales page of an extra register paired with a real main register on loopback: its session as the
// sales page tests make it and the start of its LAN side as the program starts it.

#include "app/network/lan_e2e_fixture.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/network/ui/network_ui_status.h"
#include "support/task_run.h"

#include <gtest/gtest.h>

namespace venquil::testing {

// A register session without a price lists file.
inline PosShellSessionOptions lanE2eSessionOptions() {
    PosShellSessionOptions options;
    options.priceListsFile = QString();
    return options;
}

// Starts the page's LAN side and waits until the extra register is connected to its main register.
inline ::testing::AssertionResult lanE2eConnectPage(PosShellPageState& page, LanE2eSatellite& sat) {
    const TaskOutcome<void> started = runToEnd(page._startHubNetworkRuntime());
    if (!started.ok())
        return ::testing::AssertionFailure() << started.errorMessage().toStdString();
    if (!lanWaitUntil([&] { return sat.status() == NetworkUiStatus::hubConnected; }, 8000))
        return ::testing::AssertionFailure() << "the extra register did not connect to the main register";
    return ::testing::AssertionSuccess();
}

} // namespace venquil::testing
