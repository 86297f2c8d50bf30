/*
 * Maps the single settings row to a domain entry and back, and merges portal updates into it.
 * Reading selects by the fixed id and decodes the revenue group map; writing builds a complete row
 * under that same id, so a caller that wants to change one field has to start from the loaded
 * entry. The portal update follows that path itself: load, overlay the received values, upsert,
 * all within one transaction.
 */
#include "core/repositories/printing/print_routing_settings_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/print_tables.h"
#include "core/json/peer_json.h"

namespace venquil {

using schema::PrintRoutingSetting;

namespace {

// The text values of a JSON object; anything else gives an empty object.
Json textEntries(const Json& value) {
    // Starts as an object because a default Json is null, which would be dumped as "null" instead
    // of "{}".
    Json map = Json::object();
    if (!value.is_object())
        return map;
    for (const auto& [key, item] : value.items()) {
        // Other kinds of value are dropped without an error: {"a":"x","b":3} becomes {"a":"x"}.
        if (item.is_string())
            map[key] = item;
    }
    return map;
}

PrintRoutingSettingEntry printRoutingSettingsFromRow(const PrintRoutingSetting& row) {
    PrintRoutingSettingEntry e;
    e.id = row.id;
    e.printOrderTicketsOnParkedOrders = row.printOrderTicketsOnParkedOrders;
    e.printOrderTicketsOnTableBooking = row.printOrderTicketsOnTableBooking;
    // The only JSON column decoded here, so its text alone can make a load fail; the other JSON
    // columns pass through as stored text.
    e.revenueGroupTargetMapping = textEntries(parsePeerJsonOrThrow(row.revenueGroupTargetMappingJson));
    e.updatedAt = row.updatedAt;
    e.extendedRoutingJson = row.extendedRoutingJson;
    e.printerRoutingMode = row.printerRoutingMode;
    e.revenueGroupPrintCategoryJson = row.revenueGroupPrintCategoryJson;
    e.printerRoleLabelsJson = row.printerRoleLabelsJson;
    e.kpTopMarginLines = row.kpTopMarginLines;
    e.orderTicketArticleStyle = row.orderTicketArticleStyle;
    e.orderTicketHighlightStyle = row.orderTicketHighlightStyle;
    e.werkbonToonPrijzen = row.werkbonToonPrijzen;
    return e;
}

// The values are positional and must follow the member order of the schema struct, where the time
// comes last. Neighbouring flags or texts that change places can still compile and would land in
// each other's columns. The map is filtered here too, so non-text values never reach the table.
PrintRoutingSetting printRoutingSettingsToRow(const PrintRoutingSettingEntry& e) {
    return PrintRoutingSetting{PrintRoutingSettingsRepository::kDefaultId(),
                               e.printOrderTicketsOnParkedOrders,
                               e.printOrderTicketsOnTableBooking,
                               QString::fromStdString(textEntries(e.revenueGroupTargetMapping).dump()),
                               e.extendedRoutingJson,
                               e.printerRoutingMode,
                               e.revenueGroupPrintCategoryJson,
                               e.printerRoleLabelsJson,
                               e.kpTopMarginLines,
                               e.orderTicketArticleStyle,
                               e.orderTicketHighlightStyle,
                               e.werkbonToonPrijzen,
                               e.updatedAt};
}

} // namespace

std::optional<PrintRoutingSettingEntry> PrintRoutingSettingsRepository::load() {
    const auto row =
        schema::printRoutingSettingsTable().selectOne(_database.connection(), "WHERE id = ?", kDefaultId());
    return row ? std::optional(printRoutingSettingsFromRow(*row)) : std::nullopt;
}

void PrintRoutingSettingsRepository::upsert(const PrintRoutingSettingEntry& entry) {
    schema::printRoutingSettingsTable().upsert(_database.connection(), printRoutingSettingsToRow(entry));
}

// Builds the entry in memory only; nothing is stored until it is passed to upsert. The time is
// left for the caller to fill in.
PrintRoutingSettingEntry PrintRoutingSettingsRepository::defaultEntry() {
    PrintRoutingSettingEntry entry;
    entry.id = kDefaultId();
    entry.printOrderTicketsOnParkedOrders = false;
    entry.printOrderTicketsOnTableBooking = true;
    entry.revenueGroupTargetMapping = Json::object();
    entry.kpTopMarginLines = 0;
    entry.orderTicketArticleStyle = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
    entry.orderTicketHighlightStyle = QStringLiteral("geen");
    entry.werkbonToonPrijzen = false;
    return entry;
}

void PrintRoutingSettingsRepository::updatePortalRoutingSettings(const PortalRoutingSettingsUpdate& u) {
    _database.connection().transaction([&] {
        // Read inside the transaction, so the merge starts from the row that the upsert below
        // replaces. A stored map that cannot be decoded throws here, before anything is written.
        const auto stored = load();
        PrintRoutingSettingEntry e;
        if (stored) {
            e = *stored;
            e.printerRoleLabelsJson =
                u.printerRoleLabelsJson ? u.printerRoleLabelsJson : e.printerRoleLabelsJson;
            // Presence decides, not the value: with 3 stored, an absent update keeps 3 while an
            // update of 0 stores 0.
            e.kpTopMarginLines = u.kpTopMarginLines.value_or(e.kpTopMarginLines);
            e.orderTicketArticleStyle = u.orderTicketArticleStyle.value_or(e.orderTicketArticleStyle);
            e.orderTicketHighlightStyle = u.orderTicketHighlightStyle.value_or(e.orderTicketHighlightStyle);
            e.werkbonToonPrijzen = u.werkbonToonPrijzen.value_or(e.werkbonToonPrijzen);
        } else {
            // Without a stored row the defaults come from here. They repeat those of defaultEntry,
            // so the two have to change together.
            e.id = kDefaultId();
            e.printOrderTicketsOnParkedOrders = false;
            e.printOrderTicketsOnTableBooking = true;
            e.revenueGroupTargetMapping = Json::object();
            e.extendedRoutingJson = std::nullopt;
            e.printerRoleLabelsJson = u.printerRoleLabelsJson;
            e.kpTopMarginLines = u.kpTopMarginLines.value_or(0);
            e.orderTicketArticleStyle =
                u.orderTicketArticleStyle.value_or(QStringLiteral("dubbel_breed_dubbel_hoog_vet"));
            e.orderTicketHighlightStyle = u.orderTicketHighlightStyle.value_or(QStringLiteral("geen"));
            e.werkbonToonPrijzen = u.werkbonToonPrijzen.value_or(false);
        }
        // Assigned for both branches and without a fallback: an absent mode or category map clears
        // the stored one.
        e.printerRoutingMode = u.printerRoutingMode;
        e.revenueGroupPrintCategoryJson = u.revenueGroupPrintCategoryJson;
        e.updatedAt = u.updatedAt;
        upsert(e);
    });
}

} // namespace venquil
