#pragma once

// The LAN server's network side, on the server's own thread.

#include "core/runtime/owner_guard.h"
#include "services/network/http/lan_http_server.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace venquil {

class LanHttpConnection;

// The server's network side, on its thread: the listener, the open connections, their budgets and the
// strangers' lines. Made on the owner's thread and moved to the server's; every member is used there only.
class LanHttpIo : public QObject {
public:
    // `unprovenKnown`: not proven yet, from an address where a connection proved itself before.
    enum class Budget { stranger, unprovenKnown, trusted, stream };

    explicit LanHttpIo(LanHttpServer& owner);
    ~LanHttpIo() override;

    const LanHttpServer::Options& options() const { return _owner._options; }
    const LanHttpRouter& router() const { return _owner._router; }
    const LanHttpServer::IoGuard& ioGuard() const { return _owner._ioGuard; }
    const LanHttpActivity& activity() const { return *_owner._activity; }
    quint64 generation() const { return _generation; }
    QThreadPool& jsonPool() { return _jsonPool; }
    // Hands work to the owner's thread; it runs there while the server lives, behind the owner's own work.
    template <typename F> void toOwner(F work) const { _toOwner(std::move(work)); }
    // As toOwner, in the order of the owner's own work: a stream opens before the events that follow its
    // head can be sent, and ends before a new one of its device opens.
    template <typename F> void toOwnerInOrder(F work) const { _toOwnerInOrder(std::move(work)); }

    std::optional<QString> listen(const QHostAddress& address, quint16 port);
    // Ends every connection and waits for the body parses under way; the next generation begins.
    quint64 closeAll();

    void writeLog(const QString& line) const;
    // A line of a kind that may come often, summed up per minute by the server (see `writeSummed`).
    void writeSummed(const QString& kind, const QString& line) const;
    // Whether a connection may move into the budget; moves it when so.
    bool moveTo(LanHttpConnection& connection, Budget budget);
    bool isTrusted(const LanHttpConnection& connection) const;
    void forget(LanHttpConnection& connection);
    // Reserves a body's bytes in the total in flight; false when it does not fit.
    bool reserveBody(qint64 bytes);
    void releaseBody(qint64 bytes) { _bodyBytesInFlight -= bytes; }
    void noteBuffered(qint64 delta);
    void noteAnswerBacklog(qint64 bytes);
    // Whether the connection's budget is near its total, so its idle connections go sooner.
    bool nearCap(const LanHttpConnection& connection) const;
    // Whether a stranger's request may be handled now in the line; else the connection waits for
    // `resumeStrangers`.
    bool admitStranger(LanHttpConnection& connection, int line);
    void strangerDone(int line);
    // A connection whose request waited for its turn is gone.
    void forgetWaiting(LanHttpConnection& connection);

private:
    void onNewConnection();
    // Answers a connection over the caps with a short "busy" page that a browser reloads by itself, then
    // closes.
    void answerBusy(QTcpSocket* socket);
    // Makes room in the unproven budget for a new connection from `address` by closing a connection that
    // is not being handled: over the address's own cap one of that address, else one of the address
    // holding most, idle ones first. False when none can go.
    bool makeRoom(const QString& address, Budget budget);
    int countOf(Budget budget) const;
    int strangersFrom(const QString& address) const;
    void resumeStrangers(int line);
    bool takeStrangerToken(int line);
    // Tells the owner how many connections are open and trusted.
    void publishCounts();

    // One strangers' line: requests being handled, those waiting per address with the addresses in turn,
    // and the rate's tokens.
    struct StrangerLine {
        int handling = 0;
        std::map<QString, std::deque<LanHttpConnection*>> waiting;
        std::deque<QString> turns;
        double tokens = 0;
        QElapsedTimer refill;
        QTimer* timer = nullptr;
        bool empty() const { return turns.empty(); }
        LanHttpConnection* takeNext();
        void push(const QString& address, LanHttpConnection* connection);
        void remove(LanHttpConnection* connection);
        void clear() {
            waiting.clear();
            turns.clear();
        }
    };
    static constexpr int kLines = 2;
    StrangerLine _lines[kLines];

    LanHttpServer& _owner; // outlives this; only its constant parts, its lock and its counts are read here
    OwnerPost<LanHttpServer> _toOwner;
    OwnerPost<LanHttpServer> _toOwnerInOrder;
    QTcpServer* _server = nullptr;
    QThreadPool _jsonPool;
    std::map<LanHttpConnection*, std::pair<Budget, QString>> _connections; // budget and peer address
    quint64 _generation = 0;
    quint64 _nextSerial = 0;
    qint64 _bodyBytesInFlight = 0;
    qint64 _bufferedBytes = 0;
    // Connections over the caps being answered "busy"; shared with their sockets' handlers.
    std::shared_ptr<int> _answeringBusy = std::make_shared<int>(0);
};

} // namespace venquil
