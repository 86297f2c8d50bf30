#pragma once

// The OPI exchanges between the register and one card terminal over TCP. For each request the register
// connects to the terminal's payment port (channel 0) and reads the answer there; while a payment or ticket
// reprint runs, the terminal connects to the register's listen port (channel 1) with device requests (cashier
// display texts, ticket lines, electronic journal data), which are answered at once. A client is built over
// one terminal configuration for one exchange and keeps no connection between exchanges. Everything runs on
// the event loop of the client's thread.

#include "core/integrations/opi/opi_messages.h"
#include "services/payments/ccv_its_config.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

namespace venquil {

// The client's error: a Dutch message and optionally the underlying error.
class CcvItsConnectionException : public std::runtime_error {
public:
    explicit CcvItsConnectionException(const QString& message, std::optional<QString> cause = std::nullopt);

    const QString& message() const { return _message; }
    const std::optional<QString>& cause() const { return _cause; }
    // "CcvItsConnectionException: " + message, then " (" + cause + ")" with a cause.
    QString toString() const;

private:
    QString _message;
    std::optional<QString> _cause;
};

struct CcvItsOpiTimings {
    std::chrono::milliseconds connect{5000};            // every connection to the terminal
    std::chrono::milliseconds t2{50000};                // silence on channel 0 while awaiting the response
    std::chrono::milliseconds payment{300000};          // whole wait for a card payment's response
    std::chrono::milliseconds abort{10000};             // wait for the answer to an abort
    std::chrono::milliseconds repeatLastMessage{30000}; // wait for the answer to a repeat request
    std::chrono::milliseconds reprint{60000};           // wait for the answer to a ticket reprint
};

struct CcvItsOpiClientOptions {
    CcvItsOpiTimings timings;
    // Where the device-request listener binds: every IPv4 address of the register.
    QHostAddress listenAddress = QHostAddress(QHostAddress::AnyIPv4);
};

class CcvItsOpiClient : public QObject {
    Q_OBJECT
public:
    using DeviceRequestHandler = std::function<void(const OpiDeviceRequest&)>;

    explicit CcvItsOpiClient(CcvItsConfig config, CcvItsOpiClientOptions options = {},
                             QObject* parent = nullptr);
    ~CcvItsOpiClient() override;

    const CcvItsConfig& config() const { return _config; }

    // A card payment: opens the listener, connects, sends the request and serves the terminal's device
    // requests (onDeviceRequest sees each one before it is answered) until the CardServiceResponse arrives.
    // Fails with CcvItsConnectionException when the terminal is unreachable, falls silent (T2), does not
    // answer within the payment limit or closes the connection first. Listener and connection are closed
    // whatever the outcome.
    QCoro::Task<OpiCardServiceResponse> sendCardServiceRequest(OpiCardServiceRequest request,
                                                               DeviceRequestHandler onDeviceRequest = {});
    // Aborts the payment with this idempotency key on a connection of its own; every error is swallowed.
    QCoro::Task<> sendAbortRequest(QString requestId, QString workStationId);
    // The terminal's last response again; none on any error, at the time limit or after `stop`.
    QCoro::Task<std::optional<OpiCardServiceResponse>> repeatLastMessage();
    // Ends a running `repeatLastMessage` at once (its connection is closed, it answers none), and any later
    // one before it connects. The other exchanges are not affected.
    void stop();
    // Asks the terminal to send its last ticket again and collects the print lines of its printer device
    // requests, in arrival order. Only a failed connect (or listener) fails the call; every other failure
    // ends the wait with the lines collected so far.
    QCoro::Task<QStringList> sendTicketReprint(QString requestId);

Q_SIGNALS:
    // The device-request listener is open on this port (useful when the configured port is 0).
    void listenerOpened(quint16 port);
    // `stop` was called.
    void stopping();

private:
    CcvItsConnectionException communicationError(const QString& cause) const;

    CcvItsConfig _config;
    CcvItsOpiClientOptions _options;
    bool _stopped = false;
};

} // namespace venquil
