/*
 * Computes the texts, visibility rules and list contents of the article management tabs from the
 * values passed in; the functions keep no state of their own. Tab selection runs from a permission
 * per tab, through the bar order, to the allowed tabs and then to the tab that opens. A list tab
 * runs from the catalogue state through a filter function, which applies the active filter and
 * search text of that tab, to a row function that turns the remaining records into cell texts.
 * Cells are matched to headings by position only, so each row function must keep the order of its
 * column function. Amounts stay in whole cents, and rates in basis points, until a formatter turns
 * them into text.
 */
#include "app/backoffice/products/screens/article_management_rules.h"

#include "core/domain/catalogue/tax_rate_entry.h"
#include "core/domain/decimal_text.h"
#include "core/domain/search_fold.h"
#include "core/json/qt_json.h"

#include <algorithm>

namespace venquil {

namespace {

// Shared by the list filters, so the active filter means the same on each of those tabs.
bool passes(ArticleActiveFilter filter, bool isActive) {
    switch (filter) {
    case ArticleActiveFilter::actief:
        return isActive;
    case ArticleActiveFilter::inactief:
        return !isActive;
    case ArticleActiveFilter::beide:
        return true;
    }
    // Reached only for a value outside the listed enumerators; such a filter hides nothing.
    return true;
}

// Search text of one tab, trimmed and folded once per filter run. Text of only spaces becomes
// empty, which the filters treat as no search.
QString queryOf(const ArticleManagementState& state, ArticleManagementTab tab) {
    return foldedForSearch(state.searchQueryFor(tab).trimmed());
}

// Folds only the text, so the query must already come folded from queryOf; an unfolded query could
// miss matches.
bool contains(const QString& text, const QString& query) {
    return foldedForSearch(text).contains(query);
}

QString yesNo(bool on) {
    return on ? QStringLiteral("Ja") : QStringLiteral("Nee");
}

// Amount with a point and two decimals, without currency: 1250 gives "12.50" and -5 gives "-0.05".
QString plainEuro(qint64 cents) {
    // The sign is split off first, because integer division would lose it for small amounts (-5 /
    // 100 is 0) and the remainder would be negative.
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// Reads stored JSON text as an object. Absent, blank or malformed text and JSON of another kind,
// such as an array, all give an empty object, so callers can search the result without checking.
Json parsedObject(const std::optional<QString>& json) {
    if (!json || json->trimmed().isEmpty())
        return Json::object();
    // With exceptions turned off, malformed text yields a discarded value instead of a throw; that
    // value is not an object and so falls to the empty one below.
    const Json parsed = Json::parse(json->toStdString(), nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

} // namespace

// The right a user needs to see a tab. Several tabs share one right, so granting manageArticles
// opens the articles, deposit, tables and import tabs together.
VenquilPermission articleManagementTabPermission(ArticleManagementTab tab) {
    switch (tab) {
    case ArticleManagementTab::artikelen:
    case ArticleManagementTab::statiegeld:
    case ArticleManagementTab::tafels:
    case ArticleManagementTab::import:
        return VenquilPermission::manageArticles;
    case ArticleManagementTab::groepen:
        return VenquilPermission::manageGroups;
    case ArticleManagementTab::condimenten:
        return VenquilPermission::manageCondiments;
    case ArticleManagementTab::popupOpties:
        return VenquilPermission::managePopup;
    case ArticleManagementTab::printCategorieen:
        return VenquilPermission::managePrintCategories;
    case ArticleManagementTab::schermkoppeling:
    case ArticleManagementTab::kioskScherm:
        return VenquilPermission::manageScreenLayout;
    case ArticleManagementTab::btw:
        return VenquilPermission::manageTax;
    case ArticleManagementTab::prijsNiveaus:
        return VenquilPermission::managePriceLevels;
    }
    return VenquilPermission::manageArticles;
}

// Order of the tabs in the bar. It also decides where a user lands when the requested tab is not
// allowed, since articleManagementResolveTab takes the first allowed one. The list is built once,
// and the returned reference stays valid for the rest of the run.
const std::vector<ArticleManagementTab>& articleManagementTabBarOrder() {
    using T = ArticleManagementTab;
    static const std::vector<ArticleManagementTab> order{
        T::artikelen,        T::groepen,         T::condimenten, T::statiegeld, T::popupOpties,
        T::printCategorieen, T::schermkoppeling, T::kioskScherm, T::tafels,     T::btw,
        T::prijsNiveaus,     T::import};
    return order;
}

// Keeps the bar order. An empty callback counts as no rights and gives an empty list; calling it
// without that test would throw.
std::vector<ArticleManagementTab>
articleManagementAllowedTabs(const std::function<bool(VenquilPermission)>& may) {
    std::vector<ArticleManagementTab> allowed;
    for (ArticleManagementTab tab : articleManagementTabBarOrder())
        if (may && may(articleManagementTabPermission(tab)))
            allowed.push_back(tab);
    return allowed;
}

// Keeps the requested tab if it is allowed, otherwise picks the first allowed one. With groepen
// and btw allowed, a request for import gives groepen. No value means there is no tab to show at
// all.
std::optional<ArticleManagementTab>
articleManagementResolveTab(const std::vector<ArticleManagementTab>& allowed, ArticleManagementTab tab) {
    if (std::find(allowed.begin(), allowed.end(), tab) != allowed.end())
        return tab;
    if (allowed.empty())
        return std::nullopt;
    return allowed.front();
}

// The key must match exactly, including case; an unknown key gives no value rather than a default
// tab, so the caller chooses the fallback.
std::optional<ArticleManagementTab> articleManagementTabFromKey(const QString& key) {
    for (ArticleManagementTab tab : kArticleManagementTabs)
        if (articleManagementTabKey(tab) == key)
            return tab;
    return std::nullopt;
}

// The mode matters only for the screen links tab and the kiosk selection only for the kiosk tab.
// An empty label goes with the tabs that articleManagementPrimaryEnabled turns off entirely; keep
// the two functions in step when adding a tab.
QString articleManagementPrimaryLabel(ArticleManagementTab tab, VenquilPosProductScreenCategoryMode mode,
                                      bool kioskCategorySelected) {
    switch (tab) {
    case ArticleManagementTab::artikelen:
        return QStringLiteral("Nieuw artikel");
    case ArticleManagementTab::groepen:
        return QStringLiteral("Nieuwe groep");
    case ArticleManagementTab::condimenten:
        return QStringLiteral("Nieuw condiment");
    case ArticleManagementTab::statiegeld:
        return QStringLiteral("Nieuw statiegeld artikel");
    case ArticleManagementTab::popupOpties:
        return QStringLiteral("Nieuwe optie");
    case ArticleManagementTab::printCategorieen:
        return QStringLiteral("Nieuwe categorie");
    case ArticleManagementTab::schermkoppeling:
        // In the manual grid layout the label is a pointer to the editor, and
        // articleManagementPrimaryEnabled disables the button for the same mode.
        return mode == VenquilPosProductScreenCategoryMode::manualGridLayout
                   ? QStringLiteral("Gebruik editor hieronder")
                   : QStringLiteral("Nieuwe schermcategorie");
    case ArticleManagementTab::kioskScherm:
        return kioskCategorySelected ? QStringLiteral("Artikel koppelen")
                                     : QStringLiteral("Nieuwe categorie");
    case ArticleManagementTab::tafels:
        return QStringLiteral("Nieuwe tafel");
    case ArticleManagementTab::btw:
        return QStringLiteral("Nieuw tarief");
    case ArticleManagementTab::prijsNiveaus:
    case ArticleManagementTab::import:
        return QString();
    }
    return QString();
}

bool articleManagementPrimaryEnabled(ArticleManagementTab tab, VenquilPosProductScreenCategoryMode mode) {
    if (tab == ArticleManagementTab::prijsNiveaus || tab == ArticleManagementTab::import)
        return false;
    return !(tab == ArticleManagementTab::schermkoppeling &&
             mode == VenquilPosProductScreenCategoryMode::manualGridLayout);
}

// The price levels tab keeps its toolbar even though its primary button is disabled and has no
// label.
bool articleManagementToolbarShown(ArticleManagementTab tab) {
    return tab != ArticleManagementTab::import;
}

// Currency in front and no plus sign, for plain prices: 1250 gives "EUR 12.50". Surcharges use
// formatSignedEuro instead.
QString articleEuroText(qint64 cents) {
    return QStringLiteral("EUR ") + plainEuro(cents);
}

// Currency behind and an explicit sign: 50 gives "+0.50 EUR" and 0 gives "+0.00 EUR". A minus
// already comes from plainEuro, so only the plus is added here.
QString formatSignedEuro(qint64 cents) {
    return (cents >= 0 ? QStringLiteral("+") : QString()) + plainEuro(cents) + QStringLiteral(" EUR");
}

// Text for an optional amount field. No amount gives an empty field while zero gives "0.00", so
// the two remain distinguishable.
QString euroTekstOfLeeg(std::optional<qint64> cents) {
    return cents ? plainEuro(*cents) : QString();
}

// The way back from euroTekstOfLeeg: a blank field means no amount, not zero.
std::optional<qint64> centenOfNull(const QString& text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return centsFromDecimalText(text.trimmed());
}

// Builds the price line of a choice from its own price plus the online and kiosk prices that are
// set. An override of 250 with an online price of 300 reads "+2.50 EUR · online +3.00 EUR". In
// override_price mode without an override amount, and in any mode not named here, the price delta
// is shown.
QString formatPromptOptionPricePreview(const AdminPromptOptionRow& option) {
    QStringList parts;
    if (option.priceMode == QStringLiteral("free"))
        parts << QStringLiteral("Gratis");
    else if (option.priceMode == QStringLiteral("product_price"))
        parts << QStringLiteral("Catalogus");
    else
        parts << formatSignedEuro(option.priceMode == QStringLiteral("override_price") &&
                                          option.overridePriceCents
                                      ? *option.overridePriceCents
                                      : option.priceDeltaCents);
    if (option.onlinePriceCents)
        parts << QStringLiteral("online ") + formatSignedEuro(*option.onlinePriceCents);
    if (option.kioskPriceCents)
        parts << QStringLiteral("kiosk ") + formatSignedEuro(*option.kioskPriceCents);
    return parts.join(QStringLiteral(" · "));
}

// Starting text of the override field. A stored override wins whatever the price mode, and an
// override of 0 shows as "0.00". Without one, the delta is used only in override_price mode and
// only when it is not zero, so a delta of 0 leaves the field empty.
QString initialPromptOptionOverrideEuroText(const std::optional<AdminPromptOptionRow>& option) {
    if (!option)
        return QString();
    if (option->overridePriceCents)
        return plainEuro(*option->overridePriceCents);
    if (option->priceMode == QStringLiteral("override_price") && option->priceDeltaCents != 0)
        return plainEuro(option->priceDeltaCents);
    return QString();
}

// Basis points as a percentage to edit, with a comma and without needless decimals: 2100 gives
// "21", 950 gives "9,50" and 905 gives "9,05". A negative rate leaves the field empty.
QString taxPercentFieldText(qint64 basisPoints) {
    if (basisPoints < 0)
        return QString();
    if (basisPoints % 100 == 0)
        return QString::number(basisPoints / 100);
    return QStringLiteral("%1,%2").arg(basisPoints / 100).arg(basisPoints % 100, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> parseTaxPercentToBps(const QString& text) {
    return basisPointsFromPercentText(text);
}

QString taxRateListLabel(qint64 basisPoints, bool priceIncludesTax) {
    return TaxRateEntry::formatPercentageLabel(basisPoints) +
           (priceIncludesTax ? QStringLiteral(" (incl.)") : QStringLiteral(" (excl.)"));
}

// Compact summary for the "+" column: an image, two modifier links and one prompt link give "IMG
// M2 P1". Counts of zero are left out, and a dash stands for a product with none of these.
QString productExtrasGlyph(const AdminProductRow& row) {
    QStringList pieces;
    if (row.hasImage)
        pieces << QStringLiteral("IMG");
    if (row.modifierLinkCount > 0)
        pieces << QStringLiteral("M%1").arg(row.modifierLinkCount);
    if (row.promptLinkCount > 0)
        pieces << QStringLiteral("P%1").arg(row.promptLinkCount);
    return pieces.isEmpty() ? QStringLiteral("-") : pieces.join(QLatin1Char(' '));
}

// Products of the articles tab, in the order of the state. Deposit products are left out here
// because filterStatiegeld lists them; both must test the same type text, or a product would
// appear on both tabs or on neither.
std::vector<AdminProductRow> filterProducts(const ArticleManagementState& state) {
    const QString query = queryOf(state, ArticleManagementTab::artikelen);
    const ArticleActiveFilter filter = state.activeFilterFor(ArticleManagementTab::artikelen);
    std::vector<AdminProductRow> rows;
    for (const AdminProductRow& row : state.products) {
        if (row.productType == QStringLiteral("deposit") || !passes(filter, row.isActive))
            continue;
        // One matching field is enough: name, barcode or revenue group. The barcode is optional
        // and is tested for presence before it is read.
        if (!query.isEmpty() && !contains(row.name, query) &&
            !(row.barcode && contains(*row.barcode, query)) && !contains(row.revenueGroupName, query))
            continue;
        rows.push_back(row);
    }
    return rows;
}

// The counterpart of filterProducts, taking only deposit products. Its search covers name and
// barcode but not the revenue group, which the deposit table has no column for.
std::vector<AdminProductRow> filterStatiegeld(const ArticleManagementState& state) {
    const QString query = queryOf(state, ArticleManagementTab::statiegeld);
    const ArticleActiveFilter filter = state.activeFilterFor(ArticleManagementTab::statiegeld);
    std::vector<AdminProductRow> rows;
    for (const AdminProductRow& row : state.products) {
        if (row.productType != QStringLiteral("deposit") || !passes(filter, row.isActive))
            continue;
        if (!query.isEmpty() && !contains(row.name, query) && !(row.barcode && contains(*row.barcode, query)))
            continue;
        rows.push_back(row);
    }
    return rows;
}

std::vector<AdminGroupRow> filterGroups(const ArticleManagementState& state) {
    const QString query = queryOf(state, ArticleManagementTab::groepen);
    const ArticleActiveFilter filter = state.activeFilterFor(ArticleManagementTab::groepen);
    std::vector<AdminGroupRow> rows;
    for (const AdminGroupRow& row : state.groups)
        if (passes(filter, row.isActive) && (query.isEmpty() || contains(row.name, query)))
            rows.push_back(row);
    return rows;
}

std::vector<AdminTaxRow> filterTaxes(const ArticleManagementState& state) {
    const QString query = queryOf(state, ArticleManagementTab::btw);
    const ArticleActiveFilter filter = state.activeFilterFor(ArticleManagementTab::btw);
    std::vector<AdminTaxRow> rows;
    for (const AdminTaxRow& row : state.taxes)
        if (passes(filter, row.isActive) && (query.isEmpty() || contains(row.name, query)))
            rows.push_back(row);
    return rows;
}

// The search also covers the product role, so typing a role lists the modifiers that have it.
std::vector<AdminModifierRow> filterModifiers(const ArticleManagementState& state) {
    const QString query = queryOf(state, ArticleManagementTab::condimenten);
    const ArticleActiveFilter filter = state.activeFilterFor(ArticleManagementTab::condimenten);
    std::vector<AdminModifierRow> rows;
    for (const AdminModifierRow& row : state.modifiers)
        if (passes(filter, row.isActive) &&
            (query.isEmpty() || contains(row.name, query) || contains(row.productRole, query)))
            rows.push_back(row);
    return rows;
}

// The search compares with the stored promptType code, such as single_choice, and not with the
// Dutch short label that promptGroupSummary shows.
std::vector<AdminPromptGroupDetailRow> filterPromptGroups(const ArticleManagementState& state) {
    const QString query = queryOf(state, ArticleManagementTab::popupOpties);
    const ArticleActiveFilter filter = state.activeFilterFor(ArticleManagementTab::popupOpties);
    std::vector<AdminPromptGroupDetailRow> rows;
    for (const AdminPromptGroupDetailRow& row : state.promptGroupRows)
        if (passes(filter, row.isActive) &&
            (query.isEmpty() || contains(row.name, query) || contains(row.promptType, query)))
            rows.push_back(row);
    return rows;
}

// Choices of one group in display order, inactive ones included; promptOptionCardSubtitle marks
// those.
std::vector<AdminPromptOptionRow> promptOptionsForGroup(const ArticleManagementState& state,
                                                        const QString& promptGroupId) {
    std::vector<AdminPromptOptionRow> rows;
    for (const AdminPromptOptionRow& row : state.promptOptions)
        if (row.promptGroupId == promptGroupId)
            rows.push_back(row);
    // Sorts by sort order first and by name without regard to case second. The stable sort keeps
    // choices that tie on both in the order of the state, so they do not swap places between
    // refreshes.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AdminPromptOptionRow& a, const AdminPromptOptionRow& b) {
                         if (a.sortOrder != b.sortOrder)
                             return a.sortOrder < b.sortOrder;
                         return a.name.toLower() < b.name.toLower();
                     });
    return rows;
}

// The heading of the member price column is passed in because it comes from the price level
// settings. Adding or moving a column here needs the same change in the cells of productTableRows.
std::vector<ArticleTableColumn> productTableColumns(const QString& memberLevelLabel) {
    return {{QStringLiteral("Recordnr"), 1}, {QStringLiteral("Artikelnaam"), 3},
            {QStringLiteral("Barcode"), 2},  {QStringLiteral("Omzetgroep"), 2},
            {QStringLiteral("BTW"), 2},      {QStringLiteral("Prijs"), 2},
            {memberLevelLabel, 2},           {QStringLiteral("Scherm"), 2},
            {QStringLiteral("+"), 1},        {QStringLiteral("Actief"), 1}};
}

// One row per product, with the id first so that a tapped row can be traced back. The flag after
// the cells marks an inactive product, and the last value is a highlight colour, which this table
// leaves unset.
std::vector<ArticleTableRow> productTableRows(const std::vector<AdminProductRow>& rows) {
    std::vector<ArticleTableRow> out;
    for (const AdminProductRow& row : rows) {
        // A barcode stored as empty text shows the same dash as a missing one.
        const QString barcode = row.barcode && !row.barcode->isEmpty() ? *row.barcode : QStringLiteral("-");
        out.push_back({row.id,
                       {QString::number(row.recordNr), row.name, barcode, row.revenueGroupName, row.taxLabel,
                        articleEuroText(row.priceCents),
                        row.memberPriceCents ? articleEuroText(*row.memberPriceCents) : QStringLiteral("-"),
                        row.screenCategoryLabel, productExtrasGlyph(row), yesNo(row.isActive)},
                       !row.isActive,
                       std::nullopt});
    }
    return out;
}

// Names of the products that carry this one, joined with commas. An id that is absent from the map
// and an id with an empty list both count as not linked.
QString carriersText(const std::map<QString, QStringList>& parents, const QString& productId) {
    const auto found = parents.find(productId);
    if (found == parents.end() || found->second.isEmpty())
        return QStringLiteral("Niet gekoppeld");
    return found->second.join(QStringLiteral(", "));
}

std::vector<ArticleTableColumn> depositTableColumns() {
    return {{QStringLiteral("Recordnr"), 1},
            {QStringLiteral("Artikelnaam"), 3},
            {QStringLiteral("Prijs"), 2},
            {QStringLiteral("Gekoppeld aan"), 4},
            {QStringLiteral("Actief"), 1}};
}

// Highlights a deposit product that is active but carried by nothing. An inactive one without
// carriers still reads "Niet gekoppeld" but gets no highlight.
std::vector<ArticleTableRow> depositTableRows(const std::vector<AdminProductRow>& rows,
                                              const std::map<QString, QStringList>& parents) {
    std::vector<ArticleTableRow> out;
    for (const AdminProductRow& row : rows) {
        const auto found = parents.find(row.id);
        // Must stay the same test as in carriersText, so that the highlight agrees with the text
        // in the linked column.
        const bool carried = found != parents.end() && !found->second.isEmpty();
        out.push_back({row.id,
                       {QString::number(row.recordNr), row.name, articleEuroText(row.priceCents),
                        carriersText(parents, row.id), yesNo(row.isActive)},
                       !row.isActive,
                       row.isActive && !carried ? std::optional<quint32>(kNietGekoppeldArgb) : std::nullopt});
    }
    return out;
}

std::vector<ArticleTableColumn> groupTableColumns() {
    return {{QStringLiteral("Recordnr"), 1},
            {QStringLiteral("Naam"), 3},
            {QStringLiteral("Tabkleur"), 2},
            {QStringLiteral("Actief"), 2}};
}

// The tab colour cell tells only whether a colour is set, not which one.
std::vector<ArticleTableRow> groupTableRows(const std::vector<AdminGroupRow>& rows) {
    std::vector<ArticleTableRow> out;
    for (const AdminGroupRow& row : rows)
        out.push_back(
            {row.id,
             {QString::number(row.recordNr), row.name,
              row.tabColorArgb ? QStringLiteral("Ingesteld") : QStringLiteral("\u2014"), yesNo(row.isActive)},
             !row.isActive,
             std::nullopt});
    return out;
}

std::vector<ArticleTableColumn> taxTableColumns() {
    return {{QStringLiteral("Recordnr"), 1},
            {QStringLiteral("Naam"), 3},
            {QStringLiteral("Tarief"), 3},
            {QStringLiteral("Actief"), 2}};
}

// The rate cell carries both the percentage and whether prices include the tax, so two rates with
// equal percentages can still be told apart.
std::vector<ArticleTableRow> taxTableRows(const std::vector<AdminTaxRow>& rows) {
    std::vector<ArticleTableRow> out;
    for (const AdminTaxRow& row : rows)
        out.push_back({row.id,
                       {QString::number(row.recordNr), row.name,
                        taxRateListLabel(row.rateBps, row.priceIncludesTax), yesNo(row.isActive)},
                       !row.isActive,
                       std::nullopt});
    return out;
}

std::vector<ArticleTableColumn> modifierTableColumns() {
    return {{QStringLiteral("Recordnr"), 1},
            {QStringLiteral("Naam"), 3},
            {QStringLiteral("Rol"), 2},
            {QStringLiteral("Scherm"), 1},
            {QStringLiteral("Standaardprijs"), 2},
            {QStringLiteral("Gebruikt door"), 3},
            {QStringLiteral("Actief"), 1}};
}

// The price is written with a sign, as in "+0.50 EUR", unlike the plain price in the product
// table. The parents map is keyed by the id of the modifier, as in the deposit table.
std::vector<ArticleTableRow> modifierTableRows(const std::vector<AdminModifierRow>& rows,
                                               const std::map<QString, QStringList>& parents) {
    std::vector<ArticleTableRow> out;
    for (const AdminModifierRow& row : rows)
        out.push_back({row.id,
                       {QString::number(row.recordNr), row.name, row.productRole, yesNo(row.showOnMainGrid),
                        formatSignedEuro(row.priceCents), carriersText(parents, row.id), yesNo(row.isActive)},
                       !row.isActive,
                       std::nullopt});
    return out;
}

// An unknown type is returned as it is, so the card shows the raw code rather than a blank.
QString promptTypeShortLabel(const QString& promptType) {
    if (promptType == QStringLiteral("single_choice"))
        return QStringLiteral("Enkel");
    if (promptType == QStringLiteral("multi_choice"))
        return QStringLiteral("Meer");
    if (promptType == QStringLiteral("text_note"))
        return QStringLiteral("Notitie");
    return promptType;
}

// A required single choice group with limits 1 and 1 reads "Enkel · Min 1 · Max 1 · Verplicht".
QString promptGroupSummary(const AdminPromptGroupDetailRow& group) {
    return QStringLiteral("%1 · Min %2 · Max %3 · %4")
        .arg(promptTypeShortLabel(group.promptType))
        .arg(group.minChoices)
        .arg(group.maxChoices)
        .arg(group.isRequired ? QStringLiteral("Verplicht") : QStringLiteral("Optioneel"));
}

// The lower-case "catalogus" suffix marks a linked modifier product and is separate from
// "Catalogus" in the price part, which marks the product_price mode. An option with both shows
// both.
QString promptOptionCardSubtitle(const AdminPromptOptionRow& option) {
    QString text = formatPromptOptionPricePreview(option);
    if (option.linkedModifierProductId)
        text += QStringLiteral(" · catalogus");
    if (!option.isActive)
        text += QStringLiteral(" · inactief");
    return text;
}

// Puts the sort order in front of the card text: a sort order of 2 and a surcharge of 50 cents
// give "Sort 2 · +0.50 EUR".
QString promptChoiceDialogSubtitle(const AdminPromptOptionRow& option) {
    return QStringLiteral("Sort %1 · ").arg(option.sortOrder) + promptOptionCardSubtitle(option);
}

// Field texts for the minimum and maximum, plus the required flag, that go with a type. Required
// choice groups start at a minimum of 1, otherwise 0; the maximum is 1 for single and 3 for
// multiple choice. Any other type has nothing to pick, so both limits become 0 and the required
// flag is dropped even if it was set.
PromptGroupTypeDefaults promptGroupDefaultsForType(const QString& type, bool isRequired) {
    if (type == QStringLiteral("single_choice"))
        return {isRequired ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("1"), isRequired};
    if (type == QStringLiteral("multi_choice"))
        return {isRequired ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("3"), isRequired};
    return {QStringLiteral("0"), QStringLiteral("0"), false};
}

namespace {

// Looks up the label under prefix plus position. For printer 2 the key is "p2": a label "Bar"
// gives "P2 · Bar", while a missing or blank label gives "Printer 2".
QString chipText(const QString& letter, const QString& fallback, const QString& keyPrefix, int position,
                 const std::map<QString, QString>& labels) {
    const auto found = labels.find(keyPrefix + QString::number(position));
    const QString label = found == labels.end() ? QString() : found->second.trimmed();
    if (!label.isEmpty())
        return letter + QString::number(position) + QStringLiteral(" · ") + label;
    return fallback + QString::number(position);
}

} // namespace

QString printerRoleChipText(int position, const std::map<QString, QString>& labels) {
    return chipText(QStringLiteral("P"), QStringLiteral("Printer "), QStringLiteral("p"), position, labels);
}

QString kdsScreenChipText(int position, const std::map<QString, QString>& labels) {
    return chipText(QStringLiteral("K"), QStringLiteral("Scherm "), QStringLiteral("k"), position, labels);
}

// Returns a changed copy and leaves the given list alone. Selecting a key that is already present
// changes nothing, a new key goes to the end, and deselecting removes every occurrence, so
// existing duplicates cannot keep it selected.
QStringList toggledPickerKeys(const QStringList& chosen, const QString& key, bool selected) {
    QStringList next = chosen;
    if (selected) {
        if (!next.contains(key))
            next << key;
    } else {
        next.removeAll(key);
    }
    return next;
}

// The JSON maps group ids to print category ids. A missing group and an entry that is not text
// both give no value; the type test is needed because converting another kind of value to text
// would fail.
std::optional<QString> groupPrintCategoryFromJson(const std::optional<QString>& json,
                                                  const QString& groupId) {
    const Json object = parsedObject(json);
    const auto found = object.find(groupId.toStdString());
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<QString>();
}

// Gives the whole map back as text with one group set, or removed when no category is passed.
// Other groups keep their entries, so the result can replace the stored text. If that text cannot
// be read as an object, the map starts empty and holds at most this group.
QString groupPrintCategoryJsonWith(const std::optional<QString>& json, const QString& groupId,
                                   const std::optional<QString>& printCategoryId) {
    Json map = Json::object();
    const Json object = parsedObject(json);
    // Copies only text entries, so values of another kind, which groupPrintCategoryFromJson
    // ignores anyway, disappear at the next save.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().is_string())
            map[it.key()] = it.value();
    // Removing a group that has no entry is harmless: erasing an absent key does nothing.
    if (printCategoryId)
        map[groupId.toStdString()] = *printCategoryId;
    else
        map.erase(groupId.toStdString());
    return jsonText(map);
}

// The level is found by the fixed key "member", so a renamed level shows its new label as long as
// its key stays the same.
QString articleMemberLevelLabel(const QList<PosPriceLevelConfig>& lists) {
    return posPriceLevelResolveLabel(lists, QStringLiteral("member"));
}

} // namespace venquil
