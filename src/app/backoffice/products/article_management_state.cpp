/*
 * Translates the page's tabs and its active filter into text, and answers what filter and search
 * text belong to a tab. The keys and filter names travel to the screen and come back as strings,
 * while the labels are for display. The two per-tab maps are filled by initial() and read through
 * lookups that fall back to a default, so a tab without an entry behaves like a freshly started
 * one. Nothing here changes a state after it is built.
 */
#include "app/backoffice/products/article_management_state.h"

namespace venquil {

QString articleManagementTabLabel(ArticleManagementTab tab) {
    switch (tab) {
    case ArticleManagementTab::artikelen:
        return QStringLiteral("Artikelen");
    case ArticleManagementTab::groepen:
        return QStringLiteral("Groepen");
    case ArticleManagementTab::condimenten:
        return QStringLiteral("Condimenten");
    case ArticleManagementTab::statiegeld:
        return QStringLiteral("Statiegeld");
    case ArticleManagementTab::popupOpties:
        return QStringLiteral("Pop-up keuzes");
    case ArticleManagementTab::printCategorieen:
        return QStringLiteral("Printcategorieën");
    case ArticleManagementTab::schermkoppeling:
        return QStringLiteral("Schermkoppeling");
    case ArticleManagementTab::btw:
        return QStringLiteral("BTW");
    case ArticleManagementTab::prijsNiveaus:
        return QStringLiteral("Prijsniveaus");
    case ArticleManagementTab::kioskScherm:
        return QStringLiteral("Kiosk scherm");
    case ArticleManagementTab::tafels:
        return QStringLiteral("Tafels");
    case ArticleManagementTab::import:
        return QStringLiteral("Import");
    }
    // Reached for a value outside the enumerators. The switch has no default, so a compiler that
    // checks enum switches can point at a tab added without a label.
    return {};
}

// Keys are plain ASCII and can differ from the enumerator: popupOpties gives "popup-opties" and
// printCategorieen gives "print-categorieen". Changing one changes what the page model sends to
// the screen as a tab's value.
QString articleManagementTabKey(ArticleManagementTab tab) {
    switch (tab) {
    case ArticleManagementTab::artikelen:
        return QStringLiteral("artikelen");
    case ArticleManagementTab::groepen:
        return QStringLiteral("groepen");
    case ArticleManagementTab::condimenten:
        return QStringLiteral("condimenten");
    case ArticleManagementTab::statiegeld:
        return QStringLiteral("statiegeld");
    case ArticleManagementTab::popupOpties:
        return QStringLiteral("popup-opties");
    case ArticleManagementTab::printCategorieen:
        return QStringLiteral("print-categorieen");
    case ArticleManagementTab::schermkoppeling:
        return QStringLiteral("schermkoppeling");
    case ArticleManagementTab::btw:
        return QStringLiteral("btw");
    case ArticleManagementTab::prijsNiveaus:
        return QStringLiteral("prijs-niveaus");
    case ArticleManagementTab::kioskScherm:
        return QStringLiteral("kiosk-scherm");
    case ArticleManagementTab::tafels:
        return QStringLiteral("tafels");
    case ArticleManagementTab::import:
        return QStringLiteral("import");
    }
    return {};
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

// Compares with the output of articleActiveFilterName, so each spelling stands in one place. The
// match is exact and case-sensitive: "beide" gives beide, "Beide" gives none. A new filter must
// also join this list, or its name won't parse.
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

// Uses find because operator[] would insert a missing tab, which a const method can't do and which
// would make two otherwise equal states differ.
ArticleActiveFilter ArticleManagementState::activeFilterFor(ArticleManagementTab tab) const {
    const auto found = activeFilterByTab.find(tab);
    return found == activeFilterByTab.end() ? ArticleActiveFilter::actief : found->second;
}

// True for both inactief and beide, since each of them lets inactive rows through.
bool ArticleManagementState::showInactiveFor(ArticleManagementTab tab) const {
    return activeFilterFor(tab) != ArticleActiveFilter::actief;
}

QString ArticleManagementState::searchQueryFor(ArticleManagementTab tab) const {
    const auto found = searchQueryByTab.find(tab);
    return found == searchQueryByTab.end() ? QString() : found->second;
}

} // namespace venquil
