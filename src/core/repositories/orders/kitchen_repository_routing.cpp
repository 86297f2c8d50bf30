// The kitchen display's stations and routing rules.

#include "core/database/app_database.h"
#include "core/repositories/orders/kitchen_repository.h"

namespace venquil {

using schema::KdsRoutingRuleRow;
using schema::KdsStationRow;

namespace {

// The sort order is a separate argument because callers differ: replacePortalRoutingConfig numbers
// the rules by their place in the list, while upsertRule passes the rule's own value.
KdsRoutingRuleRow ruleRow(const KdsRoutingRuleView& rule, qint64 sortOrder) {
    return {
        .id = rule.id,
        .scope = rule.scope,
        .matchValue = rule.matchValue,
        .stationId = rule.stationId,
        .colorArgb = rule.colorArgb,
        .sortOrder = sortOrder,
        .displayName = rule.displayName,
    };
}

// Marks the station active each time. Saving a station that is stored as inactive therefore brings
// it back into loadRoutingConfig, which reads active stations only.
KdsStationRow stationRow(const KdsStationView& station) {
    return {
        .id = station.id,
        .name = station.name,
        .colorArgb = station.colorArgb,
        .sortOrder = station.sortOrder,
        .isActive = true,
    };
}

} // namespace

KdsRoutingConfig KitchenRepository::loadRoutingConfig() {
    sql::Connection& connection = _database.connection();
    std::vector<KdsStationView> stations;
    // Rows with the same sort_order fall back on rowid, so ties do not change places from one load
    // to the next.
    for (const auto& row : schema::kdsStationsTable().select(
             connection, "WHERE is_active = 1 ORDER BY sort_order ASC, rowid ASC"))
        stations.push_back(
            {.id = row.id, .name = row.name, .sortOrder = row.sortOrder, .colorArgb = row.colorArgb});
    // Rules are read without looking at their station, so the result can hold rules that have no
    // station or point to an inactive one.
    std::vector<KdsRoutingRuleView> rules;
    for (const auto& row :
         schema::kdsRoutingRulesTable().select(connection, "ORDER BY sort_order ASC, rowid ASC"))
        rules.push_back({.scope = row.scope,
                         .id = row.id,
                         .matchValue = row.matchValue,
                         .stationId = row.stationId,
                         .colorArgb = row.colorArgb,
                         .sortOrder = row.sortOrder,
                         .displayName = row.displayName});
    return KdsRoutingConfig(std::move(stations), std::move(rules));
}

void KitchenRepository::replacePortalRoutingConfig(const std::vector<KdsRoutingRuleView>& rules,
                                                   const std::vector<KdsStationView>& stations) {
    sql::Connection& connection = _database.connection();
    // Removal and inserts form one transaction, so a failing insert leaves the former
    // configuration in place.
    connection.transaction([&] {
        schema::kdsRoutingRulesTable().deleteWhere(connection, "");
        schema::kdsStationsTable().deleteWhere(connection, "");
        for (const auto& station : stations)
            schema::kdsStationsTable().insert(connection, stationRow(station));
        // Rules are numbered by their place in the list, across all scopes, and their own
        // sortOrder is ignored: values 5, 5 and 9 are stored as 0, 1 and 2. Stations keep the
        // sortOrder they came with.
        qint64 position = 0;
        for (const auto& rule : rules)
            schema::kdsRoutingRulesTable().insert(connection, ruleRow(rule, position++));
    });
}

// Numbers the given rules from 0 and puts them all in the given scope. Whole rows are written, so
// callers must pass complete rules and not just ids. Rules missing from the list keep their stored
// position and may then share a number with a listed one.
void KitchenRepository::saveRuleOrder(const std::vector<KdsRoutingRuleView>& rules, const QString& scope) {
    sql::Connection& connection = _database.connection();
    connection.transaction([&] {
        qint64 position = 0;
        for (const auto& rule : rules) {
            KdsRoutingRuleView ordered = rule;
            ordered.scope = scope;
            ordered.sortOrder = position++;
            upsertRule(ordered);
        }
    });
}

void KitchenRepository::upsertRoutingRule(const KdsRoutingRuleView& rule) {
    upsertRule(rule);
}

// Stores the match value without surrounding spaces; the caller's rule is not changed. It opens no
// transaction, so saveRuleOrder can call it repeatedly inside its own.
void KitchenRepository::upsertRule(const KdsRoutingRuleView& rule) {
    KdsRoutingRuleView trimmed = rule;
    trimmed.matchValue = rule.matchValue.trimmed();
    schema::kdsRoutingRulesTable().upsert(_database.connection(), ruleRow(trimmed, trimmed.sortOrder));
}

void KitchenRepository::deleteRoutingRule(const QString& id) {
    schema::kdsRoutingRulesTable().deleteWhere(_database.connection(), "id = ?", id);
}

void KitchenRepository::upsertStation(const KdsStationView& station) {
    schema::kdsStationsTable().upsert(_database.connection(), stationRow(station));
}

// Deletes the station and clears what refers to it, in one transaction, so no rule or station
// filter is left pointing to a missing id. The rules themselves remain, with their match value and
// colour but without a station.
void KitchenRepository::deleteStation(const QString& id) {
    sql::Connection& connection = _database.connection();
    connection.transaction([&] {
        schema::kdsStationsTable().deleteWhere(connection, "id = ?", id);
        schema::KdsRoutingRulesCompanion rule;
        // An empty optional that is set writes NULL, whereas a column that is not set on the
        // companion stays as it is.
        rule.set(&KdsRoutingRuleRow::stationId, std::optional<QString>());
        schema::kdsRoutingRulesTable().update(connection, rule, "station_id = ?", id);
        schema::KdsLocalSettingsCompanion settings;
        settings.set(&schema::KdsLocalSetting::stationFilter, std::optional<QString>());
        schema::kdsLocalSettingsTable().update(connection, settings, "station_filter = ?", id);
    });
}

QStringList KitchenRepository::venquilPrintCategorieen(const QString& locationId) {
    // The separate IS NULL test is needed because a NULL location never equals the bound id in
    // SQL.
    sql::Statement statement =
        _database.connection().prepare("SELECT name FROM print_categories WHERE deleted_at IS NULL AND "
                                       "(location_id IS NULL OR location_id = ?) "
                                       "ORDER BY sort_order ASC, name ASC");
    statement.bindAll(locationId);
    QStringList names;
    while (statement.step()) {
        const QString name = statement.readText(0).trimmed();
        if (!name.isEmpty())
            names.push_back(name);
    }
    return names;
}

} // namespace venquil
