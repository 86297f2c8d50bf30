/*
 * Covers the advertising on the customer display: the device switch, the portal's image list and
 * the stored list of image paths. The switch goes straight through the key-value repository. The
 * two parsers take optional text and check its outer JSON shape before reading entries. They
 * differ in strictness: the portal list is dropped as a whole on a wrongly typed field, while the
 * path list just skips what is not a text.
 */
#include "core/settings/klantdisplay_reclame_config.h"

#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/repositories/device/pos_local_kv_repository.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace venquil {

bool KlantdisplayReclameInstelling::laad(PosLocalKvRepository& kv) {
    return kv.getBool(QString::fromLatin1(kKey), true);
}

void KlantdisplayReclameInstelling::zet(PosLocalKvRepository& kv, bool aan) {
    kv.setBool(QString::fromLatin1(kKey), aan);
}

std::optional<KlantdisplayReclameItem> KlantdisplayReclameItem::fromMap(const Json& map) {
    std::optional<QString> url;
    if (const auto it = map.find("imageUrl"); it != map.end() && !it->is_null()) {
        if (!it->is_string())
            throw std::invalid_argument("imageUrl");
        url = QString::fromStdString(it->get<std::string>()).trimmed();
    }
    // The duration is checked for its type but not kept. The check comes before the address test,
    // so a wrongly typed duration throws even for an item without an address.
    if (const auto it = map.find("duurSeconden"); it != map.end() && !it->is_null() && !it->is_number())
        throw std::invalid_argument("duurSeconden");
    if (!url || url->isEmpty())
        return std::nullopt;
    return KlantdisplayReclameItem{*url};
}

QList<KlantdisplayReclameItem> parseKlantdisplayReclameConfigJson(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return {};
    const Json parsed = parsePeerJson(*text);
    if (parsed.is_discarded() || !parsed.is_array())
        return {};
    QList<KlantdisplayReclameItem> items;
    // Entries that are not objects are skipped, but a throw from fromMap() discards the items
    // collected so far. [5, {"imageUrl": " a.png "}] gives one item, "a.png"; with {"imageUrl": 5}
    // added the result is empty.
    try {
        for (const Json& entry : parsed) {
            if (!entry.is_object())
                continue;
            if (std::optional<KlantdisplayReclameItem> item = KlantdisplayReclameItem::fromMap(entry))
                items.append(std::move(*item));
        }
    } catch (const std::exception&) {
        return {};
    }
    return items;
}

QString encodeKlantdisplayReclameAfbeeldingenJson(const QStringList& paths) {
    Json array = Json::array();
    for (const QString& path : paths)
        array.push_back(path);
    Json object = Json::object();
    object["paths"] = std::move(array);
    return jsonText(object);
}

QStringList parseKlantdisplayReclameAfbeeldingenJson(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return {};
    const Json parsed = parsePeerJson(*text);
    if (parsed.is_discarded() || !parsed.is_object())
        return {};
    const auto paths = parsed.find("paths");
    if (paths == parsed.end() || !paths->is_array())
        return {};
    QStringList images;
    // Order, duplicates and empty texts are kept as stored.
    for (const Json& entry : *paths)
        if (entry.is_string())
            images.append(QString::fromStdString(entry.get<std::string>()));
    return images;
}

} // namespace venquil
