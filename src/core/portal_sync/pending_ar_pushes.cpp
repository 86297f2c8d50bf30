/*
 * Keeps a list of customers and invoices as one JSON array under a single key-value entry. Adding
 * and removing both read the whole list, change it in memory and write it back, inside one
 * transaction so that the read and the write belong together. A record is identified by its kind
 * and id together, so a customer and an invoice with the same id can both be listed.
 */
#include "core/portal_sync/pending_ar_pushes.h"

#include "core/database/app_database.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/repositories/device/pos_local_kv_repository.h"

namespace venquil {

namespace pending_ar_pushes_detail {

const char* kindName(PendingArPush::Kind kind) {
    return kind == PendingArPush::Kind::invoice ? "invoice" : "customer";
}

std::vector<PendingArPush> parse(const std::optional<QString>& stored) {
    std::vector<PendingArPush> list;
    if (!stored)
        return list;
    const Json json = parsePeerJson(*stored);
    if (!json.is_array())
        return list;
    for (const Json& item : json) {
        // The contains() checks must come first: operator[] on a const Json may not be used with a
        // missing key.
        if (!item.is_object() || !item.contains("kind") || !item["kind"].is_string() ||
            !item.contains("id") || !item["id"].is_string())
            continue;
        const std::string kind = item["kind"].get<std::string>();
        // An unknown kind is skipped here, because the mapping below would otherwise turn it into
        // a customer.
        if (kind != "customer" && kind != "invoice")
            continue;
        PendingArPush push;
        push.kind = kind == "invoice" ? PendingArPush::Kind::invoice : PendingArPush::Kind::customer;
        push.id = item["id"].get<QString>();
        if (item.contains("saleId") && item["saleId"].is_string())
            push.saleId = item["saleId"].get<QString>();
        list.push_back(push);
    }
    return list;
}

void write(AppDatabase& database, const std::vector<PendingArPush>& list) {
    Json json = Json::array();
    for (const PendingArPush& push : list) {
        Json item = Json::object();
        item["kind"] = kindName(push.kind);
        item["id"] = push.id;
        if (push.saleId)
            item["saleId"] = *push.saleId;
        json.push_back(item);
    }
    PosLocalKvRepository(database).setString(QString::fromLatin1(kPendingArPushesKey), jsonText(json));
}

} // namespace pending_ar_pushes_detail

std::vector<PendingArPush> readPendingArPushes(AppDatabase& database) {
    return pending_ar_pushes_detail::parse(
        PosLocalKvRepository(database).getString(QString::fromLatin1(kPendingArPushesKey)));
}

void addPendingArPush(AppDatabase& database, const PendingArPush& push) {
    database.connection().transaction([&] {
        std::vector<PendingArPush> list = readPendingArPushes(database);
        // The older record is erased and the new one appended, so a row recorded again moves to
        // the end of the list and takes the new `saleId`, even when that is none.
        std::erase_if(list, [&](const PendingArPush& p) { return p.kind == push.kind && p.id == push.id; });
        list.push_back(push);
        pending_ar_pushes_detail::write(database, list);
    });
}

void removePendingArPush(AppDatabase& database, PendingArPush::Kind kind, const QString& id) {
    database.connection().transaction([&] {
        std::vector<PendingArPush> list = readPendingArPushes(database);
        const auto removed =
            std::erase_if(list, [&](const PendingArPush& p) { return p.kind == kind && p.id == id; });
        // Without a match the stored text is left untouched. Removing the last record stores an
        // empty array; the key itself stays.
        if (removed > 0)
            pending_ar_pushes_detail::write(database, list);
    });
}

} // namespace venquil
