/*
 * Builds the lines of a return receipt from a JSON payload by appending to one list from top to
 * bottom: title, receipt numbers, date, customer, reason, products, total, refund method and
 * references. Each optional value is tested on its own, and an absent one leaves out its line
 * instead of failing the receipt. The small helpers bind the shared receipt text helpers to one
 * fixed width, so rules and label lines agree with each other. The provider reference is JSON held
 * as text inside the payload and therefore goes through a second parse.
 */
#include "core/use_cases/printing/retour_receipt_layout.h"

#include "core/domain/sales/bonnummer.h"
#include "core/json/peer_json.h"
#include "core/use_cases/printing/receipt_thermal_text_layout.h"
#include "core/use_cases/printing/receipt_thermal_text_layout_helpers.h"

namespace venquil {

namespace {

using H = ReceiptTextHelpers;

constexpr int kWidth = kRetourReceiptWidth;

QString labelValue(const QString& label, const QString& value) {
    return H::labelValueLine(label, value, kWidth);
}

QString retourReceiptLayoutDashLine() {
    return H::fill(kWidth, QLatin1Char('-'));
}

QString doubleRule() {
    return H::fill(kWidth, QLatin1Char('='));
}

// Trimming makes a member that holds only blanks count as empty, and the callers leave out the
// line of an empty text.
QString retourTrimmedText(const Json& object, const char* key) {
    return H::valueText(H::member(object, key)).trimmed();
}

std::optional<qint64> optionalInt(const Json& payload, const char* key) {
    return H::asIntOrNull(H::member(payload, key));
}

// The refund's references of a MultiSafepay refund; nothing when the reference is no JSON object.
QStringList retourProviderLines(const QString& referenceText) {
    QStringList lines;
    // Tested before the heading is added, so unreadable text leaves no lone rule or heading
    // behind. An object in which both ids are empty still gives the rule and the heading.
    const Json reference = parsePeerJson(referenceText);
    if (reference.is_discarded() || !reference.is_object())
        return lines;
    lines.append(retourReceiptLayoutDashLine());
    lines.append(H::padRight(QStringLiteral("PIN Retour (MultiSafepay)"), kWidth));
    const QString orderReference = retourTrimmedText(reference, "merchantOrderId");
    if (!orderReference.isEmpty())
        lines.append(labelValue(QStringLiteral("Order ref."), orderReference));
    const QString transaction = retourTrimmedText(reference, "refundTransactionId");
    if (!transaction.isEmpty())
        lines.append(labelValue(QStringLiteral("Transactie"), transaction));
    return lines;
}

QString refundLabel(const QString& paymentMethodId) {
    if (paymentMethodId == QLatin1String("card"))
        return QStringLiteral("Pin retour:");
    if (paymentMethodId == QLatin1String("online"))
        return QStringLiteral("Online retour:");
    // Every id other than the two above ends here, an empty one included, so a payload without a
    // payment method is labelled as a cash refund.
    return QStringLiteral("Contant retour:");
}

} // namespace

QStringList buildRetourReceiptThermalTextLines(const Json& payload, const QString& fallbackReferenceId) {
    QStringList out;
    out.append(doubleRule());
    out.append(H::wrapCenter(QStringLiteral("RETOUR BON"), kWidth));
    out.append(doubleRule());

    // Kept in a variable because the origin block below compares the original sale's register with
    // it.
    const std::optional<qint64> deviceNumber = optionalInt(payload, "deviceNumber");
    if (const auto number = bonnummerWeergave(deviceNumber, optionalInt(payload, "retourReceiptNumber"),
                                              H::textMember(payload, "retourReceiptSeries")))
        out.append(labelValue(QStringLiteral("Bonnr:"), *number));

    const std::optional<qint64> originDevice = optionalInt(payload, "originDeviceNumber");
    const std::optional<QString> originSeries = H::textMember(payload, "originReceiptSeries");
    // With deviceNumber 1, originDeviceNumber 2 and a series that is not a kassa reeks, the number
    // gets " (kassa 2)" behind it. A payload without deviceNumber also counts as a different
    // register, because an empty optional is unequal to a filled one.
    if (auto origin =
            bonnummerWeergave(originDevice, optionalInt(payload, "originReceiptNumber"), originSeries)) {
        // A sale of another register names that register, unless the number already carries it.
        if (originDevice && originDevice != deviceNumber && !isKassaReeks(originSeries))
            *origin += QStringLiteral(" (kassa ") + QString::number(*originDevice) + QLatin1Char(')');
        out.append(labelValue(QStringLiteral("Correctie op bon:"), *origin));
    }

    const QString createdAt = H::valueText(H::member(payload, "createdAt"));
    if (!createdAt.isEmpty())
        out.append(labelValue(QStringLiteral("Datum/tijd:"), H::formatReceiptDateTime(createdAt)));
    if (const auto kassier = receiptKassierRegel(payload))
        out.append(labelValue(QStringLiteral("Kassier:"), *kassier));

    const std::optional<QString> customerName = H::textMember(payload, "customerName");
    if (customerName && !customerName->isEmpty()) {
        // The blank lines belong to the name; without a customer neither of them is printed.
        out.append(QString());
        out.append(H::wrapCenter(*customerName, kWidth));
        out.append(QString());
    }

    const QString reason = retourTrimmedText(payload, "retourReason");
    if (!reason.isEmpty())
        out.append(labelValue(QStringLiteral("Reden:"), reason));
    out.append(retourReceiptLayoutDashLine());

    // A missing "lines" member, or one that is no array, gives no product lines, and entries that
    // are no objects are skipped. The totals below are printed in each of these cases.
    if (const Json* lines = H::member(payload, "lines"); lines != nullptr && lines->is_array()) {
        for (const Json& line : *lines) {
            if (!line.is_object())
                continue;
            const Json* onder = H::member(line, "onderArtikel");
            // Only a JSON true indents the line; the number 1 or the text "true" does not. The
            // type test must come first, because get<bool>() throws on another type.
            const bool underOtherLine = onder != nullptr && onder->is_boolean() && onder->get<bool>();
            out.append(H::productLines(line, kWidth, underOtherLine ? QStringLiteral("  ") : QString()));
        }
    }

    // The total comes from the payload and is not added up from the lines. The same text is used
    // twice, as the total and next to the refund method.
    const QString total = H::formatCurrency(H::asInt(H::member(payload, "totalCents")));
    out.append(retourReceiptLayoutDashLine());
    out.append(labelValue(QStringLiteral("Totaal retour:"), total));
    out.append(retourReceiptLayoutDashLine());
    out.append(labelValue(refundLabel(H::valueText(H::member(payload, "paymentMethodId"))), total));

    const QString reference = retourTrimmedText(payload, "providerExternalReferenceJson");
    // Both conditions are needed: the reference is parsed only for this provider, and only when
    // there is text to parse.
    if (H::valueText(H::member(payload, "paymentProvider")) == QLatin1String("multisafepay") &&
        !reference.isEmpty())
        out.append(retourProviderLines(reference));
    out.append(doubleRule());

    const Json* saleId = H::member(payload, "saleId");
    // The fallback replaces only an absent or null saleId; any other value is used in its text
    // form.
    QString saleReference =
        saleId != nullptr && !saleId->is_null() ? H::valueText(saleId) : fallbackReferenceId;
    if (!saleReference.isEmpty()) {
        // Only the first 8 characters are printed: "3f2a9c10-77de" becomes "3f2a9c10", and a
        // shorter reference stays whole.
        if (saleReference.size() > 8)
            saleReference.truncate(8);
        out.append(retourReceiptLayoutDashLine());
        out.append(labelValue(QStringLiteral("Ref:"), saleReference));
    }
    return out;
}

} // namespace venquil
