/*
 * Converts stock entries to the JSON that registers exchange, reads single fields of that JSON
 * back, and makes a local store follow a received list. The readers return none for a bad field
 * instead of throwing, so one bad field does not stop a takeover. The takeover loads the local
 * deviations first, walks the list against them, and then resets the deviations the list did not
 * name. That order matters: the reset relies on the set of product ids gathered during the walk.
 */
#include "core/use_cases/stock/voorraad_stand.h"

#include "core/domain/catalogue/product_availability.h"
#include "core/json/qt_json.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <cstdint>
#include <limits>

namespace venquil {

std::optional<QString> voorraadTekst(const Json& item, const char* key) {
    const auto it = item.find(key);
    // A find on JSON that is not an object also gives end(), so a number or a list yields none
    // here too.
    if (it == item.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QDateTime> voorraadTijd(const Json& item) {
    const std::optional<QString> text = voorraadTekst(item, "updatedAt");
    if (!text)
        return std::nullopt;
    try {
        // The parser's exceptions stop here, so callers need only handle a missing time and choose
        // their own fallback or refusal.
        return MasterdataSnapshotCodec::parseIso8601(*text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The readers below treat a null and an absent field alike, as none, so an entry without a count
// or name survives the round trip.
Json voorraadStandNaarMap(const ProductAvailabilityEntry& entry) {
    return Json{{"productId", entry.productId},
                {"status", toString(entry.status)},
                {"remainingCount", jsonOrNull(entry.remainingCount)},
                {"updatedByName", jsonOrNull(entry.updatedByName)},
                {"updatedAt", jsonUtcTime(entry.updatedAt)}};
}

// These are the same three types VoorraadVanSatelliet::pasToe has a branch for. A type added here
// alone would be refused there.
bool isVoorraadVoorHoofdkassa(const QString& eventType) {
    return eventType == QLatin1String("stock.availability.counted") ||
           eventType == QLatin1String("stock.availability.reported") ||
           eventType == QLatin1String("stock.availability.reset");
}

std::optional<qint64> voorraadGetal(const Json& value) {
    // Unsigned comes first because is_number_integer() is also true for unsigned numbers, and a
    // value above the qint64 maximum would otherwise skip the range check.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        // 2^63 is exactly representable; everything at or beyond it does not fit.
        const double whole = std::trunc(value.get<double>());
        constexpr double limit = 9223372036854775808.0;
        // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2. The lower bound is inclusive
        // because -2^63 itself fits, and NaN and infinity must be stopped before the cast, which
        // is undefined for them.
        if (!std::isfinite(whole) || whole >= limit || whole < -limit)
            return std::nullopt;
        return static_cast<qint64>(whole);
    }
    return std::nullopt;
}

void neemVoorraadStandOver(ProductAvailabilityRepository& store, const Json& items, const QString& locationId,
                           const QString& tenantId, const Clock& clock) {
    // Anything but a list says nothing about the hub's state; taking it as "all in stock" would wipe the
    // local deviations.
    if (locationId.isEmpty() || !items.is_array())
        return;
    // Example: locally A is sold out and B is low with 3 left; the list holds B low with 3 and C
    // sold out. B is left alone, C is written, and A goes back in stock.
    QHash<QString, ProductAvailabilityEntry> local;
    for (ProductAvailabilityEntry& entry : store.listAfwijkend(tenantId, locationId))
        local.insert(entry.productId, std::move(entry));

    QSet<QString> seen;
    for (const Json& item : items) {
        if (!item.is_object())
            continue;
        const std::optional<QString> productId = voorraadTekst(item, "productId");
        if (!productId || productId->isEmpty())
            continue;
        const ProductAvailabilityStatus status =
            parseProductAvailabilityStatus(voorraadTekst(item, "status").value_or(QString()));
        const auto countIt = item.find("remainingCount");
        const std::optional<qint64> count = countIt == item.end() ? std::nullopt : voorraadGetal(*countIt);
        // Marked before the comparison below, so a product that already matches is not reset by
        // the last loop. Entries skipped above, without a usable product id, mark nothing.
        seen.insert(*productId);

        const auto current = local.constFind(*productId);
        const bool known = current != local.constEnd();
        const ProductAvailabilityStatus currentStatus =
            known ? current->status : ProductAvailabilityStatus::inStock;
        // A product without a local entry counts as in stock without a number, so listing it that
        // way causes no write.
        const bool sameCount = known ? current->remainingCount == count : !count.has_value();
        if (currentStatus == status && sameCount)
            continue;

        AvailabilityChange change;
        change.remainingCount = count;
        change.actorName = voorraadTekst(item, "updatedByName");
        // An absent or unreadable time does not drop the item; this register's clock stands in.
        change.updatedAt = voorraadTijd(item).value_or(clock.nowUtc());
        const ProductAvailabilityEntry stored =
            store.setStatus(tenantId, locationId, *productId, status, change);
        // A product listed twice compares with what the first listing left.
        if (status == ProductAvailabilityStatus::inStock)
            local.remove(*productId);
        else
            local.insert(*productId, stored);
    }

    // One time is taken for the whole reset. The change carries no count and no name, as the list
    // says nothing about these products.
    const QDateTime now = clock.nowUtc();
    for (auto it = local.constBegin(); it != local.constEnd(); ++it) {
        if (seen.contains(it.key()))
            continue;
        AvailabilityChange change;
        change.updatedAt = now;
        store.setStatus(tenantId, locationId, it.key(), ProductAvailabilityStatus::inStock, change);
    }
}

void neemTochVerkopenOver(AppDatabase& database, const QString& locationId, std::optional<bool> value) {
    // This tests whether a value was received, not what it is: false is stored like true, while
    // none leaves the stored setting alone.
    if (!value || locationId.isEmpty())
        return;
    LocalPosPresentationPrefsRepository(database).upsertUitverkochtTochVerkopen(locationId, value);
}

} // namespace venquil
