#pragma once

// A register's boot as the runner starts it, for tests over loopback: the real composition root with its LAN
// runtime on loopback (hub database in `hubFolder`, device secret in `keys`), and a first-start join that
// finds a main register at 127.0.0.1 on `joinPort` (0: none); and the end of such a register before the test
// takes it away.

#include "app/boot/venquil_bootstrap.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/lan_register_fixture.h"
#include "app/online/online_new_orders_provider.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "platform/secure_key_store.h"
#include "support/qml_screen_harness.h"

#include <QCoroTask>
#include <QQuickItem>

#include <algorithm>
#include <chrono>

namespace venquil::testing {

inline VenquilBootstrapOptions loopbackBootOptions(platform::SecureKeyStore& keys, const QString& hubFolder,
                                                   quint16 joinPort) {
    VenquilBootstrapOptions options;
    options.customerApiBaseUrl = std::nullopt;
    platform::SecureKeyStore* secrets = &keys;
    BootShellHolderFactory real = compositionRootShellHolderFactory(std::nullopt);
    options.holderFactory = [real, secrets, hubFolder](AppDatabase& d, const QString& deviceId,
                                                       const std::optional<QString>& label,
                                                       const QString& locationId, const QString& tenantId,
                                                       PrintEventPublisher& events) {
        std::unique_ptr<BootShellHolder> holder = real(d, deviceId, label, locationId, tenantId, events);
        lanUseLoopback(holder->dependencies()->hubNetworkRuntime->options(), *secrets, hubFolder);
        return holder;
    };
    options.firstStartJoin.probeAddresses = [joinPort] {
        return joinPort ? QStringList{QStringLiteral("127.0.0.1")} : QStringList{};
    };
    options.firstStartJoin.discoveryPort = joinPort;
    // The one host answers, or refuses at once: the bound only matters when the test process, which runs
    // the main register too, is slow to read the answer (two loaded cores), and then it must not cut it off.
    options.firstStartJoin.perHostTimeout = std::chrono::seconds(10);
    options.firstStartJoin.hubCallTimeout = std::chrono::milliseconds(2000);
    options.firstStartJoin.secureKeyStore = &keys;
    return options;
}

// The page's start-up and a pass for online orders still asking the main register end, then the LAN stops,
// before the register goes with the test.
inline void stopLoopbackBoot(VenquilBootstrap& bootstrap, QmlScreenHarness& screen) {
    QCoro::waitFor(bootstrap.waitForBackgroundWork());
    auto* session = qobject_cast<PosShellSession*>(bootstrap.salesSession());
    if (!session)
        return;
    screen.waitFor(
        [&] {
            const PosShellState& state = session->controller().state();
            return !state.isLoading() && !state.isBusy();
        },
        10000);
    screen.waitFor(
        [&] {
            const auto providers = screen.view().rootObject()->findChildren<OnlineNewOrdersProvider*>();
            return std::none_of(providers.begin(), providers.end(),
                                [](const OnlineNewOrdersProvider* p) { return p->isBusy(); });
        },
        10000);
    if (HubNetworkRuntimeNotifier* lan = bootstrap.holder()->dependencies()->hubNetworkRuntime.get())
        QCoro::waitFor(lan->stop());
}

} // namespace venquil::testing
