/*
 * Reads a hub's server-sent event stream from raw response bytes up to typed event envelopes.
 * HubSseResponseReader takes the bytes, checks the response head, undoes chunked transfer coding
 * and hands out text blocks that ended in a blank line. parseHubSseBlock splits such a block into
 * its fields, and hubEventEnvelopeFromJson checks the JSON of an event. The reader carries its
 * state across calls, so the input may be cut at any byte; after a refusal or overflow it ignores
 * further bytes. The backoff policy and the deduplicator serve reconnecting and repeated events.
 */
#include "core/network/hub_sse_stream_reader.h"

#include "core/json/qt_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace venquil {

// Grows the wait exponentially between the initial and maximum backoff, then adds a spread that
// depends only on the attempt, so it is repeatable. With 1000 ms, factor 2, a maximum of 30000 and
// 20 percent, attempt 3 gives 8000 plus 8000 * 0.2 * 3 / 5 = 960, so 8960. The spread comes after
// the clamp, so the result can exceed maxBackoffMs.
int HubSseResiliencePolicy::backoffForAttempt(int attempt) {
    const int e = std::clamp(attempt, 0, 10);
    const double base = std::clamp(static_cast<double>(initialBackoffMs) * std::pow(backoffFactor, e),
                                   static_cast<double>(initialBackoffMs), static_cast<double>(maxBackoffMs));
    // The double remainder keeps the step within 0 to 4 for a negative attempt as well: -3 gives
    // 2.
    const int step = ((attempt % 5) + 5) % 5;
    const double jitter = std::round(base * (jitterPercent / 100.0) * step / 5.0);
    return static_cast<int>(base + jitter);
}

// Answers and records in one call, so asking twice about the same id gives true, then false. An
// event without an id cannot be compared and passes each time.
bool HubSseEventDeduplicator::shouldProcess(const QString& eventId) {
    if (eventId.isEmpty())
        return true;
    if (_ids.contains(eventId))
        return false;
    _ids.insert(eventId);
    _order.push_back(eventId);
    // The oldest id leaves first, and seeing an id again does not renew its place. An evicted id
    // counts as new if it returns.
    while (static_cast<int>(_order.size()) > _capacity) {
        // The set and the queue must hold the same ids; the set goes first because the queue's
        // front is the key to erase.
        _ids.erase(_order.front());
        _order.pop_front();
    }
    return true;
}

void HubSseEventDeduplicator::clear() {
    _order.clear();
    _ids.clear();
}

// Picks out the id, event and data lines and skips others, such as the comment lines used as
// keep-alives. A block without a data line gives nothing, while an empty "data:" line still counts
// as data.
std::optional<HubSseBlock> parseHubSseBlock(const QString& block) {
    HubSseBlock parsed;
    bool hasData = false;
    for (const QString& raw : block.split(QLatin1Char('\n'))) {
        QString line = raw;
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (line.startsWith(QLatin1String("id:"))) {
            parsed.id = line.mid(3).trimmed();
        } else if (line.startsWith(QLatin1String("event:"))) {
            parsed.event = line.mid(6).trimmed();
        } else if (line.startsWith(QLatin1String("data:"))) {
            // Several data lines are joined with nothing between them, each trimmed first.
            parsed.data += line.mid(5).trimmed();
            hasData = true;
        }
    }
    if (!hasData)
        return std::nullopt;
    return parsed;
}

namespace hub_sse_reader_detail {

// The text under `key`: absent or null gives `fallback`; another type gives nothing.
std::optional<std::optional<QString>> sseText(const Json& json, const char* key) {
    // The outer optional tells whether the type was acceptable, the inner one whether there was
    // text. The caller can so reject a number where text belongs and still accept a missing key.
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::optional<QString>{};
    if (!it->is_string())
        return std::nullopt;
    return std::optional<QString>(QString::fromStdString(it->get<std::string>()));
}

} // namespace hub_sse_reader_detail

// Rejects the whole envelope on one field of the wrong type, but accepts missing ones. The first
// four texts then become empty, while actor, tenant and location stay unset.
std::optional<HubEventEnvelope> hubEventEnvelopeFromJson(const Json& json, const QDateTime& now) {
    using hub_sse_reader_detail::sseText;
    if (!json.is_object())
        return std::nullopt;
    HubEventEnvelope envelope;
    const auto eventId = sseText(json, "eventId");
    const auto protocol = sseText(json, "protocolVersion");
    const auto source = sseText(json, "sourceDeviceId");
    const auto type = sseText(json, "eventType");
    const auto actor = sseText(json, "actorUserId");
    const auto tenant = sseText(json, "tenantId");
    const auto location = sseText(json, "locationId");
    const auto occurred = sseText(json, "occurredAt");
    if (!eventId || !protocol || !source || !type || !actor || !tenant || !location || !occurred)
        return std::nullopt;
    envelope.eventId = eventId->value_or(QString());
    envelope.protocolVersion = protocol->value_or(QString());
    envelope.sourceDeviceId = source->value_or(QString());
    envelope.eventType = type->value_or(QString());
    envelope.actorUserId = *actor;
    envelope.tenantId = *tenant;
    envelope.locationId = *location;
    // Only a missing time is replaced by now; a time that is present but unreadable rejects the
    // event. With an offset, 12:00 at +02:00 is stored as 10:00 UTC.
    if (*occurred) {
        envelope.occurredAt = QDateTime::fromString(**occurred, Qt::ISODateWithMs);
        if (!envelope.occurredAt.isValid())
            return std::nullopt;
        envelope.occurredAt = envelope.occurredAt.toUTC();
    } else {
        envelope.occurredAt = now.toUTC();
    }
    const auto payload = json.find("payload");
    if (payload == json.end() || payload->is_null())
        envelope.payload = Json::object();
    else if (payload->is_object())
        envelope.payload = *payload;
    else
        return std::nullopt;
    return envelope;
}

HubSseResponseReader::HubSseResponseReader(qsizetype maxHeadBytes, qsizetype maxEventBytes)
    : _maxHead(maxHeadBytes), _maxEvent(maxEventBytes) {}

// Wraps feedOnce so that its several failure exits share one place that marks the reader finished.
HubSseResponseReader::Step HubSseResponseReader::feed(const QByteArray& bytes) {
    Step step = feedOnce(bytes);
    if (step.outcome == Outcome::refused || step.outcome == Outcome::overflow)
        _finished = true;
    return step;
}

HubSseResponseReader::Step HubSseResponseReader::feedOnce(const QByteArray& bytes) {
    Step step;
    if (_finished)
        return step;
    if (!_headDone) {
        // The end mark may be split over two calls, so the search runs over all head bytes
        // gathered so far.
        _head.append(bytes);
        const qsizetype end = _head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (_head.size() > _maxHead)
                step.outcome = Outcome::overflow;
            return step;
        }
        if (end > _maxHead) {
            step.outcome = Outcome::overflow;
            return step;
        }
        const QString head = QString::fromLatin1(_head.left(end));
        // The first events may arrive in the same bytes as the head, so what follows the end mark
        // is kept and passed on as body below.
        const QByteArray rest = _head.mid(end + 4);
        _head.clear();
        _headDone = true;
        const QStringList parts = head.section(QStringLiteral("\r\n"), 0, 0).split(QLatin1Char(' '));
        // A missing or non-numeric status becomes 0 and is refused like any other status than 200.
        _status = parts.size() >= 2 ? parts.at(1).toInt() : 0;
        _chunked = head.toLower().contains(QLatin1String("transfer-encoding: chunked"));
        if (_status != 200) {
            step.outcome = Outcome::refused;
            return step;
        }
        step.outcome = Outcome::opened;
        // _chunked must be known by now, as it decides how these bytes are read. An overflow here
        // replaces the opened outcome.
        if (!rest.isEmpty() && !appendBody(rest.constData(), rest.size(), step))
            step.outcome = Outcome::overflow;
        return step;
    }
    if (!appendBody(bytes.constData(), bytes.size(), step))
        step.outcome = Outcome::overflow;
    return step;
}

// Gives false when a limit is exceeded. In chunked mode the state in _chunk, _sizeLine and
// _remaining outlives the call, so a chunk may span several calls.
bool HubSseResponseReader::appendBody(const char* data, qsizetype size, Step& step) {
    if (!_chunked) {
        _text.append(_decoder.decode(QByteArrayView(data, size)));
        return drain(step);
    }
    qsizetype i = 0;
    while (i < size) {
        switch (_chunk) {
        case Chunk::size: {
            const char c = data[i++];
            if (c == '\r')
                break;
            if (c == '\n') {
                const QByteArray line = _sizeLine.trimmed();
                _sizeLine.clear();
                if (line.isEmpty())
                    break;
                bool ok = false;
                // Chunk extensions after ";" are not used by the hub.
                const qint64 length = line.split(';').front().trimmed().toLongLong(&ok, 16);
                if (ok && length > 0) {
                    _remaining = length;
                    _chunk = Chunk::data;
                } else if (!ok || length == 0) {
                    _chunk = Chunk::trailer;
                } else {
                    _chunk = Chunk::trailer; // a negative size ends the body
                }
                break;
            }
            _sizeLine.append(c);
            // A size line needs only a few digits, so this cap stops a stream without line ends
            // from filling memory.
            if (_sizeLine.size() > 64)
                return false;
            break;
        }
        case Chunk::data: {
            // Takes no more than the chunk or the input still holds: with 100 remaining and 40
            // bytes at hand it takes 40 and leaves 60 for the next call.
            const qsizetype take = static_cast<qsizetype>(std::min<qint64>(_remaining, size - i));
            _text.append(_decoder.decode(QByteArrayView(data + i, take)));
            i += take;
            _remaining -= take;
            // Blocks are drained only at the end of a chunk, so one long chunk without a blank
            // line has to be stopped here.
            if (_text.size() > _maxEvent && !_text.contains(QLatin1String("\n\n")))
                return false;
            if (_remaining == 0) {
                if (!drain(step))
                    return false;
                _chunk = Chunk::dataCrlf;
            }
            break;
        }
        case Chunk::dataCrlf:
            if (data[i++] == '\n')
                _chunk = Chunk::size;
            break;
        case Chunk::trailer:
            // Nothing leaves this state: the rest of these bytes and of later calls is dropped
            // without an error.
            return true;
        }
    }
    return true;
}

// Moves each finished block into the step and keeps the tail for later bytes. From "a", a blank
// line and "b", the block ends at 1, the next starts at 3, and "b" stays. Blocks found before an
// overflow remain in the step.
bool HubSseResponseReader::drain(Step& step) {
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = _text.indexOf(QLatin1String("\n\n"), start);
        if (end < 0)
            break;
        step.blocks.push_back(_text.mid(start, end - start));
        start = end + 2;
    }
    // Removes the finished blocks in one go after the loop, so the positions used inside it stay
    // valid.
    if (start > 0)
        _text.remove(0, start);
    // The unfinished tail counts in UTF-16 units; a byte count is at least that large.
    return _text.size() <= _maxEvent;
}

} // namespace venquil
