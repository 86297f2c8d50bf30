/*
 * Guards the texts under which enumeration values are stored, and the functions that read them
 * back. One table describes the enumerations in a uniform, type-erased form; three tests loop over
 * it for order, acceptance and refusal. The remaining tests cover what the table cannot express:
 * which value a text yields, fallbacks, and names that differ from the stored text.
 */
#include "core/domain/masterdata_source.h"
#include "core/domain/sales/foundation_enums.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace venquil::foundation_enums_test {
namespace {

// Collects the texts in the order allValues gives, with toString picked by overload for E.
template <typename E> QStringList storedTexts() {
    QStringList texts;
    for (const E value : allValues<E>())
        texts.append(toString(value));
    return texts;
}

// Every enumeration with its stored texts in declaration order and, where it has one, its check and parser.
struct EnumCase {
    // Appears in the failure message, since one loop runs through many enumerations.
    const char* name;
    QStringList expectedTexts;
    // What the code under test produces, as opposed to the hand-written list above it.
    QStringList actualTexts;
    std::function<bool(const QString&)> isValid; // empty when the enumeration has no check
    std::function<bool(const QString&)> parses;  // true when the parser finds a value for the text
};

// Hides E behind std::function so that different enumerations fit in one vector. As callers name E
// explicitly, passing the parser of another enumeration does not compile. Leaving out the check
// keeps isValid empty, which the loops test for.
template <typename E>
EnumCase enumCase(const char* name, QStringList expected, std::optional<E> (*parse)(const QString&),
                  bool (*isValid)(const QString&) = nullptr) {
    EnumCase c{name, std::move(expected), storedTexts<E>(), {}, {}};
    if (isValid)
        c.isValid = isValid;
    // Captures the function pointer by value, so the closure stays usable after this call returns.
    // It reports only whether a value was found; which one is checked in a separate test.
    c.parses = [parse](const QString& text) { return parse(text).has_value(); };
    return c;
}

// The expected texts are spelled out as literals instead of derived from the enumerations, so
// changing a stored text or the order of values makes a test fail. An enumeration added here is
// covered by all three looping tests. SaleType, PriceType, TableStatus, OrderStatus and
// ElectronicPaymentPhase are listed without a check.
std::vector<EnumCase> allEnumCases() {
    return {
        enumCase<OrderType>("OrderType", {"direct_sale", "takeaway", "delivery", "table", "invoice"},
                            parseOrderType, isValidOrderType),
        enumCase<SalesChannel>("SalesChannel", {"pos", "webshop", "kiosk", "handheld"}, parseSalesChannel,
                               isValidSalesChannel),
        enumCase<OrderLineType>("OrderLineType",
                                {"product", "modifier", "note", "discount", "correction", "deposit",
                                 "gift_card", "waste", "own_use", "representation"},
                                parseOrderLineType, isValidOrderLineType),
        enumCase<PromptType>("PromptType", {"single_choice", "multi_choice", "text_note"}, parsePromptType,
                             isValidPromptType),
        enumCase<SaleType>("SaleType", {"normal", "linked_retour"}, parseSaleType),
        enumCase<PaymentStatus>("PaymentStatus", {"paid", "partially_paid", "unpaid", "refunded"},
                                parsePaymentStatus, isValidPaymentStatus),
        enumCase<SaleSettlementType>("SaleSettlementType", {"immediate", "account"}, parseSaleSettlementType,
                                     isValidSaleSettlementType),
        enumCase<SettlementIntent>("SettlementIntent", {"immediate", "account"}, parseSettlementIntent,
                                   isValidSettlementIntent),
        enumCase<PaymentAttemptMethod>("PaymentAttemptMethod",
                                       {"cash", "card", "voucher", "account", "mixed_component"},
                                       parsePaymentAttemptMethod, isValidPaymentAttemptMethod),
        enumCase<PaymentAttemptProvider>(
            "PaymentAttemptProvider",
            {"none", "manual", "local", "future_provider", "multisafepay", "ccv_its", "msp_app2app", "viva"},
            parsePaymentAttemptProvider, isValidPaymentAttemptProvider),
        enumCase<PaymentAttemptStatus>("PaymentAttemptStatus",
                                       {"created", "in_progress", "authorized", "completed", "failed",
                                        "cancelled", "timeout", "requires_reconciliation"},
                                       parsePaymentAttemptStatus, isValidPaymentAttemptStatus),
        enumCase<PaymentMethodBehavior>("PaymentMethodBehavior", {"cash", "electronic", "account", "voucher"},
                                        parsePaymentMethodBehavior, isValidPaymentMethodBehavior),
        enumCase<MasterdataSource>("MasterdataSource", {"local", "cloud", "system"}, parseMasterdataSource,
                                   isValidMasterdataSource),
        enumCase<PriceType>("PriceType", {"default", "member"}, parsePriceType),
        enumCase<TableStatus>("TableStatus", {"free", "occupied"}, parseTableStatus),
        enumCase<OrderStatus>("OrderStatus", {"open"}, parseOrderStatus),
        enumCase<ElectronicPaymentPhase>(
            "ElectronicPaymentPhase",
            {"starting", "waiting", "verify", "completed", "declined", "timeout", "cancelled"},
            parseElectronicPaymentPhase),
    };
}

// Comparing whole lists also catches a value that was added, removed or moved, not just a changed
// text.
TEST(FoundationEnums, StoredTextsInDeclarationOrder) {
    for (const EnumCase& c : allEnumCases())
        EXPECT_EQ(c.actualTexts, c.expectedTexts) << c.name;
}

TEST(FoundationEnums, EveryStoredTextIsAcceptedExactlyAsWritten) {
    for (const EnumCase& c : allEnumCases()) {
        // Goes through the literal list, not the output of toString, so a mistake shared by
        // toString and the parser cannot pass unnoticed.
        for (const QString& text : c.expectedTexts) {
            EXPECT_TRUE(c.parses(text)) << c.name << " " << text.toStdString();
            // Calling an empty std::function throws std::bad_function_call, hence the guard.
            if (c.isValid) {
                EXPECT_TRUE(c.isValid(text)) << c.name << " " << text.toStdString();
            }
        }
    }
}

TEST(FoundationEnums, CaseSpacesAndUnknownTextsAreRefused) {
    for (const EnumCase& c : allEnumCases()) {
        // Needs a non-empty list of texts, and a text starting with a lower-case letter: otherwise
        // the capitalised form would equal the valid one and the refusal below would fail.
        const QString first = c.expectedTexts.first();
        QString capitalised = first;
        capitalised[0] = capitalised[0].toUpper();
        // For OrderType this tries "Direct_sale", "DIRECT_SALE", " direct_sale", "direct_sale ",
        // an empty text and "unknown". It follows that no enumeration in the table may have
        // "unknown" as a stored text.
        for (const QString& text : {capitalised, first.toUpper(), QLatin1Char(' ') + first,
                                    first + QLatin1Char(' '), QString(), QStringLiteral("unknown")}) {
            EXPECT_FALSE(c.parses(text)) << c.name << " '" << text.toStdString() << "'";
            if (c.isValid) {
                EXPECT_FALSE(c.isValid(text)) << c.name << " '" << text.toStdString() << "'";
            }
        }
    }
}

// The looping tests would still pass if a parser returned the wrong value for a known text; these
// samples compare the value itself.
TEST(FoundationEnums, ParseGivesTheValueOfTheText) {
    EXPECT_EQ(parseOrderType(QStringLiteral("table")), OrderType::table);
    EXPECT_EQ(parsePaymentAttemptStatus(QStringLiteral("requires_reconciliation")),
              PaymentAttemptStatus::requires_reconciliation);
    EXPECT_EQ(parseMasterdataSource(QStringLiteral("cloud")), MasterdataSource::cloud);
    EXPECT_EQ(parsePriceType(QStringLiteral("default")), PriceType::defaultPrice);
}

// Unlike parseSaleType, which gives no value for a text it does not know, this function returns
// normal. The match is just as strict, so "LINKED_RETOUR" and " linked_retour" also end up as
// normal.
TEST(FoundationEnums, SaleTypeFromStringFallsBackToNormal) {
    const struct {
        QString text;
        SaleType expected;
    } cases[] = {
        {QStringLiteral("linked_retour"), SaleType::linked_retour},
        {QStringLiteral("normal"), SaleType::normal},
        {QString(), SaleType::normal},
        {QStringLiteral("retour"), SaleType::normal},
        {QStringLiteral("NORMAL"), SaleType::normal},
        {QStringLiteral("LINKED_RETOUR"), SaleType::normal},
        {QStringLiteral(" linked_retour"), SaleType::normal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saleTypeFromString(c.text), c.expected) << c.text.toStdString();
}

// The stored text and the name in the code differ for this one value: "default" is a C++ keyword,
// so the enumerator is called defaultPrice. Storage uses the former, and the parser refuses the
// latter.
TEST(FoundationEnums, PriceTypeStoresItsStorageTextNotItsName) {
    EXPECT_EQ(asStorageValue(PriceType::defaultPrice), QStringLiteral("default"));
    EXPECT_EQ(asStorageValue(PriceType::member), QStringLiteral("member"));
    EXPECT_EQ(valueName(PriceType::defaultPrice), QStringLiteral("defaultPrice"));
    EXPECT_FALSE(parsePriceType(QStringLiteral("defaultPrice")).has_value());
}

// Takes the stored text, not the enumeration, and matches it exactly: "Cash" and " cash" count as
// no drawer, as does an empty text.
TEST(FoundationEnums, PhysicalDrawerOnlyForCash) {
    const struct {
        QString text;
        bool expected;
    } cases[] = {
        {QStringLiteral("cash"), true},
        {QStringLiteral("electronic"), false},
        {QStringLiteral("account"), false},
        {QStringLiteral("voucher"), false},
        {QStringLiteral("Cash"), false},
        {QStringLiteral(" cash"), false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPhysicalDrawerBehavior(c.text), c.expected) << c.text.toStdString();
}

// The part after the dot is the value name, not the stored text, which shows only where the two
// differ: PriceType.defaultPrice, not PriceType.default. The result is therefore not fit for
// parsing back.
TEST(FoundationEnums, DebugTextIsTypeDotValueName) {
    EXPECT_EQ(debugText(OrderType::direct_sale), QStringLiteral("OrderType.direct_sale"));
    EXPECT_EQ(debugText(PriceType::defaultPrice), QStringLiteral("PriceType.defaultPrice"));
    EXPECT_EQ(debugText(ElectronicPaymentPhase::verify), QStringLiteral("ElectronicPaymentPhase.verify"));
}

} // namespace
} // namespace venquil::foundation_enums_test
