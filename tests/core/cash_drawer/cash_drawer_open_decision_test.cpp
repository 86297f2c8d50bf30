/*
 * Checks three decisions around the cash drawer with tables of cases: whether a sale's payments
 * open it, which transport kind a text stands for, and which transport a kick to a configured
 * printer takes. Each test fills a vector of cases, calls one function per row and names the row
 * or its input in a failure message. Nothing is stored between cases, so rows can be added or
 * moved freely. The order inside a row's own lists can matter, because the first method with a
 * matching id decides.
 */
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/printing/network_printer_routing.h"
#include "core/use_cases/cash_drawer/cash_drawer_open_decision.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace cash_drawer_open_decision_test {

namespace {

// The id doubles as the name, so these cases cannot tell a match on the name from a match on the
// id.
PaymentMethodEntry method(const QString& id, const QString& behavior, bool opensCashDrawer) {
    PaymentMethodEntry m;
    m.id = id;
    m.tenantId = QStringLiteral("t1");
    m.name = id;
    m.behavior = behavior;
    m.opensCashDrawer = opensCashDrawer;
    return m;
}

// Leaving out the id gives nullopt, which makes the decision fall back to the method text. A blank
// id such as "   " is expected to behave the same way.
PaymentSummary paid(const QString& method, std::optional<QString> paymentMethodId = std::nullopt) {
    return {method, std::move(paymentMethodId)};
}

} // namespace

TEST(CashDrawerOpenDecisionTest, PaymentsOpenTheDrawerByMethodIdOrBehaviour) {
    // Both behaviours appear with the flag on and off, each under its own id, so two rows of one
    // behaviour can share a list without colliding on the id.
    const auto cashClosed = method("pm-cash", "cash", false);
    const auto cashOpens = method("pm-cash2", "cash", true);
    const auto cardOpens = method("pm-card", "card", true);
    const auto cardClosed = method("pm-card2", "card", false);

    struct Case {
        const char* name;
        std::vector<PaymentSummary> payments;
        std::vector<PaymentMethodEntry> methods;
        bool opens;
    };
    // A non-blank id takes precedence: with "pm-cash" the closed entry decides, although the
    // method text says cash. An id that matches no entry opens only if it reads "cash" after
    // trimming, so " cash " opens and "pm-gone" does not. Without an id the text is matched
    // against the behaviours, and one opening entry is enough. If no entry has that behaviour,
    // only "cash" opens. "Cash" stays shut because case counts.
    const std::vector<Case> cases = {
        {"id names a method that keeps the drawer shut, method cash ignored",
         {paid("cash", "pm-cash")},
         {cashClosed},
         false},
        {"id names a method that opens, method card ignored", {paid("card", "pm-card")}, {cardOpens}, true},
        {"id is trimmed before the lookup", {paid("card", "  pm-card ")}, {cardOpens}, true},
        {"the first method with the id decides",
         {paid("cash", "pm-x")},
         {method("pm-x", "card", false), method("pm-x", "cash", true)},
         false},
        {"unknown id cash opens", {paid("card", " cash ")}, {cardClosed}, true},
        {"unknown id other than cash stays shut, method cash ignored", {paid("cash", "pm-gone")}, {}, false},
        {"blank id falls back to the method", {paid("cash", "   ")}, {}, true},
        {"cash without any cash method opens", {paid("cash")}, {cardClosed}, true},
        {"method is trimmed", {paid(" cash ")}, {}, true},
        {"the only cash method keeps it shut", {paid("cash")}, {cashClosed, cardOpens}, false},
        {"any method of the behaviour that opens is enough", {paid("cash")}, {cashClosed, cashOpens}, true},
        {"card whose behaviour opens", {paid("card")}, {cardOpens}, true},
        {"card whose behaviour keeps it shut", {paid("card")}, {cardClosed, cashOpens}, false},
        {"behaviour nobody has, not cash", {paid("voucher")}, {cashOpens}, false},
        {"behaviour is compared as written", {paid("Cash")}, {cashClosed}, false},
        {"empty method", {paid("")}, {cashOpens}, false},
        {"blank method", {paid("  ")}, {}, false},
        {"card then cash opens", {paid("card"), paid("cash")}, {cardClosed, cashOpens}, true},
        {"cash then card opens", {paid("cash"), paid("card")}, {cardClosed, cashOpens}, true},
        {"card alone stays shut", {paid("card")}, {cardClosed, cashOpens}, false},
        {"two payments that both stay shut",
         {paid("card"), paid("cash", "pm-cash")},
         {cardClosed, cashClosed},
         false},
        {"no payments", {}, {cashOpens}, false},
    };
    // One opening payment is enough for the whole sale, whatever its position, which is why the
    // card and cash pair appears in both orders.
    for (const auto& c : cases)
        EXPECT_EQ(betaalwijzeOpentLade(c.payments, c.methods), c.opens) << c.name;
}

TEST(CashDrawerOpenDecisionTest, TransportKinds) {
    struct Case {
        QString transport;
        PrinterTransportSoort kind;
    };
    // Surrounding whitespace is dropped, including the newline in "hub\n", but case is kept.
    // "SERIAL" therefore ends as netwerk, the fallback that unknown and empty texts get as well.
    const std::vector<Case> cases = {
        {"serial", PrinterTransportSoort::serieel},
        {" usb ", PrinterTransportSoort::usb},
        {"sunmi_internal", PrinterTransportSoort::sunmiIntern},
        {"windows", PrinterTransportSoort::windows},
        {"hub\n", PrinterTransportSoort::hoofdkassa},
        {"network", PrinterTransportSoort::netwerk},
        {"SERIAL", PrinterTransportSoort::netwerk},
        {"bluetooth", PrinterTransportSoort::netwerk},
        {"", PrinterTransportSoort::netwerk},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printerTransportSoortVan(c.transport), c.kind) << c.transport.toStdString();
}

// The kind here can differ from what the text alone gives: "windows" maps to windows in the
// previous test, but a printer with that transport and no usable spooler name goes to netwerk.
TEST(CashDrawerOpenDecisionTest, KickTransportOfARoutingPrinter) {
    struct Case {
        QString transport;
        std::optional<QString> windowsPrinterName;
        PrinterTransportSoort kind;
    };
    const std::vector<Case> cases = {
        // The device transports win over a spooler name.
        {"serial", QStringLiteral("EPSON"), PrinterTransportSoort::serieel},
        {"usb", QStringLiteral("EPSON"), PrinterTransportSoort::usb},
        {"sunmi_internal", QStringLiteral("EPSON"), PrinterTransportSoort::sunmiIntern},
        {"hub", QStringLiteral("EPSON"), PrinterTransportSoort::hoofdkassa},
        // Otherwise a non-blank spooler name decides.
        {"network", QStringLiteral("EPSON"), PrinterTransportSoort::windows},
        {"windows", QStringLiteral("EPSON"), PrinterTransportSoort::windows},
        {"windows", std::nullopt, PrinterTransportSoort::netwerk},
        {"windows", QStringLiteral("   "), PrinterTransportSoort::netwerk},
        {"network", std::nullopt, PrinterTransportSoort::netwerk},
    };
    for (const auto& c : cases) {
        NetworkPrinterSlotV1 printer;
        printer.id = QStringLiteral("p1");
        printer.transport = c.transport;
        printer.windowsPrinterName = c.windowsPrinterName;
        // An absent name prints as "-", so a failure message tells it apart from the blank one.
        EXPECT_EQ(kickTransportSoortVan(printer), c.kind)
            << c.transport.toStdString() << " / " << c.windowsPrinterName.value_or("-").toStdString();
    }
}

} // namespace cash_drawer_open_decision_test
