#include "lan_register_fixture.h"

#include "app/network/hub_network_runtime_notifier.h"
#include "platform/secure_key_store.h"
#include "services/network/hub_runtime/hub_network_runtime.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <utility>

using namespace venquil;

namespace lan_test_pings_test {

// An extra register gives up on its event stream only after it missed two of the hub's pings: in the program,
// and on the loopback LAN of the register tests and the day tests, whose hub pings once an hour (the periodic
// work runs when a test asks). A watch shorter than that ended a day test's stream that lived past 50 s
// (on a loaded machine) as "heartbeat_stale", and the extra register went into emergency mode.
TEST(LanTestPings, TheStreamWatchOutlastsTwoOfTheHubsPings) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    platform::FileSecureKeyStore keys(folder.path());
    HubNetworkRuntimeNotifierOptions options;
    venquil::testing::lanUseLoopback(options, keys, folder.path());
    HubNetworkRuntimeInputs loopback;
    options.customizeRuntimeInputs(loopback);
    const HubNetworkRuntimeInputs program;
    const HubNetworkRuntimeInputs* tuned = &loopback;
    for (const auto& [name, in] : {std::pair{"program", &program}, std::pair{"loopback", tuned}})
        EXPECT_GT(in->sseOptions.staleAfter, 2 * in->hubPingInterval)
            << name << ": stale after " << in->sseOptions.staleAfter.count() << " ms, pings every "
            << in->hubPingInterval.count() << " ms";
}

} // namespace lan_test_pings_test
