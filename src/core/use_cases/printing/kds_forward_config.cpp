/*
 * Decides which kitchen screens can be used and which order lines belong to each. The screen list
 * takes precedence, and the single host counts only when no listed screen is usable. isUsable and
 * effectieveSchermen test the same conditions, so a usable configuration yields at least one
 * screen.
 */
#include "core/use_cases/printing/kds_forward_config.h"

#include <QSet>

namespace venquil {

bool KdsScherm::isBruikbaar() const {
    return viaHub || (!host.trimmed().isEmpty() && port > 0);
}

bool KdsForwardConfig::isUsable() const {
    if (!enabled)
        return false;
    for (const auto& scherm : schermen)
        if (scherm.isBruikbaar())
            return true;
    return !host.trimmed().isEmpty() && port > 0;
}

// Does not look at the enabled flag, so callers check isUsable first.
std::vector<KdsScherm> KdsForwardConfig::effectieveSchermen() const {
    std::vector<KdsScherm> usable;
    for (const auto& scherm : schermen)
        if (scherm.isBruikbaar())
            usable.push_back(scherm);
    if (usable.empty() && !host.trimmed().isEmpty() && port > 0)
        usable.push_back({QStringLiteral("k1"), QStringLiteral("Keukenscherm"), host.trimmed(), port, false});
    return usable;
}

bool ergensSchermGekozen(const std::vector<PrintCategoryEntry>& categories) {
    for (const auto& category : categories)
        if (!category.kdsScreenKeys.isEmpty())
            return true;
    return false;
}

// Two passes, so a child may stand before its parent in the input. A child follows its parent
// whatever its own product's category says. Only one level is followed: a line whose parent is
// itself a child is left out.
std::vector<OrderLineEntry> regelsVoorScherm(const std::vector<OrderLineEntry>& lines,
                                             const std::map<QString, PrintCategoryEntry>& categoryByProductId,
                                             const QString& screenKey) {
    QSet<QString> chosen;
    for (const auto& line : lines) {
        if (line.parentOrderLineId || !line.productId)
            continue;
        const auto found = categoryByProductId.find(*line.productId);
        if (found != categoryByProductId.end() && found->second.kdsScreenKeys.contains(screenKey))
            chosen.insert(line.id);
    }
    std::vector<OrderLineEntry> result;
    for (const auto& line : lines)
        if (chosen.contains(line.id) || (line.parentOrderLineId && chosen.contains(*line.parentOrderLineId)))
            result.push_back(line);
    return result;
}

} // namespace venquil
