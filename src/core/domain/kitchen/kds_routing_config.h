#pragma once

// The immutable, in-memory form of a kitchen display's stations and routing rules, with the lookups the
// kitchen uses: the station of a line, accent colours, display names and the order keys of categories and
// courses. Pure: no input or output.

#include "core/domain/kitchen/kds_routing_views.h"

#include <QHash>

#include <vector>

namespace venquil {

class KdsRoutingConfig {
public:
    static const QString& kDefaultStation() {
        static const QString value = QStringLiteral("default");
        return value;
    }
    // The order key when no rule applies; it sorts after every real position.
    static constexpr int kNoOrder = 0x100000;

    // Stations are kept sorted by sort order (stable); rules in the given order.
    explicit KdsRoutingConfig(std::vector<KdsStationView> stations = {},
                              std::vector<KdsRoutingRuleView> rules = {});

    const std::vector<KdsStationView>& stations() const { return _stations; }
    const std::vector<KdsRoutingRuleView>& rules() const { return _rules; }

    QString resolveStation(const std::optional<QString>& category, const std::optional<QString>& productName,
                           const std::optional<QString>& productId) const;
    std::optional<KdsStationView> stationById(const std::optional<QString>& id) const;
    std::optional<qint64> lineColor(const std::optional<QString>& category,
                                    const std::optional<QString>& productName,
                                    const std::optional<QString>& productId,
                                    const std::optional<QString>& stationId) const;
    std::optional<qint64> ruleColor(const KdsRoutingRuleView* rule) const;
    std::optional<qint64> categoryColor(const std::optional<QString>& category) const;
    std::optional<qint64> courseColor(int course) const;
    std::optional<QString> categoryDisplayName(const std::optional<QString>& category) const;
    std::optional<QString> courseDisplayName(int course) const;
    int categoryOrderIndex(const std::optional<QString>& category) const;
    int courseOrderIndex(int course) const;

private:
    const KdsRoutingRuleView* matchProduct(const std::optional<QString>& productId,
                                           const std::optional<QString>& productName) const;
    const KdsRoutingRuleView* matchCategory(const std::optional<QString>& category) const;
    const KdsRoutingRuleView* matchCourse(int course) const;
    const KdsRoutingRuleView* ruleAt(const QHash<QString, int>& map, const QString& key) const;
    int positionOf(const KdsRoutingRuleView* rule) const;

    std::vector<KdsStationView> _stations;
    std::vector<KdsRoutingRuleView> _rules;
    // Rule key (trimmed, lower case) to the rule's position in _rules, one map per scope.
    QHash<QString, int> _productRules;
    QHash<QString, int> _categoryRules;
    QHash<QString, int> _courseRules;
};

} // namespace venquil
