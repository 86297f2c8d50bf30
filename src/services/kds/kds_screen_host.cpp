/*
 * Serves the attached screens over sockets that belong to someone else. attach checks the key and
 * registers the connection, feed cuts bytes into lines, handleLine acts on them, and sendRaw is
 * the single way out. Handling a line can end a connection, so the methods look a socket up again
 * in the list and pass false upwards once it is gone. Changes arm a single-shot timer whose
 * timeout sends one snapshot to all.
 */
#include "services/kds/kds_screen_host.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/kitchen/display/kds_screen_link.h"

#include <QTcpSocket>

#include <exception>

namespace venquil {

// One attached connection. The socket pointer turns null when the listener deletes the socket, and
// the framer keeps this connection's unfinished line between reads.
struct KdsScreenHost::Screen {
    QPointer<QTcpSocket> socket;
    QString peer;
    QString name;
    KdsLineFramer framer;

    QString label() const { return name.isEmpty() ? peer : name; }
};

namespace kds_screen_host_detail {

// The line as a JSON object; none for anything else (also text nested too deeply).
std::optional<Json> readLinkLine(const QString& line) {
    const Json value = parsePeerJson(line.trimmed());
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

// A key that is missing or not a string gives none, which is kept apart from an empty string.
std::optional<QString> helloKey(const Json& hello) {
    const auto it = hello.find("linkKey");
    if (it == hello.end() || !it->is_string())
        return std::nullopt;
    return it->get<QString>();
}

} // namespace kds_screen_host_detail

KdsScreenHost::KdsScreenHost(OrdersProvider orders, ConfigProvider config, ActionHandler onAction,
                             LogFunction log, LinkKeyProvider linkKey, KdsScreenHostOptions options,
                             QObject* parent)
    : QObject(parent), _orders(std::move(orders)), _config(std::move(config)), _onAction(std::move(onAction)),
      _log(std::move(log)), _linkKey(std::move(linkKey)), _options(options) {
    _snapshotTimer.setSingleShot(true);
    _snapshotTimer.setInterval(_options.snapshotDelay);
    connect(&_snapshotTimer, &QTimer::timeout, this, &KdsScreenHost::sendSnapshots);
}

KdsScreenHost::~KdsScreenHost() {
    dispose();
}

void KdsScreenHost::log(const QString& message) const {
    const QString line = QStringLiteral("[KdsSchermHost] ") + message;
    if (_log)
        _log(line);
    else
        vlog(line);
}

// The returned pointer is valid only until _screens loses that entry, so callers search again
// after anything that may drop a screen.
KdsScreenHost::Screen* KdsScreenHost::find(QTcpSocket* socket) {
    for (const auto& screen : _screens) {
        if (screen->socket == socket)
            return screen.get();
    }
    return nullptr;
}

void KdsScreenHost::drop(QTcpSocket* socket) {
    // The entry goes first, so an onDone caused by the abort finds nothing and logs no second
    // disconnect.
    QPointer<QTcpSocket> guard(socket);
    std::erase_if(_screens, [socket](const auto& screen) { return screen->socket == socket; });
    // Last: the listener may delete the socket while it is told of the end.
    if (guard)
        guard->abort();
}

void KdsScreenHost::attach(QTcpSocket* socket, const QString& firstLine, const QByteArray& rest,
                           const QString& peer) {
    if (_disposed || !socket) {
        if (socket)
            socket->abort();
        return;
    }
    const auto hello = kds_screen_host_detail::readLinkLine(firstLine);
    const QString expected = _linkKey ? _linkKey() : QString();
    if (!hello || !kdsScreenLinkKeyMatches(expected, kds_screen_host_detail::helloKey(*hello))) {
        // The key itself is never logged.
        this->log(QStringLiteral("Scherm van %1 geweigerd: koppelsleutel ontbreekt of klopt niet").arg(peer));
        socket->abort();
        return;
    }
    auto screen = std::make_unique<Screen>(Screen{socket, peer, {}, KdsLineFramer(_options.maxLineBytes)});
    // Registered before the first line is handled, because handleLine and feed look the screen up
    // by its socket. The hello then runs through handleLine like any other line, which fills in
    // the name used in the log below.
    _screens.push_back(std::move(screen));
    if (!handleLine(socket, firstLine) || !feed(socket, rest))
        return;
    Screen* attached = find(socket);
    if (!attached)
        return;
    this->log(
        QStringLiteral("Scherm verbonden: %1 (%2 scherm(en))").arg(attached->label()).arg(_screens.size()));
    sendRaw(socket, snapshotLine());
}

void KdsScreenHost::onData(QTcpSocket* socket, const QByteArray& bytes) {
    if (find(socket))
        feed(socket, bytes);
}

void KdsScreenHost::onDone(QTcpSocket* socket) {
    Screen* screen = find(socket);
    if (!screen)
        return;
    // Copied before the erase, which destroys the screen.
    const QString label = screen->label();
    std::erase_if(_screens, [socket](const auto& s) { return s->socket == socket; });
    this->log(QStringLiteral("Scherm losgekoppeld: ") + label);
}

bool KdsScreenHost::feed(QTcpSocket* socket, const QByteArray& bytes) {
    Screen* screen = find(socket);
    if (!screen)
        return false;
    // The result is a local value, so the loop can go on reading it while handleLine changes the
    // list. Lines completed before an overflow are still handled; only then is the connection
    // dropped.
    const auto framed = screen->framer.feed(bytes);
    for (const auto& line : framed.lines) {
        if (!handleLine(socket, line))
            return false;
    }
    if (framed.overflow) {
        Screen* still = find(socket);
        this->log(QStringLiteral("Regel van %1 groter dan %2 bytes — verbinding verbroken")
                      .arg(still ? still->label() : QString())
                      .arg(_options.maxLineBytes));
        drop(socket);
        return false;
    }
    return true;
}

bool KdsScreenHost::handleLine(QTcpSocket* socket, const QString& line) {
    Screen* screen = find(socket);
    if (!screen)
        return false;
    const auto message = kds_screen_host_detail::readLinkLine(line);
    // A line that is no JSON object, or has no text type, is skipped and the connection stays.
    if (!message)
        return true;
    const auto type = message->find("type");
    if (type == message->end() || !type->is_string())
        return true;
    const std::string kind = type->get<std::string>();
    if (kind == "hello") {
        const auto name = message->find("name");
        screen->name =
            name != message->end() && name->is_string() ? name->get<QString>().trimmed() : QString();
    } else if (kind == "action") {
        // A copy made before the handler runs, so the log lines below don't depend on the screen
        // still existing. An unnamed screen with peer "p1" acts as "scherm-p1".
        const QString actor =
            screen->name.isEmpty() ? QStringLiteral("scherm-") + screen->peer : screen->name;
        if (_onAction) {
            try {
                _onAction(*message, actor);
            } catch (const std::exception& error) {
                this->log(
                    QStringLiteral("Actie van %1 mislukt: %2").arg(actor, QString::fromUtf8(error.what())));
            } catch (...) {
                this->log(QStringLiteral("Actie van %1 mislukt: onbekende fout").arg(actor));
            }
        }
        // Also after a failed action, so the screens are shown the actual state again.
        notifyChanged();
    } else if (kind == "ping") {
        return sendRaw(socket, encodeJsonLine(Json{{"type", "pong"}}));
    }
    // The action handler may have ended this connection, so the answer comes from a new lookup.
    return find(socket) != nullptr;
}

bool KdsScreenHost::sendRaw(QTcpSocket* socket, const QByteArray& line) {
    Screen* screen = find(socket);
    if (!screen || !screen->socket)
        return false;
    // A write that takes fewer bytes than the line counts as failed, as half a line would spoil
    // the next one.
    if (screen->socket->write(line) == line.size())
        return true;
    this->log(
        QStringLiteral("Versturen naar %1 mislukt: %2").arg(screen->peer, screen->socket->errorString()));
    // After the log line, because this destroys the screen that line reads.
    drop(socket);
    return false;
}

QByteArray KdsScreenHost::snapshotLine() const {
    const std::vector<KitchenOrder> orders = _orders ? _orders() : std::vector<KitchenOrder>();
    return encodeJsonLine(kdsSnapshotMessage(orders, _config ? _config() : KdsRoutingConfig()));
}

void KdsScreenHost::notifyChanged() {
    // A running timer is not restarted. With a delay of 120 ms, changes at 0 and 100 ms both go
    // out at 120 ms, and a steady stream of changes can't postpone the snapshot.
    if (_disposed || _screens.empty() || _snapshotTimer.isActive())
        return;
    _snapshotTimer.start();
}

void KdsScreenHost::sendSnapshots() {
    if (_disposed || _screens.empty())
        return;
    const QByteArray line = snapshotLine();
    // The sockets are copied first, because sendRaw can remove a screen from _screens during the
    // loop. The line is encoded once for all of them.
    std::vector<QPointer<QTcpSocket>> sockets;
    for (const auto& screen : _screens)
        sockets.push_back(screen->socket);
    for (const auto& socket : sockets) {
        if (socket)
            sendRaw(socket, line);
    }
}

void KdsScreenHost::dispose() {
    if (_disposed)
        return;
    _disposed = true;
    _snapshotTimer.stop();
    std::vector<QPointer<QTcpSocket>> sockets;
    for (const auto& screen : _screens)
        sockets.push_back(screen->socket);
    // Cleared before the aborts, so signals they cause find no screen and log nothing.
    _screens.clear();
    for (const auto& socket : sockets) {
        if (socket)
            socket->abort();
    }
}

} // namespace venquil
