/*
 * Rebuilds a stored receipt as the ingest payload, section by section, tolerating incomplete
 * documents. Every read goes through member(), which makes an absent key, a null and a parent of
 * the wrong type look the same. The conversion helpers then decide per field whether such a value
 * becomes a default, a null or an omitted key. A quantity text that is no finite number is the
 * exception: it throws and ends the whole mapping.
 */
#include "services/hub/hub_sale_receipt_ingest_mapper.h"

#include "core/domain/sales/tax_amount_math.h"
#include "core/json/qt_json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace venquil {

namespace hub_sale_receipt_ingest_mapper_detail {

// Returns a reference into `object` or to one shared null, so the result must not outlive the
// document passed in. Because the null is itself no object, lookups can be chained: with no
// "totals" in the receipt, member(totals, "taxCents") is null again and integerOr turns it into 0.
const Json& member(const Json& object, const char* key) {
    static const Json missing;
    if (!object.is_object())
        return missing;
    const auto it = object.find(key);
    return it == object.end() ? missing : *it;
}

// An integer kept, any other number truncated toward zero, a text read as a decimal integer.
std::optional<qint64> asInteger(const Json& value) {
    // Unsigned comes first because is_number_integer() is true for unsigned values too, and
    // reading one above the qint64 maximum as signed would give a wrong, negative number.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // Casting a double outside the qint64 range is undefined behaviour, so the limit sits just
        // under 2^63 (about 9.223e18). Within it, 12.7 gives 12 and -2.7 gives -2.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    if (value.is_string()) {
        bool ok = false;
        // Text is stricter than a number: " 42 " gives 42, but "12.5", an empty text or an
        // overflowing one gives no value, whereas the JSON number 12.5 gives 12.
        const qint64 number = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    return std::nullopt;
}

qint64 integerOr(const Json& value, qint64 fallback) {
    return asInteger(value).value_or(fallback);
}

// The value returned is trimmed. Callers that use this only as a test copy the original member
// instead, with its outer spaces.
std::optional<QString> nonBlankText(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Only a non-text value is replaced; an empty text is kept and does not become the fallback.
Json textOr(const Json& value, const char* fallback) {
    return value.is_string() ? value : Json(fallback);
}

double quantityOf(const Json& value) {
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double number = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number))
            throw HubReceiptMappingError("bon.regel_aantal_ongeldig");
        return number;
    }
    // A missing, null or otherwise typed quantity counts as 0 and does not throw.
    return 0.0;
}

Json totalsOf(const Json& receipt) {
    const Json& totals = member(receipt, "totals");
    return Json{{"subtotalCents", integerOr(member(totals, "subtotalCents"), 0)},
                {"taxCents", integerOr(member(totals, "taxCents"), 0)},
                {"totalCents", integerOr(member(totals, "totalCents"), 0)},
                {"currencyCode", textOr(member(totals, "currencyCode"), "EUR")}};
}

Json taxesOf(const Json& receipt) {
    Json taxes = Json::array();
    const Json& list = member(receipt, "taxes");
    if (!list.is_array())
        return taxes;
    for (const auto& tax : list) {
        // Entries that are no objects are dropped, so the result can be shorter than the receipt's
        // list; an object with unreadable amounts stays, with zeros.
        if (!tax.is_object())
            continue;
        taxes.push_back(
            Json{{"taxRateId", member(tax, "taxRateId")},
                 {"taxRatePercentBasisPoints", integerOr(member(tax, "taxRatePercentBasisPoints"), 0)},
                 {"baseCents", integerOr(member(tax, "baseCents"), 0)},
                 {"taxCents", integerOr(member(tax, "taxCents"), 0)}});
    }
    return taxes;
}

Json paymentsOf(const Json& receipt) {
    Json payments = Json::array();
    const Json& list = member(receipt, "payments");
    if (!list.is_array())
        return payments;
    for (const auto& payment : list) {
        if (!payment.is_object())
            continue;
        Json entry{{"paymentMethodId", member(payment, "paymentMethodId")},
                   {"amountCents", integerOr(member(payment, "amountCents"), 0)},
                   {"currencyCode", textOr(member(payment, "currencyCode"), "EUR")}};
        // These keys are left out when absent or null, unlike "paymentMethodId", which is then
        // written as null.
        for (const char* key : {"paymentProviderId", "providerExternalReferenceJson"}) {
            if (!member(payment, key).is_null())
                entry[key] = member(payment, key);
        }
        if (nonBlankText(member(payment, "paymentMethodDisplayName")))
            entry["paymentMethodDisplayName"] = member(payment, "paymentMethodDisplayName");
        payments.push_back(std::move(entry));
    }
    return payments;
}

Json settlementOf(const Json& receipt) {
    const Json& settlement = member(receipt, "settlement");
    Json entry{{"settlementType", textOr(member(settlement, "settlementType"), "unknown")},
               {"paymentStatus", textOr(member(settlement, "paymentStatus"), "unknown")}};
    // All six amounts are always written, so a receipt without a settlement gives zeros here next
    // to the two "unknown" texts.
    for (const char* key : {"paidTotalCents", "changeCents", "tipCents", "cashbackCents",
                            "settlementDifferenceCents", "roundingCents"})
        entry[key] = integerOr(member(settlement, key), 0);
    return entry;
}

Json linesOf(const Json& receipt) {
    Json lines = Json::array();
    const Json& list = member(receipt, "lines");
    if (!list.is_array())
        return lines;
    for (const auto& line : list) {
        if (!line.is_object())
            continue;
        const bool deleted = member(line, "lineType") == Json("deleted");
        // Read before the deleted state matters, so a bad quantity text on a deleted line also
        // rejects the receipt.
        const double quantity = quantityOf(member(line, "quantity"));
        const qint64 unitPrice = integerOr(member(line, "unitPriceCents"), 0);
        const qint64 total = integerOr(member(line, "totalCents"), 0);
        // Kept optional so that an unknown rate stays distinct from a rate of 0: it goes to the
        // gross calculation as no value and into the payload as null.
        const std::optional<qint64> rate = asInteger(member(line, "taxRatePercentBasisPoints"));
        // Child lines find their parent by these keys: "parentLineKey" of one line holds the
        // "lineKey" of another, so both must come from the receipt's ids unchanged.
        Json entry{{"lineKey", member(line, "id")}};
        if (!member(line, "parentOrderLineId").is_null())
            entry["parentLineKey"] = member(line, "parentOrderLineId");
        entry["productId"] = member(line, "productId");
        entry["name"] = member(line, "name");
        entry["revenueGroupId"] = member(line, "revenueGroupId");
        entry["quantity"] = quantity;
        entry["unitPriceCents"] = unitPrice;
        // A deleted line stays in the list but adds nothing to the sums: with quantity 2, unit
        // price 350 and total 700 it keeps the 2 and the 350, while both line amounts become 0.
        entry["lineTotalCents"] = deleted ? 0 : total;
        entry["lineGrossCents"] =
            deleted ? 0
                    : TaxAmountMath::grossPayableCentsForCatalogBackedLine(unitPrice, total, rate, quantity);
        entry["lineType"] = member(line, "lineType");
        entry["taxRatePercentBasisPoints"] = rate ? Json(*rate) : Json(nullptr);
        lines.push_back(std::move(entry));
    }
    return lines;
}

} // namespace hub_sale_receipt_ingest_mapper_detail

// The sale id, device id and creation time come from the arguments, not from the receipt. Json is
// an ordered type, so the keys appear in the order they are first assigned here; moving a
// statement changes the serialized text.
Json HubSaleReceiptIngestMapper::buildSaleFinalizedIngestPayload(const QDateTime& createdAt,
                                                                 const Json& receipt, const QString& saleId,
                                                                 const QString& deviceId) {
    using namespace hub_sale_receipt_ingest_mapper_detail;
    Json payload{{"saleId", saleId}};
    // An unreadable number leaves the key out, where integerOr would have put a 0 that looks like
    // a real receipt number.
    if (const auto number = asInteger(member(receipt, "receiptNumber")))
        payload["receiptNumber"] = *number;
    // Only this exact text is passed on; any other series leaves the key out.
    if (member(receipt, "receiptSeries") == Json("kassa"))
        payload["receiptSeries"] = "kassa";
    for (const char* key : {"deviceNumber", "deviceSequence"}) {
        if (const auto number = asInteger(member(receipt, key)))
            payload[key] = *number;
    }
    payload["orderId"] = member(receipt, "orderId");
    payload["totals"] = totalsOf(receipt);
    payload["taxes"] = taxesOf(receipt);
    // Needs the JSON boolean: 1 or "true" does not set the flag.
    if (member(receipt, "taxesExcludeOutOfScope") == Json(true))
        payload["taxesExcludeOutOfScope"] = true;
    payload["payments"] = paymentsOf(receipt);
    payload["createdAt"] = jsonUtcTime(createdAt);

    const Json& cashier = member(receipt, "cashier");
    // "userId" is always present, as null when the receipt names no cashier; the display name is
    // added only when it holds text.
    Json cashierEntry{{"userId", member(cashier, "userId")}};
    if (const auto name = nonBlankText(member(cashier, "displayName")))
        cashierEntry["displayName"] = *name;
    payload["cashier"] = std::move(cashierEntry);

    if (const auto label = nonBlankText(member(receipt, "deviceLabel")))
        payload["deviceLabel"] = *label;
    payload["deviceId"] = deviceId;
    // The id is copied exactly as stored, while the customer name below is written trimmed.
    if (nonBlankText(member(receipt, "customerId")))
        payload["customerId"] = member(receipt, "customerId");
    if (const auto name = nonBlankText(member(receipt, "customerName")))
        payload["customerName"] = *name;
    // Both flags are used twice, because the channel and the online order id are written at the
    // top level and again inside "order"; the two places have to stay equal.
    const bool hasChannel = nonBlankText(member(receipt, "salesChannel")).has_value();
    const bool hasOnlineOrder = nonBlankText(member(receipt, "onlineOrderId")).has_value();
    if (hasChannel)
        payload["salesChannel"] = member(receipt, "salesChannel");
    if (hasOnlineOrder)
        payload["onlineOrderId"] = member(receipt, "onlineOrderId");

    Json order = Json::object();
    if (nonBlankText(member(receipt, "orderType")))
        order["orderType"] = member(receipt, "orderType");
    if (hasChannel)
        order["salesChannel"] = member(receipt, "salesChannel");
    const Json& table = member(receipt, "table");
    if (table.is_object() && !member(table, "tableId").is_null())
        order["tableId"] = member(table, "tableId");
    if (hasOnlineOrder)
        order["onlineOrderId"] = member(receipt, "onlineOrderId");
    // Written even when nothing was filled in, as an empty object.
    payload["order"] = std::move(order);

    payload["settlement"] = settlementOf(receipt);
    // A quantity error thrown here discards the local payload, so the caller never receives a
    // partial one.
    payload["lines"] = linesOf(receipt);
    return payload;
}

} // namespace venquil
