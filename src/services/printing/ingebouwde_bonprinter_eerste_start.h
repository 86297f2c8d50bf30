#pragma once

// Once per device: adopts the built-in printer of a handheld register as its receipt printer when no
// printers are configured yet, by saving a one-printer list through the printer set-up command. The
// decision is kept under "printer.ingebouwde_bonprinter_beoordeeld" in pos_local_kv; a failed save
// leaves it unwritten, so the next start tries again.

#include "core/commands/command_metadata.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QString>

namespace venquil {

class AppDatabase;
class SunmiInternalPrinterService;

enum class IngebouwdeBonprinterUitkomst {
    alEerderBeoordeeld,
    printersAlIngesteld,
    geenIngebouwdePrinter,
    opslaanMislukt,
    ingesteld,
};

// The value's name, e.g. "ingesteld", for the start-up log.
QString toString(IngebouwdeBonprinterUitkomst uitkomst);

class IngebouwdeBonprinterEersteStart {
public:
    static constexpr const char* kBeoordeeldKey = "printer.ingebouwde_bonprinter_beoordeeld";
    static constexpr const char* kSlotId = "ingebouwd";

    // `printer` answers whether the device has a built-in printer; both must outlive this object.
    IngebouwdeBonprinterEersteStart(AppDatabase& database, const SunmiInternalPrinterService& printer);

    // `metadata` is the save command's. Database errors propagate and leave the key unwritten.
    QCoro::Task<IngebouwdeBonprinterUitkomst> voerUit(CommandMetadata metadata);

private:
    AppDatabase& _database;
    const SunmiInternalPrinterService& _printer;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
