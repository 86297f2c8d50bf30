#pragma once

// The shared vocabulary of orders, lines, sales and payments. Rows and payloads hold these values as texts:
// toString gives the stored text, parse… the exact (case-sensitive, untrimmed) reverse, isValid… the check.

#include "core/domain/enum_names.h"
#include "core/domain/masterdata_source.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace venquil {

// Kind of order.
enum class OrderType { direct_sale, takeaway, delivery, table, invoice };
template <> struct EnumNames<OrderType> {
    static constexpr std::string_view typeName = "OrderType";
    static constexpr std::array<std::string_view, 5> names{"direct_sale", "takeaway", "delivery", "table",
                                                           "invoice"};
};
std::optional<OrderType> parseOrderType(const QString& text);
bool isValidOrderType(const QString& text);

// Where the order was taken.
enum class SalesChannel { pos, webshop, kiosk, handheld };
template <> struct EnumNames<SalesChannel> {
    static constexpr std::string_view typeName = "SalesChannel";
    static constexpr std::array<std::string_view, 4> names{"pos", "webshop", "kiosk", "handheld"};
};
std::optional<SalesChannel> parseSalesChannel(const QString& text);
bool isValidSalesChannel(const QString& text);

// Kind of order or sale line.
enum class OrderLineType {
    product,
    modifier,
    note,
    discount,
    correction,
    deposit,
    gift_card,
    waste,
    own_use,
    representation
};
template <> struct EnumNames<OrderLineType> {
    static constexpr std::string_view typeName = "OrderLineType";
    static constexpr std::array<std::string_view, 10> names{
        "product", "modifier",  "note",  "discount", "correction",
        "deposit", "gift_card", "waste", "own_use",  "representation"};
};
std::optional<OrderLineType> parseOrderLineType(const QString& text);
bool isValidOrderLineType(const QString& text);

// Kind of product prompt group.
enum class PromptType { single_choice, multi_choice, text_note };
template <> struct EnumNames<PromptType> {
    static constexpr std::string_view typeName = "PromptType";
    static constexpr std::array<std::string_view, 3> names{"single_choice", "multi_choice", "text_note"};
};
std::optional<PromptType> parsePromptType(const QString& text);
bool isValidPromptType(const QString& text);

// An ordinary sale or a return linked to an earlier receipt.
enum class SaleType { normal, linked_retour };
template <> struct EnumNames<SaleType> {
    static constexpr std::string_view typeName = "SaleType";
    static constexpr std::array<std::string_view, 2> names{"normal", "linked_retour"};
};
std::optional<SaleType> parseSaleType(const QString& text);
// The first value whose name equals the text; normal when none does.
SaleType saleTypeFromString(const QString& text);

// Payment state of a sale.
enum class PaymentStatus { paid, partially_paid, unpaid, refunded };
template <> struct EnumNames<PaymentStatus> {
    static constexpr std::string_view typeName = "PaymentStatus";
    static constexpr std::array<std::string_view, 4> names{"paid", "partially_paid", "unpaid", "refunded"};
};
std::optional<PaymentStatus> parsePaymentStatus(const QString& text);
bool isValidPaymentStatus(const QString& text);

// A sale paid now or on account.
enum class SaleSettlementType { immediate, account };
template <> struct EnumNames<SaleSettlementType> {
    static constexpr std::string_view typeName = "SaleSettlementType";
    static constexpr std::array<std::string_view, 2> names{"immediate", "account"};
};
std::optional<SaleSettlementType> parseSaleSettlementType(const QString& text);
bool isValidSaleSettlementType(const QString& text);

// How the operator intends to settle.
enum class SettlementIntent { immediate, account };
template <> struct EnumNames<SettlementIntent> {
    static constexpr std::string_view typeName = "SettlementIntent";
    static constexpr std::array<std::string_view, 2> names{"immediate", "account"};
};
std::optional<SettlementIntent> parseSettlementIntent(const QString& text);
bool isValidSettlementIntent(const QString& text);

// Tender of a payment attempt.
enum class PaymentAttemptMethod { cash, card, voucher, account, mixed_component };
template <> struct EnumNames<PaymentAttemptMethod> {
    static constexpr std::string_view typeName = "PaymentAttemptMethod";
    static constexpr std::array<std::string_view, 5> names{"cash", "card", "voucher", "account",
                                                           "mixed_component"};
};
std::optional<PaymentAttemptMethod> parsePaymentAttemptMethod(const QString& text);
bool isValidPaymentAttemptMethod(const QString& text);

// Who carries out a payment attempt.
enum class PaymentAttemptProvider {
    none,
    manual,
    local,
    future_provider,
    multisafepay,
    ccv_its,
    msp_app2app,
    viva
};
template <> struct EnumNames<PaymentAttemptProvider> {
    static constexpr std::string_view typeName = "PaymentAttemptProvider";
    static constexpr std::array<std::string_view, 8> names{
        "none", "manual", "local", "future_provider", "multisafepay", "ccv_its", "msp_app2app", "viva"};
};
std::optional<PaymentAttemptProvider> parsePaymentAttemptProvider(const QString& text);
bool isValidPaymentAttemptProvider(const QString& text);

// State of a payment attempt.
enum class PaymentAttemptStatus {
    created,
    in_progress,
    authorized,
    completed,
    failed,
    cancelled,
    timeout,
    requires_reconciliation
};
template <> struct EnumNames<PaymentAttemptStatus> {
    static constexpr std::string_view typeName = "PaymentAttemptStatus";
    static constexpr std::array<std::string_view, 8> names{
        "created", "in_progress", "authorized", "completed",
        "failed",  "cancelled",   "timeout",    "requires_reconciliation"};
};
std::optional<PaymentAttemptStatus> parsePaymentAttemptStatus(const QString& text);
bool isValidPaymentAttemptStatus(const QString& text);

// Behaviour of a payment method.
enum class PaymentMethodBehavior { cash, electronic, account, voucher };
template <> struct EnumNames<PaymentMethodBehavior> {
    static constexpr std::string_view typeName = "PaymentMethodBehavior";
    static constexpr std::array<std::string_view, 4> names{"cash", "electronic", "account", "voucher"};
};
std::optional<PaymentMethodBehavior> parsePaymentMethodBehavior(const QString& text);
bool isValidPaymentMethodBehavior(const QString& text);
// True exactly for "cash": a payment method with that behaviour moves money in the physical drawer.
bool isPhysicalDrawerBehavior(const QString& text);

// Price level of a product price; stored as "default" and "member".
enum class PriceType { defaultPrice, member };
template <> struct EnumNames<PriceType> {
    static constexpr std::string_view typeName = "PriceType";
    static constexpr std::array<std::string_view, 2> names{"defaultPrice", "member"};
    static constexpr std::array<std::string_view, 2> storage{"default", "member"};
};
std::optional<PriceType> parsePriceType(const QString& text);
// The text stored for a price type: its storage text, or its name when that is empty.
QString asStorageValue(PriceType value);

// Occupation of a floor table.
enum class TableStatus { free, occupied };
template <> struct EnumNames<TableStatus> {
    static constexpr std::string_view typeName = "TableStatus";
    static constexpr std::array<std::string_view, 2> names{"free", "occupied"};
};
std::optional<TableStatus> parseTableStatus(const QString& text);

// The open state of an order; the other order states are plain texts of the order status rules.
enum class OrderStatus { open };
template <> struct EnumNames<OrderStatus> {
    static constexpr std::string_view typeName = "OrderStatus";
    static constexpr std::array<std::string_view, 1> names{"open"};
};
std::optional<OrderStatus> parseOrderStatus(const QString& text);

// Phase of an electronic payment while the checkout shows it; held in memory only, never stored.
enum class ElectronicPaymentPhase { starting, waiting, verify, completed, declined, timeout, cancelled };
template <> struct EnumNames<ElectronicPaymentPhase> {
    static constexpr std::string_view typeName = "ElectronicPaymentPhase";
    static constexpr std::array<std::string_view, 7> names{"starting", "waiting", "verify",   "completed",
                                                           "declined", "timeout", "cancelled"};
};
std::optional<ElectronicPaymentPhase> parseElectronicPaymentPhase(const QString& text);

} // namespace venquil
