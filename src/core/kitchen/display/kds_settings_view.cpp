#include "core/kitchen/display/kds_settings_view.h"

#include "core/json/peer_json.h"
#include "core/json/qt_json.h"

#include <QSet>

#include <algorithm>
#include <set>

namespace venquil {

namespace kds_settings_view_detail {

QString sleutelVan(const QString& text) {
    return text.trimmed().toLower();
}

// An ordered candidate list with the first written form of each key.
struct Kandidaten {
    std::vector<std::pair<QString, std::optional<QString>>> items;
    QSet<QString> seen;

    void add(const QString& value, const std::optional<QString>& naam = std::nullopt) {
        const QString key = sleutelVan(value);
        if (seen.contains(key))
            return;
        seen.insert(key);
        items.emplace_back(value, naam);
    }
    std::optional<QString> naamVan(const QString& key) const {
        for (const auto& [value, naam] : items) {
            if (sleutelVan(value) == key)
                return naam;
        }
        return std::nullopt;
    }
};

} // namespace kds_settings_view_detail

std::vector<TouchPointGroep> leesIcrGroepen(const std::optional<QString>& json) {
    std::vector<TouchPointGroep> groepen;
    if (!json || json->isEmpty())
        return groepen;
    const Json list = parsePeerJson(*json);
    if (list.is_discarded() || !list.is_array())
        return groepen;
    for (const auto& element : list) {
        if (auto groep = TouchPointGroep::fromJson(element))
            groepen.push_back(std::move(*groep));
    }
    return groepen;
}

QString schrijfIcrGroepen(const std::vector<TouchPointGroep>& groepen) {
    Json list = Json::array();
    for (const auto& groep : groepen)
        list.push_back(groep.toJson());
    return jsonText(list);
}

double KdsSettingsView::cardScale() const {
    return static_cast<double>(std::clamp<qint64>(cardScalePct, 70, 200)) / 100.0;
}

std::optional<QString> KdsSettingsView::schermTitel(const KdsRoutingConfig& config) const {
    if (screenName) {
        const QString name = screenName->trimmed();
        if (!name.isEmpty())
            return name;
    }
    if (const auto station = config.stationById(stationFilter))
        return station->name;
    return std::nullopt;
}

std::optional<QString> KdsSettingsView::kpCategorieNaam(int nummer) const {
    for (const auto& categorie : icrKpCategories) {
        if (categorie.nummer == nummer)
            return categorie.naam;
    }
    return std::nullopt;
}

QString kdsPosSystem(const schema::KdsLocalSetting& settings,
                     const std::optional<QString>& laatsteBronSysteem) {
    const QString icrtouch = QStringLiteral("icrtouch");
    const QString venquil = QStringLiteral("venquil");
    if (settings.sourcePrinterEnabled && !settings.sourceVenquilEnabled)
        return icrtouch;
    if (settings.sourceVenquilEnabled && !settings.sourcePrinterEnabled)
        return venquil;
    const bool tillStored = settings.icrHost.has_value() && !settings.icrHost->isEmpty();
    return (laatsteBronSysteem == icrtouch || tillStored) ? icrtouch : venquil;
}

KdsSettingsView kdsSettingsView(const schema::KdsLocalSetting& settings, const QString& posSystem) {
    KdsSettingsView view;
    static_cast<schema::KdsLocalSetting&>(view) = settings;
    view.icrGroups = leesIcrGroepen(settings.icrGroupsJson);
    view.icrKpCategories = leesIcrGroepen(settings.icrKpCategoriesJson);
    view.posSystem = posSystem;
    return view;
}

QStringList kdsBasisGroepen(const KdsSettingsView& settings, const QString& posSystem,
                            const QStringList& printCategorieen) {
    if (posSystem == QLatin1String("icrtouch")) {
        QStringList names;
        for (const auto& groep : settings.icrGroups)
            names.push_back(groep.naam);
        return names;
    }
    QStringList names;
    for (const auto& name : printCategorieen) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            names.push_back(trimmed);
    }
    return names;
}

QHash<QString, int> kdsBasisGroepPosities(const QStringList& basisGroepen) {
    QHash<QString, int> positions;
    for (const auto& name : basisGroepen) {
        const QString key = kds_settings_view_detail::sleutelVan(name);
        if (!positions.contains(key))
            positions.insert(key, static_cast<int>(positions.size()));
    }
    return positions;
}

int kdsGroepVolgorde(const KdsRoutingConfig& config, const QHash<QString, int>& basisPosities,
                     const std::optional<QString>& category) {
    const int rule = config.categoryOrderIndex(category);
    if (rule != KdsRoutingConfig::kNoOrder)
        return rule;
    if (category) {
        const auto it = basisPosities.constFind(kds_settings_view_detail::sleutelVan(*category));
        if (it != basisPosities.constEnd())
            return KdsRoutingConfig::kNoOrder + *it;
    }
    return kKdsGroepZonderPlek;
}

int kdsGangVolgorde(const KdsRoutingConfig& config, int courseNumber) {
    if (courseNumber == 0)
        return -1;
    const int rule = config.courseOrderIndex(courseNumber);
    if (rule != KdsRoutingConfig::kNoOrder)
        return rule;
    return KdsRoutingConfig::kNoOrder + courseNumber;
}

std::vector<KdsIndelingItem> kdsIndelingItems(const KdsRoutingConfig& config, const QString& scope,
                                              const KdsIndelingBronnen& bronnen) {
    kds_settings_view_detail::Kandidaten kandidaten;
    const bool course = scope == QLatin1String("course");
    if (course) {
        for (const auto& categorie : bronnen.kpCategories)
            kandidaten.add(QString::number(categorie.nummer), categorie.naam);
        std::set<int> numbers;
        for (int number : bronnen.storedCourseNumbers) {
            if (number > 0)
                numbers.insert(number);
        }
        for (const auto& order : bronnen.orders) {
            for (const auto& line : order.lines) {
                if (line.courseNumber > 0)
                    numbers.insert(line.courseNumber);
            }
        }
        for (int number : numbers)
            kandidaten.add(QString::number(number));
    } else {
        for (const auto& name : bronnen.basisGroepen)
            kandidaten.add(name);
        QStringList categories;
        for (const auto& name : bronnen.storedCategories)
            categories.push_back(name.trimmed());
        for (const auto& order : bronnen.orders) {
            for (const auto& line : order.lines) {
                const QString name = line.category ? line.category->trimmed() : QString();
                if (!name.isEmpty())
                    categories.push_back(name);
            }
        }
        std::stable_sort(categories.begin(), categories.end(),
                         [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
        for (const auto& name : categories)
            kandidaten.add(name);
    }

    std::vector<KdsIndelingItem> items;
    QSet<QString> usedByRules;
    for (const auto& rule : config.rules()) {
        if (rule.scope != scope)
            continue;
        const QString key = kds_settings_view_detail::sleutelVan(rule.matchValue);
        if (usedByRules.contains(key))
            continue;
        usedByRules.insert(key);
        items.push_back(KdsIndelingItem{scope, rule.matchValue, kandidaten.naamVan(key), rule.displayName,
                                        rule.id, rule.stationId, rule.colorArgb});
    }
    for (const auto& [value, naam] : kandidaten.items) {
        if (usedByRules.contains(kds_settings_view_detail::sleutelVan(value)))
            continue;
        items.push_back(
            KdsIndelingItem{scope, value, naam, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    }
    return items;
}

std::vector<KdsRoutingRuleView> kdsIndelingRegels(const std::vector<KdsIndelingItem>& items,
                                                  const QString& scope,
                                                  const std::function<QString()>& newId) {
    std::vector<KdsRoutingRuleView> rules;
    qint64 position = 0;
    for (const auto& item : items) {
        KdsRoutingRuleView rule;
        rule.scope = scope;
        rule.id = item.ruleId ? *item.ruleId : newId();
        rule.matchValue = item.value;
        rule.stationId = item.stationId;
        rule.colorArgb = item.colorArgb;
        rule.displayName = item.displayName;
        rule.sortOrder = position++;
        rules.push_back(std::move(rule));
    }
    return rules;
}

QStringList kdsCategorySuggestions(const QStringList& lineCategories,
                                   const std::vector<TouchPointGroep>& icrGroups) {
    QStringList result;
    for (const auto& name : lineCategories) {
        if (!result.contains(name))
            result.push_back(name);
    }
    for (const auto& groep : icrGroups) {
        if (!result.contains(groep.naam))
            result.push_back(groep.naam);
    }
    return result;
}

} // namespace venquil
