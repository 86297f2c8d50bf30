#pragma once

// Printing on a printer role of the main register: the bytes go to the main register, which prints them
// on its own printer for that role.

#include "core/runtime/owner_guard.h"
#include "services/printing/print_adapter.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace venquil {

// The way to the main register. Throws "hub.print_no_connection: ...", "hub.print_unreachable: ..." or
// "hub.print_failed: ..." when the job does not arrive or is refused.
class HubPrintRelay {
public:
    virtual ~HubPrintRelay() = default;
    virtual QCoro::Task<void> stuurNaarHoofdkassa(QByteArray bytes, QString documentId, QString documentType,
                                                  QString roleKey) = 0;
};

class HubRelayEscPosPrintAdapter : public PrintAdapter {
public:
    explicit HubRelayEscPosPrintAdapter(std::shared_ptr<HubPrintRelay> relay) : _relay(std::move(relay)) {}

    bool canSendType(const QString& documentType) const override;
    // Transport `hub`.
    bool canHandleTarget(const PrintTargetConfig& target) const override;
    // The role key after "hub:", trimmed; the main register validates it. The target's document type is
    // passed on, not the document's own.
    QCoro::Task<void> send(PrintDocumentEntry document, PrintRenderPayload payload,
                           PrintTargetConfig target) override;

private:
    std::shared_ptr<HubPrintRelay> _relay;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
