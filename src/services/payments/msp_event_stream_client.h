#pragma once

// Waits on the cloud's server-sent event stream for the event that settles one MultiSafepay order. The
// client speaks HTTP/1.1 itself over TCP or TLS: one GET, the status line and headers, chunked transfer
// decoding when used, then event blocks. Whatever goes wrong ends the wait with the unknown outcome and
// tells the owner why (the owner polls the payment status beside it, so the stream only shortens the
// wait). One client serves one wait and runs on the event loop of its thread.

#include "core/runtime/owner_guard.h"
#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace venquil {

enum class MspEventOutcomeKind { completed, failed, unknown };

struct MspEventOutcome {
    MspEventOutcomeKind kind = MspEventOutcomeKind::unknown;
    std::optional<QString> financialStatus; // lower-cased status of the settling event
    std::optional<QString> transactionId;

    static MspEventOutcome unknown() { return {}; }
    bool operator==(const MspEventOutcome&) const = default;
};

class MspEventStreamClient : public QObject {
public:
    // Hears why a wait ended without an answer ("connect_failed", "stream_done", "stream_error",
    // "overall_timeout", "http_<status>"); never for an abort or a request that was never made.
    using FallbackCallback = std::function<void(const QString& reason)>;

    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{10000};
    // What the stream may hold unfinished: the status line and headers, one chunk-size line, and body
    // text not yet ended by a blank line. A server that sends more ends the wait with "stream_error".
    static constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
    static constexpr qsizetype kMaxSizeLineChars = 1024;
    static constexpr qsizetype kMaxEventTextChars = 1024 * 1024;

    explicit MspEventStreamClient(FallbackCallback onFallback,
                                  std::chrono::milliseconds connectTimeout = kDefaultConnectTimeout,
                                  QObject* parent = nullptr);
    ~MspEventStreamClient() override;

    // Opens the stream at `streamUrl` with `eventsToken` as "Authorization" value and waits for the first
    // "session.order" event of `merchantOrderId` with a settling financial status, at most
    // `overallTimeout`. Completes exactly once and never throws. Only https is used, except plain http to a
    // loopback host; any other address ends at once with the unknown outcome, without connecting.
    QCoro::Task<MspEventOutcome> awaitOutcome(QString eventsToken, QString merchantOrderId,
                                              std::chrono::milliseconds overallTimeout, QUrl streamUrl);

    // Ends a wait in progress with the unknown outcome; the fallback callback is not called.
    void abort();

    // "completed" → completed; "cancelled", "canceled", "void", "expired", "failed" → failed (trimmed,
    // any case); anything else, "declined" included → none.
    static std::optional<MspEventOutcomeKind> classificeer(const QString& financialStatus);

private:
    struct Waiter;
    enum class ChunkState { size, data, dataCrlf, trailer };

    void openSocket(const QUrl& url, const QString& token);
    void onConnected();
    void onReadyRead();
    void onSocketError();
    void onData(const QByteArray& bytes);
    void processBodyBytes(const QByteArray& bytes);
    void drainSse();
    void parseSseBlock(const QString& block);
    void finish(const MspEventOutcome& outcome, const QString& reason);
    void closeSocket();
    bool waiting() const;

    FallbackCallback _onFallback;
    std::chrono::milliseconds _connectTimeout;
    QTcpSocket* _socket = nullptr;
    bool _connected = false;
    QByteArray _request;
    QTimer _overallTimer;
    QTimer _connectTimer;
    std::shared_ptr<Waiter> _waiter;
    bool _started = false;

    QByteArray _headerBytes;
    bool _headersDone = false;
    int _httpStatus = 0;
    bool _chunked = false;
    ChunkState _chunkState = ChunkState::size;
    qint64 _chunkRemaining = 0;
    QString _sizeLine;
    QString _eventText;
    QString _expectedOrderId;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
