/*
 * Aborts a network reply that grows too large or takes too long, and reports which limit it hit.
 * Both handlers only set a flag and abort; the coroutine goes on when the reply finishes.
 */
#include "services/network/http/capped_reply.h"

#include <QCoroSignal>
#include <QNetworkReply>
#include <QTimer>

namespace venquil {

QCoro::Task<CappedReplyEnd> awaitCappedReply(QNetworkReply* reply, qint64 maxBytes,
                                             std::chrono::milliseconds timeout) {
    CappedReplyEnd end;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes, &end](qint64 received, qint64 total) {
                         // An unknown total arrives as -1 and passes; the received count then
                         // keeps the cap.
                         if (received > maxBytes || total > maxBytes) {
                             end.tooLarge = true;
                             reply->abort();
                         }
                     });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [reply, &end] {
        end.timedOut = true;
        reply->abort();
    });
    timer.start(timeout);
    // A finished reply does not signal again, so awaiting it would never end.
    if (!reply->isFinished()) {
        auto finished = qCoro(reply, &QNetworkReply::finished);
        co_await finished;
    }
    timer.stop();
    co_return end;
}

} // namespace venquil
