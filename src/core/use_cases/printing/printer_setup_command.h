#pragma once

// The device's own printers: saving the printer list of the set-up form, and the print targets derived from
// that list (ids beginning with "vqnet__"), which the print pipeline prints through. The targets are
// rewritten whenever the list is saved or arrives from the portal, and repaired at start-up when they no
// longer match the stored list.

#include "core/commands/runtime_command_executor.h"
#include "core/domain/print_entries.h"
#include "core/printing/network_printer_routing.h"
#include "core/runtime/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class PrintRoutingSettingsRepository;
class PrintTargetRepository;

struct SaveNetworkPrinterRoutingCommand {
    CommandMetadata metadata;
    std::vector<NetworkPrinterSlotV1> printers; // as entered
    std::optional<QString> receiptPrinterId;
    bool printOrderTicketsOnTableBooking = false;
    std::optional<QString> reportPrinterId;
    std::optional<QString> orderNumberTicketPrinterId;
};

// Validates the list, rewrites the device's print targets and stores the routing. Success: "saved". Writes
// no audit event.
class SaveNetworkPrinterRoutingCommandExecutor
    : public RuntimeCommandExecutor<SaveNetworkPrinterRoutingCommand, QString> {
public:
    static constexpr int kMaxPrinters = 8;

    explicit SaveNetworkPrinterRoutingCommandExecutor(AppDatabase& database) : _database(database) {}

    CommandResult<QString> execute(const SaveNetworkPrinterRoutingCommand& command) override;

    // The first refusal of the command, or none; checks nothing in the database.
    static std::optional<ValidationIssue> validate(const SaveNetworkPrinterRoutingCommand& command);
    // The routing record that is stored for a valid command.
    static NetworkPrinterRoutingConfigV2 normalisedRouting(const SaveNetworkPrinterRoutingCommand& command);

private:
    AppDatabase& _database;
};

// The print target rows derived from a printer list (the device's print routes).
class ApparaatPrintroutes {
public:
    ApparaatPrintroutes() = delete;

    // "sunmi_internal", "hub", "serial" or "usb" as given; else "windows" with a Windows printer name; else
    // "network".
    static QString effectiveTransport(const NetworkPrinterSlotV1& slot);
    // Whether targets can be derived for the slot: any transport but "network", or a host.
    static bool heeftAdres(const NetworkPrinterSlotV1& slot);

    // The routing exists and at least one printer has an address.
    static bool heeftEigenPrinters(const std::optional<NetworkPrinterRoutingConfigV2>& routing);
    // The same for the stored routing; errors of the store reach the caller.
    static bool heeftEigenPrintersIn(PrintRoutingSettingsRepository& settings);

    // The main register's printers as an extra register reaches them: every slot of the first eight keeps
    // its id and label and relays to the main register's printer of its role, so the location's role keys
    // and the receipt, report and order-number printers mean the same printers on every register.
    static NetworkPrinterRoutingConfigV2 viaHoofdkassa(const NetworkPrinterRoutingConfigV2& mainRouting);
    // The routing has printers and every one of them relays to the main register.
    static bool alleenViaHoofdkassa(const std::optional<NetworkPrinterRoutingConfigV2>& routing);

    // Receipt and order-ticket targets of every printer with an address, in list order; the three report
    // targets of the report printer and the order-number target of its printer, when they have an address.
    static std::vector<PrintTargetEntry> afleiden(const NetworkPrinterRoutingConfigV2& routing,
                                                  const QDateTime& at);
    // Deletes every target whose id begins with "vqnet_" and stores the derived ones (a later one with the
    // same id wins). Other targets stay.
    static void schrijf(PrintTargetRepository& targets, const NetworkPrinterRoutingConfigV2& routing,
                        const QDateTime& at);
    // Rewrites the targets when they no longer match the stored routing; true when it did.
    static bool herstelIndienNodig(PrintTargetRepository& targets, PrintRoutingSettingsRepository& settings,
                                   const Clock& clock = SystemClock::instance());
};

} // namespace venquil
