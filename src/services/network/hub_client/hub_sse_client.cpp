/*
 * Holds one event stream to the hub open on a plain TCP socket and hands its events to a callback.
 * A start raises the generation and opens a socket; received bytes pass through the response
 * reader, then through block parsing and the filters on sequence and event id. Failures come
 * together in scheduleReconnect, which drops the socket, reports the reason and arms the wait
 * timer. Handlers carry the generation they were made with and do nothing once a newer loop has
 * begun or the client is stopped.
 */
#include "services/network/hub_client/hub_sse_client.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_request_signature.h"
#include "core/json/peer_json.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace venquil {

HubSseClient::HubSseClient(QString baseUrl, QString deviceId, QString locationId,
                           std::function<void(const HubSseConnectionReport&)> onConnectionChanged,
                           std::function<void(const HubEventEnvelope&)> onEvent, QString tenantId,
                           Options options)
    : _baseUrl(std::move(baseUrl)), _deviceId(std::move(deviceId)), _locationId(std::move(locationId)),
      _tenantId(std::move(tenantId)), _onConnectionChanged(std::move(onConnectionChanged)),
      _onEvent(std::move(onEvent)), _options(std::move(options)) {
    _staleTimer.setSingleShot(true);
    _waitTimer.setSingleShot(true);
    _connectTimer.setSingleShot(true);
}

HubSseClient::~HubSseClient() {
    // Set before the socket goes, so that current() is false for whatever still fires. No report
    // is made from here, unlike in disconnect.
    _stopped = true;
    dropSocket();
}

void HubSseClient::log(const QString& line) const {
    if (_options.log)
        _options.log(line);
    else
        PilotDiag::log(QStringLiteral("net"), line);
}

void HubSseClient::report(bool connected, const QString& reason) {
    if (_onConnectionChanged)
        _onConnectionChanged(HubSseConnectionReport{connected, _reconnectAttempt, reason});
}

void HubSseClient::connect() {
    _stopped = false;
    startLoop();
}

void HubSseClient::disconnect() {
    _stopped = true;
    _staleTimer.stop();
    _waitTimer.stop();
    dropSocket();
    report(false, QStringLiteral("stopped"));
}

void HubSseClient::herverbindNu() {
    // streamOpen is true from the TCP connect on, also while the response head is still awaited.
    // An attempt that has not connected yet is dropped and started afresh.
    if (_stopped || streamOpen())
        return;
    _reconnectAttempt = 0;
    // Without a last attempt the next failure waits its back-off alone, with no rest of the
    // minimum gap added.
    _lastAttemptAt.reset();
    log(QStringLiteral("SSE herverbind-nu: health_ok_stream_dicht"));
    startLoop();
}

void HubSseClient::recordPing() {
    const int gen = _generation;
    _staleTimer.stop();
    // The timer object is reused. Without this, earlier pings would leave their handlers connected
    // and one timeout would run them all.
    QObject::disconnect(&_staleTimer, nullptr, &_context, nullptr);
    QObject::connect(&_staleTimer, &QTimer::timeout, &_context, [this, gen] {
        if (current(gen) && streamOpen())
            scheduleReconnect(gen, QStringLiteral("heartbeat_stale"));
    });
    _staleTimer.start(_options.staleAfter);
}

void HubSseClient::noteHubInstanceId(const QString& instanceId) {
    if (instanceId.isEmpty())
        return;
    // The first id seen is just stored. A reset needs a known id that differs from the new one.
    if (_hubInstanceId && *_hubInstanceId != instanceId) {
        // A new hub instance numbers its events afresh.
        _lastSequence = 0;
        _dedupe.clear();
        log(QStringLiteral("SSE hub instance changed: sequence and dedupe reset"));
    }
    _hubInstanceId = instanceId;
}

void HubSseClient::dropSocket() {
    _connectTimer.stop();
    _reader.reset();
    _opened = false;
    if (_socket) {
        QTcpSocket* socket = _socket;
        // Cleared and disconnected before the abort, because abort emits its signals at once and
        // the handlers would otherwise treat this drop as a failed stream.
        _socket = nullptr;
        QObject::disconnect(socket, nullptr, &_context, nullptr);
        socket->abort();
        // This can run inside a signal of the same socket, so its deletion waits for the event
        // loop.
        socket->deleteLater();
    }
}

void HubSseClient::startLoop() {
    ++_generation;
    _waitTimer.stop();
    dropSocket();
    connectLoop(_generation);
}

// Makes one attempt. The request text is built after connectToHost, which is in time: the connect
// is asynchronous and onConnected sends the text later from the event loop.
void HubSseClient::connectLoop(int gen) {
    if (!current(gen))
        return;
    // Later attempts were already announced by scheduleReconnect with the reason of the failure
    // before them.
    if (_reconnectAttempt == 0)
        report(false, QStringLiteral("sse_connecting"));
    const QUrl url(_baseUrl + QStringLiteral("/hub/v1/events"));
    const QString host = url.host();
    // QUrl gives -1 when the address names no port.
    const int port = url.port() < 1 ? 80 : url.port();
    if (!url.isValid() || host.isEmpty()) {
        scheduleReconnect(gen, QStringLiteral("connect_failed:invalid address"));
        return;
    }
    _socket = new QTcpSocket();
    QTcpSocket* socket = _socket;
    QObject::connect(socket, &QTcpSocket::connected, &_context, [this, gen] { onConnected(gen); });
    QObject::connect(socket, &QTcpSocket::readyRead, &_context, [this, gen] { onBytes(gen); });
    QObject::connect(socket, &QTcpSocket::disconnected, &_context, [this, gen] {
        if (!current(gen))
            return;
        // Bytes that came in just before the close still hold events. Reading them can itself end
        // this attempt, hence the second check.
        onBytes(gen);
        if (!current(gen) || !_socket)
            return;
        log(QStringLiteral("SSE stream_done"));
        endResponse(gen, QStringLiteral("stream_done"));
    });
    QObject::connect(
        socket, &QTcpSocket::errorOccurred, &_context, [this, gen](QAbstractSocket::SocketError e) {
            if (!current(gen) || !_socket)
                return;
            if (e == QAbstractSocket::RemoteHostClosedError)
                return; // handled as the end of the stream
            const QString error = _socket->errorString();
            // No reader means that TCP never connected. With a reader, _opened tells an error
            // before the accepted head from one in the running stream.
            if (!_reader) {
                scheduleReconnect(gen, QStringLiteral("connect_failed:") + error);
                return;
            }
            log(QStringLiteral("SSE stream_error: ") + error);
            endResponse(gen, (_opened ? QStringLiteral("stream_error:") : QStringLiteral("connect_error:")) +
                                 error);
        });
    QObject::disconnect(&_connectTimer, nullptr, &_context, nullptr);
    QObject::connect(&_connectTimer, &QTimer::timeout, &_context, [this, gen] {
        // The reader exists from the TCP connect on, so this limit covers the connecting alone.
        if (current(gen) && _socket && !_reader)
            scheduleReconnect(gen, QStringLiteral("connect_failed:timeout"));
    });
    _connectTimer.start(_options.connectTimeout);
    socket->connectToHost(host, static_cast<quint16>(port));

    // The same text goes into the request line and into the signature, so the query has to be
    // complete before the headers are signed.
    QString target = url.path(QUrl::FullyEncoded);
    QUrlQuery query;
    if (!_options.kdsScreenKey.isEmpty())
        query.addQueryItem(QStringLiteral("kdsScreenKey"),
                           QString::fromLatin1(QUrl::toPercentEncoding(_options.kdsScreenKey)));
    if (_options.withoutPinHashes)
        query.addQueryItem(QStringLiteral("pinHashes"), QStringLiteral("0"));
    if (!query.isEmpty())
        target += QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
    QString request;
    request += QStringLiteral("GET ") + target + QStringLiteral(" HTTP/1.1\r\n");
    request += QStringLiteral("Host: %1:%2\r\n").arg(host).arg(port);
    request += QStringLiteral("Accept: text/event-stream\r\nConnection: close\r\n");
    // Signed with the key of the device secret, like every request to the main register.
    if (!_options.deviceSecret.isEmpty()) {
        for (const auto& [name, value] : hubSignedHeaders(
                 _deviceId, hubSigningKeyOfSecret(_options.deviceSecret), "GET", target.toUtf8(), {},
                 QDateTime::currentDateTimeUtc().addMSecs(_options.clockOffsetMs ? _options.clockOffsetMs()
                                                                                 : 0)))
            request += QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromUtf8(value) +
                       QStringLiteral("\r\n");
    } else {
        request += QStringLiteral("x-device-id: ") + _deviceId + QStringLiteral("\r\n");
    }
    request += QStringLiteral("x-tenant-id: ") + _tenantId + QStringLiteral("\r\n");
    request += QStringLiteral("x-location-id: ") + _locationId + QStringLiteral("\r\n");
    // Tells the hub the last event id received, as server-sent events provide for a resumed
    // stream.
    if (_lastEventId)
        request += QStringLiteral("Last-Event-ID: ") + *_lastEventId + QStringLiteral("\r\n");
    request += QStringLiteral("\r\n");
    // Kept on the socket, so the text goes away together with the attempt it belongs to.
    socket->setProperty("venquilRequest", request.toUtf8());
}

void HubSseClient::onConnected(int gen) {
    if (!current(gen) || !_socket)
        return;
    _connectTimer.stop();
    _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Creating the reader is what makes streamOpen true.
    _reader = std::make_unique<HubSseResponseReader>(_options.maxHeadBytes, _options.maxEventBytes);
    _socket->write(_socket->property("venquilRequest").toByteArray());
}

void HubSseClient::onBytes(int gen) {
    // The conditions are tested again for each piece, since handling one can drop the socket or
    // start a newer loop.
    while (current(gen) && _socket && _reader && _socket->bytesAvailable() > 0) {
        const QByteArray bytes = _socket->read(64 * 1024);
        HubSseResponseReader::Step step = _reader->feed(bytes);
        switch (step.outcome) {
        case HubSseResponseReader::Outcome::refused:
            // The status is read into the reason first, because endResponse destroys the reader.
            endResponse(gen, QStringLiteral("status_%1").arg(_reader->status()));
            return;
        case HubSseResponseReader::Outcome::overflow:
            log(QStringLiteral("SSE buffer over %1 bytes: stream closed").arg(_options.maxEventBytes));
            endResponse(gen, QStringLiteral("stream_error:buffer_overflow"));
            return;
        case HubSseResponseReader::Outcome::opened:
            _opened = true;
            // The count goes back to 0 on an accepted head, not on the TCP connect, so a hub that
            // connects but refuses still meets a growing attempt count.
            _reconnectAttempt = 0;
            report(true, QStringLiteral("sse_open"));
            recordPing();
            break;
        case HubSseResponseReader::Outcome::pending:
            break;
        }
        for (const QString& block : step.blocks) {
            handleBlock(block);
            // The event callback may have called disconnect or started a new loop; the remaining
            // blocks then belong to a stream that is gone.
            if (!current(gen) || !_socket)
                return;
        }
    }
}

// Turns one block into at most one event. The event id is kept even when the data proves
// unreadable, so a reconnect does not ask for that block again.
void HubSseClient::handleBlock(const QString& text) {
    const std::optional<HubSseBlock> block = parseHubSseBlock(text);
    if (!block)
        return;
    if (block->id)
        _lastEventId = *block->id;
    const Json json = parsePeerJson(block->data);
    std::optional<HubEventEnvelope> envelope =
        hubEventEnvelopeFromJson(json, QDateTime::currentDateTimeUtc());
    if (!envelope)
        return;
    const QString type = block->event.value_or(envelope->eventType);
    // Returns before the sequence and duplicate filters, so a ping cannot use up a sequence
    // number.
    if (type == QLatin1String("hub.ping")) {
        recordPing();
        return;
    }
    // Comes before the sequence check: with _lastSequence at 500, the new instance's event 1 would
    // otherwise be dropped as old. The event itself goes on to the callback.
    if (type == QLatin1String("hub.restarted")) {
        const auto instance = envelope->payload.find("hubInstanceId");
        if (instance != envelope->payload.end() && instance->is_string())
            noteHubInstanceId(QString::fromStdString(instance->get<std::string>()));
    }
    const auto sequence = envelope->payload.find("sequence");
    // An event without a sequence passes. After 7, events 6 and 7 are dropped and 9 is accepted; a
    // gap is no error. A sequence that is no integer drops the event.
    if (sequence != envelope->payload.end()) {
        if (!sequence->is_number_integer())
            return;
        const qint64 value = sequence->get<qint64>();
        if (value <= _lastSequence)
            return;
        _lastSequence = value;
    }
    if (!_dedupe.shouldProcess(envelope->eventId))
        return;
    // The stream's own event name wins over the type inside the data, so the callback sees the
    // name under which the hub sent it.
    if (block->event && *block->event != envelope->eventType) {
        HubEventEnvelope renamed;
        renamed.eventId = envelope->eventId;
        renamed.protocolVersion = envelope->protocolVersion;
        renamed.sourceDeviceId = envelope->sourceDeviceId;
        renamed.eventType = *block->event;
        renamed.occurredAt = envelope->occurredAt;
        renamed.payload = envelope->payload;
        envelope = std::move(renamed);
    }
    if (_onEvent)
        _onEvent(*envelope);
}

void HubSseClient::endResponse(int gen, const QString& reason) {
    if (!current(gen))
        return;
    scheduleReconnect(gen, reason);
}

void HubSseClient::scheduleReconnect(int gen, const QString& reason) {
    if (!current(gen))
        return;
    _staleTimer.stop();
    // Dropped before the report, so the callback already finds streamOpen false. The report
    // carries the attempt count from before this failure; waitForNextAttempt raises it.
    dropSocket();
    report(false, reason);
    waitForNextAttempt(gen);
}

void HubSseClient::waitForNextAttempt(int gen) {
    // The rest of the minimum gap is added to the back-off. With a gap of 2000 ms, the last
    // scheduling 500 ms ago and a back-off of 1000 ms, the wait is 1500 + 1000 = 2500 ms.
    qint64 gapRest = 0;
    const qint64 minGap = _options.minReconnectGap.count();
    if (_lastAttemptAt && _lastAttemptAt->elapsed() < minGap)
        gapRest = minGap - _lastAttemptAt->elapsed();
    QElapsedTimer started;
    started.start();
    // Marks the moment of scheduling, not that of the connect which follows after the wait.
    _lastAttemptAt = started;
    ++_reconnectAttempt;
    const qint64 wait = gapRest + _options.backoffForAttempt(_reconnectAttempt);
    QObject::disconnect(&_waitTimer, nullptr, &_context, nullptr);
    QObject::connect(&_waitTimer, &QTimer::timeout, &_context, [this, gen] {
        if (current(gen))
            connectLoop(gen);
    });
    _waitTimer.start(std::chrono::milliseconds(wait));
}

} // namespace venquil
