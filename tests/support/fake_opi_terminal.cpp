/*
 * Plays the terminal's side of an exchange of XML texts, each sent behind a length field. Frames
 * from the register are cut out of a buffer per connection, recorded, and matched by kind to a
 * script. The script's device requests then run one after another, each over its own connection to
 * the register, before finish() sends the outcome on the payment connection. Steps are driven by
 * socket signals and timers, so the event loop must run, and state is handed on by value. Requests
 * left unanswered wait in _held for answerHeldRequests().
 */
#include "support/fake_opi_terminal.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>

#include <memory>

namespace venquil::testing {

namespace {

const QString kNamespace = QStringLiteral("http://www.nrf-arts.org/IXRetail/namespace");
const QString kWorkstation = QStringLiteral("FAKE-TERMINAL");

// A whole frame off the front of the buffer, when there is one.
std::optional<QByteArray> takeFrame(QByteArray& buffer) {
    if (buffer.size() < 4)
        return std::nullopt;
    // The length is big-endian and does not count its own four bytes: 00 00 00 05 is followed by
    // five bytes of text, and nine bytes leave the buffer.
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    // An incomplete frame stays in the buffer untouched until more bytes arrive.
    if (buffer.size() - 4 < qsizetype(length))
        return std::nullopt;
    QByteArray text = buffer.mid(4, qsizetype(length));
    buffer.remove(0, 4 + qsizetype(length));
    return text;
}

// Reads just the root element. Text that is not XML still gives a request, with its text kept and
// the other fields empty.
FakeOpiReceivedRequest describe(const QByteArray& text) {
    FakeOpiReceivedRequest request;
    request.xml = QString::fromUtf8(text);
    QXmlStreamReader reader(text);
    // Steps over the XML declaration and comments; on malformed input the reader reports its end,
    // which stops the loop.
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    if (reader.isStartElement()) {
        const auto attributes = reader.attributes();
        // The kind is the "RequestType" attribute, or the root element's name when there is none.
        // It is also the key under which a script is looked up.
        request.kind = attributes.hasAttribute(QStringLiteral("RequestType"))
                           ? attributes.value(QStringLiteral("RequestType")).toString()
                           : reader.name().toString();
        request.requestId = attributes.value(QStringLiteral("RequestID")).toString();
        request.workstationId = attributes.value(QStringLiteral("WorkstationID")).toString();
    }
    return request;
}

} // namespace

FakeOpiScript FakeOpiScript::approve(FakeOpiReceipt receipt) {
    FakeOpiScript script;
    script.receipt = std::move(receipt);
    return script;
}

FakeOpiScript FakeOpiScript::decline() {
    FakeOpiScript script;
    script.overallResult = QStringLiteral("Failure");
    return script;
}

FakeOpiScript FakeOpiScript::neverAnswer() {
    FakeOpiScript script;
    script.outcome = Outcome::neverAnswer;
    return script;
}

FakeOpiScript FakeOpiScript::dropConnection() {
    FakeOpiScript script;
    script.outcome = Outcome::dropConnection;
    return script;
}

FakeOpiTerminal::FakeOpiTerminal(QObject* parent) : QObject(parent) {
    connect(&_server, &QTcpServer::newConnection, this, &FakeOpiTerminal::onNewConnection);
    if (!_server.listen(QHostAddress::LocalHost, 0))
        qFatal("FakeOpiTerminal: cannot listen on 127.0.0.1");
}

FakeOpiTerminal::~FakeOpiTerminal() {
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        // Aborting can report a disconnect, whose handler would change the members during
        // destruction, so the handlers go first.
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
    }
    _server.close();
}

// A text of 300 bytes gets the prefix 00 00 01 2C.
QByteArray FakeOpiTerminal::frame(const QByteArray& text) {
    QByteArray framed(4, '\0');
    qToBigEndian<quint32>(quint32(text.size()), framed.data());
    return framed + text;
}

QString FakeOpiTerminal::deviceRequestXml(const FakeOpiDeviceRequest& request) {
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("DeviceRequest"));
    writer.writeAttribute(QStringLiteral("RequestType"), QStringLiteral("Output"));
    writer.writeAttribute(QStringLiteral("WorkstationID"), kWorkstation);
    writer.writeAttribute(QStringLiteral("RequestID"), request.requestId);
    writer.writeAttribute(QStringLiteral("xmlns"), kNamespace);
    writer.writeStartElement(QStringLiteral("Output"));
    writer.writeAttribute(QStringLiteral("OutDeviceTarget"), request.target);
    for (const QString& line : request.lines)
        writer.writeTextElement(QStringLiteral("TextLine"), line);
    writer.writeEndElement();
    writer.writeEndElement();
    return xml;
}

// Repeats the ids of the request, so the register can match the answer to what it asked.
QString FakeOpiTerminal::responseXml(const FakeOpiReceivedRequest& request, const FakeOpiScript& script) {
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("CardServiceResponse"));
    writer.writeAttribute(QStringLiteral("RequestType"), request.kind);
    writer.writeAttribute(QStringLiteral("WorkstationID"), request.workstationId);
    writer.writeAttribute(QStringLiteral("RequestID"), request.requestId);
    writer.writeAttribute(QStringLiteral("OverallResult"), script.overallResult);
    writer.writeAttribute(QStringLiteral("xmlns"), kNamespace);
    // Without a receipt the answer is the root element with its attributes and nothing inside.
    if (const auto& receipt = script.receipt) {
        // Attributes written after an empty element still belong to it, until the next element
        // starts.
        writer.writeEmptyElement(QStringLiteral("Terminal"));
        writer.writeAttribute(QStringLiteral("TerminalID"), receipt->terminalId);
        writer.writeStartElement(QStringLiteral("Tender"));
        writer.writeEmptyElement(QStringLiteral("Authorisation"));
        writer.writeAttribute(QStringLiteral("ApprovalCode"), receipt->authCode);
        writer.writeAttribute(QStringLiteral("CardCircuit"), receipt->cardType);
        writer.writeAttribute(QStringLiteral("MaskedCardNumber"), receipt->maskedPan);
        writer.writeEndElement();
        const auto printData = [&writer](const QString& printer, const QStringList& lines) {
            // A receipt without lines is left out altogether instead of being sent as an empty
            // element.
            if (lines.isEmpty())
                return;
            writer.writeStartElement(QStringLiteral("PrintData"));
            writer.writeAttribute(QStringLiteral("PrinterName"), printer);
            for (const QString& line : lines)
                writer.writeTextElement(QStringLiteral("PrintLine"), line);
            writer.writeEndElement();
        };
        printData(QStringLiteral("CustomerReceipt"), receipt->customerLines);
        printData(QStringLiteral("MerchantReceipt"), receipt->merchantLines);
    }
    writer.writeEndElement();
    return xml;
}

void FakeOpiTerminal::onNewConnection() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        _buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // One read can hold part of a frame or several frames, so bytes are collected first
            // and then all complete frames are handled.
            _buffers[socket] += socket->readAll();
            // Handling a request may close the connection, which drops its buffer.
            while (_buffers.contains(socket)) {
                const auto text = takeFrame(_buffers[socket]);
                if (!text)
                    break;
                onRequest(socket, *text);
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            ++_closedByRegister;
            _buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeOpiTerminal::onRequest(QTcpSocket* socket, const QByteArray& text) {
    FakeOpiReceivedRequest request = describe(text);
    // Recorded before the script lookup, so a request of a kind without a script is still seen,
    // though it gets no reply.
    _requests.push_back(request);
    const auto script = _scripts.constFind(request.kind);
    if (script == _scripts.constEnd())
        return;
    sendDeviceRequests(socket, request, *script, 0);
}

// Handles the device request at this index and calls itself with the next index when that one is
// over; past the last it goes to finish(). The arguments are copies because the later steps run
// from signals, after the caller has returned.
void FakeOpiTerminal::sendDeviceRequests(QPointer<QTcpSocket> payment, FakeOpiReceivedRequest request,
                                         FakeOpiScript script, std::size_t index) {
    if (index >= script.deviceRequests.size()) {
        finish(payment, request, script);
        return;
    }
    // One connection per device request; the next goes out once this one is answered or has failed.
    auto* device = new QTcpSocket(this);
    // As a child of the socket, the timer goes away with it.
    auto* guard = new QTimer(device);
    // Shared because the handlers are copied into the connections and must all see the same buffer
    // and flag.
    auto buffer = std::make_shared<QByteArray>();
    auto done = std::make_shared<bool>(false);
    const auto next = [this, payment, request, script, index, device, done](const QString& answer) {
        // An answer, a socket error and the time-out can each end this step. The first one wins;
        // without the flag a second would start the following request twice.
        if (std::exchange(*done, true))
            return;
        // A failed or unanswered request adds an empty text, so the list keeps one entry for each
        // request.
        _deviceResponses << answer;
        // Cut off before the abort, so that closing the socket does not call back into these
        // handlers.
        QObject::disconnect(device, nullptr, this, nullptr);
        device->abort();
        device->deleteLater();
        sendDeviceRequests(payment, request, script, index + 1);
    };
    connect(device, &QTcpSocket::connected, this, [device, script, index] {
        device->write(frame(deviceRequestXml(script.deviceRequests[index]).toUtf8()));
    });
    connect(device, &QTcpSocket::readyRead, this, [device, buffer, next] {
        *buffer += device->readAll();
        if (const auto text = takeFrame(*buffer))
            next(QString::fromUtf8(*text));
    });
    connect(device, &QTcpSocket::errorOccurred, this, [next] { next(QString()); });
    connect(guard, &QTimer::timeout, this, [next] { next(QString()); });
    // The five seconds cover connecting and answering together.
    guard->start(5000);
    device->connectToHost(QHostAddress::LocalHost, _registerPort);
}

void FakeOpiTerminal::finish(QPointer<QTcpSocket> payment, const FakeOpiReceivedRequest& request,
                             const FakeOpiScript& script) {
    // The register may have closed the payment connection while the device requests ran.
    if (!payment)
        return;
    QList<QByteArray> frames;
    for (const QByteArray& text : script.channelZeroTexts)
        frames << frame(text);
    switch (script.outcome) {
    case FakeOpiScript::Outcome::neverAnswer:
        // The request is kept for a later answer, but the channel zero frames are still sent
        // below.
        _held.emplace_back(payment, request);
        break;
    case FakeOpiScript::Outcome::dropConnection:
        for (const QByteArray& bytes : frames)
            payment->write(bytes);
        // Closes after the pending bytes are written, so the register gets the frames above before
        // the connection ends.
        payment->disconnectFromHost();
        return;
    case FakeOpiScript::Outcome::answer:
        frames << frame(responseXml(request, script).toUtf8());
        break;
    }
    if (script.delivery == FakeOpiScript::Delivery::coalesced) {
        // A single write, so the register can find several frames in one read.
        payment->write(frames.join());
        return;
    }
    // Only an answer has a response frame at the end of the list; with another outcome the last
    // frame would be a channel zero text, or the list would be empty.
    const bool split = script.delivery == FakeOpiScript::Delivery::splitLength &&
                       script.outcome == FakeOpiScript::Outcome::answer;
    const QByteArray last = split ? frames.takeLast() : QByteArray();
    for (const QByteArray& bytes : frames) {
        payment->write(bytes);
        payment->flush();
    }
    if (!split)
        return;
    // The length field arrives in two reads: two bytes now, the rest a moment later.
    payment->write(last.left(2));
    payment->flush();
    // With a prefix of 00 00 01 2C the register first sees 00 00, which is not yet a usable
    // length. The timer is tied to the socket, so nothing is written once that is gone.
    QTimer::singleShot(50, payment, [payment, rest = last.mid(2)] {
        if (payment)
            payment->write(rest);
    });
}

void FakeOpiTerminal::sendDeviceRequest(const FakeOpiDeviceRequest& request) {
    FakeOpiScript script;
    script.deviceRequests = {request};
    // Without a payment connection nothing follows the device request.
    sendDeviceRequests(nullptr, {}, script, 0);
}

// Gives every held request the same result and returns how many were still connected. Only the
// overall result and the receipt of the script are used; its device requests, channel zero texts
// and delivery play no part.
int FakeOpiTerminal::answerHeldRequests(const FakeOpiScript& script) {
    int answered = 0;
    // The list is emptied first, so a request is answered at most once, and those whose connection
    // is gone are dropped.
    for (const auto& [payment, request] : std::exchange(_held, {})) {
        if (!payment)
            continue;
        payment->write(frame(responseXml(request, script).toUtf8()));
        payment->flush();
        ++answered;
    }
    return answered;
}

// Checks the condition about every 5 ms and once more at the end, so it should be cheap and free
// of side effects. If it already holds, the event loop does not run.
bool FakeOpiTerminal::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return condition();
}

} // namespace venquil::testing
