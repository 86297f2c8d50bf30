#pragma once

// The rules and texts of the article management page and its dialogs: which tabs a user sees, the primary
// button per tab, the rows each list tab shows, the amount and percentage texts, the pickers' chips and the
// defaults of the pop-up group dialog. Plain functions of the page state; no screen, no I/O.

#include "app/backoffice/products/article_management_state.h"
#include "app/pos_shell/catalogue/price_context.h"
#include "core/navigation/venquil_navigation_guard.h"
#include "core/settings/venquil_settings_enums.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace venquil {

// The permission that shows a tab.
VenquilPermission articleManagementTabPermission(ArticleManagementTab tab);
// The tabs in the order of the tab bar (which differs from the declaration order).
const std::vector<ArticleManagementTab>& articleManagementTabBarOrder();
// The tabs the user may see, in the order of the tab bar.
std::vector<ArticleManagementTab>
articleManagementAllowedTabs(const std::function<bool(VenquilPermission)>& may);
// The tab itself when allowed, else the first allowed tab; none when no tab is allowed.
std::optional<ArticleManagementTab>
articleManagementResolveTab(const std::vector<ArticleManagementTab>& allowed, ArticleManagementTab tab);
std::optional<ArticleManagementTab> articleManagementTabFromKey(const QString& key);

QString articleManagementPrimaryLabel(ArticleManagementTab tab, VenquilPosProductScreenCategoryMode mode,
                                      bool kioskCategorySelected);
bool articleManagementPrimaryEnabled(ArticleManagementTab tab, VenquilPosProductScreenCategoryMode mode);
// Whether the tab shows the list toolbar (primary button, search, active filter): not on the import tab,
// which lists nothing and creates nothing from it.
bool articleManagementToolbarShown(ArticleManagementTab tab);

// "EUR 12.50".
QString articleEuroText(qint64 cents);
// "+1.50 EUR", "+0.00 EUR", "-0.50 EUR".
QString formatSignedEuro(qint64 cents);
// "1.50", "-0.25"; empty without an amount.
QString euroTekstOfLeeg(std::optional<qint64> cents);
// The exact decimal reader: none for an empty text or one that is not an amount.
std::optional<qint64> centenOfNull(const QString& text);
// The price summary of a pop-up choice: "+0.50 EUR · online +0.75 EUR".
QString formatPromptOptionPricePreview(const AdminPromptOptionRow& option);
QString initialPromptOptionOverrideEuroText(const std::optional<AdminPromptOptionRow>& option);

// "21", "5,50", "0,01"; empty for a negative value.
QString taxPercentFieldText(qint64 basisPoints);
std::optional<qint64> parseTaxPercentToBps(const QString& text);
// "21% (incl.)", "5,50% (excl.)".
QString taxRateListLabel(qint64 basisPoints, bool priceIncludesTax);

// The "+" column: "IMG M2 P1", or "-".
QString productExtrasGlyph(const AdminProductRow& row);

// What each list tab shows of the state, in the state's order.
std::vector<AdminProductRow> filterProducts(const ArticleManagementState& state);
std::vector<AdminProductRow> filterStatiegeld(const ArticleManagementState& state);
std::vector<AdminGroupRow> filterGroups(const ArticleManagementState& state);
std::vector<AdminTaxRow> filterTaxes(const ArticleManagementState& state);
std::vector<AdminModifierRow> filterModifiers(const ArticleManagementState& state);
std::vector<AdminPromptGroupDetailRow> filterPromptGroups(const ArticleManagementState& state);
// The options of one group by sort order, then lower-cased name.
std::vector<AdminPromptOptionRow> promptOptionsForGroup(const ArticleManagementState& state,
                                                        const QString& promptGroupId);

// One line of a list table.
struct ArticleTableRow {
    QString id;
    QStringList cells;
    bool inactive = false;
    std::optional<quint32> highlightArgb;

    bool operator==(const ArticleTableRow&) const = default;
};
struct ArticleTableColumn {
    QString label;
    int flex = 1;

    bool operator==(const ArticleTableColumn&) const = default;
};

// The amber of a deposit that nothing carries.
inline constexpr quint32 kNietGekoppeldArgb = 0xFFFFF8E1;

std::vector<ArticleTableColumn> productTableColumns(const QString& memberLevelLabel);
std::vector<ArticleTableRow> productTableRows(const std::vector<AdminProductRow>& rows);
std::vector<ArticleTableColumn> depositTableColumns();
std::vector<ArticleTableRow> depositTableRows(const std::vector<AdminProductRow>& rows,
                                              const std::map<QString, QStringList>& parents);
std::vector<ArticleTableColumn> groupTableColumns();
std::vector<ArticleTableRow> groupTableRows(const std::vector<AdminGroupRow>& rows);
std::vector<ArticleTableColumn> taxTableColumns();
std::vector<ArticleTableRow> taxTableRows(const std::vector<AdminTaxRow>& rows);
std::vector<ArticleTableColumn> modifierTableColumns();
std::vector<ArticleTableRow> modifierTableRows(const std::vector<AdminModifierRow>& rows,
                                               const std::map<QString, QStringList>& parents);

// The names that carry a product, joined by ", "; "Niet gekoppeld" when none.
QString carriersText(const std::map<QString, QStringList>& parents, const QString& productId);

// "Enkel", "Meer", "Notitie", else the type itself.
QString promptTypeShortLabel(const QString& promptType);
// "Enkel · Min 1 · Max 1 · Verplicht".
QString promptGroupSummary(const AdminPromptGroupDetailRow& group);
// The card line of a choice: the price summary, " · catalogus", " · inactief".
QString promptOptionCardSubtitle(const AdminPromptOptionRow& option);
// The group dialog's line of a choice: "Sort 2 · " and the card line.
QString promptChoiceDialogSubtitle(const AdminPromptOptionRow& option);

// The pop-up group dialog's values a picked type sets.
struct PromptGroupTypeDefaults {
    QString minText;
    QString maxText;
    bool isRequired = false;

    bool operator==(const PromptGroupTypeDefaults&) const = default;
};
PromptGroupTypeDefaults promptGroupDefaultsForType(const QString& type, bool isRequired);

// Chip texts of the pickers: "P2 · Keuken" or "Printer 2"; "K1 · Grill" or "Scherm 1".
QString printerRoleChipText(int position, const std::map<QString, QString>& labels);
QString kdsScreenChipText(int position, const std::map<QString, QString>& labels);
// The chosen keys after a toggle: added at the end, or removed; the order of the others kept.
QStringList toggledPickerKeys(const QStringList& chosen, const QString& key, bool selected);

// The revenue group's print category in the stored map; none for every other outcome.
std::optional<QString> groupPrintCategoryFromJson(const std::optional<QString>& json, const QString& groupId);
// The stored map with this group's entry set (or removed without a category); only text entries kept.
QString groupPrintCategoryJsonWith(const std::optional<QString>& json, const QString& groupId,
                                   const std::optional<QString>& printCategoryId);

// The member price level's name as the page shows it ("Leden / Speciale avond" without a usable name).
QString articleMemberLevelLabel(const QList<PosPriceLevelConfig>& lists);

} // namespace venquil
