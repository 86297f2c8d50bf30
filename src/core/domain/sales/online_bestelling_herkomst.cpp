/*
 * Reads the online order id from an order; an id that is blank after trimming counts as absent.
 */
#include "core/domain/sales/online_bestelling_herkomst.h"

namespace venquil {

std::optional<QString> onlineBestellingIdVan(const OrderFoundationEntry& order) {
    if (order.externalSource != QStringLiteral("online") || !order.externalOrderId)
        return std::nullopt;
    const QString id = order.externalOrderId->trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

} // namespace venquil
