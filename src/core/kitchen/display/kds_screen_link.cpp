#include "core/kitchen/display/kds_screen_link.h"

#include "core/settings/pin_hash.h"

#include "core/domain/kitchen/kitchen_json.h"
#include "core/domain/kitchen/kitchen_snapshot_codec.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <array>

namespace venquil {

namespace kds_screen_link_detail {

const QDateTime& servedSortTime(const KitchenOrder& order) {
    return order.servedAt ? *order.servedAt : order.updatedAt;
}

std::optional<qint64> optionalWhole(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return peerJsonInt64(*it);
}

std::optional<QString> optionalText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<QString>();
}

} // namespace kds_screen_link_detail

QByteArray encodeJsonLine(const Json& object) {
    return QByteArray::fromStdString(object.dump()) + '\n';
}

KdsLineFramer::Result KdsLineFramer::feed(const QByteArray& bytes) {
    Result result;
    _buffer.append(bytes);
    qsizetype start = 0;
    while (true) {
        const qsizetype end = _buffer.indexOf('\n', start);
        if (end < 0)
            break;
        if (end - start > _max) {
            result.overflow = true;
            _buffer.clear();
            return result;
        }
        if (end > start)
            result.lines.push_back(QString::fromUtf8(_buffer.constData() + start, end - start));
        start = end + 1;
    }
    _buffer.remove(0, start);
    if (_buffer.size() > _max) {
        result.overflow = true;
        _buffer.clear();
    }
    return result;
}

Json kdsScreenHelloMessage(const QString& name, const QString& linkKey) {
    Json hello = Json::object();
    hello["venquil_kds_screen"] = 1;
    hello["type"] = "hello";
    hello["name"] = name;
    hello["linkKey"] = linkKey;
    return hello;
}

std::vector<KitchenOrder> ordersVoorGekoppeldScherm(const std::vector<KitchenOrder>& orders,
                                                    const QDateTime& now) {
    std::vector<const KitchenOrder*> served;
    for (const auto& order : orders) {
        if (order.status == KitchenOrderStatus::served)
            served.push_back(&order);
    }
    std::stable_sort(served.begin(), served.end(), [](const KitchenOrder* a, const KitchenOrder* b) {
        return kds_screen_link_detail::servedSortTime(*a) > kds_screen_link_detail::servedSortTime(*b);
    });
    QSet<QString> keptServed;
    for (std::size_t i = 0; i < served.size() && i < 15; ++i)
        keptServed.insert(served[i]->kitchenOrderId);

    std::vector<KitchenOrder> result;
    for (const auto& order : orders) {
        const bool open =
            order.status != KitchenOrderStatus::served && order.status != KitchenOrderStatus::cancelled;
        const bool recentCancel =
            order.status == KitchenOrderStatus::cancelled && order.updatedAt.secsTo(now) < 3600;
        if (open || recentCancel || keptServed.contains(order.kitchenOrderId))
            result.push_back(order);
    }
    return result;
}

Json kdsSnapshotMessage(const std::vector<KitchenOrder>& orders, const KdsRoutingConfig& config) {
    Json message = Json::object();
    message["type"] = "snapshot";
    Json list = Json::array();
    for (const auto& order : orders)
        list.push_back(KitchenSnapshotCodec::orderToMap(order));
    message["orders"] = std::move(list);
    Json stations = Json::array();
    for (const auto& station : config.stations()) {
        Json object = Json::object();
        object["id"] = station.id;
        object["name"] = station.name;
        object["sort_order"] = station.sortOrder;
        object["color_argb"] = jsonOrNull(station.colorArgb);
        stations.push_back(std::move(object));
    }
    message["stations"] = std::move(stations);
    Json rules = Json::array();
    for (const auto& rule : config.rules()) {
        Json object = Json::object();
        object["id"] = rule.id;
        object["scope"] = rule.scope;
        object["match_value"] = rule.matchValue;
        object["station_id"] = jsonOrNull(rule.stationId);
        object["color_argb"] = jsonOrNull(rule.colorArgb);
        object["display_name"] = jsonOrNull(rule.displayName);
        rules.push_back(std::move(object));
    }
    message["rules"] = std::move(rules);
    return message;
}

KdsRoutingConfig kdsRoutingConfigFromSnapshot(const Json& message) {
    namespace d = kds_screen_link_detail;
    std::vector<KdsStationView> stations;
    std::vector<KdsRoutingRuleView> rules;
    if (!message.is_object())
        return KdsRoutingConfig();
    const auto stationList = message.find("stations");
    if (stationList != message.end() && stationList->is_array()) {
        for (const auto& element : *stationList) {
            if (!element.is_object())
                continue;
            const auto id = d::optionalText(element, "id");
            const auto name = d::optionalText(element, "name");
            if (!id || !name)
                continue;
            stations.push_back(KdsStationView{*id, *name, d::optionalWhole(element, "sort_order").value_or(0),
                                              d::optionalWhole(element, "color_argb")});
        }
    }
    const auto ruleList = message.find("rules");
    if (ruleList != message.end() && ruleList->is_array()) {
        for (const auto& element : *ruleList) {
            if (!element.is_object())
                continue;
            const auto id = d::optionalText(element, "id");
            const auto scope = d::optionalText(element, "scope");
            const auto match = d::optionalText(element, "match_value");
            if (!id || !scope || !match)
                continue;
            KdsRoutingRuleView rule;
            rule.id = *id;
            rule.scope = *scope;
            rule.matchValue = *match;
            rule.stationId = d::optionalText(element, "station_id");
            rule.colorArgb = d::optionalWhole(element, "color_argb");
            rule.displayName = d::optionalText(element, "display_name");
            rules.push_back(std::move(rule));
        }
    }
    return KdsRoutingConfig(std::move(stations), std::move(rules));
}

QString newKdsScreenLinkKey() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof(words));
    return QString::fromLatin1(bytes.toHex());
}

QString normaliseKdsScreenLinkKey(const QString& key) {
    QString normal = key.trimmed().toLower();
    normal.remove(QLatin1Char(' '));
    normal.remove(QLatin1Char('-'));
    return normal;
}

bool kdsScreenLinkKeyMatches(const QString& expected, const std::optional<QString>& given) {
    if (expected.isEmpty() || !given)
        return false;
    const QByteArray a = expected.toUtf8();
    const QByteArray b = normaliseKdsScreenLinkKey(*given).toUtf8();
    return equalBytesConstantTime(a, b);
}

} // namespace venquil
