#pragma once

// A stand-in for a card terminal speaking OPI: a TCP server on 127.0.0.1 at a free port (the payment port)
// that reads each framed request and plays a script: device requests sent to the register's listen port (one
// connection each, every answer awaited), raw frames on the payment connection, then an answer, silence or a
// hang-up. Frames are a 4-byte big-endian length and UTF-8 XML, as on a real terminal. Runs on the test's
// event loop.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QTcpSocket;

namespace venquil::testing {

struct FakeOpiReceipt {
    QString authCode;
    QString terminalId;
    QString cardType;
    QString maskedPan;
    QStringList customerLines;
    QStringList merchantLines;
};

// A device request the terminal sends to the register: "CashierDisplay", "Printer", "JournalPrinter", …
struct FakeOpiDeviceRequest {
    QString target;
    QStringList lines;
    QString requestId;
};

struct FakeOpiScript {
    enum class Outcome {
        answer,        // a CardServiceResponse with overallResult (and the receipt, when there is one)
        neverAnswer,   // keep the connection open and say nothing
        dropConnection // close the payment connection without a response
    };
    enum class Delivery {
        separate,    // every frame in a write of its own
        splitLength, // the answer's length field in two writes, a moment apart
        coalesced    // the channel-0 frames and the answer in one write
    };

    Outcome outcome = Outcome::answer;
    QString overallResult = QStringLiteral("Success");
    std::optional<FakeOpiReceipt> receipt;
    std::vector<FakeOpiDeviceRequest> deviceRequests; // to the register's listen port, before the outcome
    QList<QByteArray> channelZeroTexts;               // framed as they are, on the payment connection first
    Delivery delivery = Delivery::separate;

    static FakeOpiScript approve(FakeOpiReceipt receipt);
    static FakeOpiScript decline();
    static FakeOpiScript neverAnswer();
    static FakeOpiScript dropConnection();
};

struct FakeOpiReceivedRequest {
    QString kind; // RequestType attribute, else the root element's name ("RepeatLastMessage")
    QString requestId;
    QString workstationId;
    QString xml;
};

class FakeOpiTerminal : public QObject {
    Q_OBJECT
public:
    explicit FakeOpiTerminal(QObject* parent = nullptr);
    ~FakeOpiTerminal() override;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return _server.serverPort(); }

    // The script of requests of this kind ("CardPayment", "AbortRequest", "TicketReprint",
    // "RepeatLastMessage"); kinds without one are never answered.
    void setScript(const QString& kind, FakeOpiScript script) { _scripts.insert(kind, std::move(script)); }
    void setPaymentScript(FakeOpiScript script) {
        setScript(QStringLiteral("CardPayment"), std::move(script));
    }
    // Where the register listens for device requests.
    void setRegisterPort(quint16 port) { _registerPort = port; }

    const std::vector<FakeOpiReceivedRequest>& requests() const { return _requests; }
    // The register's answers to the device requests, in order ("" when a connection got none).
    const QStringList& deviceResponses() const { return _deviceResponses; }
    // Payment connections the register has closed.
    int closedByRegister() const { return _closedByRegister; }

    // Sends one device request to the register's listen port now, on a connection of its own (as during a
    // payment); the register's answer is added to deviceResponses().
    void sendDeviceRequest(const FakeOpiDeviceRequest& request);
    // Answers every request left unanswered so far (Outcome::neverAnswer) on its own connection with the
    // response the script describes; returns how many were answered.
    int answerHeldRequests(const FakeOpiScript& script);

    // Runs the event loop until the condition holds or the time is up.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

    static QByteArray frame(const QByteArray& text);
    static QString deviceRequestXml(const FakeOpiDeviceRequest& request);
    static QString responseXml(const FakeOpiReceivedRequest& request, const FakeOpiScript& script);

private:
    void onNewConnection();
    void onRequest(QTcpSocket* socket, const QByteArray& text);
    void sendDeviceRequests(QPointer<QTcpSocket> payment, FakeOpiReceivedRequest request,
                            FakeOpiScript script, std::size_t index);
    void finish(QPointer<QTcpSocket> payment, const FakeOpiReceivedRequest& request,
                const FakeOpiScript& script);

    QTcpServer _server;
    QMap<QString, FakeOpiScript> _scripts;
    quint16 _registerPort = 0;
    std::vector<FakeOpiReceivedRequest> _requests;
    QStringList _deviceResponses;
    QMap<QTcpSocket*, QByteArray> _buffers;
    int _closedByRegister = 0;
    std::vector<std::pair<QPointer<QTcpSocket>, FakeOpiReceivedRequest>> _held;
};

} // namespace venquil::testing
