/*
 * Answers two separate questions from plain values, without touching a database or a printer.
 * Payments are tested one at a time until one opens the drawer, so no payments means no opening.
 * The connection kind follows from exact, case-sensitive text comparison, with the network as the
 * fallback.
 */
#include "core/use_cases/cash_drawer/cash_drawer_open_decision.h"

#include "core/domain/catalogue/payment_method_entry.h"
#include "core/printing/network_printer_routing.h"

#include <algorithm>

namespace venquil {

namespace {

const QString& kCash() {
    static const QString value = QStringLiteral("cash");
    return value;
}

// A non-blank method id settles the matter alone; the payment's method text is then not looked at,
// even when the id is unknown.
bool paymentOpensDrawer(const PaymentSummary& payment, const std::vector<PaymentMethodEntry>& methods) {
    const QString methodId = payment.paymentMethodId.value_or(QString()).trimmed();
    if (!methodId.isEmpty()) {
        const auto found = std::find_if(methods.begin(), methods.end(),
                                        [&](const PaymentMethodEntry& m) { return m.id == methodId; });
        if (found != methods.end())
            return found->opensCashDrawer;
        return methodId == kCash();
    }

    const QString method = payment.method.trimmed();
    if (method.isEmpty())
        return false;
    // Several methods can share a behavior, and one with the flag set is enough. The flag records
    // that a match was seen: "cash" with only unflagged matches stays closed, while "cash" with no
    // match at all opens.
    bool behaviourKnown = false;
    for (const auto& m : methods) {
        if (m.behavior != method)
            continue;
        if (m.opensCashDrawer)
            return true;
        behaviourKnown = true;
    }
    return !behaviourKnown && method == kCash();
}

} // namespace

bool betaalwijzeOpentLade(const std::vector<PaymentSummary>& payments,
                          const std::vector<PaymentMethodEntry>& paymentMethods) {
    return std::any_of(payments.begin(), payments.end(),
                       [&](const PaymentSummary& p) { return paymentOpensDrawer(p, paymentMethods); });
}

PrinterTransportSoort printerTransportSoortVan(const QString& transport) {
    const QString text = transport.trimmed();
    if (text == QLatin1String("serial"))
        return PrinterTransportSoort::serieel;
    if (text == QLatin1String("usb"))
        return PrinterTransportSoort::usb;
    if (text == QLatin1String("sunmi_internal"))
        return PrinterTransportSoort::sunmiIntern;
    if (text == QLatin1String("windows"))
        return PrinterTransportSoort::windows;
    if (text == QLatin1String("hub"))
        return PrinterTransportSoort::hoofdkassa;
    return PrinterTransportSoort::netwerk;
}

PrinterTransportSoort kickTransportSoortVan(const NetworkPrinterSlotV1& printer) {
    const QString& transport = printer.transport;
    // "windows" is absent from this list on purpose of the result below: that transport with a
    // blank spooler name ends as netwerk, whereas printerTransportSoortVan alone would return
    // windows.
    if (transport == QLatin1String("sunmi_internal") || transport == QLatin1String("hub") ||
        transport == QLatin1String("serial") || transport == QLatin1String("usb"))
        return printerTransportSoortVan(transport);
    if (!printer.windowsPrinterName.value_or(QString()).trimmed().isEmpty())
        return PrinterTransportSoort::windows;
    return PrinterTransportSoort::netwerk;
}

} // namespace venquil
