#pragma once

// The kitchen ticket sender over TCP. The socket lives on this object's (event loop) thread; a database
// job calling send() waits for the outcome, the event loop never does.

#include "core/printing/kds_ticket_sender.h"
#include "services/runtime/network_cut.h"

#include <QObject>

#include <atomic>
#include <chrono>

namespace venquil {

class TcpKdsTicketSender : public QObject, public KdsTicketSender {
    Q_OBJECT
public:
    explicit TcpKdsTicketSender(std::chrono::milliseconds connectTimeout = std::chrono::seconds(3),
                                std::chrono::milliseconds writeTimeout = std::chrono::seconds(5),
                                QObject* parent = nullptr);

    // Connects (within the connect time-out), writes the bytes, flushes and closes; reads nothing back.
    // Call from another thread than this object's: on its own thread it refuses rather than block.
    std::optional<QString> send(const QString& host, qint64 port, const QByteArray& bytes) override;

    // Ends the sends under way at once with "kds.send_failed: cut at close" and refuses later ones: a close
    // does not wait on a silent kitchen screen. On this object's thread.
    void cutNetworkWaits();

private:
    struct Exchange;
    void start(const std::shared_ptr<Exchange>& exchange);

    std::chrono::milliseconds _connectTimeout;
    std::chrono::milliseconds _writeTimeout;
    NetworkCut _cut;
    std::atomic<bool> _isCut = false;
};

} // namespace venquil
