/*
 * Describes the kitchen tables, from orders, lines and events to display settings, stations and
 * routing rules, and supplies the text of their indexes. Each table function builds its
 * description once and shares it by reference. The settings table takes one column from a helper
 * that masks its value in readable output while leaving storage alone. Index statements are only
 * returned here, not executed; whoever runs them must do so after the tables exist.
 */
#include "core/database/schema/kitchen_tables.h"

namespace venquil::schema {

using db::col;

const db::Table<KitchenOrderRow>& kitchenOrdersTable() {
    using R = KitchenOrderRow;
    // The key is given by its SQL name, kitchen_order_id, while the column is declared as
    // kitchenOrderId. In tables keyed by "id" the two spellings coincide, so the difference shows
    // only here, in the lines and in the events.
    static const db::Table<R> table("kitchenOrders", "kitchen_orders", "KitchenOrderRow",
                                    {
                                        col("kitchenOrderId", &R::kitchenOrderId),
                                        col("sourceRef", &R::sourceRef),
                                        col("sourceSystem", &R::sourceSystem),
                                        col("status", &R::status),
                                        col("tableRef", &R::tableRef),
                                        col("note", &R::note),
                                        col("covers", &R::covers),
                                        col("serviceMode", &R::serviceMode),
                                        col("customerRef", &R::customerRef),
                                        col("waiterRef", &R::waiterRef),
                                        col("machineRef", &R::machineRef),
                                        col("orderNoRef", &R::orderNoRef),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("servedAt", &R::servedAt),
                                    },
                                    {"kitchen_order_id"});
    return table;
}

const db::Table<KitchenLineRow>& kitchenLinesTable() {
    using R = KitchenLineRow;
    // The defaults are SQL text: '[]' keeps its inner quotes so that the database sees a string,
    // and a line inserted without modifiers still holds a valid empty JSON array. quantity and
    // courseNumber have no SQL default; their 1 and 0 come from the struct's initialisers, so an
    // SQL insert that bypasses the struct has to supply them itself.
    static const db::Table<R> table("kitchenLines", "kitchen_lines", "KitchenLineRow",
                                    {
                                        col("kitchenLineId", &R::kitchenLineId),
                                        col("kitchenOrderId", &R::kitchenOrderId),
                                        col("productName", &R::productName),
                                        col("quantity", &R::quantity),
                                        col("stationId", &R::stationId),
                                        col("courseNumber", &R::courseNumber),
                                        col("category", &R::category),
                                        col("notes", &R::notes),
                                        col("modifiersJson", &R::modifiersJson, {.defaultSql = "'[]'"}),
                                        col("sourceLineRef", &R::sourceLineRef),
                                        col("splitOrigin", &R::splitOrigin),
                                        col("status", &R::status),
                                        col("cancelled", &R::cancelled, {.defaultSql = "0"}),
                                        col("preparedQuantity", &R::preparedQuantity, {.defaultSql = "0"}),
                                        col("holdReason", &R::holdReason),
                                        col("startedAt", &R::startedAt),
                                        col("readyAt", &R::readyAt),
                                        col("stagedAt", &R::stagedAt),
                                        col("servedAt", &R::servedAt),
                                        col("priority", &R::priority, {.defaultSql = "0"}),
                                        col("prepTimeSec", &R::prepTimeSec),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"kitchen_line_id"});
    return table;
}

const db::Table<KitchenEventRow>& kitchenEventsTable() {
    using R = KitchenEventRow;
    // eventId is the key, while sourceEventId is kept unique by an index from
    // kitchenIndexStatements. The same source event arriving again under a fresh eventId would
    // pass the key and be refused by that index. Order and line ids are optional, so an event can
    // be logged without either.
    static const db::Table<R> table("kitchenEvents", "kitchen_events", "KitchenEventRow",
                                    {
                                        col("eventId", &R::eventId),
                                        col("eventType", &R::eventType),
                                        col("sourceSystem", &R::sourceSystem),
                                        col("sourceOrderId", &R::sourceOrderId),
                                        col("kitchenOrderId", &R::kitchenOrderId),
                                        col("kitchenLineId", &R::kitchenLineId),
                                        col("sourceEventId", &R::sourceEventId),
                                        col("sourceSequence", &R::sourceSequence, {.defaultSql = "0"}),
                                        col("stationId", &R::stationId),
                                        col("actorRef", &R::actorRef),
                                        col("payload", &R::payload),
                                        col("occurredAt", &R::occurredAt),
                                    },
                                    {"event_id"});
    return table;
}

namespace {

// The socket code column: stored as given, but never shown in the row's text or JSON form.
db::Column<KdsLocalSetting> socketCodeColumn() {
    // Starts from the ordinary column for the member and replaces just its two output functions,
    // so everything else about the column stays as col() made it.
    auto column = col("icrSocketCode", &KdsLocalSetting::icrSocketCode);
    // The test is for presence, not content: an empty but set code also gives "***", and an absent
    // one gives "null". The mask has a fixed length, so it does not reveal how long the code is.
    // The function ignores its second argument and reads icrSocketCode directly, so reusing it for
    // another column would still report on this one.
    column.textFn = [](const KdsLocalSetting& row, db::ErasedMember<KdsLocalSetting>) {
        return row.icrSocketCode ? QStringLiteral("***") : QStringLiteral("null");
    };
    // Follows the same rule as the text form, but an absent code becomes a real JSON null rather
    // than the word "null", so readers can tell unset from set. The output cannot serve to restore
    // the settings: reading it back would yield "***" as the code.
    column.jsonFn = [](const KdsLocalSetting& row, db::ErasedMember<KdsLocalSetting>) {
        return row.icrSocketCode ? Json("***") : Json();
    };
    return column;
}

} // namespace

const db::Table<KdsLocalSetting>& kdsLocalSettingsTable() {
    using R = KdsLocalSetting;
    // Each default here repeats an initialiser in KdsLocalSetting, once as SQL and once as C++:
    // true is "1", and ready is "'ready'" with its quotes. Change both together, or a row made
    // from the struct will differ from one filled in by the database. The two time limits are in
    // seconds, 480 and 720, that is 8 and 12 minutes. A new default does not alter values already
    // stored.
    static const db::Table<R> table(
        "kdsLocalSettings", "kds_local_settings", "KdsLocalSetting",
        {
            col("id", &R::id, {.defaultSql = "1"}),
            col("listenPort", &R::listenPort, {.defaultSql = "9100"}),
            col("warnSeconds", &R::warnSeconds, {.defaultSql = "480"}),
            col("lateSeconds", &R::lateSeconds, {.defaultSql = "720"}),
            col("soundEnabled", &R::soundEnabled, {.defaultSql = "1"}),
            col("soundVolume", &R::soundVolume, {.defaultSql = "70"}),
            col("bumpMode", &R::bumpMode, {.defaultSql = "'ready'"}),
            col("cardScalePct", &R::cardScalePct, {.defaultSql = "100"}),
            col("columnsOverride", &R::columnsOverride, {.defaultSql = "0"}),
            col("sourceVenquilEnabled", &R::sourceVenquilEnabled, {.defaultSql = "1"}),
            col("sourcePrinterEnabled", &R::sourcePrinterEnabled, {.defaultSql = "1"}),
            col("stationFilter", &R::stationFilter),
            col("lineGrouping", &R::lineGrouping, {.defaultSql = "'auto'"}),
            col("uiLanguage", &R::uiLanguage, {.defaultSql = "'nl'"}),
            col("idleBackgroundPath", &R::idleBackgroundPath),
            col("screenRole", &R::screenRole, {.defaultSql = "'standalone'"}),
            col("screenHost", &R::screenHost),
            col("screenHostPort", &R::screenHostPort, {.defaultSql = "9100"}),
            col("kdsScreenKey", &R::kdsScreenKey),
            col("screenName", &R::screenName),
            col("icrHost", &R::icrHost),
            col("icrSocketPort", &R::icrSocketPort, {.defaultSql = "5559"}),
            socketCodeColumn(),
            col("icrGroupsJson", &R::icrGroupsJson),
            col("icrGroupsFetchedAt", &R::icrGroupsFetchedAt),
            col("icrKpCategoriesJson", &R::icrKpCategoriesJson),
        },
        {"id"});
    return table;
}

const db::Table<KdsStationRow>& kdsStationsTable() {
    using R = KdsStationRow;
    // colorArgb is a 64-bit value because an opaque 32-bit colour overflows a signed int:
    // 0xFF000000 is 4278190080, above the limit of 2147483647. It is optional, so a station may
    // have no colour.
    static const db::Table<R> table("kdsStations", "kds_stations", "KdsStationRow",
                                    {
                                        col("id", &R::id),
                                        col("name", &R::name),
                                        col("colorArgb", &R::colorArgb),
                                        col("sortOrder", &R::sortOrder, {.defaultSql = "0"}),
                                        col("isActive", &R::isActive, {.defaultSql = "1"}),
                                    },
                                    {"id"});
    return table;
}

const db::Table<KdsRoutingRuleRow>& kdsRoutingRulesTable() {
    using R = KdsRoutingRuleRow;
    // stationId, colorArgb and displayName are each optional, so a rule can carry a colour or a
    // name without naming a station. Rules inserted without a sortOrder all tie at 0, and a query
    // that needs a stable order among them must add a second sort column.
    static const db::Table<R> table("kdsRoutingRules", "kds_routing_rules", "KdsRoutingRuleRow",
                                    {
                                        col("id", &R::id),
                                        col("scope", &R::scope),
                                        col("matchValue", &R::matchValue),
                                        col("stationId", &R::stationId),
                                        col("colorArgb", &R::colorArgb),
                                        col("sortOrder", &R::sortOrder, {.defaultSql = "0"}),
                                        col("displayName", &R::displayName),
                                    },
                                    {"id"});
    return table;
}

const std::vector<std::string>& kitchenIndexStatements() {
    // Five literals make four statements: the first two have no comma between them and join into
    // one, which is why "on " ends with a space. A comma lost elsewhere would silently merge two
    // statements. The orders index serves queries that fix a status and then sort or limit by
    // updated_at; a filter on updated_at alone cannot seek in it. Creating the unique index fails
    // if the table already holds duplicate source event ids.
    static const std::vector<std::string> statements = {
        "create unique index if not exists idx_kitchen_events_source_unique on "
        "kitchen_events(source_event_id)",
        "create index if not exists idx_kitchen_events_occurred on kitchen_events(occurred_at)",
        "create index if not exists idx_kitchen_lines_order on kitchen_lines(kitchen_order_id)",
        "create index if not exists idx_kitchen_orders_status on kitchen_orders(status, updated_at)",
    };
    return statements;
}

} // namespace venquil::schema
