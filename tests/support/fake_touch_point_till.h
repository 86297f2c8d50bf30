#pragma once

// A stand-in for a TouchPoint till's socket interface: a TCP server on 127.0.0.1 at a free port that answers
// the identify, product group and program data requests line by line, as scripted by the test. Runs on the
// test's event loop.

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

#include <optional>

namespace venquil::testing {

class FakeTouchPointTill : public QObject {
    Q_OBJECT
public:
    explicit FakeTouchPointTill(QByteArray socketcode, QObject* parent = nullptr);

    quint16 port() const { return _server.serverPort(); }

    // Answers; nothing means the till stays silent on that request.
    std::optional<QByteArray> identifyAnswer = QByteArray("<RESPONSE>OK</RESPONSE>");
    std::optional<QByteArray> productGroupsAnswer = QByteArray("<PRODUCTGROUPS/>");
    std::optional<QByteArray> programDataAnswer = QByteArray("<PROGRAMDATA/>");
    // Each answer is sent in this many pieces, one per event-loop turn with a short pause between.
    int chunks = 1;

    // Every byte the till received, over all connections.
    const QByteArray& received() const { return _received; }

private:
    void onNewConnection();
    void answerLine(class QTcpSocket* socket, const QByteArray& line);
    void send(class QTcpSocket* socket, const QByteArray& answer);

    QByteArray _socketcode;
    QTcpServer _server;
    QByteArray _received;
};

} // namespace venquil::testing
