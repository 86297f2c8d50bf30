/*
 * Translates stock deviations to and from the portal's JSON: one entry into the item a push sends,
 * and a pulled answer into rows. Reading has three outcomes: an unusable answer gives none, an
 * unusable row is skipped, and a value of the wrong type can end the whole read with an exception.
 */
#include "core/portal_sync/cloud_availability.h"

#include "core/portal_sync/cloud_row_values.h"

#include <nlohmann/json.hpp>

namespace venquil {

Json availabilityPushItem(const ProductAvailabilityEntry& entry) {
    Json item = Json::object();
    item["productId"] = entry.productId;
    // Only a null string becomes JSON null; an empty but non-null one is sent as "".
    item["locationId"] = entry.locationId.isNull() ? Json(nullptr) : Json(entry.locationId);
    item["status"] = toString(entry.status);
    item["remainingCount"] = jsonOrNull(entry.remainingCount);
    item["updatedByName"] = jsonOrNull(entry.updatedByName);
    item["updatedAt"] = jsonUtcTime(entry.updatedAt);
    return item;
}

std::optional<std::vector<CloudAvailability>> cloudAvailabilitiesOf(const std::optional<Json>& answer) {
    using namespace cloud_row;
    // None is kept apart from an empty list, so a caller can tell an unusable answer from one
    // without deviations.
    if (!answer || !answer->is_object())
        return std::nullopt;
    const auto items = answer->find("items");
    if (items == answer->end() || !items->is_array())
        return std::nullopt;
    std::vector<CloudAvailability> rows;
    for (const Json& item : *items) {
        if (!item.is_object())
            continue;
        const QString productId = textOrNone(item, "productId").value_or(QString()).trimmed();
        // A present time that is no text is a fault of the answer, not of this row.
        textOrNone(item, "updatedAt");
        const std::optional<QDateTime> updatedAt = utcTimeOrNone(item, "updatedAt");
        if (productId.isEmpty() || !updatedAt)
            continue;
        CloudAvailability row;
        row.productId = productId;
        const Json* status = present(item, "status");
        // A status that is no text is parsed from its JSON text, so 5 is looked up as "5". Without
        // a status the row keeps its default, inStock.
        if (status != nullptr)
            row.status = parseProductAvailabilityStatus(
                status->is_string() ? status->get<QString>() : QString::fromStdString(status->dump()));
        row.remainingCount = wholeNumberOrNone(item, "remainingCount");
        row.updatedByName = textOrNone(item, "updatedByName");
        row.updatedAt = *updatedAt;
        rows.push_back(row);
    }
    return rows;
}

} // namespace venquil
