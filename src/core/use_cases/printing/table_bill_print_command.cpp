/*
 * Turns the open orders of a table into one stored bill document and records that it was made.
 * execute() gathers the orders and their lines, calculates the totals, builds the JSON payload and
 * queues it; only then does it stamp the orders and write the audit and fiscal entries, which
 * carry the new document's id. Both failure exits come before the first write, so a refused
 * command leaves no document, stamp or entry behind. The first order that is found supplies the
 * location, tenant, customer name and entity id for the whole bill.
 */
#include "core/use_cases/printing/table_bill_print_command.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/receipt_printer_target.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/finalize/sale_document_values.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"

#include <map>
#include <vector>

namespace venquil {

namespace {

// The string is built on the first call and shared afterwards, so the returned reference stays
// valid.
const QString& kProformaBanner() {
    static const QString value = QStringLiteral("REKENING - GEEN BETAALBEWIJS");
    return value;
}

// The receipt printer's target of this device; none without a readable routing or receipt printer.
// Trailing white space removed, empty lines dropped.
Json brandLines(const QStringList& lines) {
    Json out = Json::array();
    for (const QString& line : lines) {
        QString text = line;
        // Only the end is trimmed, so spaces that indent a line survive: "  Shop  " becomes "
        // Shop", while a line of blanks disappears altogether.
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        if (!text.isEmpty())
            out.push_back(text);
    }
    return out;
}

// A missing value becomes an explicit JSON null, so the key is still present in the object.
Json tableBillPrintOptionalText(const std::optional<QString>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Every line gets the same set of keys, with null for what it lacks. Amounts are in cents and the
// rate is in basis points, so 2100 stands for 21 percent.
Json billLineJson(const OrderLineEntry& line) {
    return Json{{"id", line.id},
                {"parentOrderLineId", tableBillPrintOptionalText(line.parentOrderLineId)},
                {"productId", tableBillPrintOptionalText(line.productId)},
                {"lineType", line.lineType},
                {"name", line.name},
                {"quantity", line.quantity},
                {"unitPriceCents", line.unitPriceCents},
                {"totalCents", line.totalCents},
                {"taxRateId", tableBillPrintOptionalText(line.taxRateId)},
                {"taxRatePercentBasisPoints",
                 line.taxRatePercentBasisPoints ? Json(*line.taxRatePercentBasisPoints) : Json(nullptr)},
                {"revenueGroupId", tableBillPrintOptionalText(line.revenueGroupId)},
                {"reasonCode", tableBillPrintOptionalText(line.reasonCode)},
                {"reasonText", tableBillPrintOptionalText(line.reasonText)}};
}

// One group per VAT rate (none counts as 0), ascending by rate; every line counts.
Json billTaxes(const std::vector<OrderLineEntry>& lines) {
    // The map sorts by rate, which gives the output its order. Each pair holds the base amount
    // first and the tax second, and a new rate starts at zero for both. Two lines at rate 900 with
    // totals 500 and 300 give one group with baseCents 800. The tax is calculated per line and
    // then added, not calculated over the 800, so any rounding happens per line.
    std::map<qint64, std::pair<qint64, qint64>> groups;
    for (const OrderLineEntry& line : lines) {
        auto& group = groups[line.taxRatePercentBasisPoints.value_or(0)];
        group.first += line.totalCents;
        group.second += orderLineTaxCents(line);
    }
    Json out = Json::array();
    for (const auto& [rate, amounts] : groups)
        out.push_back(Json{
            {"taxRatePercentBasisPoints", rate}, {"baseCents", amounts.first}, {"taxCents", amounts.second}});
    return out;
}

} // namespace

PrintTableBillCommandExecutor::PrintTableBillCommandExecutor(AppDatabase& database, QString documentsFolder,
                                                             FiscalJournalService& fiscal, IdSource& ids)
    : _database(database), _documentsFolder(std::move(documentsFolder)), _fiscal(fiscal), _ids(ids) {}

QString PrintTableBillCommandExecutor::nothingToPrintMessage() {
    return QStringLiteral("Er staat niets op deze tafel om af te drukken.");
}

CommandResult<QString> PrintTableBillCommandExecutor::execute(const PrintTableBillCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    // This case and the empty table below show the same message but have different codes, so a
    // caller can tell them apart only by the code.
    if (command.orderIds.isEmpty())
        return CommandResult<QString>::failure(
            CommandError{QString::fromLatin1(kNoOrdersCode), nothingToPrintMessage()});

    OrderFoundationRepository orders(_database);
    OrderLineRepository lineStore(_database);
    std::vector<OrderFoundationEntry> found;
    std::vector<OrderLineEntry> lines;
    for (const QString& orderId : command.orderIds) {
        // An id without an order is skipped and the bill goes on with the others. Lines are
        // collected order by order, so the sequence of orderIds decides the sequence on paper.
        auto order = orders.findById(orderId);
        if (!order)
            continue;
        found.push_back(*order);
        for (OrderLineEntry& line : lineStore.listByOrder(orderId))
            lines.push_back(std::move(line));
    }
    // Orders without a single line are refused as well. After this test found has at least one
    // element, which front() below depends on.
    if (found.empty() || lines.empty())
        return CommandResult<QString>::failure(
            CommandError{QString::fromLatin1(kEmptyCode), nothingToPrintMessage()});

    // This is the first order found, which is not the one of the first id when that id was
    // skipped.
    const OrderFoundationEntry& first = found.front();
    const OrderTotalsComputation totals = OrderTotalsCalculator::instance().calculate(lines);

    // Starting from an empty configuration leaves a usable value when loading throws, because the
    // assignment below then never takes place.
    ReceiptConfig config = ReceiptConfig::empty(first.locationId, first.tenantId);
    try {
        config = ReceiptConfigRepository(_database, _documentsFolder)
                     .loadForDocuments(first.locationId, first.tenantId);
    } catch (const std::exception&) {
        // A bill without header, footer and logos.
    }

    Json payload = Json::object();
    PrintRoutingSettingsRepository routingSettings(_database);
    // The key is left out when no printer target is known, rather than written as null.
    if (const auto targetId = bonPrinterTargetId(routingSettings))
        payload["targetId"] = *targetId;
    payload["orderId"] = first.id;
    // Holds the ids as the command gave them, including an id that was skipped above.
    payload["orderIds"] = Json::array();
    for (const QString& id : command.orderIds)
        payload["orderIds"].push_back(id);
    payload["proformaBanner"] = kProformaBanner();

    const Json headerLines = brandLines(config.headerLines);
    // Both names are always present as null, while the brand lines and the logo are added only
    // when there is something to show.
    Json header{{"storeName", nullptr}, {"locationName", nullptr}};
    if (!headerLines.empty())
        header["brandLines"] = headerLines;
    if (config.hasHeaderLogo())
        header["logoPath"] = *config.headerLogoPath;
    payload["header"] = header;

    const Json footerLines = brandLines(config.footerLines);
    // Unlike the header, the whole footer object is left out when it has neither text nor a logo.
    if (!footerLines.empty() || config.hasFooterLogo()) {
        Json footer = Json::object();
        if (!footerLines.empty())
            footer["brandLines"] = footerLines;
        if (config.hasFooterLogo())
            footer["logoPath"] = *config.footerLogoPath;
        payload["footer"] = footer;
    }

    // The paper format is fixed here and does not come from the receipt configuration.
    payload["format"] = Json{{"paperWidthMm", 80}, {"charsPerLine", 40}};
    payload["createdAt"] = saleDocumentTime(metadata.createdAt);
    if (first.customerName && !first.customerName->isEmpty())
        payload["customerName"] = *first.customerName;
    payload["cashier"] = Json{{"displayName", tableBillPrintOptionalText(command.cashierDisplayName)}};
    if (command.deviceLabel)
        payload["deviceLabel"] = *command.deviceLabel;
    payload["table"] = Json{{"tableId", command.tableId}, {"name", command.tableName}};
    payload["lines"] = Json::array();
    for (const OrderLineEntry& line : lines)
        payload["lines"].push_back(billLineJson(line));
    payload["totals"] = Json{{"subtotalCents", totals.subtotalCents},
                             {"taxCents", totals.taxCents},
                             {"totalCents", totals.totalCents},
                             {"currencyCode", totals.currencyCode}};
    payload["taxes"] = billTaxes(lines);

    // The payload is turned into text here, so anything added to it after this call would not
    // reach the document. The call must also come before the audit and fiscal entries, which need
    // the returned id.
    const QString documentId = enqueuePrintDocument(
        _database, _ids,
        PrintDocumentRequest{QStringLiteral("bill"), first.id, jsonText(payload), metadata.createdAt});

    // The loop works on copies, so found, and with it the reference first, keeps the values as
    // they were read. All orders get the command's time, not the current one, and printing again
    // replaces an earlier bill time.
    for (OrderFoundationEntry order : found) {
        order.billPrintedAt = metadata.createdAt;
        order.updatedAt = metadata.createdAt;
        orders.update(order);
    }

    Json orderIds = payload["orderIds"];
    const auto lineCount = static_cast<qint64>(lines.size());
    AuditEvent audit;
    audit.id = _ids.newId();
    audit.type = QStringLiteral("order.bill_printed");
    audit.occurredAt = metadata.createdAt;
    audit.actorId = metadata.actorUserId;
    audit.payload = Json{{"entityType", "order"},
                         {"entityId", first.id},
                         {"commandId", metadata.commandId},
                         {"sourceDeviceId", metadata.sourceDeviceId},
                         {"orderIds", orderIds},
                         {"tableId", command.tableId},
                         {"tableName", command.tableName},
                         {"aantalRegels", lineCount},
                         {"totaalCenten", totals.totalCents},
                         {"documentId", documentId}};
    AuditRepository(_database).append(audit);

    // Carries the same order ids, table, line count, total and document id as the audit event, so
    // the two records can be matched.
    _fiscal.appendEventEntry(metadata.actorUserId, metadata.createdAt, metadata.sourceDeviceId,
                             QStringLiteral("bill_printed"), first.locationId,
                             Json{{"orderIds", orderIds},
                                  {"tableId", command.tableId},
                                  {"tableName", command.tableName},
                                  {"aantalRegels", lineCount},
                                  {"totaalCenten", totals.totalCents},
                                  {"documentId", documentId}},
                             first.id, first.tenantId);

    return CommandResult<QString>::success(documentId);
}

} // namespace venquil
