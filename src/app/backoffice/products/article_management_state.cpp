#include "app/backoffice/products/article_management_state.h"

namespace venquil {

namespace article_management_state_detail {

struct TabNames {
    ArticleManagementTab tab;
    const char* label;
    const char* key;
};

// Every tab's label and key, in the tab bar's order.
constexpr TabNames kTabNames[] = {
    {ArticleManagementTab::artikelen, "Artikelen", "artikelen"},
    {ArticleManagementTab::groepen, "Groepen", "groepen"},
    {ArticleManagementTab::condimenten, "Condimenten", "condimenten"},
    {ArticleManagementTab::statiegeld, "Statiegeld", "statiegeld"},
    {ArticleManagementTab::popupOpties, "Pop-up keuzes", "popup-opties"},
    {ArticleManagementTab::printCategorieen, "Printcategorieën", "print-categorieen"},
    {ArticleManagementTab::schermkoppeling, "Schermkoppeling", "schermkoppeling"},
    {ArticleManagementTab::btw, "BTW", "btw"},
    {ArticleManagementTab::prijsNiveaus, "Prijsniveaus", "prijs-niveaus"},
    {ArticleManagementTab::kioskScherm, "Kiosk scherm", "kiosk-scherm"},
    {ArticleManagementTab::tafels, "Tafels", "tafels"},
    {ArticleManagementTab::import, "Import", "import"},
};

const TabNames* namesOf(ArticleManagementTab tab) {
    for (const TabNames& names : kTabNames)
        if (names.tab == tab)
            return &names;
    return nullptr;
}

} // namespace article_management_state_detail

using namespace article_management_state_detail;

QString articleManagementTabLabel(ArticleManagementTab tab) {
    const TabNames* names = namesOf(tab);
    return names ? QString::fromUtf8(names->label) : QString();
}

QString articleManagementTabKey(ArticleManagementTab tab) {
    const TabNames* names = namesOf(tab);
    return names ? QString::fromLatin1(names->key) : QString();
}

QString articleActiveFilterName(ArticleActiveFilter filter) {
    switch (filter) {
    case ArticleActiveFilter::actief:
        return QStringLiteral("actief");
    case ArticleActiveFilter::inactief:
        return QStringLiteral("inactief");
    case ArticleActiveFilter::beide:
        return QStringLiteral("beide");
    }
    return {};
}

std::optional<ArticleActiveFilter> parseArticleActiveFilter(const QString& name) {
    for (ArticleActiveFilter filter :
         {ArticleActiveFilter::actief, ArticleActiveFilter::inactief, ArticleActiveFilter::beide})
        if (articleActiveFilterName(filter) == name)
            return filter;
    return std::nullopt;
}

ArticleManagementState ArticleManagementState::initial() {
    ArticleManagementState state;
    for (ArticleManagementTab tab : kArticleManagementTabs) {
        state.activeFilterByTab[tab] = ArticleActiveFilter::actief;
        state.searchQueryByTab[tab] = QString();
    }
    return state;
}

ArticleActiveFilter ArticleManagementState::activeFilterFor(ArticleManagementTab tab) const {
    const auto found = activeFilterByTab.find(tab);
    return found == activeFilterByTab.end() ? ArticleActiveFilter::actief : found->second;
}

bool ArticleManagementState::showInactiveFor(ArticleManagementTab tab) const {
    return activeFilterFor(tab) != ArticleActiveFilter::actief;
}

QString ArticleManagementState::searchQueryFor(ArticleManagementTab tab) const {
    const auto found = searchQueryByTab.find(tab);
    return found == searchQueryByTab.end() ? QString() : found->second;
}

} // namespace venquil
