#pragma once

// The stock state of one product as the main register hands it to the other registers (the stock route's
// "items" and the "stock.availability.state" event), and its takeover on an extra register.

#include "core/runtime/clock.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace venquil {

using Json = nlohmann::ordered_json;

class AppDatabase;
class ProductAvailabilityRepository;
struct ProductAvailabilityEntry;

// {"productId", "status" ("in_stock", "low", "sold_out"), "remainingCount" (number or null),
// "updatedByName" (text or null), "updatedAt" (ISO 8601, UTC)}.
Json voorraadStandNaarMap(const ProductAvailabilityEntry& entry);

// The outbox event types that only the main register accepts from an extra register.
bool isVoorraadVoorHoofdkassa(const QString& eventType);

// The text under `key` of a stock item or event; none when absent or not a text.
std::optional<QString> voorraadTekst(const Json& item, const char* key);
// Its "updatedAt" in UTC; none when absent or unreadable.
std::optional<QDateTime> voorraadTijd(const Json& item);

// Makes the local deviations of the location equal to the main register's list `items`: every listed
// product takes the listed status, count, name and time (unless status and count already match), every
// local deviation the list lacks goes back in stock. `store` must be the plain local store, never the one
// that reports to the main register, so a takeover is not sent back. Nothing happens for an empty location
// or when `items` is not a list. Synchronous; call inside a database job (preferably in one transaction).
void neemVoorraadStandOver(ProductAvailabilityRepository& store, const Json& items, const QString& locationId,
                           const QString& tenantId, const Clock& clock = SystemClock::instance());

// A stock figure from another register: a JSON number as a whole number (fractions truncated); none for
// anything else and for numbers outside 64 bits.
std::optional<qint64> voorraadGetal(const Json& value);

// Stores the main register's "sell sold-out products all the same" setting for the location, when one was
// received. Synchronous; call inside a database job.
void neemTochVerkopenOver(AppDatabase& database, const QString& locationId, std::optional<bool> value);

} // namespace venquil
