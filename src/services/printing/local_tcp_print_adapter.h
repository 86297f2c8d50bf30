#pragma once

// ESC/POS over TCP: one connection per job, the target's connect time-out, one retry after a pause.

#include "core/runtime/owner_guard.h"
#include "services/printing/print_adapter.h"
#include "services/runtime/network_cut.h"

#include <chrono>
#include <memory>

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

    // Ends the sends under way at once (with "SocketException: Afgebroken: de kassa sluit") and refuses later
    // ones the same way: a close does not wait on a silent printer.
    void cutNetworkWaits() { _cut->cut(); }

    // One delivery without retry: connect within the target's time-out, write and flush all bytes, close.
    // Throws the texts of `send`.
    static QCoro::Task<void> sendOnceWithoutRetry(PrintTargetConfig target, QByteArray bytes);

private:
    static QCoro::Task<void> sendOnce(PrintTargetConfig targetArgument, QByteArray bytesArgument,
                                      std::shared_ptr<const NetworkCut> cutArgument);

    std::chrono::milliseconds _retryDelay;
    std::shared_ptr<NetworkCut> _cut = std::make_shared<NetworkCut>();

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
