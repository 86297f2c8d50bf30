// The report of a finalized sale with its receipt for the main register.

#include "app/pos_shell/receipts/sale_receipt_report.h"

#include "core/json/qt_json.h"

namespace venquil {

// A label of only spaces counts as no label. For example " Bar 1 " gives "Bar 1", while a blank
// label with device id "till-0042" gives "Kassa 0042".
QString saleReceiptDeviceLabel(const std::optional<QString>& deviceLabel, const QString& deviceId) {
    if (deviceLabel) {
        const QString trimmed = deviceLabel->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QStringLiteral("Kassa ") + (deviceId.size() <= 4 ? deviceId : deviceId.right(4));
}

// The ordered JSON type keeps keys as they were inserted, so the order of these assignments is the
// order in the output.
Json buildSaleReceiptReport(const SaleReceiptReportInput& input) {
    const SaleEntry& sale = input.sale;
    Json report = Json::object();
    report["saleId"] = sale.id;
    report["locationId"] = sale.locationId;
    report["sourceDeviceId"] = input.sourceDeviceId;
    report["deviceLabel"] = saleReceiptDeviceLabel(input.deviceLabel, input.sourceDeviceId);
    report["createdAt"] = jsonUtcTime(sale.createdAt);
    report["totalCents"] = sale.totalCents;
    if (sale.receiptNumber)
        report["receiptNumber"] = *sale.receiptNumber;
    // Another series is not passed on under its own name: the key is then simply absent.
    if (sale.receiptSeries && *sale.receiptSeries == QLatin1String("kassa"))
        report["receiptSeries"] = QStringLiteral("kassa");
    if (sale.deviceNumber)
        report["deviceNumber"] = *sale.deviceNumber;
    // Trimming here only tests for blank; the number is sent as stored, whereas the table name
    // below is sent trimmed.
    if (sale.saleNumber && !sale.saleNumber->trimmed().isEmpty())
        report["saleNumber"] = *sale.saleNumber;
    if (sale.orderTypeSnapshot)
        report["orderTypeSnapshot"] = *sale.orderTypeSnapshot;
    if (input.tableName && !input.tableName->trimmed().isEmpty())
        report["tableName"] = input.tableName->trimmed();
    if (input.sellerName)
        report["sellerName"] = *input.sellerName;
    // Starts as an array so that a sale without payments reports [] and not null.
    Json payments = Json::array();
    for (const PosCashJournalPaymentView& payment : input.payments)
        payments.push_back(Json{{"paymentMethodId", payment.paymentMethodId},
                                {"displayName", payment.displayName},
                                {"amountCents", payment.amountCents}});
    report["payments"] = std::move(payments);
    report["receiptDocumentType"] = input.receiptDocumentType;
    // Goes in as one string, not as nested JSON.
    report["receiptPayloadJson"] = input.receiptPayloadJson;
    return report;
}

} // namespace venquil
