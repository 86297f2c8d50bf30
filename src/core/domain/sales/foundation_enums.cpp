/*
 * Turns stored texts into the enumerations of orders, sales and payments and back, using the name
 * tables that the header declares beside each type. Parsing reports an unknown text as an empty
 * optional and leaves the reaction to the caller; saleTypeFromString is the exception and falls
 * back to a default. A new enumeration value therefore needs its entry in the name table, not a
 * change here.
 */
#include "core/domain/sales/foundation_enums.h"

namespace venquil {

std::optional<OrderType> parseOrderType(const QString& text) {
    return parseEnum<OrderType>(text);
}
bool isValidOrderType(const QString& text) {
    return isValueName<OrderType>(text);
}

std::optional<SalesChannel> parseSalesChannel(const QString& text) {
    return parseEnum<SalesChannel>(text);
}
bool isValidSalesChannel(const QString& text) {
    return isValueName<SalesChannel>(text);
}

std::optional<OrderLineType> parseOrderLineType(const QString& text) {
    return parseEnum<OrderLineType>(text);
}
bool isValidOrderLineType(const QString& text) {
    return isValueName<OrderLineType>(text);
}

std::optional<PromptType> parsePromptType(const QString& text) {
    return parseEnum<PromptType>(text);
}
bool isValidPromptType(const QString& text) {
    return isValueName<PromptType>(text);
}

std::optional<SaleType> parseSaleType(const QString& text) {
    return parseEnum<SaleType>(text);
}
// An unknown text is silently taken as an ordinary sale, so a misspelt "linked_retour" loses its
// return meaning. Where that difference matters, parseSaleType keeps it visible.
SaleType saleTypeFromString(const QString& text) {
    return parseEnum<SaleType>(text).value_or(SaleType::normal);
}

std::optional<PaymentStatus> parsePaymentStatus(const QString& text) {
    return parseEnum<PaymentStatus>(text);
}
bool isValidPaymentStatus(const QString& text) {
    return isValueName<PaymentStatus>(text);
}

std::optional<SaleSettlementType> parseSaleSettlementType(const QString& text) {
    return parseEnum<SaleSettlementType>(text);
}
bool isValidSaleSettlementType(const QString& text) {
    return isValueName<SaleSettlementType>(text);
}

// Accepts the same two texts as parseSaleSettlementType but yields a separate type, so the results
// cannot be mixed up.
std::optional<SettlementIntent> parseSettlementIntent(const QString& text) {
    return parseEnum<SettlementIntent>(text);
}
bool isValidSettlementIntent(const QString& text) {
    return isValueName<SettlementIntent>(text);
}

std::optional<PaymentAttemptMethod> parsePaymentAttemptMethod(const QString& text) {
    return parseEnum<PaymentAttemptMethod>(text);
}
bool isValidPaymentAttemptMethod(const QString& text) {
    return isValueName<PaymentAttemptMethod>(text);
}

std::optional<PaymentAttemptProvider> parsePaymentAttemptProvider(const QString& text) {
    return parseEnum<PaymentAttemptProvider>(text);
}
bool isValidPaymentAttemptProvider(const QString& text) {
    return isValueName<PaymentAttemptProvider>(text);
}

std::optional<PaymentAttemptStatus> parsePaymentAttemptStatus(const QString& text) {
    return parseEnum<PaymentAttemptStatus>(text);
}
bool isValidPaymentAttemptStatus(const QString& text) {
    return isValueName<PaymentAttemptStatus>(text);
}

// "card" is a PaymentAttemptMethod name and does not parse here; the behaviour is called
// "electronic".
std::optional<PaymentMethodBehavior> parsePaymentMethodBehavior(const QString& text) {
    return parseEnum<PaymentMethodBehavior>(text);
}
bool isValidPaymentMethodBehavior(const QString& text) {
    return isValueName<PaymentMethodBehavior>(text);
}
// Compares with a literal instead of the name table, so renaming the cash entry there means
// changing this line too.
bool isPhysicalDrawerBehavior(const QString& text) {
    return text == QLatin1String("cash");
}

std::optional<PriceType> parsePriceType(const QString& text) {
    return parseEnum<PriceType>(text);
}
// PriceType::defaultPrice gives "default", not its enumerator name.
QString asStorageValue(PriceType value) {
    return toString(value);
}

std::optional<TableStatus> parseTableStatus(const QString& text) {
    return parseEnum<TableStatus>(text);
}

// An empty result does not mean a bad status, since only "open" has a value here.
std::optional<OrderStatus> parseOrderStatus(const QString& text) {
    return parseEnum<OrderStatus>(text);
}

std::optional<ElectronicPaymentPhase> parseElectronicPaymentPhase(const QString& text) {
    return parseEnum<ElectronicPaymentPhase>(text);
}

} // namespace venquil
