#pragma once

// The printer routing of a location: its printers and which of them takes receipts, reports and
// order-number tickets. Stored as JSON text (version 2; version 1 is still read) in the print routing
// settings, and the ids of the print targets generated from its printers.

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace venquil {

// One printer of the routing.
struct NetworkPrinterSlotV1 {
    QString id;
    QString label;
    QString host;
    qint64 port = 0;
    std::optional<QString> windowsPrinterName;
    // "network", "windows", "serial", "usb", "sunmi_internal" or "hub".
    QString transport = QStringLiteral("network");
    std::optional<QString> comPort;
    std::optional<qint64> baudRate;
    std::optional<QString> usbIdentifier; // vendor and product id joined by ":"
    std::optional<QString> hubRoleKey;    // the main register's role "p1" to "p8"
    std::optional<QString> fallbackPrinterId;

    bool operator==(const NetworkPrinterSlotV1&) const = default;
};

// The old routing format, read only.
struct NetworkPrinterRoutingConfigV1 {
    std::vector<NetworkPrinterSlotV1> printers;
    std::optional<QString> receiptPrinterId;
    std::optional<QString> reportPrinterId;

    // None for blank, malformed or other-version text; never throws.
    static std::optional<NetworkPrinterRoutingConfigV1> decode(const QString& text);

    bool operator==(const NetworkPrinterRoutingConfigV1&) const = default;
};

struct NetworkPrinterRoutingConfigV2 {
    // In order; the first eight are the printer roles "p1" to "p8".
    std::vector<NetworkPrinterSlotV1> printers;
    std::optional<QString> receiptPrinterId;
    // Print category id to a non-empty list of printer ids, in stored order.
    std::vector<std::pair<QString, QStringList>> printCategoryToPrinterIds;
    std::optional<QString> reportPrinterId;
    std::optional<QString> orderNumberTicketPrinterId;

    // None for blank, malformed or other-version text; never throws.
    static std::optional<NetworkPrinterRoutingConfigV2> decode(const QString& text);
    static NetworkPrinterRoutingConfigV2 fromV1(const NetworkPrinterRoutingConfigV1& v1);
    // Version 2 when that decodes, else version 1 converted, else none. Every reader of the stored
    // routing uses this.
    static std::optional<NetworkPrinterRoutingConfigV2> decodeAny(const QString& text);
    static std::optional<NetworkPrinterRoutingConfigV2> decodeAny(const std::optional<QString>& text);

    // Compact JSON text in the stored member order.
    QString encode() const;

    const NetworkPrinterSlotV1* printerById(const QString& printerId) const;

    bool operator==(const NetworkPrinterRoutingConfigV2&) const = default;
};

// Print target ids generated from printers: "vqnet__", the printer id's slug and a role suffix.
class NetworkPrinterMaterializer {
public:
    static QString receiptTargetId(const QString& printerId);
    static QString orderTargetId(const QString& printerId);
    static QString orderNumberTicketTargetId(const QString& printerId);
    static QString reportPosTargetId(const QString& printerId);
    static QString reportXTargetId(const QString& printerId);
    static QString reportZTargetId(const QString& printerId);

    // Trimmed id with every character outside [A-Za-z0-9_] replaced by "_"; "x" for a blank id.
    static QString slug(const QString& printerId);
    // The printer id part of a generated target id, or none.
    static std::optional<QString> parseSlotFromMaterializedTargetId(const QString& targetId);
    // The target of the same role on the fallback printer, or none when the id has no role suffix.
    static std::optional<QString> fallbackTargetId(const QString& failedTargetId,
                                                   const QString& fallbackPrinterId);
};

} // namespace venquil
