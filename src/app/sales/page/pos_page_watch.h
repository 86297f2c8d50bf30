#pragma once

// What a view model over the sales page watches: the page's own fields and session, the session state, the
// settings, and on request the LAN values (status, settings, parity snapshot, join state) and the stock
// states. One callback hears which of them changed; on `session` the owner starts the watch again. Not a
// QObject; the owner keeps it and calls stop (or lets it go) before it dies.

#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <functional>

class QObject;

namespace venquil {

class PosShellPageState;
class VenquilNetworkProviders;

enum class PosPageChange { page, session, state, settings, network, stock };

struct PosPageWatchSources {
    bool network = true;
    bool stock = false;
};

class PosPageWatch {
public:
    PosPageWatch() = default;
    ~PosPageWatch();
    PosPageWatch(const PosPageWatch&) = delete;
    PosPageWatch& operator=(const PosPageWatch&) = delete;

    // Stops an earlier watch, then watches `page` (may be null) with `receiver` as the connections' context.
    void start(QObject* receiver, PosShellPageState* page, std::function<void(PosPageChange)> onChange,
               PosPageWatchSources sources = {});
    void stop();

    // The LAN values of the watched session; null without a session or LAN holder.
    VenquilNetworkProviders* network() const;

private:
    QList<QMetaObject::Connection> _connections;
    QPointer<VenquilNetworkProviders> _network;
    int _joinListenerId = 0;
};

} // namespace venquil
