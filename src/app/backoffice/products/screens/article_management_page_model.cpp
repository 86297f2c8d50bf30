/*
 * Presents the article management state to the screen and turns the screen's actions into
 * controller calls and dialogs. Values are computed from the session's controller, settings and
 * price lists on each read, and their change signals are forwarded as one changed signal that
 * makes the screen read again. Without a context or session the getters fall back to neutral
 * values and the actions do nothing to the catalogue. Dialogs run as coroutines that own their
 * view model until the dialog has closed, and they check after a wait whether this page model
 * still exists.
 */
#include "app/backoffice/products/screens/article_management_page_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/article_management_controller.h"
#include "app/backoffice/products/screens/article_management_rules.h"
#include "app/backoffice/products/screens/article_product_dialog_model.h"
#include "app/backoffice/products/screens/article_small_dialog_models.h"
#include "app/pos_shell/catalogue/pos_price_levels_config_notifier.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "services/settings/venquil_settings_providers.h"

#include <QColor>
#include <QTimer>

namespace venquil {

namespace {

// Tabs without a symbol of their own share the small square of the default case, so a new tab
// needs no entry here.
QString tabIcon(ArticleManagementTab tab) {
    switch (tab) {
    case ArticleManagementTab::artikelen:
        return QStringLiteral("\u25A4");
    case ArticleManagementTab::groepen:
        return QStringLiteral("\u25A6");
    case ArticleManagementTab::btw:
        return QStringLiteral("%");
    case ArticleManagementTab::prijsNiveaus:
        return QStringLiteral("\u20AC");
    default:
        return QStringLiteral("\u25AB");
    }
}

QVariantList columnsList(const std::vector<ArticleTableColumn>& columns) {
    QVariantList out;
    for (const ArticleTableColumn& column : columns)
        out.append(
            QVariantMap{{QStringLiteral("label"), column.label}, {QStringLiteral("flex"), column.flex}});
    return out;
}

QVariantList rowsList(const std::vector<ArticleTableRow>& rows) {
    QVariantList out;
    for (const ArticleTableRow& row : rows) {
        QVariantMap map{{QStringLiteral("id"), row.id},
                        {QStringLiteral("cells"), row.cells},
                        {QStringLiteral("inactive"), row.inactive}};
        // The key is absent when a row has no highlight, so the screen must test for it. The
        // colour is written with its alpha first: 0x80FF0000 becomes "#80ff0000".
        if (row.highlightArgb)
            map.insert(QStringLiteral("highlightColor"),
                       QColor::fromRgba(*row.highlightArgb).name(QColor::HexArgb));
        out.append(map);
    }
    return out;
}

} // namespace

ArticleManagementPageModel::ArticleManagementPageModel(QObject* parent) : QObject(parent) {}

// The old connections are replaced before the signals go out, so whoever reacts to them already
// finds the new session being watched. Setting the same context again does nothing, which also
// avoids a second hydrate of the price lists. The timer is tied to this object and is dropped if
// the model is destroyed first.
void ArticleManagementPageModel::setContext(VenquilBackofficeContext* context) {
    if (context == _context)
        return;
    _context = context;
    watch();
    Q_EMIT contextChanged();
    Q_EMIT changed();
    // After the first frame: the price lists and the requested tab.
    QTimer::singleShot(0, this, [this] {
        if (PosShellSession* shell = session())
            shell->priceLevels().hydrate();
        applyInitialTab();
    });
}

// The host is the item that dialogs open over. Without one runArticleDialog returns false at once,
// so no dialog appears.
void ArticleManagementPageModel::setDialogHost(QQuickItem* host) {
    if (host == _host)
        return;
    _host = host;
    Q_EMIT contextChanged();
}

// The choice of tab is put off to the next turn of the event loop, so a context set in the same
// turn, before or after the key, is in place when the key is applied. If there is still no
// controller then, setContext applies the stored key later.
void ArticleManagementPageModel::setInitialTab(const QString& key) {
    if (key == _initialTab)
        return;
    _initialTab = key;
    Q_EMIT contextChanged();
    QTimer::singleShot(0, this, [this] { applyInitialTab(); });
}

// An unknown or empty key counts as artikelen. The wish is then resolved against the tabs that
// this user may open, and the current tab stays as it is when that gives none.
void ArticleManagementPageModel::applyInitialTab() {
    ArticleManagementController* amc = controller();
    if (!amc)
        return;
    const ArticleManagementTab asked =
        articleManagementTabFromKey(_initialTab).value_or(ArticleManagementTab::artikelen);
    if (const std::optional<ArticleManagementTab> resolved =
            articleManagementResolveTab(allowedTabs(), asked))
        amc->selectTab(*resolved);
}

// Moves the model's subscriptions to the current session. The old connections have to go first:
// otherwise a former session would keep triggering changed, and watching the same session twice
// would emit it twice for one change. Without a session the list stays empty.
void ArticleManagementPageModel::watch() {
    for (const QMetaObject::Connection& connection : _connections)
        QObject::disconnect(connection);
    _connections.clear();
    PosShellSession* shell = session();
    if (!shell)
        return;
    ArticleManagementController& amc = shell->articleManagementController();
    // Signal is connected straight to signal, so the screen re-reads its values whenever one of
    // these four sources changes: page state, settings, price lists or the masterdata authority.
    _connections.push_back(connect(&amc, &ArticleManagementController::stateChanged, this,
                                   &ArticleManagementPageModel::changed));
    _connections.push_back(connect(&shell->settings(), &VenquilSettingsProviders::changed, this,
                                   &ArticleManagementPageModel::changed));
    _connections.push_back(connect(&shell->priceLevels(), &PosPriceLevelsConfigNotifier::changed, this,
                                   &ArticleManagementPageModel::changed));
    _connections.push_back(connect(_context.data(), &VenquilBackofficeContext::masterdataAuthorityChanged,
                                   this, &ArticleManagementPageModel::changed));
    // The controller loads on its first use.
    if (!amc.property("venquilLoadStarted").toBool()) {
        // The mark sits on the controller and not on this model, so a second page model on the
        // same session doesn't load again. It is set before load() so that a call arriving while
        // the load runs already sees it.
        amc.setProperty("venquilLoadStarted", true);
        amc.load(true);
    }
}

PosShellSession* ArticleManagementPageModel::session() const {
    return _context ? _context->session() : nullptr;
}

ArticleManagementController* ArticleManagementPageModel::controller() const {
    PosShellSession* shell = session();
    return shell ? &shell->articleManagementController() : nullptr;
}

// Points into the controller and is null without one. Callers here fetch it again on each call,
// and nobody should keep it across a wait, because the state is replaced on every change.
const ArticleManagementState* ArticleManagementPageModel::state() const {
    ArticleManagementController* amc = controller();
    return amc ? &amc->state() : nullptr;
}

ArticleManagementTab ArticleManagementPageModel::tab() const {
    const ArticleManagementState* s = state();
    return s ? s->activeTab : ArticleManagementTab::artikelen;
}

// Permissions are asked anew on each call and nothing is cached, so after a settings change the
// forwarded changed signal is enough to update the tab bar. Without a session the list is empty,
// which also makes bodyKind() empty.
std::vector<ArticleManagementTab> ArticleManagementPageModel::allowedTabs() const {
    PosShellSession* shell = session();
    if (!shell)
        return {};
    VenquilSettingsProviders* settings = &shell->settings();
    return articleManagementAllowedTabs([settings](VenquilPermission p) { return settings->canAccess(p); });
}

// A snapshot taken when a dialog is created. The context and host in it clear themselves when
// destroyed, but the controller is a plain pointer that must outlive the dialog model.
ArticleDialogEnvironment ArticleManagementPageModel::environment() const {
    return ArticleDialogEnvironment{controller(), _context, _host};
}

// A missing state counts as loading, so the screen doesn't show an empty catalogue before the
// session is there.
bool ArticleManagementPageModel::loading() const {
    const ArticleManagementState* s = state();
    return !s || s->isLoading;
}

QString ArticleManagementPageModel::errorMessage() const {
    const ArticleManagementState* s = state();
    return s && s->errorMessage ? *s->errorMessage : QString();
}

bool ArticleManagementPageModel::replica() const {
    return _context && _context->masterdataReplica();
}

// Follows the order of allowedTabs(). The same key is given as value and id, and selectTab()
// expects that key back.
QVariantList ArticleManagementPageModel::tabs() const {
    QVariantList out;
    for (ArticleManagementTab t : allowedTabs())
        out.append(QVariantMap{{QStringLiteral("value"), articleManagementTabKey(t)},
                               {QStringLiteral("label"), articleManagementTabLabel(t)},
                               {QStringLiteral("id"), articleManagementTabKey(t)},
                               {QStringLiteral("icon"), tabIcon(t)}});
    return out;
}

QString ArticleManagementPageModel::activeTab() const {
    return articleManagementTabKey(tab());
}

namespace {
// Without a session the mode is omzetgroepen, so the label and the enabled state of the primary
// button still have a defined answer.
VenquilPosProductScreenCategoryMode screenModeOf(PosShellSession* shell) {
    return shell ? shell->settings().posProductScreenCategoryMode()
                 : VenquilPosProductScreenCategoryMode::omzetgroepen;
}
} // namespace

// The label depends on the tab, the category mode of the sales screen and whether a kiosk category
// is selected. Just the presence of that category is passed on, not its id.
QString ArticleManagementPageModel::primaryLabel() const {
    const ArticleManagementState* s = state();
    return articleManagementPrimaryLabel(tab(), screenModeOf(session()), s && s->selectedKioskCategoryId);
}

bool ArticleManagementPageModel::primaryEnabled() const {
    return articleManagementPrimaryEnabled(tab(), screenModeOf(session()));
}

bool ArticleManagementPageModel::toolbarShown() const {
    return articleManagementToolbarShown(tab());
}

// The text belongs to the active tab. A search for "cola" on artikelen therefore doesn't show up
// on groepen, and it is back when the user returns.
QString ArticleManagementPageModel::searchQuery() const {
    const ArticleManagementState* s = state();
    return s ? s->searchQueryFor(s->activeTab) : QString();
}

QString ArticleManagementPageModel::activeFilter() const {
    const ArticleManagementState* s = state();
    return articleActiveFilterName(s ? s->activeFilterFor(s->activeTab) : ArticleActiveFilter::actief);
}

// Names the kind of body the screen has to show. The five tabs that give "table" are the same ones
// handled in tableColumns() and tableRows(), so a tab moved to or from that group has to be
// changed in all three. An empty result means that there is no tab to show. The default catches a
// tab without a body of its own yet.
QString ArticleManagementPageModel::bodyKind() const {
    const std::vector<ArticleManagementTab> allowed = allowedTabs();
    if (allowed.empty())
        return QString();
    switch (tab()) {
    case ArticleManagementTab::artikelen:
    case ArticleManagementTab::statiegeld:
    case ArticleManagementTab::groepen:
    case ArticleManagementTab::condimenten:
    case ArticleManagementTab::btw:
        return QStringLiteral("table");
    case ArticleManagementTab::popupOpties:
        return QStringLiteral("prompts");
    case ArticleManagementTab::prijsNiveaus:
        return QStringLiteral("priceLevels");
    case ArticleManagementTab::schermkoppeling:
        return QStringLiteral("screenLinks");
    case ArticleManagementTab::printCategorieen:
        return QStringLiteral("printCategories");
    case ArticleManagementTab::kioskScherm:
        return QStringLiteral("kiosk");
    case ArticleManagementTab::import:
        return QStringLiteral("import");
    case ArticleManagementTab::tafels:
        return QStringLiteral("tables");
    default:
        return QStringLiteral("later");
    }
}

// The artikelen columns carry a label taken from the price lists, which is why watch() also
// listens to them. Without a session that label is worked out from an empty list.
QVariantList ArticleManagementPageModel::tableColumns() const {
    switch (tab()) {
    case ArticleManagementTab::artikelen: {
        PosShellSession* shell = session();
        return columnsList(productTableColumns(articleMemberLevelLabel(
            shell ? shell->priceLevels().state().lists : QList<PosPriceLevelConfig>{})));
    }
    case ArticleManagementTab::statiegeld:
        return columnsList(depositTableColumns());
    case ArticleManagementTab::groepen:
        return columnsList(groupTableColumns());
    case ArticleManagementTab::condimenten:
        return columnsList(modifierTableColumns());
    case ArticleManagementTab::btw:
        return columnsList(taxTableColumns());
    default:
        return {};
    }
}

// The search text and filter are applied on every read through the filter functions, and the state
// itself keeps the full rows. The cells of a row are placed by position, so the row builder of a
// tab must keep the same order as its column builder in tableColumns().
QVariantList ArticleManagementPageModel::tableRows() const {
    const ArticleManagementState* s = state();
    if (!s)
        return {};
    switch (s->activeTab) {
    case ArticleManagementTab::artikelen:
        return rowsList(productTableRows(filterProducts(*s)));
    case ArticleManagementTab::statiegeld:
        return rowsList(depositTableRows(filterStatiegeld(*s), s->depositParentNamesByModifierId));
    case ArticleManagementTab::groepen:
        return rowsList(groupTableRows(filterGroups(*s)));
    case ArticleManagementTab::condimenten:
        return rowsList(modifierTableRows(filterModifiers(*s), s->depositParentNamesByModifierId));
    case ArticleManagementTab::btw:
        return rowsList(taxTableRows(filterTaxes(*s)));
    default:
        return {};
    }
}

QString ArticleManagementPageModel::emptyTitle() const {
    switch (tab()) {
    case ArticleManagementTab::artikelen:
        return QStringLiteral("Geen artikelen");
    case ArticleManagementTab::statiegeld:
        return QStringLiteral("Geen statiegeld artikelen");
    case ArticleManagementTab::groepen:
        return QStringLiteral("Geen groepen");
    case ArticleManagementTab::condimenten:
        return QStringLiteral("Geen condimenten");
    case ArticleManagementTab::btw:
        return QStringLiteral("Geen BTW tarieven");
    case ArticleManagementTab::popupOpties:
        return QStringLiteral("Geen promptgroepen");
    default:
        return QString();
    }
}

// For popupOpties the advice depends on the filter: with inactief or beide chosen it points to the
// search, with actief it suggests making a group. The search text itself plays no part in that
// choice.
QString ArticleManagementPageModel::emptyMessage() const {
    const ArticleManagementState* s = state();
    switch (tab()) {
    case ArticleManagementTab::artikelen:
        return QStringLiteral("Voeg een artikel toe met de primaire knop of pas zoek/filter aan.");
    case ArticleManagementTab::statiegeld:
        return QStringLiteral("Voeg een statiegeld artikel toe met de primaire knop.");
    case ArticleManagementTab::groepen:
        return QStringLiteral("Voeg een groep toe met de primaire knop.");
    case ArticleManagementTab::condimenten:
        return QStringLiteral("Condimenten zijn gewone producten met rol condiment/beide. Koppel ze aan "
                              "hoofdartikelen via \"Directe condiment-koppelingen\" op het artikel zelf.");
    case ArticleManagementTab::btw:
        return QStringLiteral("Voeg een BTW tarief toe met de primaire knop.");
    case ArticleManagementTab::popupOpties:
        return s && s->showInactiveFor(ArticleManagementTab::popupOpties)
                   ? QStringLiteral("Geen resultaten voor zoek/filter. Pas de zoekopdracht aan.")
                   : QStringLiteral("Maak een promptgroep aan met de knop hierboven.");
    default:
        return QString();
    }
}

// Builds one card for each group that passes the filter, with the choices of that group nested
// inside it. Both levels turn isActive round into "inactive", so an active group gives false. A
// choice without a name gets a placeholder text, so its line on the card isn't blank.
QVariantList ArticleManagementPageModel::promptCards() const {
    const ArticleManagementState* s = state();
    if (!s)
        return {};
    QVariantList cards;
    for (const AdminPromptGroupDetailRow& group : filterPromptGroups(*s)) {
        QVariantList options;
        for (const AdminPromptOptionRow& option : promptOptionsForGroup(*s, group.id))
            options.append(
                QVariantMap{{QStringLiteral("id"), option.id},
                            {QStringLiteral("name"),
                             option.name.isEmpty() ? QStringLiteral("(condiment zonder naam)") : option.name},
                            {QStringLiteral("subtitle"), promptOptionCardSubtitle(option)},
                            {QStringLiteral("inactive"), !option.isActive}});
        cards.append(QVariantMap{{QStringLiteral("id"), group.id},
                                 {QStringLiteral("name"), group.name},
                                 {QStringLiteral("summary"), promptGroupSummary(group)},
                                 {QStringLiteral("inactive"), !group.isActive},
                                 {QStringLiteral("options"), options}});
    }
    return cards;
}

// An unknown key is ignored and the current tab stays.
void ArticleManagementPageModel::selectTab(const QString& key) {
    ArticleManagementController* amc = controller();
    const std::optional<ArticleManagementTab> t = articleManagementTabFromKey(key);
    if (amc && t)
        amc->selectTab(*t);
}

void ArticleManagementPageModel::setSearch(const QString& text) {
    if (ArticleManagementController* amc = controller())
        amc->setSearchQueryForCurrentTab(text);
}

// Takes the names that activeFilter() gives out. A name that doesn't parse leaves the filter of
// the current tab as it was.
void ArticleManagementPageModel::setFilter(const QString& name) {
    ArticleManagementController* amc = controller();
    const std::optional<ArticleActiveFilter> filter = parseArticleActiveFilter(name);
    if (amc && filter)
        amc->setActiveFilterForCurrentTab(*filter);
}

// The enabled state is tested here as well, so a call that reaches this method while the button
// should be disabled has no effect. The dialog methods return tasks that are not awaited: a QCoro
// task starts at once and runs on by itself, so this returns while the dialog is still open.
void ArticleManagementPageModel::primary() {
    if (!primaryEnabled())
        return;
    switch (tab()) {
    case ArticleManagementTab::artikelen:
        openProductDialog(std::nullopt, std::nullopt);
        return;
    case ArticleManagementTab::statiegeld:
        // Uses the same dialog as artikelen, with the product type fixed to "deposit" for the new
        // article.
        openProductDialog(std::nullopt, QStringLiteral("deposit"));
        return;
    case ArticleManagementTab::groepen:
        openGroupDialog(std::nullopt);
        return;
    case ArticleManagementTab::condimenten:
        openModifierDialog(std::nullopt);
        return;
    case ArticleManagementTab::popupOpties:
        openPromptOptionDialog(std::nullopt, std::nullopt);
        return;
    case ArticleManagementTab::btw:
        openTaxDialog(std::nullopt);
        return;
    case ArticleManagementTab::printCategorieen:
        // A counter and not a flag, so each press gives a new value: going from 3 to 4 and then to
        // 5 makes two presses visible as two changes. The signal has to follow the increase, or
        // the screen would read the old number.
        ++_printCategoriesTrigger;
        Q_EMIT changed();
        return;
    case ArticleManagementTab::tafels:
        ++_tablesTrigger;
        Q_EMIT changed();
        return;
    default:
        // The remaining tabs create nothing from here. The signal carries the tab's key, for
        // example "kiosk-scherm", so the receiver can tell which tab asked.
        Q_EMIT createRequested(activeTab());
        return;
    }
}

// Opens the existing row for editing. Deposit articles need no forced type here, since the id
// already identifies the product. On tabs that show no table a call does nothing.
void ArticleManagementPageModel::openRow(const QString& id) {
    switch (tab()) {
    case ArticleManagementTab::artikelen:
    case ArticleManagementTab::statiegeld:
        openProductDialog(id, std::nullopt);
        return;
    case ArticleManagementTab::groepen:
        openGroupDialog(id);
        return;
    case ArticleManagementTab::condimenten:
        openModifierDialog(id);
        return;
    case ArticleManagementTab::btw:
        openTaxDialog(id);
        return;
    default:
        return;
    }
}

void ArticleManagementPageModel::newPromptGroup() {
    openPromptGroupDialog(std::nullopt);
}

void ArticleManagementPageModel::openPromptGroup(const QString& groupId) {
    openPromptGroupDialog(groupId);
}

// Passing the group fixes it for the new choice and also causes the reload at the end of
// openPromptOptionDialog(). The primary button passes no group and so gets no reload there.
void ArticleManagementPageModel::addChoice(const QString& groupId) {
    openPromptOptionDialog(std::nullopt, groupId);
}

// The screen gives just the id of the choice, so its group is looked up in the loaded rows. When
// the choice is no longer among them, no dialog opens.
void ArticleManagementPageModel::editChoice(const QString& optionId) {
    const ArticleManagementState* s = state();
    if (!s)
        return;
    for (const AdminPromptOptionRow& option : s->promptOptions)
        if (option.id == optionId) {
            openPromptOptionDialog(optionId, option.promptGroupId);
            return;
        }
}

void ArticleManagementPageModel::deleteChoice(const QString& optionId) {
    deletePromptOption(optionId);
}

// The shared body of the dialog coroutines. It declares self, model and running in the function's
// own scope, so it can be used once per function, and code placed after it may use self. The make
// expression is pasted in after the controller check and is not evaluated without a controller.
// Self is tested after the model is created because _host is read next. The unique_ptr in the
// coroutine frame keeps the model alive until the dialog has closed, while runArticleDialog()
// holds a mere QPointer to it.
#define VENQUIL_RUN_DIALOG(file, make)                                                                       \
    const QPointer<ArticleManagementPageModel> self(this);                                                   \
    if (!controller())                                                                                       \
        co_return;                                                                                           \
    auto making = make;                                                                                      \
    std::unique_ptr<ArticleDialogModel> model = co_await making;                                             \
    if (!self || !model)                                                                                     \
        co_return;                                                                                           \
    auto running = runArticleDialog(_host, QStringLiteral(file), QPointer<ArticleDialogModel>(model.get())); \
    co_await running;

// Without a productId the dialog is for a new article. forceType is passed for a new deposit
// article and is left out when a row is opened.
QCoro::Task<void> ArticleManagementPageModel::openProductDialog(std::optional<QString> productIdArgument,
                                                                std::optional<QString> forceTypeArgument) {
    const std::optional<QString> productId = productIdArgument;
    const std::optional<QString> forceType = forceTypeArgument;
    VENQUIL_RUN_DIALOG("ArticleProductDialog.qml",
                       ArticleProductDialogModel::create(environment(), productId, forceType))
}

// No group id means a new group, and the row's id means editing. The tax, modifier and prompt
// group dialogs below follow the same pattern.
QCoro::Task<void> ArticleManagementPageModel::openGroupDialog(std::optional<QString> groupIdArgument) {
    const std::optional<QString> groupId = groupIdArgument;
    VENQUIL_RUN_DIALOG("ArticleGroupDialog.qml", ArticleGroupDialogModel::create(environment(), groupId))
}

QCoro::Task<void> ArticleManagementPageModel::openTaxDialog(std::optional<QString> taxIdArgument) {
    const std::optional<QString> taxId = taxIdArgument;
    VENQUIL_RUN_DIALOG("ArticleTaxDialog.qml", ArticleTaxDialogModel::create(environment(), taxId))
}

QCoro::Task<void> ArticleManagementPageModel::openModifierDialog(std::optional<QString> modifierIdArgument) {
    const std::optional<QString> modifierId = modifierIdArgument;
    VENQUIL_RUN_DIALOG("ArticleModifierDialog.qml",
                       ArticleModifierDialogModel::create(environment(), modifierId))
}

QCoro::Task<void> ArticleManagementPageModel::openPromptGroupDialog(std::optional<QString> groupIdArgument) {
    const std::optional<QString> groupId = groupIdArgument;
    VENQUIL_RUN_DIALOG("ArticlePromptGroupDialog.qml",
                       ArticlePromptGroupDialogModel::create(environment(), groupId))
}

// The one dialog method with work after the dialog closes. The macro returns early when there is
// no controller or no model, and then the reload is skipped too.
QCoro::Task<void>
ArticleManagementPageModel::openPromptOptionDialog(std::optional<QString> optionIdArgument,
                                                   std::optional<QString> fixedGroupIdArgument) {
    const std::optional<QString> optionId = optionIdArgument;
    const std::optional<QString> fixedGroupId = fixedGroupIdArgument;
    VENQUIL_RUN_DIALOG("ArticlePromptOptionDialog.qml",
                       ArticlePromptOptionDialogModel::create(environment(), optionId, fixedGroupId))
    // The tab shows the choices as stored.
    if (self && fixedGroupId && controller()) {
        // Runs after a cancelled dialog as well, since the macro doesn't look at the result of
        // runArticleDialog(). The controller is fetched again instead of being kept across the
        // wait, because the session may have changed meanwhile.
        auto reloading = controller()->load(false);
        co_await guard(this, reloading);
    }
}

#undef VENQUIL_RUN_DIALOG

// Asks first, then deletes, then reloads, in that order, so the cards show what is stored after
// the deletion. The page can be closed or lose its session during each wait, so self and the
// controller are tested before the next step uses them. The id is held in the coroutine frame and
// stays valid when the caller's string is gone.
QCoro::Task<void> ArticleManagementPageModel::deletePromptOption(QString optionIdArgument) {
    const QString optionId = optionIdArgument;
    const QPointer<ArticleManagementPageModel> self(this);
    auto asking = articleConfirmDelete(_host);
    const bool confirmed = co_await guard(this, asking);
    if (!confirmed || !self || !controller())
        co_return;
    auto deleting = controller()->softDeletePromptOption(optionId);
    co_await guard(this, deleting);
    if (!self || !controller())
        co_return;
    // Nothing of this object is used after this last wait, so no further test of self follows.
    auto reloading = controller()->load(false);
    co_await reloading;
}

} // namespace venquil
