#include "core/use_cases/printing/printer_setup_command.h"

#include "core/database/app_database.h"
#include "core/printing/printer_role_keys.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace venquil {

namespace {

constexpr QLatin1String kPrinterSetupTargetPrefix("vqnet_");

std::optional<QString> printerSetupTrimmedOrNone(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

std::optional<QString> nonEmptyTrimmed(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

bool blank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

struct Connection {
    QString host;
    qint64 port = 0;
    std::optional<QString> windowsPrinterName;
};

Connection connectionOf(const NetworkPrinterSlotV1& slot) {
    const QString transport = ApparaatPrintroutes::effectiveTransport(slot);
    const auto suffix = [](const std::optional<QString>& text) { return text.value_or(QString()).trimmed(); };
    if (transport == QLatin1String("sunmi_internal"))
        return {QStringLiteral("sunmi_internal:built_in"), 0, std::nullopt};
    if (transport == QLatin1String("windows"))
        return {QString(), 0, slot.windowsPrinterName.value_or(QString()).trimmed()};
    if (transport == QLatin1String("serial"))
        return {QStringLiteral("serial:") + suffix(slot.comPort),
                slot.baudRate && *slot.baudRate >= 1 ? *slot.baudRate : 9600, std::nullopt};
    if (transport == QLatin1String("usb"))
        return {QStringLiteral("usb:") + suffix(slot.usbIdentifier), 0, std::nullopt};
    if (transport == QLatin1String("hub"))
        return {QStringLiteral("hub:") + suffix(slot.hubRoleKey), 0, std::nullopt};
    return {slot.host.trimmed(), slot.port, std::nullopt};
}

PrintTargetEntry targetOf(const QString& targetId, const QString& documentType,
                          const NetworkPrinterSlotV1& slot, const QDateTime& at) {
    const Connection connection = connectionOf(slot);
    return PrintTargetEntry{
        targetId, documentType, connection.host, connection.port, connection.windowsPrinterName, at};
}

// The first printer with this id, when it has an address.
const NetworkPrinterSlotV1* metAdres(const NetworkPrinterRoutingConfigV2& routing,
                                     const std::optional<QString>& printerId) {
    if (!printerId || printerId->isEmpty())
        return nullptr;
    const NetworkPrinterSlotV1* slot = routing.printerById(*printerId);
    return slot && ApparaatPrintroutes::heeftAdres(*slot) ? slot : nullptr;
}

// Derived targets as they end up stored: one per id, the later one winning.
std::vector<PrintTargetEntry> lastPerId(const std::vector<PrintTargetEntry>& targets) {
    std::vector<PrintTargetEntry> out;
    for (const PrintTargetEntry& target : targets) {
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const PrintTargetEntry& e) { return e.targetId == target.targetId; });
        if (it != out.end())
            *it = target;
        else
            out.push_back(target);
    }
    return out;
}

bool sameConnection(const PrintTargetEntry& a, const PrintTargetEntry& b) {
    return a.documentType == b.documentType && a.host == b.host && a.port == b.port &&
           a.windowsPrinterName.value_or(QString()) == b.windowsPrinterName.value_or(QString());
}

ValidationIssue issue(const char* code, const QString& message) {
    return ValidationIssue{QString::fromLatin1(code), message};
}

constexpr const char* kRequired = "validation.required_field";
constexpr const char* kInvalid = "validation.invalid_value";

} // namespace

QString ApparaatPrintroutes::effectiveTransport(const NetworkPrinterSlotV1& slot) {
    for (const char* kept : {"sunmi_internal", "hub", "serial", "usb"})
        if (slot.transport == QLatin1String(kept))
            return slot.transport;
    if (!blank(slot.windowsPrinterName))
        return QStringLiteral("windows");
    return QStringLiteral("network");
}

bool ApparaatPrintroutes::heeftAdres(const NetworkPrinterSlotV1& slot) {
    return effectiveTransport(slot) != QLatin1String("network") || !slot.host.trimmed().isEmpty();
}

bool ApparaatPrintroutes::heeftEigenPrinters(const std::optional<NetworkPrinterRoutingConfigV2>& routing) {
    if (!routing)
        return false;
    return std::any_of(routing->printers.begin(), routing->printers.end(),
                       [](const NetworkPrinterSlotV1& slot) { return heeftAdres(slot); });
}

bool ApparaatPrintroutes::heeftEigenPrintersIn(PrintRoutingSettingsRepository& settings) {
    const auto row = settings.load();
    if (!row)
        return false;
    return heeftEigenPrinters(NetworkPrinterRoutingConfigV2::decodeAny(row->extendedRoutingJson));
}

NetworkPrinterRoutingConfigV2
ApparaatPrintroutes::viaHoofdkassa(const NetworkPrinterRoutingConfigV2& mainRouting) {
    NetworkPrinterRoutingConfigV2 relayed;
    const std::size_t count =
        std::min<std::size_t>(mainRouting.printers.size(), std::size_t(PrinterRoleKeys::kMaxRoles));
    for (std::size_t i = 0; i < count; ++i) {
        const NetworkPrinterSlotV1& own = mainRouting.printers[i];
        NetworkPrinterSlotV1 slot;
        slot.id = own.id;
        slot.label = own.label;
        slot.transport = QStringLiteral("hub");
        slot.hubRoleKey = PrinterRoleKeys::forIndex(int(i));
        relayed.printers.push_back(std::move(slot));
    }
    const auto keptId = [&relayed](const std::optional<QString>& id) -> std::optional<QString> {
        return id && relayed.printerById(*id) ? id : std::nullopt;
    };
    relayed.receiptPrinterId = keptId(mainRouting.receiptPrinterId);
    relayed.reportPrinterId = keptId(mainRouting.reportPrinterId);
    relayed.orderNumberTicketPrinterId = keptId(mainRouting.orderNumberTicketPrinterId);
    return relayed;
}

bool ApparaatPrintroutes::alleenViaHoofdkassa(const std::optional<NetworkPrinterRoutingConfigV2>& routing) {
    return routing && !routing->printers.empty() &&
           std::all_of(routing->printers.begin(), routing->printers.end(),
                       [](const NetworkPrinterSlotV1& slot) {
                           return effectiveTransport(slot) == QLatin1String("hub") && slot.hubRoleKey &&
                                  PrinterRoleKeys::indexFor(*slot.hubRoleKey);
                       });
}

std::vector<PrintTargetEntry> ApparaatPrintroutes::afleiden(const NetworkPrinterRoutingConfigV2& routing,
                                                            const QDateTime& at) {
    using M = NetworkPrinterMaterializer;
    std::vector<PrintTargetEntry> targets;
    for (const NetworkPrinterSlotV1& slot : routing.printers) {
        if (!heeftAdres(slot))
            continue;
        targets.push_back(targetOf(M::receiptTargetId(slot.id), QStringLiteral("receipt"), slot, at));
        targets.push_back(targetOf(M::orderTargetId(slot.id), QStringLiteral("order_ticket"), slot, at));
    }
    if (const NetworkPrinterSlotV1* report = metAdres(routing, routing.reportPrinterId)) {
        targets.push_back(
            targetOf(M::reportPosTargetId(report->id), QStringLiteral("pos_report"), *report, at));
        targets.push_back(targetOf(M::reportXTargetId(report->id), QStringLiteral("x_report"), *report, at));
        targets.push_back(targetOf(M::reportZTargetId(report->id), QStringLiteral("z_report"), *report, at));
    }
    if (const NetworkPrinterSlotV1* numbers = metAdres(routing, routing.orderNumberTicketPrinterId))
        targets.push_back(targetOf(M::orderNumberTicketTargetId(numbers->id),
                                   QStringLiteral("order_number_ticket"), *numbers, at));
    return targets;
}

void ApparaatPrintroutes::schrijf(PrintTargetRepository& targets,
                                  const NetworkPrinterRoutingConfigV2& routing, const QDateTime& at) {
    for (const PrintTargetEntry& stored : targets.listAll())
        if (stored.targetId.startsWith(kPrinterSetupTargetPrefix))
            targets.deleteById(stored.targetId);
    for (const PrintTargetEntry& target : afleiden(routing, at))
        targets.upsert(target);
}

bool ApparaatPrintroutes::herstelIndienNodig(PrintTargetRepository& targets,
                                             PrintRoutingSettingsRepository& settings, const Clock& clock) {
    const auto row = settings.load();
    if (!row)
        return false;
    const auto routing = NetworkPrinterRoutingConfigV2::decodeAny(row->extendedRoutingJson);
    if (!heeftEigenPrinters(routing))
        return false;
    const QDateTime now = clock.nowUtc();
    // Two printers whose ids share a slug give the same target ids; only the later one is ever stored.
    const std::vector<PrintTargetEntry> derived = lastPerId(afleiden(*routing, now));
    std::vector<PrintTargetEntry> stored;
    for (const PrintTargetEntry& target : targets.listAll())
        if (target.targetId.startsWith(kPrinterSetupTargetPrefix))
            stored.push_back(target);
    const bool matches =
        derived.size() == stored.size() &&
        std::all_of(derived.begin(), derived.end(), [&](const PrintTargetEntry& want) {
            return std::any_of(stored.begin(), stored.end(), [&](const PrintTargetEntry& have) {
                return have.targetId == want.targetId && sameConnection(have, want);
            });
        });
    if (matches)
        return false;
    schrijf(targets, *routing, now);
    return true;
}

std::optional<ValidationIssue>
SaveNetworkPrinterRoutingCommandExecutor::validate(const SaveNetworkPrinterRoutingCommand& command) {
    const auto& printers = command.printers;
    if (printers.empty())
        return issue(kRequired, QStringLiteral("Voeg minimaal één netwerkprinter toe."));
    if (printers.size() > static_cast<std::size_t>(kMaxPrinters))
        return issue(kInvalid, QStringLiteral("Maximaal 8 printers toegestaan."));

    static const QRegularExpression idPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9_-]{1,48}")));
    QSet<QString> seen;
    QHash<QString, QString> idBySlug;
    for (std::size_t index = 0; index < printers.size(); ++index) {
        const NetworkPrinterSlotV1& slot = printers[index];
        const QString number = QString::number(index + 1);
        const QString label = slot.label.trimmed();
        const QString name =
            QStringLiteral("Printer ") + number +
            (label.isEmpty() ? QString() : QStringLiteral(" (") + label + QStringLiteral(")"));
        const QString id = slot.id.trimmed();
        if (!idPattern.match(id).hasMatch())
            return issue(kInvalid, QStringLiteral("Printer-id \"") + slot.id +
                                       QStringLiteral("\" is ongeldig (alleen letters, cijfers, _ en -)."));
        if (label.isEmpty())
            return issue(kRequired,
                         QStringLiteral("Printer ") + number + QStringLiteral(" moet een naam hebben."));
        const QString transport = ApparaatPrintroutes::effectiveTransport(slot);
        if (transport == QLatin1String("serial") && blank(slot.comPort))
            return issue(kRequired, name + QStringLiteral(": kies een seriële poort."));
        if (transport == QLatin1String("usb") && blank(slot.usbIdentifier))
            return issue(kRequired, name + QStringLiteral(": kies een USB-printer."));
        if (transport == QLatin1String("hub") &&
            (!slot.hubRoleKey || !PrinterRoleKeys::indexFor(slot.hubRoleKey->trimmed())))
            return issue(kRequired,
                         name + QStringLiteral(": kies welke printer van de hoofdkassa gebruikt wordt."));
        if (transport == QLatin1String("network") && !slot.host.trimmed().isEmpty() &&
            (slot.port < 1 || slot.port > 65535))
            return issue(kInvalid, name + QStringLiteral(": poort moet tussen 1 en 65535 liggen."));
        if (seen.contains(id))
            return issue(kInvalid, QStringLiteral("Dubbele printer-id: ") + slot.id + QStringLiteral("."));
        // Ids that differ only in "-" against "_" give the same target ids: the later printer would
        // silently take over the earlier one's targets.
        const QString slug = NetworkPrinterMaterializer::slug(id);
        if (const auto earlier = idBySlug.constFind(slug); earlier != idBySlug.cend())
            return issue(kInvalid,
                         QStringLiteral("Printer-id's \"") + *earlier + QStringLiteral("\" en \"") + id +
                             QStringLiteral("\" verschillen alleen in - en _; kies een andere id."));
        seen.insert(id);
        idBySlug.insert(slug, id);
    }

    const auto refersToUnknown = [&](const std::optional<QString>& printerId) {
        const QString trimmed = printerId.value_or(QString()).trimmed();
        return !trimmed.isEmpty() && !seen.contains(trimmed);
    };
    if (refersToUnknown(command.receiptPrinterId))
        return issue(kInvalid, QStringLiteral("Bonprinter verwijst naar onbekende printer."));
    if (refersToUnknown(command.reportPrinterId))
        return issue(kInvalid, QStringLiteral("Rapportprinter verwijst naar onbekende printer."));
    if (refersToUnknown(command.orderNumberTicketPrinterId))
        return issue(kInvalid, QStringLiteral("Ordernummerbon-printer verwijst naar onbekende printer."));
    return std::nullopt;
}

NetworkPrinterRoutingConfigV2
SaveNetworkPrinterRoutingCommandExecutor::normalisedRouting(const SaveNetworkPrinterRoutingCommand& command) {
    NetworkPrinterRoutingConfigV2 routing;
    for (const NetworkPrinterSlotV1& entered : command.printers) {
        NetworkPrinterSlotV1 slot = entered;
        slot.id = entered.id.trimmed();
        slot.label = entered.label.trimmed();
        slot.host = entered.host.trimmed();
        slot.windowsPrinterName = printerSetupTrimmedOrNone(entered.windowsPrinterName);
        slot.comPort = printerSetupTrimmedOrNone(entered.comPort);
        slot.usbIdentifier = printerSetupTrimmedOrNone(entered.usbIdentifier);
        slot.hubRoleKey = printerSetupTrimmedOrNone(entered.hubRoleKey);
        slot.fallbackPrinterId = printerSetupTrimmedOrNone(entered.fallbackPrinterId);
        slot.transport = ApparaatPrintroutes::effectiveTransport(entered);
        routing.printers.push_back(std::move(slot));
    }
    routing.receiptPrinterId = nonEmptyTrimmed(command.receiptPrinterId);
    routing.reportPrinterId = nonEmptyTrimmed(command.reportPrinterId);
    routing.orderNumberTicketPrinterId = nonEmptyTrimmed(command.orderNumberTicketPrinterId);
    return routing;
}

CommandResult<QString>
SaveNetworkPrinterRoutingCommandExecutor::execute(const SaveNetworkPrinterRoutingCommand& command) {
    if (auto refusal = validate(command))
        return CommandResult<QString>::failure(*refusal);

    const QDateTime at = command.metadata.createdAt;
    const NetworkPrinterRoutingConfigV2 routing = normalisedRouting(command);
    PrintTargetRepository targets(_database);
    ApparaatPrintroutes::schrijf(targets, routing, at);

    PrintRoutingSettingsRepository settings(_database);
    const auto current = settings.load();
    PrintRoutingSettingEntry row;
    row.id = PrintRoutingSettingsRepository::kDefaultId();
    if (current) {
        row.printerRoutingMode = current->printerRoutingMode;
        row.revenueGroupPrintCategoryJson = current->revenueGroupPrintCategoryJson;
        row.printerRoleLabelsJson = current->printerRoleLabelsJson;
        row.kpTopMarginLines = current->kpTopMarginLines;
        row.orderTicketArticleStyle = current->orderTicketArticleStyle;
        row.orderTicketHighlightStyle = current->orderTicketHighlightStyle;
        row.werkbonToonPrijzen = current->werkbonToonPrijzen;
    } else {
        row.kpTopMarginLines = 0;
        row.orderTicketArticleStyle = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
        row.orderTicketHighlightStyle = QStringLiteral("geen");
        row.werkbonToonPrijzen = false;
    }
    row.printOrderTicketsOnParkedOrders = false;
    row.printOrderTicketsOnTableBooking = command.printOrderTicketsOnTableBooking;
    row.revenueGroupTargetMapping = Json::object();
    row.updatedAt = at;
    row.extendedRoutingJson = routing.encode();
    settings.upsert(row);
    return CommandResult<QString>::success(QStringLiteral("saved"));
}

} // namespace venquil
