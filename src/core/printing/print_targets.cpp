/*
 * Finds the stored target for a print document and tells from its address how the printer is
 * reached. resolveTarget tries an id from the document's payload first and the document type
 * second, and throws when the step it takes does not end at one target. resolveFallbackTarget
 * starts from a resolved target and follows the stored routing to its printer's fallback, giving
 * none at the first missing link. Both return a PrintTargetConfig, whose address printTransportOf
 * and stripHostScheme interpret.
 */
#include "core/printing/print_targets.h"

#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"

namespace venquil {

namespace {

const QString& kSunmiPrefix() {
    static const QString value = QStringLiteral("sunmi_internal:");
    return value;
}
const QString& kSerialPrefix() {
    static const QString value = QStringLiteral("serial:");
    return value;
}
const QString& kUsbPrefix() {
    static const QString value = QStringLiteral("usb:");
    return value;
}
const QString& kHubPrefix() {
    static const QString value = QStringLiteral("hub:");
    return value;
}

// The members of a payload that is a JSON object; anything else has none.
Json payloadObject(const QString& payloadJson) {
    // An unreadable payload becomes an empty object, so resolveTarget can search it without a
    // check of its own and goes on to the lookup by type.
    const Json parsed = parsePeerJson(payloadJson);
    if (parsed.is_discarded() || !parsed.is_object())
        return Json::object();
    return parsed;
}

} // namespace

PrintTargetConfig PrintTargetConfig::fromEntry(const PrintTargetEntry& entry) {
    // The timeout is not taken from the row, so it keeps its default of 5000 ms.
    PrintTargetConfig config;
    config.targetId = entry.targetId;
    config.documentType = entry.documentType;
    config.host = entry.host;
    config.port = entry.port;
    config.windowsPrinterName = entry.windowsPrinterName;
    return config;
}

QString toString(PrintTransport transport) {
    switch (transport) {
    case PrintTransport::network:
        return QStringLiteral("network");
    case PrintTransport::windows:
        return QStringLiteral("windows");
    case PrintTransport::serial:
        return QStringLiteral("serial");
    case PrintTransport::hub:
        return QStringLiteral("hub");
    case PrintTransport::usb:
        return QStringLiteral("usb");
    case PrintTransport::sunmiInternal:
        return QStringLiteral("sunmiInternal");
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return QStringLiteral("network");
}

PrintTransport printTransportOf(const PrintTargetConfig& target) {
    if (target.windowsPrinterName && !target.windowsPrinterName->trimmed().isEmpty())
        return PrintTransport::windows;
    const QString host = target.host.trimmed();
    if (host.startsWith(kSunmiPrefix()))
        return PrintTransport::sunmiInternal;
    if (host.startsWith(kSerialPrefix()))
        return PrintTransport::serial;
    if (host.startsWith(kUsbPrefix()))
        return PrintTransport::usb;
    if (host.startsWith(kHubPrefix()))
        return PrintTransport::hub;
    // An empty host matches no prefix and so counts as network too.
    return PrintTransport::network;
}

QString stripHostScheme(const QString& host) {
    const QString trimmed = host.trimmed();
    // Stops at the first match and takes off one prefix: "serial:COM3" gives "COM3", but
    // "usb:serial:x" gives "serial:x". The list has to match the prefixes printTransportOf tests,
    // or an address of a new kind would keep its prefix.
    for (const QString* prefix : {&kSunmiPrefix(), &kSerialPrefix(), &kUsbPrefix(), &kHubPrefix()}) {
        if (trimmed.startsWith(*prefix))
            return trimmed.mid(prefix->size());
    }
    return trimmed;
}

PrintTargetConfig RepositoryPrintTargetResolver::resolveTarget(const PrintDocumentEntry& document) {
    PrintTargetRepository targets(_database);
    const Json payload = payloadObject(document.payloadJson);
    const auto targetId = payload.find("targetId");
    if (targetId != payload.end() && targetId->is_string()) {
        const QString id = targetId->get<QString>();
        if (!id.trimmed().isEmpty()) {
            // An explicit id that is not stored is an error. Going on to the lookup by type could
            // print on another printer than the one the payload names.
            if (const auto found = targets.findById(id))
                return PrintTargetConfig::fromEntry(*found);
            throw PrintStateError(
                QStringLiteral("print.target_not_configured: No target configured for targetId ") + id +
                QStringLiteral("."));
        }
    }
    const auto ofType = targets.listByDocumentType(document.type);
    if (ofType.empty())
        throw PrintStateError(QStringLiteral("print.target_not_configured: No target configured for ") +
                              document.type + QStringLiteral("."));
    // Taking the first of several would leave the choice of printer to the row order, so the
    // payload has to name one.
    if (ofType.size() > 1)
        throw PrintStateError(QStringLiteral("print.target_ambiguous: Multiple targets configured for ") +
                              document.type + QStringLiteral("; use explicit targetId."));
    return PrintTargetConfig::fromEntry(ofType.front());
}

std::optional<PrintTargetConfig>
RepositoryPrintTargetResolver::resolveFallbackTarget(const PrintTargetConfig& target) {
    // The slot id is read back out of the target id itself, so a target whose id does not have the
    // generated form ends here without a fallback.
    const auto slotId = NetworkPrinterMaterializer::parseSlotFromMaterializedTargetId(target.targetId);
    if (!slotId)
        return std::nullopt;
    const auto settings = PrintRoutingSettingsRepository(_database).load();
    if (!settings)
        return std::nullopt;
    const auto routing = NetworkPrinterRoutingConfigV2::decodeAny(settings->extendedRoutingJson);
    if (!routing)
        return std::nullopt;
    // Points into routing->printers, so it is valid only while routing lives and its list is
    // unchanged.
    const NetworkPrinterSlotV1* printer = nullptr;
    for (const auto& candidate : routing->printers) {
        if (candidate.id == *slotId) {
            printer = &candidate;
            break;
        }
    }
    if (!printer || !printer->fallbackPrinterId || printer->fallbackPrinterId->isEmpty())
        return std::nullopt;
    // Only this printer's own fallback is used; the fallback's fallback is not followed, so two
    // printers that name each other cause no loop here.
    const auto fallbackId =
        NetworkPrinterMaterializer::fallbackTargetId(target.targetId, *printer->fallbackPrinterId);
    if (!fallbackId)
        return std::nullopt;
    // A computed id does not prove there is a row. Without one the result is none, where
    // resolveTarget would throw.
    if (const auto found = PrintTargetRepository(_database).findById(*fallbackId))
        return PrintTargetConfig::fromEntry(*found);
    return std::nullopt;
}

} // namespace venquil
