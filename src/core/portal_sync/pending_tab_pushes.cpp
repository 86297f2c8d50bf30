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
        json.push_back(item);
    }
    PosLocalKvRepository(database).setString(QString::fromLatin1(key), jsonText(json));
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
        list.push_back(PendingTabPush{id, *kind});
    }
    return list;
}

void addPendingTabPush(AppDatabase& database, const char* key, const PendingTabPush& push) {
    database.connection().transaction([&] {
        std::vector<PendingTabPush> list = readPendingTabPushes(database, key);
        const auto found =
            std::find_if(list.begin(), list.end(), [&](const PendingTabPush& p) { return p.id == push.id; });
        if (found == list.end()) {
            list.push_back(push);
        } else if (push.kind == PendingTabPush::Kind::deleted ||
                   found->kind != PendingTabPush::Kind::created) {
            found->kind = push.kind;
        }
        pending_tab_pushes_detail::write(database, key, list);
    });
}

void removePendingTabPush(AppDatabase& database, const char* key, const QString& id) {
    database.connection().transaction([&] {
        std::vector<PendingTabPush> list = readPendingTabPushes(database, key);
        if (std::erase_if(list, [&](const PendingTabPush& p) { return p.id == id; }) > 0)
            pending_tab_pushes_detail::write(database, key, list);
    });
}

bool isPendingTabPush(const std::vector<PendingTabPush>& pending, const QString& id) {
    return std::any_of(pending.begin(), pending.end(), [&](const PendingTabPush& p) { return p.id == id; });
}

} // namespace venquil
