#pragma once

// The rows of a back-office list tab (print categories, tables) whose push to the portal failed or got no
// answer, kept in `pos_local_kv` under one key per tab until a later push of the row is accepted. The tab
// sends them again at its next visit, before it pulls, and a pull never overwrites or revives a pending row.
// Every change of a row gives its record a new change number (rising per tab, also across removals), and
// only the answer to the push of that same change removes the record: a late answer to an older push
// leaves a newer change pending. Records stored before change numbers existed read as change 0.
// Synchronous; call inside a database job.

#include <QString>
#include <QtGlobal>

#include <vector>

namespace venquil {

class AppDatabase;

struct PendingTabPush {
    // What the portal still has to hear: the row was made here, changed here, or deleted here.
    enum class Kind { created, updated, deleted };
    QString id; // the row's id, or kPendingPlanId for a tab's whole floor plan
    Kind kind = Kind::updated;
    qint64 change = 0; // the change the record holds

    bool operator==(const PendingTabPush&) const = default;
};

inline constexpr const char* kPendingPrintCategoryPushesKey = "backoffice.pending_print_category_pushes";
inline constexpr const char* kPendingTablePushesKey = "backoffice.pending_table_pushes";
inline constexpr const char* kPendingPlanId = "plan";

// In the order they were first recorded; an unreadable entry is left out.
std::vector<PendingTabPush> readPendingTabPushes(AppDatabase& database, const char* key);
// One record per row. A row still to be created stays `created` when it is changed again; a deletion
// replaces whatever was pending for the row. `push.change` is not read: the record gets the tab's next
// change number. Hands back the record as it is now stored.
PendingTabPush addPendingTabPush(AppDatabase& database, const char* key, const PendingTabPush& push);
// The portal accepted the push of `sent` (its id, kind and change): the record goes when it still holds
// that change. When it holds a later change and the accepted push created the row, the row exists on the
// portal now: a pending `created` becomes `updated`. True when the record was removed.
bool settlePendingTabPush(AppDatabase& database, const char* key, const PendingTabPush& sent);
// True when the row has a record: a pulled copy must not replace it.
bool isPendingTabPush(const std::vector<PendingTabPush>& pending, const QString& id);

} // namespace venquil
