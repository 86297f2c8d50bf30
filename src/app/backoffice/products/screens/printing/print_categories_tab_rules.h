#pragma once

// The rules of the print categories tab: the two sort values, a portal category turned into a local row,
// the printer role context and kitchen screen labels, the renumbering of a move, the hub change version and
// the texts. Plain functions; no screen, no I/O.

#include "core/domain/print_entries.h"
#include "core/json/qt_json.h"
#include "core/use_cases/printing/kds_forward_config.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace venquil {

inline constexpr const char* kPrintCategorySortTapOrder = "tap_order";
inline constexpr const char* kPrintCategorySortArticleNumber = "article_number";

// A category's block puts its fields on one row only from this width on, so the name field keeps at least
// `kPrintCategoryNameMinWidth` beside the sort choice, the switch and the buttons (a name such as
// "Hoofdgerechten" is not cut); narrower, the name has a row of its own.
inline constexpr double kPrintCategoryNameMinWidth = 280;
inline constexpr double kPrintCategoryOneRowMinWidth = 1060;

// "article_number" stays; every other value becomes "tap_order".
QString printCategoryNormalizeSort(const QString& value);
// [{value, label}]: "tap_order" "Volgorde tikken", "article_number" "Artikelnummer".
std::vector<std::pair<QString, QString>> printCategorySortChoices();

// A portal object that misses a required field or has a value of the wrong kind.
class PrintCategoryPortalFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The local row of one portal category: "id", "name" and "sortOrder" (its whole part) are required; the
// tenant is this register's; without "kdsScreenKeys" the screens of the shown category with that id
// (`fallbackScreenKeys`) stay; "updatedAt" dates both times, `now` when absent or unreadable. Throws
// PrintCategoryPortalFormatError.
PrintCategoryEntry printCategoryFromPortal(const Json& item, const QString& tenantId,
                                           const std::optional<QStringList>& fallbackScreenKeys,
                                           const QDateTime& now);

// Whether the tab shows the printer role picker and the labels of the roles.
struct PrintCategoryRoleContext {
    bool perGroep = true;
    std::map<QString, QString> roleLabels;

    bool operator==(const PrintCategoryRoleContext&) const = default;
};
// Per group unless the stored routing mode is another one; the labels of the stored label map.
PrintCategoryRoleContext printCategoryRoleContext(const std::optional<PrintRoutingSettingEntry>& settings);
// Screen key to name; a later screen with the same key wins.
std::map<QString, QString> printCategoryScreenLabels(const std::vector<KdsScherm>& screens);
// The kitchen screen picker shows when screens are configured or a category has a screen key.
bool printCategoryShowsScreens(const std::map<QString, QString>& screenLabels,
                               const std::vector<PrintCategoryEntry>& categories);

// The list after swapping position `index` with the one before it, every row renumbered 0, 1, 2, … with
// `at` as update time; none when 0 < index < size does not hold.
std::optional<std::vector<PrintCategoryEntry>>
printCategoriesMovedUp(const std::vector<PrintCategoryEntry>& shown, int index, const QDateTime& at);

// The version of a hub change: the update time in whole seconds since the epoch.
qint64 printCategoryHubVersion(const QDateTime& updatedAt);

// "\"Grill\" verwijderen?"
QString printCategoryDeleteQuestion(const QString& name);

// The tab's texts.
inline constexpr const char* kPrintCategorySaved = "Printcategorie opgeslagen.";
inline constexpr const char* kPrintCategoriesEmptyTitle = "Geen printcategorieën";
inline constexpr const char* kPrintCategoriesEmptyMessage =
    "Maak een categorie aan met de + knop bovenin. Koppel artikelen aan een categorie via het artikel "
    "bewerken.";
inline constexpr const char* kPrintCategoriesLoadFailed = "Laden mislukt: ";

} // namespace venquil
