/*
 * Turns one receipt map of the main register into a row for the cash journal, or its stored
 * receipt payload into a print document. The row builder works through small field readers that
 * look up a key, treat absent and null alike and throw on a value of the wrong type, so a caller
 * gets a full view or an exception. The print document builder reads the map directly and answers
 * nothing where the map does not fit. No state is kept between calls.
 */
#include "app/pos_shell/cash_journal/network_sale_views.h"

#include "core/domain/print_entries.h"
#include "core/domain/sales/bonnummer.h"
#include "core/hub/network_operator_messages.h"
#include "core/json/qt_json.h"
#include "core/printing/print_document_types.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace venquil {

namespace network_sale_views_detail {

// Marked noreturn because callers rely on it: networkWhole ends in this call without returning a
// value of its own.
[[noreturn]] void wrongKind(const char* key) {
    throw std::invalid_argument(std::string("bon van de hoofdkassa: veld ") + key +
                                " heeft een onverwacht type");
}

// The field, or null when absent (a null value counts as absent).
const Json* networkField(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    // The pointer leads into the caller's map, so it may be used only while that map lives and is
    // not changed.
    return &*it;
}

std::optional<QString> networkText(const Json& map, const char* key) {
    const Json* value = networkField(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongKind(key);
    return QString::fromStdString(value->get<std::string>());
}

// A number made whole.
std::optional<qint64> networkWhole(const Json& map, const char* key) {
    const Json* value = networkField(map, key);
    if (!value)
        return std::nullopt;
    // Unsigned numbers are tested first because is_number_integer is also true for them. Without
    // the range check a value above 9223372036854775807 would come out negative.
    if (value->is_number_unsigned()) {
        if (value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            wrongKind(key);
        return qint64(value->get<std::uint64_t>());
    }
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // Within this bound, which is just under 2^53, a double holds every whole number exactly
        // and llround cannot overflow. Halves round away from zero: 1249.5 gives 1250 and -1249.5
        // gives -1250. NaN and infinity are refused like a wrong type.
        if (!std::isfinite(number) || std::abs(number) > 9.0e15)
            wrongKind(key);
        return qint64(std::llround(number));
    }
    wrongKind(key);
}

QList<PosCashJournalPaymentView> networkPayments(const Json& map) {
    QList<PosCashJournalPaymentView> payments;
    const Json* list = networkField(map, "payments");
    if (!list)
        return payments;
    if (!list->is_array())
        wrongKind("payments");
    for (const Json& entry : *list) {
        // An entry that is no object is skipped, but a wrongly typed field inside an entry still
        // throws and so gives up the whole receipt.
        if (!entry.is_object())
            continue;
        PosCashJournalPaymentView payment;
        payment.paymentMethodId = networkText(entry, "paymentMethodId").value_or(QString());
        payment.displayName = networkText(entry, "displayName").value_or(QString());
        payment.amountCents = networkWhole(entry, "amountCents").value_or(0);
        payments.append(payment);
    }
    return payments;
}

} // namespace network_sale_views_detail

PosNetworkSaleView _netwerkBonUitMap(const Json& receipt, const QString& ownDeviceId, const QDateTime& now) {
    using namespace network_sale_views_detail;
    if (!receipt.is_object())
        throw std::invalid_argument("bon van de hoofdkassa is geen object");
    PosNetworkSaleView view;
    view.saleId = networkText(receipt, "saleId").value_or(QString());
    QDateTime created;
    if (const std::optional<QString> text = networkText(receipt, "createdAt"))
        created = QDateTime::fromString(*text, Qt::ISODateWithMs);
    // A zone in the text is respected before the conversion: "12:00Z" becomes 14:00 on a register
    // that runs at UTC+2.
    view.createdAt = created.isValid() ? created.toLocalTime() : now.toLocalTime();
    view.totalCents = networkWhole(receipt, "totalCents").value_or(0);
    const QString sourceDeviceId = networkText(receipt, "sourceDeviceId").value_or(QString());
    view.deviceLabel =
        NetworkOperatorMessages::deviceLabelForId(sourceDeviceId, networkText(receipt, "deviceLabel"));
    // Without the empty check, a receipt that names no source device would count as own when this
    // register's id is empty too.
    view.isOwnRegister = !sourceDeviceId.isEmpty() && sourceDeviceId == ownDeviceId;
    view.payments = networkPayments(receipt);
    // Kept optional, unlike the total, so that a receipt without a number stays distinct from one
    // numbered 0.
    view.receiptNumber = networkWhole(receipt, "receiptNumber");
    view.receiptNumberText = bonnummerWeergave(networkWhole(receipt, "deviceNumber"), view.receiptNumber,
                                               networkText(receipt, "receiptSeries"));
    view.orderTypeSnapshot = networkText(receipt, "orderTypeSnapshot");
    view.tableName = networkText(receipt, "tableName");
    view.sellerName = networkText(receipt, "sellerName");
    return view;
}

bool isReprintableNetworkReceiptType(const QString& documentType) {
    return documentType == PrintDocumentTypes::receipt() ||
           documentType == PrintDocumentTypes::retourReceipt();
}

std::optional<PrintDocumentEntry> networkReceiptCopyDocument(const Json& receipt, const QString& saleId,
                                                             const QString& documentId,
                                                             const QDateTime& createdAt) {
    if (!receipt.is_object())
        return std::nullopt;
    const auto payload = receipt.find("receiptPayloadJson");
    if (payload == receipt.end() || !payload->is_string() || payload->get<std::string>().empty())
        return std::nullopt;
    QString type = PrintDocumentTypes::receipt();
    const auto stated = receipt.find("receiptDocumentType");
    // Absent, null and empty all leave the type at the plain receipt. A type that is no text gives
    // no document, since guessing a type could let an unsuitable payload through to the printer.
    if (stated != receipt.end() && !stated->is_null()) {
        if (!stated->is_string())
            return std::nullopt;
        if (!stated->get<std::string>().empty())
            type = QString::fromStdString(stated->get<std::string>());
    }
    if (!isReprintableNetworkReceiptType(type))
        return std::nullopt;
    // The payload is carried over as text and is not parsed here; the time is stored in UTC,
    // whereas the journal view shows local time.
    return PrintDocumentEntry{documentId, type, saleId, QString::fromStdString(payload->get<std::string>()),
                              createdAt.toUTC()};
}

} // namespace venquil
