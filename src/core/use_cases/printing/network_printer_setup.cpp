/*
 * Loads, edits and saves a register's printer set-up without any screen code.
 * NetworkPrinterSetup::load builds a model from the stored settings,
 * PrinterSetupFormValues::fromModel turns it into editable cards, and slots turns the cards back
 * into what a save request carries. Cards hold numbers as typed text, which is parsed and brought
 * into range on the way out. The assignments (receipt, report, order number, cash drawer) refer to
 * cards by id, so the methods that load or remove cards also clear references that no longer
 * match. savePrinterSetup does not call saveRefusal itself; that check belongs before it.
 */
#include "core/use_cases/printing/network_printer_setup.h"

#include "core/printing/system_printer_texts.h"

#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/json/qt_json.h"
#include "core/printing/printer_role_keys.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/use_cases/printing/printer_setup_command.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace venquil {

namespace {

// Control characters mark the boundaries between fields and between slots in formKey, so a space
// or comma in a label is not taken for a boundary.
const QChar kUnitSeparator(0x1F);
const QChar kRecordSeparator(0x1E);

// Makes blank text the same as no text, so slots stores no name instead of an empty one and
// saveRefusal treats both alike.
std::optional<QString> trimmedOrNone(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The whole text must be a decimal number: " 9100 " gives 9100, while "", "9100a" and a number too
// large for 64 bits give none.
std::optional<qint64> integerOf(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

NetworkPrinterSlotV1 defaultSlot(const QString& id, const QString& label) {
    NetworkPrinterSlotV1 slot;
    slot.id = id;
    slot.label = label;
    slot.host = QString();
    slot.port = NetworkPrinterSetup::kDefaultPort;
    slot.transport = QStringLiteral("network");
    return slot;
}

} // namespace

QString NetworkPrinterSetup::newPrinterId(IdSource& ids) {
    QString id = ids.newId();
    // Dashes go before the cut, so that none of the ten places is spent on one: "123e4567-e89b-…"
    // becomes "123e4567e8".
    id.remove(QLatin1Char('-'));
    return id.left(10);
}

QMap<QString, QString> NetworkPrinterSetup::decodeRoleLabels(const std::optional<QString>& text) {
    QMap<QString, QString> labels;
    if (!text || text->trimmed().isEmpty())
        return labels;
    // With exceptions switched off, a syntax error comes back as a discarded value, which the next
    // check turns into an empty map.
    const Json decoded = Json::parse(text->toStdString(), nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object())
        return labels;
    for (auto it = decoded.begin(); it != decoded.end(); ++it) {
        if (!it.value().is_string())
            continue;
        const QString value = QString::fromStdString(it.value().get<std::string>()).trimmed();
        if (!value.isEmpty())
            labels.insert(QString::fromStdString(it.key()), value);
    }
    return labels;
}

NetworkPrinterSetupLoadModel NetworkPrinterSetup::load(AppDatabase& database, const QString& locationId,
                                                       IdSource& ids) {
    const std::optional<PrintRoutingSettingEntry> settings = PrintRoutingSettingsRepository(database).load();
    const PresentationPrefsSnapshot prefs =
        LocalPosPresentationPrefsRepository(database).loadForLocation(locationId);
    NetworkPrinterSetupLoadModel model;
    model.printOrderTicketsOnTableBooking = settings ? settings->printOrderTicketsOnTableBooking : true;
    model.roleLabels = decodeRoleLabels(settings ? settings->printerRoleLabelsJson : std::nullopt);
    model.cashDrawerPrinterSlotId = prefs.cashDrawerPrinterSlotId;
    const std::optional<NetworkPrinterRoutingConfigV2> routing =
        NetworkPrinterRoutingConfigV2::decodeAny(settings ? settings->extendedRoutingJson : std::nullopt);
    // A routing that decodes but lists no printers is handled like no routing at all. Its
    // assignments are then ignored too, since they would have no slot to point at.
    if (routing && !routing->printers.empty()) {
        model.printers = routing->printers;
        model.receiptPrinterId = routing->receiptPrinterId;
        model.reportPrinterId = routing->reportPrinterId;
        model.orderNumberTicketPrinterId = routing->orderNumberTicketPrinterId;
        return model;
    }
    // These two slots exist only in the returned model; nothing is written here. Their ids are
    // drawn from the id source again on each load that finds no stored printers.
    model.printers = {defaultSlot(newPrinterId(ids), QStringLiteral("Rekening/kassabon printer")),
                      defaultSlot(newPrinterId(ids), QStringLiteral("Bar printer"))};
    model.receiptPrinterId = model.printers.front().id;
    return model;
}

bool NetworkPrinterSetup::receiptPrinterConfigured(AppDatabase& database) {
    const std::optional<PrintRoutingSettingEntry> settings = PrintRoutingSettingsRepository(database).load();
    const std::optional<NetworkPrinterRoutingConfigV2> routing =
        NetworkPrinterRoutingConfigV2::decodeAny(settings ? settings->extendedRoutingJson : std::nullopt);
    if (!routing)
        return true;
    // A blank id counts as not configured. Whether the id still names one of the stored printers
    // is not checked here.
    return routing->receiptPrinterId && !routing->receiptPrinterId->trimmed().isEmpty();
}

QString NetworkPrinterSetup::formKey(const NetworkPrinterSetupLoadModel& model) {
    QStringList slotTexts;
    for (const NetworkPrinterSlotV1& slot : model.printers) {
        const QStringList fields{slot.id,
                                 slot.label,
                                 slot.host,
                                 QString::number(slot.port),
                                 slot.windowsPrinterName.value_or(QString()),
                                 slot.transport,
                                 slot.comPort.value_or(QString()),
                                 slot.baudRate ? QString::number(*slot.baudRate) : QString(),
                                 slot.usbIdentifier.value_or(QString())};
        slotTexts.push_back(fields.join(kUnitSeparator));
    }
    // With no receipt printer, the table flag on and no report or drawer printer, the part after
    // the slots reads "|null|true||". Absent optional texts inside a slot are written as empty
    // texts, so the number of fields per slot stays fixed.
    return slotTexts.join(kRecordSeparator) + QStringLiteral("|") +
           model.receiptPrinterId.value_or(QStringLiteral("null")) + QStringLiteral("|") +
           (model.printOrderTicketsOnTableBooking ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral("|") + model.reportPrinterId.value_or(QString()) + QStringLiteral("|") +
           model.cashDrawerPrinterSlotId.value_or(QString());
}

QList<qint64> NetworkPrinterSetup::baudRates() {
    return {9600, 19200, 38400, 57600, 115200};
}

QString PrinterSetupFormValues::transportOf(const NetworkPrinterSlotV1& slot) {
    static const QStringList own{QStringLiteral("sunmi_internal"), QStringLiteral("serial"),
                                 QStringLiteral("usb"), QStringLiteral("hub")};
    // A stored transport from this list wins even when the slot also carries a Windows printer
    // name. For other values that name decides, and without one the card shows "network", whatever
    // text was stored.
    if (own.contains(slot.transport))
        return slot.transport;
    if (slot.windowsPrinterName && !slot.windowsPrinterName->isEmpty())
        return QStringLiteral("windows");
    return QStringLiteral("network");
}

PrinterSetupFormValues PrinterSetupFormValues::fromModel(const NetworkPrinterSetupLoadModel& model) {
    PrinterSetupFormValues values;
    for (const NetworkPrinterSlotV1& slot : model.printers) {
        PrinterSetupCard card;
        card.id = slot.id;
        card.label = slot.label;
        // slots stores a marker text as host of a built-in printer, and port 0 for both of these
        // transports. Neither belongs in the address fields, so the card starts with an empty host
        // and a usable port in case the user switches it to "network".
        const bool noAddress =
            slot.transport == QLatin1String("serial") || slot.transport == QLatin1String("sunmi_internal");
        card.host = noAddress ? QString() : slot.host;
        card.port = noAddress ? QStringLiteral("9100") : QString::number(slot.port);
        card.comPort = slot.comPort.value_or(QString());
        card.baud = QString::number(slot.baudRate.value_or(NetworkPrinterSetup::kDefaultBaud));
        card.transport = transportOf(slot);
        // A name left on a slot of another transport is not carried into the card, so it cannot
        // reappear when the user switches that card to "windows".
        if (card.transport == QLatin1String("windows"))
            card.windowsPrinterName = slot.windowsPrinterName;
        card.usbIdentifier = slot.usbIdentifier;
        if (slot.usbIdentifier && !slot.usbIdentifier->isEmpty())
            card.usbLabel = QStringLiteral("USB ") + *slot.usbIdentifier;
        card.hubRoleKey = slot.hubRoleKey;
        card.fallbackPrinterId = slot.fallbackPrinterId;
        values.cards.push_back(std::move(card));
    }
    values.receiptPrinterId = model.receiptPrinterId;
    values.reportPrinterId = model.reportPrinterId;
    values.orderNumberTicketPrinterId = model.orderNumberTicketPrinterId;
    values.cashDrawerPrinterSlotId = model.cashDrawerPrinterSlotId;
    values.printTable = model.printOrderTicketsOnTableBooking;
    // Must follow the filling of the cards and the assignments: it looks up each assignment among
    // the cards, and with no cards yet it would clear them all.
    values.normalizeSelections();
    return values;
}

std::optional<qint64> PrinterSetupFormValues::registerNumberOf(const QString& text) {
    // Leading zeros are accepted, so the padded form reads back: "007" gives 7. "0" and "1000"
    // give none.
    const std::optional<qint64> number = integerOf(text);
    if (number && *number >= 1 && *number <= 999)
        return number;
    return std::nullopt;
}

QString PrinterSetupFormValues::paddedRegisterNumber(const QString& text) {
    const std::optional<qint64> number = registerNumberOf(text);
    // "7" becomes "007". Text that is no valid number stays as typed, so saveRefusal can still
    // report it.
    return number ? QStringLiteral("%1").arg(*number, 3, 10, QLatin1Char('0')) : text;
}

int PrinterSetupFormValues::indexOf(const QString& cardId) const {
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (cards[i].id == cardId)
            return int(i);
    }
    return -1;
}

void PrinterSetupFormValues::normalizeSelections() {
    // Pointers to the members let one loop reset the assignments in place. An assignment added to
    // the form has to be listed here and in removePrinter.
    for (std::optional<QString>* selection :
         {&receiptPrinterId, &reportPrinterId, &orderNumberTicketPrinterId, &cashDrawerPrinterSlotId}) {
        if (*selection && indexOf(**selection) < 0)
            selection->reset();
    }
}

bool PrinterSetupFormValues::addPrinter(const QString& id) {
    if (int(cards.size()) >= NetworkPrinterSetup::kMaxPrinters)
        return false;
    PrinterSetupCard card;
    card.id = id;
    card.label = QStringLiteral("Nieuwe printer");
    card.port = QStringLiteral("9100");
    card.baud = QStringLiteral("9600");
    card.transport = QStringLiteral("network");
    cards.push_back(std::move(card));
    return true;
}

bool PrinterSetupFormValues::removePrinter(int index) {
    if (cards.size() <= 1 || index < 0 || index >= int(cards.size()))
        return false;
    // Copied before the erase, which moves the later cards forward; a reference into the vector
    // would then show another card's id or none.
    const QString removed = cards[std::size_t(index)].id;
    cards.erase(cards.begin() + index);
    for (std::optional<QString>* selection :
         {&receiptPrinterId, &reportPrinterId, &orderNumberTicketPrinterId, &cashDrawerPrinterSlotId}) {
        // An assignment that is none compares unequal to a text, so no separate check for a value
        // is needed.
        if (*selection == removed)
            selection->reset();
    }
    for (PrinterSetupCard& card : cards) {
        if (card.fallbackPrinterId == removed)
            card.fallbackPrinterId.reset();
    }
    return true;
}

void PrinterSetupFormValues::changeTransport(int index, const QString& transport) {
    if (index < 0 || index >= int(cards.size()))
        return;
    PrinterSetupCard& card = cards[std::size_t(index)];
    card.transport = transport;
    if (transport == QLatin1String("network")) {
        const std::optional<qint64> port = integerOf(card.port);
        // A card loaded from a USB, hub or Windows slot usually carries port "0", because slots
        // stores 0 for those. Switching it to "network" therefore lands on "9100". The lower bound
        // of 1024 applies at the switch alone: a port 80 typed afterwards is kept by slots.
        if (!port || *port < 1024 || *port > 65535)
            card.port = QStringLiteral("9100");
    }
}

std::vector<NetworkPrinterSlotV1> PrinterSetupFormValues::slots() const {
    std::vector<NetworkPrinterSlotV1> result;
    for (const PrinterSetupCard& card : cards) {
        NetworkPrinterSlotV1 slot;
        slot.id = card.id.trimmed();
        slot.label = card.label.trimmed();
        slot.transport = card.transport;
        // Each slot starts without connection details, and the branches below fill in those of its
        // own transport. Values left in the card from an earlier transport, such as a host on a
        // serial card, are thus not stored.
        slot.port = 0;
        if (card.transport == QLatin1String("windows")) {
            slot.windowsPrinterName = trimmedOrNone(card.windowsPrinterName);
        } else if (card.transport == QLatin1String("serial")) {
            slot.comPort = card.comPort.trimmed();
            // "100" is raised to 300 and "abc" falls back to 9600. The type is spelled out because
            // the limits are plain ints while the value is a qint64.
            slot.baudRate = std::clamp<qint64>(
                integerOf(card.baud).value_or(NetworkPrinterSetup::kDefaultBaud), 300, 921600);
        } else if (card.transport == QLatin1String("usb")) {
            slot.usbIdentifier = trimmedOrNone(card.usbIdentifier);
        } else if (card.transport == QLatin1String("hub")) {
            slot.hubRoleKey = trimmedOrNone(card.hubRoleKey);
        } else if (card.transport == QLatin1String("sunmi_internal")) {
            slot.host = QStringLiteral("sunmi_internal:built_in");
        } else {
            // Also catches a transport text that no branch above knows. Port "70000" becomes
            // 65535, "0" becomes 1 and unreadable text becomes 9100.
            slot.transport = QStringLiteral("network");
            slot.host = card.host.trimmed();
            slot.port = std::clamp<qint64>(integerOf(card.port).value_or(NetworkPrinterSetup::kDefaultPort),
                                           1, 65535);
        }
        // A fallback is kept only when it names another card of this form; a printer cannot stand
        // in for itself.
        if (card.fallbackPrinterId && *card.fallbackPrinterId != card.id &&
            indexOf(*card.fallbackPrinterId) >= 0)
            slot.fallbackPrinterId = card.fallbackPrinterId;
        result.push_back(std::move(slot));
    }
    return result;
}

std::optional<QString> PrinterSetupFormValues::saveRefusal() const {
    const QString number = registerNumber.trimmed();
    // An empty field is allowed and means no number was entered, so only text that fails to read
    // as 1 to 999 is refused.
    if (!number.isEmpty() && !registerNumberOf(number))
        return QString::fromUtf8(kRegisterNumberRange);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const PrinterSetupCard& card = cards[i];
        if (card.transport != QLatin1String("windows") || trimmedOrNone(card.windowsPrinterName))
            continue;
        const QString label = card.label.trimmed();
        // The first offending card is reported, counted from 1: the second card labelled "Bar"
        // gives "Printer 2 (Bar): " and then the message.
        return QStringLiteral("Printer ") + QString::number(i + 1) +
               (label.isEmpty() ? QString() : QStringLiteral(" (") + label + QStringLiteral(")")) +
               QStringLiteral(": ") + systemPrinterTexts().pickOne;
    }
    return std::nullopt;
}

QStringList PrinterSetupFormValues::portOptions(int index, const QStringList& foundPorts) const {
    QStringList options = foundPorts;
    if (index >= 0 && index < int(cards.size())) {
        const QString own = cards[std::size_t(index)].comPort.trimmed();
        // The card's current port stays selectable even when it was not found this time, for
        // example with its adapter unplugged.
        if (!own.isEmpty() && !options.contains(own))
            options.push_back(own);
    }
    return options;
}

QList<qint64> PrinterSetupFormValues::baudOptions(int index) const {
    QList<qint64> options = NetworkPrinterSetup::baudRates();
    if (index < 0 || index >= int(cards.size()))
        return options;
    const std::optional<qint64> own = integerOf(cards[std::size_t(index)].baud);
    if (!own || options.contains(*own))
        return options;
    // Sorted after appending, so an own speed of 14400 appears between 9600 and 19200.
    options.push_back(*own);
    std::sort(options.begin(), options.end());
    return options;
}

QString PrinterSetupFormValues::roleBadgeText(int index, const std::optional<QString>& label) {
    // The index counts from 0 and the shown number from 1, so index 0 is "Printer 1". Positions
    // beyond the available roles show a dash.
    const QString role =
        index < PrinterRoleKeys::kMaxRoles ? PrinterRoleKeys::forIndex(index) : QStringLiteral("–");
    QString text = QStringLiteral("Printer ") + QString::number(index + 1) + QStringLiteral(" · rol ") + role;
    const QString trimmed = label.value_or(QString()).trimmed();
    if (!trimmed.isEmpty())
        text += QStringLiteral(" — ") + trimmed;
    return text;
}

PrinterSetupSaveOutcome savePrinterSetup(AppDatabase& database, RuntimeCommandHandler& bus,
                                         const PrinterSetupSaveRequest& request) {
    SaveNetworkPrinterRoutingCommand command;
    command.metadata = request.metadata;
    command.printers = request.printers;
    command.receiptPrinterId = request.receiptPrinterId;
    command.printOrderTicketsOnTableBooking = request.printOrderTicketsOnTableBooking;
    command.reportPrinterId = request.reportPrinterId;
    command.orderNumberTicketPrinterId = request.orderNumberTicketPrinterId;
    SaveNetworkPrinterRoutingCommandExecutor executor(database);
    PrinterSetupSaveOutcome outcome;
    outcome.result = bus.run(command, executor, RunOptions{.runInTransaction = true});
    // A failed routing command ends the save here, so the register number and the drawer printer
    // keep their stored values.
    if (outcome.result.isFailure())
        return outcome;
    if (request.registerNumber)
        DeviceReceiptSequenceRepository(database).configureDeviceNumber(*request.registerNumber,
                                                                        request.locationId);
    // Unlike the register number, the drawer printer is passed on even when the request has none.
    LocalPosPresentationPrefsRepository(database).upsertCashDrawerPrinterSlotId(
        request.locationId, request.cashDrawerPrinterSlotId);
    // Read back after the command, so the outcome holds the text as stored and not one rebuilt
    // from the request.
    const std::optional<PrintRoutingSettingEntry> stored = PrintRoutingSettingsRepository(database).load();
    if (stored)
        outcome.storedRoutingJson = stored->extendedRoutingJson;
    return outcome;
}

} // namespace venquil
