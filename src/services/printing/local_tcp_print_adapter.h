#pragma once

// ESC/POS over TCP: one connection per job, the target's connect time-out, one retry after a pause.

#include "core/runtime/owner_guard.h"
#include "services/printing/print_adapter.h"

#include <chrono>

namespace venquil {

class LocalTcpEscPosPrintAdapter : public PrintAdapter {
public:
    explicit LocalTcpEscPosPrintAdapter(std::chrono::milliseconds retryDelay = std::chrono::seconds(1))
        : _retryDelay(retryDelay) {}

    // The thermal document types.
    bool canSendType(const QString& documentType) const override;
    // Transport `network`.
    bool canHandleTarget(const PrintTargetConfig& target) const override;
    // Throws a text containing "SocketException" (and "timed out", "Failed host lookup" or "Network is
    // unreachable" where that is the cause) when both attempts fail.
    QCoro::Task<void> send(PrintDocumentEntry document, PrintRenderPayload payload,
                           PrintTargetConfig target) override;

    // One delivery without retry: connect within the target's time-out, write and flush all bytes, close.
    // Throws the texts of `send`.
    static QCoro::Task<void> sendOnceWithoutRetry(PrintTargetConfig target, QByteArray bytes);

private:
    static QCoro::Task<void> sendOnce(const PrintTargetConfig& target, const QByteArray& bytes);

    std::chrono::milliseconds _retryDelay;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
