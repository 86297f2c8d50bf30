#pragma once

// The pure pieces of a satellite's event-stream client: the reply reader of one HTTP/1.1 response (status
// line and headers, plain or chunked body, UTF-8 across reads and chunks, blocks cut at a blank line), the
// block parser ("id:", "event:", "data:"), the envelope reader, the de-duplicator of event ids and the
// reconnect back-off.

#include "core/hub/hub_state_records.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <deque>
#include <optional>
#include <set>
#include <vector>

namespace venquil {

struct HubSseResiliencePolicy {
    static constexpr int initialBackoffMs = 500;
    static constexpr int maxBackoffMs = 30000;
    static constexpr int jitterPercent = 20;
    static constexpr int backoffFactor = 2;
    static constexpr int minReconnectGapMs = 2000;
    static constexpr int attemptsBeforeDegraded = 8;
    static constexpr int dedupWindow = 256;
    static constexpr int staleConnectionTimeoutMs = 50000;
    // Caps on the reply head and on the text of one unfinished event block.
    static constexpr qsizetype maxHeadBytes = 1024 * 1024;
    static constexpr qsizetype maxEventBytes = 1024 * 1024;

    // Milliseconds to wait before attempt `attempt` (1040, 2160, 4480, ... for 1, 2, 3, ...).
    static int backoffForAttempt(int attempt);
};

// Remembers the last `capacity` event ids; an empty id always passes.
class HubSseEventDeduplicator {
public:
    explicit HubSseEventDeduplicator(int capacity = HubSseResiliencePolicy::dedupWindow)
        : _capacity(capacity) {}
    bool shouldProcess(const QString& eventId);
    void clear();

private:
    int _capacity;
    std::deque<QString> _order;
    std::set<QString> _ids;
};

// One block of the stream before its data is read as JSON.
struct HubSseBlock {
    std::optional<QString> id;
    std::optional<QString> event;
    QString data; // the data lines joined without a separator
};

// Nothing when the block has no data line.
std::optional<HubSseBlock> parseHubSseBlock(const QString& block);

// Reads an envelope object; nothing when it is no object, a key has the wrong type or the time is unreadable.
// An absent "occurredAt" becomes `now`.
std::optional<HubEventEnvelope> hubEventEnvelopeFromJson(const Json& json, const QDateTime& now);

// Reader of one streamed HTTP/1.1 response. Feed it the socket's bytes as they come.
class HubSseResponseReader {
public:
    enum class Outcome {
        pending,  // more bytes needed (or the body goes on)
        opened,   // the head just arrived with status 200
        refused,  // the head arrived with another status
        overflow, // the head or one event block passed its cap
    };

    struct Step {
        Outcome outcome = Outcome::pending;
        std::vector<QString> blocks; // complete blocks, in order
    };

    HubSseResponseReader(qsizetype maxHeadBytes = HubSseResiliencePolicy::maxHeadBytes,
                         qsizetype maxEventBytes = HubSseResiliencePolicy::maxEventBytes);

    Step feed(const QByteArray& bytes);
    int status() const { return _status; }
    bool headComplete() const { return _headDone; }
    bool chunked() const { return _chunked; }
    bool bodyEnded() const { return _chunk == Chunk::trailer; }

private:
    enum class Chunk { size, data, dataCrlf, trailer };
    Step feedOnce(const QByteArray& bytes);
    bool appendBody(const char* data, qsizetype size, Step& step);
    bool drain(Step& step);

    qsizetype _maxHead;
    qsizetype _maxEvent;
    QByteArray _head;
    bool _headDone = false;
    bool _finished = false; // refused or over a cap: later bytes are ignored
    int _status = 0;
    bool _chunked = false;
    Chunk _chunk = Chunk::size;
    qint64 _remaining = 0;
    QByteArray _sizeLine;
    QStringDecoder _decoder{QStringDecoder::Utf8};
    QString _text;
};

} // namespace venquil
