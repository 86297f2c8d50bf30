#pragma once

// The kitchen display's settings as the screens read them: the one settings row with its stored till
// lists parsed and the till system that feeds the screen derived, plus the pure rules the screens and the
// order-and-colour dialog build on (groups and courses ordered, the dialog's rows, category suggestions).

#include "core/database/schema/kitchen_tables.h"
#include "core/domain/kitchen/kds_routing_config.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/kitchen/touchpoint/touch_point_data.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

// A stored group list (JSON text of objects); absent, empty, unreadable or no list gives an empty list,
// and elements that are no group are dropped.
std::vector<TouchPointGroep> leesIcrGroepen(const std::optional<QString>& json);
// The list as stored: [{"nummer", "naam"}, ...] in the given order.
QString schrijfIcrGroepen(const std::vector<TouchPointGroep>& groepen);

// The settings row with its parsed lists and derived values. `icrGroupsJson` and `icrKpCategoriesJson` of
// the row are carried as the two lists. The till's socket code is carried for the settings sheet only.
struct KdsSettingsView : schema::KdsLocalSetting {
    std::vector<TouchPointGroep> icrGroups;
    std::vector<TouchPointGroep> icrKpCategories;
    QString posSystem; // "venquil" or "icrtouch"

    bool isClientRole() const { return screenRole == QLatin1String("client"); }
    // cardScalePct clamped to 70..200, as a factor.
    double cardScale() const;
    bool isPrepOnly() const { return bumpMode == QLatin1String("ready"); }
    bool isPassMode() const { return bumpMode == QLatin1String("pass"); }
    bool isExpediteMode() const { return bumpMode == QLatin1String("expedite"); }
    bool isRunnerMode() const { return bumpMode == QLatin1String("runner"); }
    bool isServingMode() const { return isPassMode() || isExpediteMode() || isRunnerMode(); }
    // The screen's own name when set, else the name of the filtered station, else none.
    std::optional<QString> schermTitel(const KdsRoutingConfig& config) const;
    // The name of the first KP category with that number.
    std::optional<QString> kpCategorieNaam(int nummer) const;
};

// Which till system feeds the screen: the one source switched on decides; with both or neither on,
// "icrtouch" when the newest stored order came from such a till or a till address is stored.
QString kdsPosSystem(const schema::KdsLocalSetting& settings,
                     const std::optional<QString>& laatsteBronSysteem);

// The row, its lists parsed and the derived till system.
KdsSettingsView kdsSettingsView(const schema::KdsLocalSetting& settings, const QString& posSystem);

// The base groups: the stored till groups for "icrtouch", otherwise the print category names given.
QStringList kdsBasisGroepen(const KdsSettingsView& settings, const QString& posSystem,
                            const QStringList& printCategorieen);

// Each base group (trimmed, lower case) to its position among the distinct names; the first of two
// equal names wins.
QHash<QString, int> kdsBasisGroepPosities(const QStringList& basisGroepen);

// Sort keys, lower first: a category by its rule's position, else after every rule by its base group
// position, else last; a course without number first, then by its rule's position, else by its number
// after every rule.
inline constexpr int kKdsGroepZonderPlek = 0x180000;
int kdsGroepVolgorde(const KdsRoutingConfig& config, const QHash<QString, int>& basisPosities,
                     const std::optional<QString>& category);
int kdsGangVolgorde(const KdsRoutingConfig& config, int courseNumber);

// One row of the order-and-colour dialog, with its rule's fields when a rule exists for it.
struct KdsIndelingItem {
    QString scope;                 // "category" or "course"
    QString value;                 // a group or category name, or a number as text
    std::optional<QString> kpNaam; // the till's own name (KP categories)
    std::optional<QString> displayName;
    std::optional<QString> ruleId;
    std::optional<QString> stationId;
    std::optional<qint64> colorArgb;

    bool operator==(const KdsIndelingItem&) const = default;
};

// What the dialog's rows are made of besides the rules.
struct KdsIndelingBronnen {
    std::vector<TouchPointGroep> kpCategories; // course scope
    std::vector<int> storedCourseNumbers;      // course scope
    QStringList basisGroepen;                  // category scope
    QStringList storedCategories;              // category scope
    std::vector<KitchenOrder> orders;          // the engine's orders in memory (none on an extra screen)
};

// The rows for one scope: first one per rule of that scope (a repeated match value skipped), then every
// candidate that no rule covers, in candidate order.
std::vector<KdsIndelingItem> kdsIndelingItems(const KdsRoutingConfig& config, const QString& scope,
                                              const KdsIndelingBronnen& bronnen);

// The rules that store the dialog's order: one per row, a row without rule getting `newId()`.
std::vector<KdsRoutingRuleView> kdsIndelingRegels(const std::vector<KdsIndelingItem>& items,
                                                  const QString& scope,
                                                  const std::function<QString()>& newId);

// The stored line categories, then the till's group names not yet listed, without duplicates.
QStringList kdsCategorySuggestions(const QStringList& lineCategories,
                                   const std::vector<TouchPointGroep>& icrGroups);

} // namespace venquil
