#include "services/printing/print_adapter.h"

#include <utility>

namespace venquil {

namespace {

QCoro::Task<PrintDelivery> deliveredWithoutNote(QCoro::Task<void> sendingArgument) {
    QCoro::Task<void> sending = std::move(sendingArgument);
    co_await sending; // unguarded: a free coroutine; its failure passes on to the caller
    co_return PrintDelivery{};
}

} // namespace

QCoro::Task<PrintDelivery> PrintAdapter::deliver(PrintDocumentEntry document, PrintRenderPayload payload,
                                                 PrintTargetConfig target) {
    // Not a coroutine: the task holds the send's own task only.
    return deliveredWithoutNote(send(std::move(document), std::move(payload), std::move(target)));
}

} // namespace venquil
