#pragma once

// Whether the payments of a finished sale open the cash drawer, and over which kind of connection the
// drawer's printer is reached.

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

struct NetworkPrinterSlotV1;
struct PaymentMethodEntry;

// One payment of a sale as the drawer decision sees it.
struct PaymentSummary {
    QString method;
    std::optional<QString> paymentMethodId;

    bool operator==(const PaymentSummary&) const = default;
};

// True when any payment, in order, opens the drawer. A payment with a payment method id is decided by
// that method's flag (an unknown id opens only when it is "cash"); one without is decided by the methods
// of its behaviour (no such method: opens only for "cash").
bool betaalwijzeOpentLade(const std::vector<PaymentSummary>& payments,
                          const std::vector<PaymentMethodEntry>& paymentMethods);

// The connection kinds of a drawer printer.
enum class PrinterTransportSoort { netwerk, windows, serieel, usb, sunmiIntern, hoofdkassa };

// The trimmed transport text; anything unknown is a network printer.
PrinterTransportSoort printerTransportSoortVan(const QString& transport);

// The kind a drawer kick uses for a printer of the routing: its own transport when that is a built-in,
// main-register, serial or USB printer; otherwise the spooler when it has a non-blank spooler name;
// otherwise the network.
PrinterTransportSoort kickTransportSoortVan(const NetworkPrinterSlotV1& printer);

} // namespace venquil
