/*
 * Passes thermal documents for hub targets on to the main register through the relay. The role key
 * comes from the target's host, and only an empty one is refused here. A relay failure reaches the
 * caller through the await.
 */
#include "services/printing/hub_relay_print_adapter.h"
#include "core/runtime/owner_guard.h"

#include "core/printing/print_document_types.h"

#include <stdexcept>

namespace venquil {

namespace {

class HubRelayError : public std::runtime_error {
public:
    explicit HubRelayError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

} // namespace

bool HubRelayEscPosPrintAdapter::canSendType(const QString& documentType) const {
    return PrintDocumentTypes::isThermalEscPos(documentType);
}

bool HubRelayEscPosPrintAdapter::canHandleTarget(const PrintTargetConfig& target) const {
    return printTransportOf(target) == PrintTransport::hub;
}

QCoro::Task<void> HubRelayEscPosPrintAdapter::send(PrintDocumentEntry document, PrintRenderPayload payload,
                                                   PrintTargetConfig target) {
    // A host "hub:p2" gives "p2"; "hub:" with only spaces behind it gives an empty key and stops
    // before the relay is called.
    const QString roleKey = stripHostScheme(target.host).trimmed();
    if (roleKey.isEmpty())
        throw HubRelayError(QStringLiteral("hub.invalid_role: \"") + target.host +
                            QStringLiteral("\" (verwacht hub:p1 t/m hub:p8)."));
    auto relaying = _relay->stuurNaarHoofdkassa(payload.bytes, document.id, target.documentType, roleKey);
    co_await relaying;
}

} // namespace venquil
