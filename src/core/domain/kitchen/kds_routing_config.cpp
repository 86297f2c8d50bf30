/*
 * Indexes the routing rules by scope and normalised match value once, in the constructor, so that
 * later lookups are hash searches. A lookup brings its argument to the same key form, finds a
 * rule's position in _rules and turns that rule into a station, a colour, a name or an order key.
 * For stations and line colours a product rule goes before a category rule, with a fallback when
 * neither gives a usable answer.
 */
#include "core/domain/kitchen/kds_routing_config.h"

#include <algorithm>

namespace venquil {

namespace {

// Stored match values and looked-up products and categories both pass through here, so " Soup "
// and "soup" meet on one key. Absent text gives an empty key, which the callers treat as no match.
QString ruleKey(const std::optional<QString>& text) {
    return text ? text->trimmed().toLower() : QString();
}

// Accepts a null rule, so a match result can be passed straight in; a blank display name counts as
// none.
std::optional<QString> trimmedName(const KdsRoutingRuleView* rule) {
    if (!rule || !rule->displayName)
        return std::nullopt;
    const QString name = rule->displayName->trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace

KdsRoutingConfig::KdsRoutingConfig(std::vector<KdsStationView> stations,
                                   std::vector<KdsRoutingRuleView> rules)
    : _stations(std::move(stations)), _rules(std::move(rules)) {
    std::stable_sort(
        _stations.begin(), _stations.end(),
        [](const KdsStationView& a, const KdsStationView& b) { return a.sortOrder < b.sortOrder; });
    // The maps hold positions, not pointers, so they stay right when the configuration is copied.
    // Inserting an equal key replaces the earlier one: with product rules for "cola" at positions
    // 1 and 4, the lookup finds 4.
    for (int i = 0; i < static_cast<int>(_rules.size()); ++i) {
        const auto& rule = _rules[static_cast<std::size_t>(i)];
        const QString key = ruleKey(rule.matchValue);
        // A rule with a blank match value is never matched, but it keeps its place in _rules and
        // so still counts in the positions of later rules.
        if (key.isEmpty())
            continue;
        if (rule.scope == QLatin1String("product"))
            _productRules.insert(key, i);
        else if (rule.scope == QLatin1String("category"))
            _categoryRules.insert(key, i);
        else if (rule.scope == QLatin1String("course"))
            _courseRules.insert(key, i);
    }
}

// The result points into _rules, so it must not outlive this configuration.
const KdsRoutingRuleView* KdsRoutingConfig::ruleAt(const QHash<QString, int>& map, const QString& key) const {
    const auto it = map.constFind(key);
    return it == map.constEnd() ? nullptr : &_rules[static_cast<std::size_t>(*it)];
}

// The subtraction is only defined for a rule that lies inside _rules. Positions count the rules of
// all scopes together: a course rule behind two product rules has order key 2.
int KdsRoutingConfig::positionOf(const KdsRoutingRuleView* rule) const {
    return rule ? static_cast<int>(rule - _rules.data()) : kNoOrder;
}

// Ids and names share one map, and the id is tried first. A hit on the id ends the search, even if
// that rule has no station or colour.
const KdsRoutingRuleView* KdsRoutingConfig::matchProduct(const std::optional<QString>& productId,
                                                         const std::optional<QString>& productName) const {
    const QString id = ruleKey(productId);
    if (!id.isEmpty()) {
        if (const auto* rule = ruleAt(_productRules, id))
            return rule;
    }
    const QString name = ruleKey(productName);
    if (!name.isEmpty())
        return ruleAt(_productRules, name);
    return nullptr;
}

const KdsRoutingRuleView* KdsRoutingConfig::matchCategory(const std::optional<QString>& category) const {
    const QString key = ruleKey(category);
    return key.isEmpty() ? nullptr : ruleAt(_categoryRules, key);
}

const KdsRoutingRuleView* KdsRoutingConfig::matchCourse(int course) const {
    // The key is the plain decimal number: course 2 finds a rule for "2" or " 2 ", not one for
    // "02".
    return ruleAt(_courseRules, QString::number(course));
}

std::optional<KdsStationView> KdsRoutingConfig::stationById(const std::optional<QString>& id) const {
    if (!id)
        return std::nullopt;
    for (const auto& station : _stations) {
        // Station ids are compared exactly, without the trimming and lower-casing of rule keys.
        // Should two stations share an id, the one sorted first is returned.
        if (station.id == *id)
            return station;
    }
    return std::nullopt;
}

QString KdsRoutingConfig::resolveStation(const std::optional<QString>& category,
                                         const std::optional<QString>& productName,
                                         const std::optional<QString>& productId) const {
    // A rule only decides when its station exists here; a product rule that names an unknown
    // station falls through to the category rule, and that one to the default station.
    if (const auto* rule = matchProduct(productId, productName);
        rule && rule->stationId && stationById(rule->stationId))
        return *rule->stationId;
    const auto* rule = matchCategory(category);
    if (rule && rule->stationId && stationById(rule->stationId))
        return *rule->stationId;
    return kDefaultStation();
}

std::optional<qint64> KdsRoutingConfig::ruleColor(const KdsRoutingRuleView* rule) const {
    if (!rule)
        return std::nullopt;
    // The rule's own colour wins over that of its station. A known station without a colour gives
    // none, which lets lineColor go on to its next candidate.
    if (rule->colorArgb)
        return rule->colorArgb;
    if (const auto station = stationById(rule->stationId))
        return station->colorArgb;
    return std::nullopt;
}

std::optional<qint64> KdsRoutingConfig::lineColor(const std::optional<QString>& category,
                                                  const std::optional<QString>& productName,
                                                  const std::optional<QString>& productId,
                                                  const std::optional<QString>& stationId) const {
    if (const auto color = ruleColor(matchProduct(productId, productName)))
        return color;
    if (const auto color = ruleColor(matchCategory(category)))
        return color;
    // Last resort: the colour of the station passed in, which need not be the one resolveStation
    // would choose.
    if (const auto station = stationById(stationId))
        return station->colorArgb;
    return std::nullopt;
}

std::optional<qint64> KdsRoutingConfig::categoryColor(const std::optional<QString>& category) const {
    return ruleColor(matchCategory(category));
}

std::optional<qint64> KdsRoutingConfig::courseColor(int course) const {
    return ruleColor(matchCourse(course));
}

std::optional<QString> KdsRoutingConfig::categoryDisplayName(const std::optional<QString>& category) const {
    return trimmedName(matchCategory(category));
}

std::optional<QString> KdsRoutingConfig::courseDisplayName(int course) const {
    return trimmedName(matchCourse(course));
}

int KdsRoutingConfig::categoryOrderIndex(const std::optional<QString>& category) const {
    return positionOf(matchCategory(category));
}

int KdsRoutingConfig::courseOrderIndex(int course) const {
    return positionOf(matchCourse(course));
}

} // namespace venquil
