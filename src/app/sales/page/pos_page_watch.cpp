/*
 * Turns signals of the page, its session and, on request, the stock and LAN objects into one
 * callback that receives a PosPageChange. Starting collects the connection handles in a list and
 * stopping undoes exactly those, so a restart does not report a change twice. The join notifier
 * works with listener ids instead of Qt connections and is therefore tracked apart.
 */
#include "app/sales/page/pos_page_watch.h"

#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "services/settings/venquil_settings_providers.h"

namespace venquil {

PosPageWatch::~PosPageWatch() {
    stop();
}

void PosPageWatch::start(QObject* receiver, PosShellPageState* page,
                         std::function<void(PosPageChange)> onChange, PosPageWatchSources sources) {
    stop();
    if (!page)
        return;
    // Binds one kind of change to a copy of onChange and yields a slot without arguments, which
    // fits signals whatever their parameters.
    const auto report = [onChange](PosPageChange change) { return [onChange, change] { onChange(change); }; };
    _connections.append(
        QObject::connect(page, &PosShellPageState::pageChanged, receiver, report(PosPageChange::page)));
    _connections.append(
        QObject::connect(page, &PosShellPageState::sessionChanged, receiver, report(PosPageChange::session)));
    // The page's own signals are connected before this check, so a page without a session still
    // reports sessionChanged and the owner can start again.
    PosShellSession* session = page->session();
    if (!session)
        return;
    _connections.append(QObject::connect(&session->controller(), &PosShellController::stateChanged, receiver,
                                         report(PosPageChange::state)));
    _connections.append(QObject::connect(&session->settings(), &VenquilSettingsProviders::changed, receiver,
                                         report(PosPageChange::settings)));
    if (sources.stock)
        _connections.append(QObject::connect(&session->voorraadStanden(), &VoorraadStanden::changed, receiver,
                                             report(PosPageChange::stock)));
    if (!sources.network)
        return;
    VenquilNetworkProviders* network = session->dependencies().networkProviders.get();
    if (!network)
        return;
    // Set only when the LAN values were asked for, so network() is also null after a start with
    // network = false.
    _network = network;
    const auto onNetwork = report(PosPageChange::network);
    _connections.append(
        QObject::connect(network, &VenquilNetworkProviders::uiStatusChanged, receiver, onNetwork));
    _connections.append(
        QObject::connect(network, &VenquilNetworkProviders::settingsChanged, receiver, onNetwork));
    _connections.append(QObject::connect(
        network, &VenquilNetworkProviders::lastMasterdataParitySnapshotChanged, receiver, onNetwork));
    // addListener gets no receiver as context, unlike connect, so the callback itself has to check
    // that the receiver still exists.
    QPointer<QObject> alive(receiver);
    _joinListenerId = network->joinNotifier().addListener([alive, onNetwork](const SatelliteJoinSnapshot&) {
        if (alive)
            onNetwork();
    });
}

VenquilNetworkProviders* PosPageWatch::network() const {
    return _network;
}

void PosPageWatch::stop() {
    for (const QMetaObject::Connection& connection : std::as_const(_connections))
        QObject::disconnect(connection);
    _connections.clear();
    // The QPointer is null once the LAN object is destroyed, and then there is no notifier left to
    // unregister from. Id 0 stands for no listener; the resets below make a second stop do
    // nothing.
    if (_network && _joinListenerId != 0)
        _network->joinNotifier().removeListener(_joinListenerId);
    _joinListenerId = 0;
    _network = nullptr;
}

} // namespace venquil
