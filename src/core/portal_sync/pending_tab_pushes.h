#pragma once

// The rows of a back-office list tab (print categories, tables) whose push to the portal failed or got no
// answer, kept in `pos_local_kv` under one key per tab until a later push of the row is accepted. The tab
// sends them again at its next visit, before it pulls, and a pull never overwrites or revives a pending row.
// Synchronous; call inside a database job.

#include <QString>

#include <vector>

namespace venquil {

class AppDatabase;

struct PendingTabPush {
    // What the portal still has to hear: the row was made here, changed here, or deleted here.
    enum class Kind { created, updated, deleted };
    QString id; // the row's id, or kPendingPlanId for a tab's whole floor plan
    Kind kind = Kind::updated;

    bool operator==(const PendingTabPush&) const = default;
};

inline constexpr const char* kPendingPrintCategoryPushesKey = "backoffice.pending_print_category_pushes";
inline constexpr const char* kPendingTablePushesKey = "backoffice.pending_table_pushes";
inline constexpr const char* kPendingPlanId = "plan";

// In the order they were first recorded; an unreadable entry is left out.
std::vector<PendingTabPush> readPendingTabPushes(AppDatabase& database, const char* key);
// One record per row. A row still to be created stays `created` when it is changed again; a deletion
// replaces whatever was pending for the row.
void addPendingTabPush(AppDatabase& database, const char* key, const PendingTabPush& push);
// Removes the record of that row (its push was accepted).
void removePendingTabPush(AppDatabase& database, const char* key, const QString& id);
// True when the row has a record: a pulled copy must not replace it.
bool isPendingTabPush(const std::vector<PendingTabPush>& pending, const QString& id);

} // namespace venquil
