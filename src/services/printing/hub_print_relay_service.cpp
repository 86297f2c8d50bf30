/*
 * Prints already rendered bytes on the printer that holds a role in this register's own routing.
 * One database job turns the role key into a slot and that slot's stored receipt target, and the
 * checks after it give each gap its own error. The target is then relabelled for the relayed
 * document and handed to the first adapter that accepts both the target and the document type.
 */
#include "services/printing/hub_print_relay_service.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/print_targets.h"
#include "core/printing/printer_role_keys.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "services/printing/print_adapter.h"

#include <QCoroFuture>

namespace venquil {

namespace hub_print_relay_service_detail {

// Carries the lookup out of the database job, so the coroutine can raise the errors afterwards.
// The flags tell which step came up empty, and slotCount only feeds the message.
struct RoleTarget {
    std::optional<PrintTargetEntry> target;
    QString slotId;
    int slotCount = 0;
    bool hasPrinters = false;
    bool hasSlot = false;
};

} // namespace hub_print_relay_service_detail

QCoro::Task<void> HubPrintRelayService::printOpRol(QByteArray bytesArgument, QString documentTypeArgument,
                                                   QString rolKeyArgument) {
    using hub_print_relay_service_detail::RoleTarget;
    // Arguments are copied into locals before lambdas capture them, and awaited tasks are named: GCC 12 may
    // destroy class-type coroutine parameters and temporaries of an awaited expression twice or early.
    const QByteArray bytes = bytesArgument;
    const QString documentType = documentTypeArgument;
    const QString rolKey = rolKeyArgument;
    if (!PrinterRoleKeys::indexFor(rolKey))
        throw PrintStateError(QStringLiteral("hub_print.invalid_role: \"") + rolKey +
                              QStringLiteral("\" (verwacht p1..p8)."));

    auto looking = _database.run([rolKey](AppDatabase& d) {
        RoleTarget result;
        const auto settings = PrintRoutingSettingsRepository(d).load();
        const auto routing =
            settings ? NetworkPrinterRoutingConfigV2::decodeAny(settings->extendedRoutingJson) : std::nullopt;
        if (!routing || routing->printers.empty())
            return result;
        result.hasPrinters = true;
        QStringList slotIds;
        for (const NetworkPrinterSlotV1& printer : routing->printers)
            slotIds.append(printer.id);
        result.slotCount = static_cast<int>(slotIds.size());
        // Roles follow the order of this list, so it must keep the routing order: with slots "bar"
        // and "keuken", p2 is "keuken", while p3 has no slot and ends in role_not_configured with
        // 2 printers.
        const QMap<QString, QString> byRole = PrinterRoleKeys::slotIdByRole(slotIds);
        if (!byRole.contains(rolKey))
            return result;
        result.hasSlot = true;
        result.slotId = byRole.value(rolKey);
        // The slot's receipt target supplies the connection whatever type is relayed; its document
        // type is replaced below.
        result.target =
            PrintTargetRepository(d).findById(NetworkPrinterMaterializer::receiptTargetId(result.slotId));
        return result;
    });
    // The guard ends the coroutine here if the service goes during the lookup, because the code
    // below still reads _adapters.
    const RoleTarget found = co_await guard(_lifetime, looking);
    if (!found.hasPrinters)
        throw PrintStateError(
            QStringLiteral("hub_print.no_printers: op de hoofdkassa is geen printer ingericht."));
    if (!found.hasSlot)
        throw PrintStateError(QStringLiteral("hub_print.role_not_configured: rol ") + rolKey +
                              QStringLiteral(" bestaat niet op de hoofdkassa (") +
                              QString::number(found.slotCount) + QStringLiteral(" printer(s) ingericht)."));
    if (!found.target)
        throw PrintStateError(
            QStringLiteral("hub_print.target_missing: rol ") + rolKey +
            QStringLiteral(" verwijst naar slot ") + found.slotId +
            QStringLiteral(", maar daar staat geen printer voor ingesteld. Sla op de hoofdkassa "
                           "de printerinstellingen opnieuw op."));

    PrintTargetConfig target = PrintTargetConfig::fromEntry(*found.target);
    // Role p2 with type "a4_report" gives "hubrelay__p2__a4_report". The id is the same for each
    // job of that role and type, so it does not identify a single job.
    target.targetId = QStringLiteral("hubrelay__") + rolKey + QStringLiteral("__") + documentType;
    target.documentType = documentType;
    target.timeout = std::chrono::milliseconds(kTargetTimeoutMs);
    // A role that is itself set to the hub transport would relay the job once more instead of
    // printing it, so it is refused before an adapter is chosen.
    if (printTransportOf(target) == PrintTransport::hub)
        throw PrintStateError(
            QStringLiteral("hub_print.loop: rol ") + rolKey +
            QStringLiteral(" staat op de hoofdkassa zelf ingesteld als \"via de hoofdkassa\". "
                           "Kies daar een echte printer."));

    std::shared_ptr<PrintAdapter> adapter;
    // The first match wins, so list order matters: an adapter that claims every target takes its
    // document types away from those behind it.
    for (const auto& candidate : _adapters) {
        if (candidate->canHandleTarget(target) && candidate->canSendType(documentType)) {
            adapter = candidate;
            break;
        }
    }
    if (!adapter)
        throw PrintStateError(QStringLiteral("hub_print.no_adapter: geen printroute voor ") + documentType +
                              QStringLiteral(" op rol ") + rolKey + QStringLiteral("."));

    // A stand-alone entry made up for the adapter's interface; the content travels in the payload
    // bytes, hence the empty JSON object.
    PrintDocumentEntry document;
    document.id = target.targetId;
    document.type = documentType;
    document.referenceId = rolKey;
    document.payloadJson = QStringLiteral("{}");
    document.createdAt = QDateTime::currentDateTimeUtc();
    // Awaited without the guard: the local shared_ptr keeps the adapter alive, and no member is
    // read afterwards.
    auto sending = adapter->send(document, PrintRenderPayload{bytes, documentType}, target);
    co_await sending;
}

} // namespace venquil
