#pragma once

// Fetches the product groups and KP categories of a TouchPoint till over its socket interface: connect,
// identify with the protocol version and the till's socket code, ask for both lists, close. One call uses
// one connection; its steps run one after the other on the event loop.

#include "core/kitchen/touchpoint/touch_point_data.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

namespace venquil {

class TouchPointSocketClient {
public:
    static constexpr std::chrono::milliseconds kTimeout{15'000};

    // `timeout` bounds the connection and each answer.
    explicit TouchPointSocketClient(std::chrono::milliseconds timeout = kTimeout) : _timeout(timeout) {}

    // The till's lists, or a TouchPointSocketException. The socket code is sent only to the till.
    QCoro::Task<TouchPointGegevens> haalOp(QString host, int port, QString socketcode) const;

private:
    std::chrono::milliseconds _timeout;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
