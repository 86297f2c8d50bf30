#pragma once

// The fake printer on loopback as the receipt printer of the print routing, for the sales page's tests
// that print receipts and bills.

#include "core/printing/network_printer_routing.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "support/fake_escpos_printer.h"
#include "support/temp_database.h"

#include <QDateTime>

namespace venquil::sales_receipt_printer {

// `slot` as the routing's receipt printer, with its receipt target.
inline void useReceiptSlot(venquil::testing::TempAppDatabase& db, const NetworkPrinterSlotV1& slot) {
    db.run([=](AppDatabase& d) {
        PrintRoutingSettingsRepository settings(d);
        PrintRoutingSettingEntry entry = settings.load().value_or(PrintRoutingSettingEntry{});
        entry.id = QStringLiteral("default");
        entry.updatedAt = QDateTime::currentDateTimeUtc();
        NetworkPrinterRoutingConfigV2 routing =
            NetworkPrinterRoutingConfigV2::decodeAny(entry.extendedRoutingJson)
                .value_or(NetworkPrinterRoutingConfigV2{});
        routing.printers.push_back(slot);
        routing.receiptPrinterId = slot.id;
        entry.extendedRoutingJson = routing.encode();
        settings.upsert(entry);
        PrintTargetRepository(d).upsert({NetworkPrinterMaterializer::receiptTargetId(slot.id),
                                         QStringLiteral("receipt"), slot.host, slot.port,
                                         slot.windowsPrinterName, QDateTime::currentDateTimeUtc()});
    });
}

inline void useReceiptPrinter(venquil::testing::TempAppDatabase& db,
                              venquil::testing::FakeEscPosPrinter& printer) {
    NetworkPrinterSlotV1 slot;
    slot.id = QStringLiteral("kassa-bon");
    slot.label = QStringLiteral("Bon");
    slot.host = printer.host();
    slot.port = printer.port();
    useReceiptSlot(db, slot);
}

// The receipt printer as a system printer behind the machine's spooler, named `systemPrinter`.
inline void useSpoolerReceiptPrinter(venquil::testing::TempAppDatabase& db, const QString& systemPrinter) {
    NetworkPrinterSlotV1 slot;
    slot.id = QStringLiteral("kassa-bon");
    slot.label = QStringLiteral("Bon");
    slot.transport = QStringLiteral("windows");
    slot.windowsPrinterName = systemPrinter;
    useReceiptSlot(db, slot);
}

} // namespace venquil::sales_receipt_printer
