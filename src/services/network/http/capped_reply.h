#pragma once

// Waiting for a network reply with a time limit and a size cap, as every client of an outside peer needs.

#include <QCoroTask>
#include <QtGlobal>

#include <chrono>

class QNetworkReply;

namespace venquil {

struct CappedReplyEnd {
    bool timedOut = false;
    bool tooLarge = false;
};

// Waits until `reply` has finished. It is aborted when `timeout` passes first, or when it announces or has
// received more than `maxBytes`; the answer says which. `reply` must outlive the wait.
QCoro::Task<CappedReplyEnd> awaitCappedReply(QNetworkReply* reply, qint64 maxBytes,
                                             std::chrono::milliseconds timeout);

} // namespace venquil
