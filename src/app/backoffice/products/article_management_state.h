#pragma once

// The one state of the article management page: the loaded rows, the tab shown, a filter and a search text
// per tab, the selected screen and kiosk category, the busy flags and the error text. A value; the
// controller replaces it whole on every change.

#include "core/use_cases/article_management/article_management_rows.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace venquil {

enum class ArticleManagementTab {
    artikelen,
    groepen,
    condimenten,
    statiegeld,
    popupOpties,
    printCategorieen,
    schermkoppeling,
    btw,
    prijsNiveaus,
    kioskScherm,
    tafels,
    import
};

inline constexpr std::array<ArticleManagementTab, 12> kArticleManagementTabs{
    ArticleManagementTab::artikelen,       ArticleManagementTab::groepen,
    ArticleManagementTab::condimenten,     ArticleManagementTab::statiegeld,
    ArticleManagementTab::popupOpties,     ArticleManagementTab::printCategorieen,
    ArticleManagementTab::schermkoppeling, ArticleManagementTab::btw,
    ArticleManagementTab::prijsNiveaus,    ArticleManagementTab::kioskScherm,
    ArticleManagementTab::tafels,          ArticleManagementTab::import};

// The tab bar's label ("Artikelen") and key ("artikelen", "popup-opties", ...).
QString articleManagementTabLabel(ArticleManagementTab tab);
QString articleManagementTabKey(ArticleManagementTab tab);

enum class ArticleActiveFilter { actief, inactief, beide };

// "actief", "inactief", "beide"; parsing an unknown name gives none.
QString articleActiveFilterName(ArticleActiveFilter filter);
std::optional<ArticleActiveFilter> parseArticleActiveFilter(const QString& name);

struct ArticleManagementState {
    ArticleManagementTab activeTab = ArticleManagementTab::artikelen;
    std::vector<AdminProductRow> products;
    std::vector<AdminGroupRow> groups;
    std::vector<AdminTaxRow> taxes;
    std::vector<AdminModifierRow> modifiers;
    std::vector<AdminPromptOptionRow> promptOptions;
    std::vector<AdminScreenCategoryRow> screenCategories;
    std::vector<AdminPromptGroupDetailRow> promptGroupRows;
    std::vector<AdminScreenLinkedProductRow> linkedScreenProducts;
    std::optional<QString> selectedScreenCategoryId;
    std::vector<AdminKioskCategoryRow> kioskCategories;
    std::vector<AdminKioskLinkedProductRow> linkedKioskProducts;
    std::optional<QString> selectedKioskCategoryId;
    std::map<ArticleManagementTab, ArticleActiveFilter> activeFilterByTab;
    std::map<ArticleManagementTab, QString> searchQueryByTab;
    bool isLoading = true;
    bool isSaving = false;
    std::map<QString, QStringList> depositParentNamesByModifierId;
    std::optional<QString> errorMessage;

    // Every tab on "actief" with an empty search text, loading.
    static ArticleManagementState initial();

    ArticleActiveFilter activeFilterFor(ArticleManagementTab tab) const;
    bool showInactiveFor(ArticleManagementTab tab) const;
    QString searchQueryFor(ArticleManagementTab tab) const;

    bool operator==(const ArticleManagementState&) const = default;
};

struct ImportProductsResult {
    int createdCount = 0;
    int updatedCount = 0;
    QStringList failures;

    bool operator==(const ImportProductsResult&) const = default;
};

} // namespace venquil
