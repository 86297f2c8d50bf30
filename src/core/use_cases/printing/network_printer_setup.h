#pragma once

// The printer set-up form of a register without its screen: what the form opens with (the stored routing,
// the role labels and the drawer printer, or two default printers), the values the form keeps per printer
// and for the register, the changes it allows, the slots a save sends, and the save itself (routing
// command first; the register number and the drawer printer only after the command succeeded).

#include "core/commands/command_metadata.h"
#include "core/commands/command_result.h"
#include "core/printing/network_printer_routing.h"
#include "core/runtime/id_source.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class RuntimeCommandHandler;

struct NetworkPrinterSetupLoadModel {
    std::vector<NetworkPrinterSlotV1> printers;
    std::optional<QString> receiptPrinterId;
    bool printOrderTicketsOnTableBooking = true;
    QMap<QString, QString> roleLabels; // "p1".."p8" to label
    std::optional<QString> reportPrinterId;
    std::optional<QString> cashDrawerPrinterSlotId;
    std::optional<QString> orderNumberTicketPrinterId;

    bool operator==(const NetworkPrinterSetupLoadModel&) const = default;
};

class NetworkPrinterSetup {
public:
    static constexpr int kMaxPrinters = 8;
    static constexpr int kDefaultPort = 9100;
    static constexpr int kDefaultBaud = 9600;

    // The first 10 characters of a new id with its dashes removed.
    static QString newPrinterId(IdSource& ids);
    // Members whose name and value are texts, values trimmed, empty ones left out; anything unreadable
    // gives an empty map.
    static QMap<QString, QString> decodeRoleLabels(const std::optional<QString>& text);
    // The stored routing (two default printers when it has none), the role labels, the table-start flag
    // (true without a settings row) and the location's drawer printer. Errors of the stores reach the
    // caller. Call inside a database job.
    static NetworkPrinterSetupLoadModel load(AppDatabase& database, const QString& locationId, IdSource& ids);
    // True without any routing; otherwise whether it names a receipt printer. Call inside a database job.
    static bool receiptPrinterConfigured(AppDatabase& database);
    // The identity of the form for a loaded model: equal exactly when the fields the form edits are equal.
    static QString formKey(const NetworkPrinterSetupLoadModel& model);
    // The speeds a serial card offers.
    static QList<qint64> baudRates();
};

// One printer card of the form.
struct PrinterSetupCard {
    QString id;
    QString label;
    QString host;
    QString port;
    QString comPort;
    QString baud;
    QString transport; // "network", "windows", "serial", "sunmi_internal", "hub", "usb"
    std::optional<QString> windowsPrinterName;
    std::optional<QString> usbIdentifier;
    std::optional<QString> usbLabel;
    std::optional<QString> hubRoleKey;
    std::optional<QString> fallbackPrinterId;

    bool operator==(const PrinterSetupCard&) const = default;
};

// Everything the form edits, with its rules.
struct PrinterSetupFormValues {
    static constexpr const char* kRegisterNumberRange = "Kassanummer moet tussen 001 en 999 liggen.";

    std::vector<PrinterSetupCard> cards;
    std::optional<QString> receiptPrinterId;
    std::optional<QString> reportPrinterId;
    std::optional<QString> orderNumberTicketPrinterId;
    std::optional<QString> cashDrawerPrinterSlotId;
    bool printTable = true;
    QString registerNumber; // the field's text

    // The cards and assignments of a loaded model (assignments naming no card cleared).
    static PrinterSetupFormValues fromModel(const NetworkPrinterSetupLoadModel& model);
    // The transport a card shows for a stored slot.
    static QString transportOf(const NetworkPrinterSlotV1& slot);
    // A register number 1..999 padded to three digits; any other text unchanged.
    static QString paddedRegisterNumber(const QString& text);
    // The number of a register number text when it reads as 1..999; none otherwise.
    static std::optional<qint64> registerNumberOf(const QString& text);

    int indexOf(const QString& cardId) const;
    // Clears each assignment that names no card.
    void normalizeSelections();
    // Appends "Nieuwe printer" on port 9100; false at the limit.
    bool addPrinter(const QString& id);
    // Removes a card and every reference to it; false for the last card or a bad index.
    bool removePrinter(int index);
    // The card's transport; switching to "network" with a port outside 1024..65535 sets "9100".
    void changeTransport(int index, const QString& transport);
    // The slots a save stores, in card order.
    std::vector<NetworkPrinterSlotV1> slots() const;
    // Why a save may not start (register number, a Windows card without printer); none when it may.
    std::optional<QString> saveRefusal() const;

    // The COM port names of a serial card: the found ports, then the card's own when not among them.
    QStringList portOptions(int index, const QStringList& foundPorts) const;
    // The speed list, plus the card's own speed when it reads as another number, ascending.
    QList<qint64> baudOptions(int index) const;
    // "Printer 1 · rol p1 — Bar"; the role is "–" from position 8 on.
    static QString roleBadgeText(int index, const std::optional<QString>& label);
};

// One save of the form.
struct PrinterSetupSaveRequest {
    CommandMetadata metadata;
    QString locationId;
    std::vector<NetworkPrinterSlotV1> printers;
    std::optional<QString> receiptPrinterId;
    bool printOrderTicketsOnTableBooking = false;
    std::optional<QString> reportPrinterId;
    std::optional<QString> orderNumberTicketPrinterId;
    std::optional<QString> cashDrawerPrinterSlotId;
    // Written only after the routing command succeeded; none leaves the stored number.
    std::optional<qint64> registerNumber;
};

struct PrinterSetupSaveOutcome {
    CommandResult<QString> result = CommandResult<QString>::success(QString());
    // The stored routing text after a success (for the portal backup).
    std::optional<QString> storedRoutingJson;
};

// Runs the routing command in its own transaction; only when it succeeded writes the register number and
// the drawer printer and reads the stored routing back. Other errors reach the caller. Call inside a
// database job.
PrinterSetupSaveOutcome savePrinterSetup(AppDatabase& database, RuntimeCommandHandler& bus,
                                         const PrinterSetupSaveRequest& request);

} // namespace venquil
