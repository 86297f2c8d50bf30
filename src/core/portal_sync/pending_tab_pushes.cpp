/*
 * Keeps one list of waiting row pushes per key, stored as a JSON array, with a change counter in a
 * second entry beside it. addPendingTabPush folds a new change into the row's record, stamps it
 * with the next number and returns the stored record. That returned record is what
 * settlePendingTabPush needs later, since it compares change numbers to tell whether the answer
 * belongs to the latest change. Both run their read, change and write in one transaction.
 */
#include "core/portal_sync/pending_tab_pushes.h"

#include "core/database/app_database.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/repositories/device/pos_local_kv_repository.h"

#include <algorithm>
#include <optional>

namespace venquil {

namespace pending_tab_pushes_detail {

const char* kindText(PendingTabPush::Kind kind) {
    switch (kind) {
    case PendingTabPush::Kind::created:
        return "created";
    case PendingTabPush::Kind::deleted:
        return "deleted";
    case PendingTabPush::Kind::updated:
        break;
    }
    return "updated";
}

std::optional<PendingTabPush::Kind> kindFrom(const std::string& text) {
    if (text == "created")
        return PendingTabPush::Kind::created;
    if (text == "updated")
        return PendingTabPush::Kind::updated;
    if (text == "deleted")
        return PendingTabPush::Kind::deleted;
    return std::nullopt;
}

void write(AppDatabase& database, const char* key, const std::vector<PendingTabPush>& list) {
    Json json = Json::array();
    for (const PendingTabPush& push : list) {
        Json item = Json::object();
        item["id"] = push.id;
        item["kind"] = kindText(push.kind);
        item["change"] = push.change;
        json.push_back(item);
    }
    PosLocalKvRepository(database).setString(QString::fromLatin1(key), jsonText(json));
}

// The tab's last change number, kept beside its list so that numbers keep rising when the list empties.
QString changeKey(const char* key) {
    return QString::fromLatin1(key) + QStringLiteral(".last_change");
}

// Takes the highest of the stored counter and the numbers in the list, then stores and returns one
// more: a counter at 7 with a record at 9 gives 10. A missing or unreadable counter counts as 0.
// Call it inside the transaction that also writes the list, or two changes could get the same
// number.
qint64 nextChange(AppDatabase& database, const char* key, const std::vector<PendingTabPush>& list) {
    PosLocalKvRepository kv(database);
    qint64 last = kv.getString(changeKey(key)).value_or(QString()).toLongLong();
    for (const PendingTabPush& push : list)
        last = std::max(last, push.change);
    kv.setString(changeKey(key), QString::number(last + 1));
    return last + 1;
}

} // namespace pending_tab_pushes_detail

std::vector<PendingTabPush> readPendingTabPushes(AppDatabase& database, const char* key) {
    std::vector<PendingTabPush> list;
    const std::optional<QString> stored = PosLocalKvRepository(database).getString(QString::fromLatin1(key));
    if (!stored)
        return list;
    const Json json = parsePeerJson(*stored);
    if (!json.is_array())
        return list;
    for (const Json& item : json) {
        if (!item.is_object() || !item.contains("id") || !item["id"].is_string() || !item.contains("kind") ||
            !item["kind"].is_string())
            continue;
        const std::optional<PendingTabPush::Kind> kind =
            pending_tab_pushes_detail::kindFrom(item["kind"].get<std::string>());
        const QString id = item["id"].get<QString>();
        if (!kind || id.isEmpty())
            continue;
        const Json* change = peerJsonField(item, "change");
        // A missing or unreadable change number becomes 0. nextChange starts at 1 when nothing is
        // stored, so a fresh change does not collide with such a record.
        list.push_back(PendingTabPush{id, *kind, change ? peerJsonInt64(*change).value_or(0) : 0});
    }
    return list;
}

PendingTabPush addPendingTabPush(AppDatabase& database, const char* key, const PendingTabPush& push) {
    PendingTabPush stored;
    database.connection().transaction([&] {
        std::vector<PendingTabPush> list = readPendingTabPushes(database, key);
        const qint64 change = pending_tab_pushes_detail::nextChange(database, key, list);
        auto found =
            std::find_if(list.begin(), list.end(), [&](const PendingTabPush& p) { return p.id == push.id; });
        if (found == list.end()) {
            list.push_back(PendingTabPush{push.id, push.kind, change});
            // push_back may move the vector's storage, so the iterator is taken again before it is
            // used below.
            found = std::prev(list.end());
        } else if (push.kind == PendingTabPush::Kind::deleted ||
                   found->kind != PendingTabPush::Kind::created) {
            // Skipped only when a `created` record meets a change other than a deletion: the
            // portal has yet to hear of the row, so it must still go out as new. A created row
            // that is then deleted becomes `deleted`; its record is not dropped.
            found->kind = push.kind;
        }
        // The number is renewed even when the kind stays the same, so that an answer to the
        // earlier push no longer matches.
        found->change = change;
        stored = *found;
        pending_tab_pushes_detail::write(database, key, list);
    });
    return stored;
}

bool settlePendingTabPush(AppDatabase& database, const char* key, const PendingTabPush& sent) {
    bool removed = false;
    database.connection().transaction([&] {
        std::vector<PendingTabPush> list = readPendingTabPushes(database, key);
        const auto found =
            std::find_if(list.begin(), list.end(), [&](const PendingTabPush& p) { return p.id == sent.id; });
        if (found == list.end())
            return;
        // Example: change 4 was sent and the row changed again as 5. The answer for 4 does not
        // match, so the record stays for the next push.
        if (found->change == sent.change) {
            list.erase(found);
            removed = true;
        } else if (sent.kind == PendingTabPush::Kind::created &&
                   found->kind == PendingTabPush::Kind::created) {
            // The record keeps its later change number and the result is still false, because that
            // later change has yet to be accepted.
            found->kind = PendingTabPush::Kind::updated;
        } else {
            // A later `deleted` or `updated` record stays as it is, so nothing needs writing.
            return;
        }
        pending_tab_pushes_detail::write(database, key, list);
    });
    return removed;
}

bool isPendingTabPush(const std::vector<PendingTabPush>& pending, const QString& id) {
    return std::any_of(pending.begin(), pending.end(), [&](const PendingTabPush& p) { return p.id == id; });
}

} // namespace venquil
