#pragma once

// The location's order-ticket routing mode: "per_groep" (a line goes to the printers of the print category
// of its revenue group) or "per_artikel" (the product's own print routing decides). A location that never
// chose one routes per print category, as the settings show it; every reader takes the default from here.

#include <QString>

#include <optional>

namespace venquil {

inline QString defaultPrinterRoutingMode() {
    return QStringLiteral("per_groep");
}

inline QString printerRoutingModeOrDefault(const std::optional<QString>& stored) {
    if (!stored || stored->trimmed().isEmpty())
        return defaultPrinterRoutingMode();
    return *stored;
}

} // namespace venquil
