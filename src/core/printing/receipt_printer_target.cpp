/*
 * Derives the receipt printer's target id from the slot id in the stored routing; the target row
 * itself is not looked up here.
 */
#include "core/printing/receipt_printer_target.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/printing/print_routing_settings_repository.h"

#include <exception>

namespace venquil {

std::optional<QString> bonPrinterTargetId(PrintRoutingSettingsRepository& settings) {
    // Loading and decoding both sit inside the try, so a store error also ends as none. A caller
    // cannot tell that from a receipt printer that was never set.
    try {
        const auto stored = settings.load();
        if (!stored)
            return std::nullopt;
        const auto routing = NetworkPrinterRoutingConfigV2::decodeAny(stored->extendedRoutingJson);
        if (!routing || !routing->receiptPrinterId || routing->receiptPrinterId->trimmed().isEmpty())
            return std::nullopt;
        return NetworkPrinterMaterializer::receiptTargetId(*routing->receiptPrinterId);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[print] bonprinter niet te bepalen: %1").arg(QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}

} // namespace venquil
