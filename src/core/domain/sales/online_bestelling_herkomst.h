#pragma once

#include "core/domain/sales/order_entries.h"

#include <QString>

#include <optional>

namespace venquil {

// The online order id of an order from the external source "online" (trimmed), or none.
std::optional<QString> onlineBestellingIdVan(const OrderFoundationEntry& order);

} // namespace venquil
