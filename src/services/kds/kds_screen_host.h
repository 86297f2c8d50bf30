#pragma once

// The main kitchen screen's end of the screen link. The ticket listener hands it every connection that
// begins with an extra screen's hello; the host checks the hello's link key, reads the screen's lines
// (actions, pings), and sends every attached screen a snapshot of the orders and the routing
// configuration: at once when it attaches, and 120 ms after a change (changes in that time join into one
// snapshot). A hello without the right key is refused; a line over the cap drops the connection. The
// sockets stay owned by the listener: the host writes to them and closes them, but never deletes them.
//
// Lives on the event loop's thread. Every log line begins with "[KdsSchermHost] ".

#include "core/domain/kitchen/kds_routing_config.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/kitchen/display/kds_screen_link.h"

#include <nlohmann/json_fwd.hpp>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;

namespace venquil {

struct KdsScreenHostOptions {
    std::chrono::milliseconds snapshotDelay{120};
    qsizetype maxLineBytes = kKdsScreenLinkMaxLineBytes;
};

class KdsScreenHost : public QObject {
    Q_OBJECT
public:
    using OrdersProvider = std::function<std::vector<KitchenOrder>()>;
    using ConfigProvider = std::function<KdsRoutingConfig()>;
    // The decoded action message and the actor (the screen's name, else "scherm-" + peer). May throw: the
    // failure is logged and the next snapshot still goes out.
    using ActionHandler = std::function<void(const nlohmann::ordered_json& message, const QString& actor)>;
    using LogFunction = std::function<void(const QString& line)>;
    // The key an extra screen's hello must carry (empty: every hello is refused).
    using LinkKeyProvider = std::function<QString()>;

    KdsScreenHost(OrdersProvider orders, ConfigProvider config, ActionHandler onAction, LogFunction log,
                  LinkKeyProvider linkKey, KdsScreenHostOptions options = {}, QObject* parent = nullptr);
    ~KdsScreenHost() override;

    // A connection that began with a hello: its first line, the bytes after it and the peer text.
    void attach(QTcpSocket* socket, const QString& firstLine, const QByteArray& rest, const QString& peer);
    // Later bytes of an attached connection (others are ignored).
    void onData(QTcpSocket* socket, const QByteArray& bytes);
    // The connection ended or failed.
    void onDone(QTcpSocket* socket);

    // Something the screens show changed: a snapshot follows after the delay.
    void notifyChanged();
    int clientCount() const { return static_cast<int>(_screens.size()); }
    bool isSnapshotPending() const { return _snapshotTimer.isActive(); }
    // Disconnects every screen; later calls do nothing.
    void dispose();

private:
    struct Screen;

    void log(const QString& message) const;
    Screen* find(QTcpSocket* socket);
    void drop(QTcpSocket* socket);
    // Feeds bytes through the screen's framer; false when the screen was dropped.
    bool feed(QTcpSocket* socket, const QByteArray& bytes);
    // False when the screen was dropped.
    bool handleLine(QTcpSocket* socket, const QString& line);
    bool sendRaw(QTcpSocket* socket, const QByteArray& line);
    QByteArray snapshotLine() const;
    void sendSnapshots();

    OrdersProvider _orders;
    ConfigProvider _config;
    ActionHandler _onAction;
    LogFunction _log;
    LinkKeyProvider _linkKey;
    KdsScreenHostOptions _options;
    std::vector<std::unique_ptr<Screen>> _screens; // in order of attachment
    QTimer _snapshotTimer;
    bool _disposed = false;
};

} // namespace venquil
