/*
 * Decides whether the built-in printer becomes the receipt printer, and stores the decision under
 * one key that makes later runs stop early. voerUit first looks for an earlier decision or
 * existing printers, then asks the device, and then saves in a second database job that repeats
 * the look. A failed save stores no decision, so the next run tries again.
 */
#include "services/printing/ingebouwde_bonprinter_eerste_start.h"
#include "core/runtime/owner_guard.h"

#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/print_document_types.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/use_cases/printing/printer_setup_command.h"
#include "services/printing/internal_printer_print_adapter.h"

#include <QCoroFuture>

#include <algorithm>
#include <optional>

namespace venquil {

namespace {

// The three stored values record why the decision was made; the code here tests only whether the
// key exists.
const QString& kAlIngesteld() {
    static const QString value = QStringLiteral("al_ingesteld");
    return value;
}
const QString& kGeenIngebouwdePrinter() {
    static const QString value = QStringLiteral("geen_ingebouwde_printer");
    return value;
}
const QString& kIngesteld() {
    static const QString value = QStringLiteral("ingesteld");
    return value;
}

QString beoordeeldKey() {
    return QString::fromLatin1(IngebouwdeBonprinterEersteStart::kBeoordeeldKey);
}

// The first look: an earlier decision, or printers that are configured already (and then remembered).
std::optional<IngebouwdeBonprinterUitkomst> eerdereOfBestaandeInstelling(AppDatabase& database) {
    PosLocalKvRepository kv(database);
    // Comes before the printer checks, so a decision stands even when the printers have been
    // removed since.
    if (kv.getString(beoordeeldKey()))
        return IngebouwdeBonprinterUitkomst::alEerderBeoordeeld;
    const auto settings = PrintRoutingSettingsRepository(database).load();
    // Stored routing that decodes counts as configured, even if its printer list is empty; text
    // that does not decode counts as absent.
    const bool routingDecoded =
        settings && NetworkPrinterRoutingConfigV2::decodeAny(settings->extendedRoutingJson).has_value();
    const auto targets = PrintTargetRepository(database).listAll();
    const bool receiptTarget = std::any_of(targets.begin(), targets.end(), [](const PrintTargetEntry& t) {
        return t.documentType == PrintDocumentTypes::receipt();
    });
    // Either sign is enough: a receipt target without routing also keeps the built-in printer from
    // being set up over it.
    if (routingDecoded || receiptTarget) {
        kv.setString(beoordeeldKey(), kAlIngesteld());
        return IngebouwdeBonprinterUitkomst::printersAlIngesteld;
    }
    return std::nullopt;
}

// Runs inside a database job, after the look has found nothing. It saves through the command bus,
// with the built-in printer as the only slot.
IngebouwdeBonprinterUitkomst slaIngebouwdePrinterOp(AppDatabase& database, const CommandMetadata& metadata) {
    const auto settings = PrintRoutingSettingsRepository(database).load();
    NetworkPrinterSlotV1 slot;
    slot.id = QString::fromLatin1(IngebouwdeBonprinterEersteStart::kSlotId);
    slot.label = QStringLiteral("Ingebouwde printer");
    slot.host = QStringLiteral("sunmi_internal:built_in");
    slot.port = 0;
    slot.transport = QStringLiteral("sunmi_internal");
    // The table-booking choice is carried over from the stored settings, or true when there are
    // none, because the command states it anew. The report and order number roles get no printer.
    const SaveNetworkPrinterRoutingCommand command{
        .metadata = metadata,
        .printers = {slot},
        .receiptPrinterId = slot.id,
        .printOrderTicketsOnTableBooking = settings ? settings->printOrderTicketsOnTableBooking : true,
        .reportPrinterId = std::nullopt,
        .orderNumberTicketPrinterId = std::nullopt,
    };

    RuntimeTransactionRepository transactions(database);
    CommandIdempotencyRepository idempotency(database);
    RuntimeCommandHandler bus(transactions, idempotency);
    SaveNetworkPrinterRoutingCommandExecutor executor(database);
    // Returning before the key is written is what allows a retry. The key is set after the
    // command's own run; if the program stops in between, the next look finds the saved routing
    // and records it as already configured.
    if (bus.run(command, executor, {.runInTransaction = true}).isFailure())
        return IngebouwdeBonprinterUitkomst::opslaanMislukt;
    PosLocalKvRepository(database).setString(beoordeeldKey(), kIngesteld());
    return IngebouwdeBonprinterUitkomst::ingesteld;
}

} // namespace

QString toString(IngebouwdeBonprinterUitkomst uitkomst) {
    switch (uitkomst) {
    case IngebouwdeBonprinterUitkomst::alEerderBeoordeeld:
        return QStringLiteral("alEerderBeoordeeld");
    case IngebouwdeBonprinterUitkomst::printersAlIngesteld:
        return QStringLiteral("printersAlIngesteld");
    case IngebouwdeBonprinterUitkomst::geenIngebouwdePrinter:
        return QStringLiteral("geenIngebouwdePrinter");
    case IngebouwdeBonprinterUitkomst::opslaanMislukt:
        return QStringLiteral("opslaanMislukt");
    case IngebouwdeBonprinterUitkomst::ingesteld:
        return QStringLiteral("ingesteld");
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn when a
    // new outcome lacks its text.
    return QString();
}

IngebouwdeBonprinterEersteStart::IngebouwdeBonprinterEersteStart(AppDatabase& database,
                                                                 const SunmiInternalPrinterService& printer)
    : _database(database), _printer(printer) {}

QCoro::Task<IngebouwdeBonprinterUitkomst> IngebouwdeBonprinterEersteStart::voerUit(CommandMetadata metadata) {
    auto looking = _database.run([](AppDatabase& d) { return eerdereOfBestaandeInstelling(d); });
    // Guarded because _printer and _database are used after this await.
    const std::optional<IngebouwdeBonprinterUitkomst> eerder = co_await guard(_lifetime, looking);
    if (eerder)
        co_return *eerder;

    // The absence is remembered too, so a built-in printer that becomes available later is not set
    // up by a next run.
    if (!_printer.isAvailable()) {
        auto remembering = _database.run([](AppDatabase& d) {
            PosLocalKvRepository(d).setString(beoordeeldKey(), kGeenIngebouwdePrinter());
        });
        co_await remembering;
        co_return IngebouwdeBonprinterUitkomst::geenIngebouwdePrinter;
    }

    // Look and save share one job, and the metadata is captured by value because the job runs
    // apart from this coroutine's own flow.
    auto saving = _database.run([metadata](AppDatabase& d) {
        // Printers set up while the device was asked count as configured.
        if (const auto eerderAlsnog = eerdereOfBestaandeInstelling(d))
            return *eerderAlsnog;
        return slaIngebouwdePrinterOp(d, metadata);
    });
    // No member is touched after this await, so it needs no guard.
    co_return co_await saving;
}

} // namespace venquil
