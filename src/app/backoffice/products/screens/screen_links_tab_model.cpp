/*
 * Presents the article controller's state and the shop settings to QML as plain values, and passes
 * the user's actions back to that controller. Cards, surface and selection are computed afresh at
 * each read; the tab itself keeps only its notice and the last chosen revenue group. Signals of
 * the controller and the settings are forwarded as `changed`, which makes QML read again. A write
 * first needs a session and the authority check in mayWrite(), then asks the user where a dialog
 * applies, and then awaits the controller. Because the tab can be destroyed during such a wait,
 * code that uses it afterwards checks a QPointer first.
 */
#include "app/backoffice/products/screens/screen_links_tab_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/article_management_controller.h"
#include "app/backoffice/products/screens/grid/product_grid_editor_rules.h"
#include "app/backoffice/shared/venquil_color_palette.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "services/backoffice/article_management_service.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/settings/venquil_settings_providers.h"

#include <QColor>

namespace venquil {

namespace screen_links_tab_model_detail {

QString surfaceName(SchermkoppelingArticleTabSurface surface) {
    switch (surface) {
    case SchermkoppelingArticleTabSurface::omzetEmpty:
        return QStringLiteral("omzetEmpty");
    case SchermkoppelingArticleTabSurface::eigenRaster:
        return QStringLiteral("eigenRaster");
    case SchermkoppelingArticleTabSurface::omzetgroepRaster:
        return QStringLiteral("omzetgroepRaster");
    }
    // Reached only by a value outside the listed cases. The switch has no default, so a compiler
    // can warn when a new surface is not handled.
    return QString();
}

// The chip of a category without its own colour.
constexpr quint32 kNoTabColor = 0xFFE5E7EB;

} // namespace screen_links_tab_model_detail

using namespace screen_links_tab_model_detail;

ScreenLinksTabModel::ScreenLinksTabModel(QObject* parent) : QObject(parent) {
    _noticeTimer.setSingleShot(true);
    connect(&_noticeTimer, &QTimer::timeout, this, [this] {
        _notice.clear();
        Q_EMIT changed();
    });
}

// The connections are renewed before the signals go out, so that QML's new reads and later updates
// both concern the new session.
void ScreenLinksTabModel::setContext(VenquilBackofficeContext* context) {
    if (context == _context)
        return;
    _context = context;
    watch();
    Q_EMIT configChanged();
    Q_EMIT changed();
}

void ScreenLinksTabModel::setDialogHost(QQuickItem* host) {
    if (host == _host)
        return;
    _host = host;
    Q_EMIT configChanged();
}

// Old connections go first; otherwise the previous session would keep triggering `changed` here,
// and repeated calls would stack duplicates. Without a session the tab stays unconnected until the
// next call.
void ScreenLinksTabModel::watch() {
    for (const QMetaObject::Connection& connection : _connections)
        QObject::disconnect(connection);
    _connections.clear();
    PosShellSession* shell = session();
    if (!shell)
        return;
    _connections.push_back(connect(&shell->articleManagementController(),
                                   &ArticleManagementController::stateChanged, this,
                                   &ScreenLinksTabModel::changed));
    _connections.push_back(
        connect(&shell->settings(), &VenquilSettingsProviders::changed, this, &ScreenLinksTabModel::changed));
}

// The QPointer turns null when the context is destroyed, so callers must expect null at any call,
// also after a wait that began with a session.
PosShellSession* ScreenLinksTabModel::session() const {
    return _context ? _context->session() : nullptr;
}

ArticleManagementController* ScreenLinksTabModel::controller() const {
    PosShellSession* shell = session();
    return shell ? &shell->articleManagementController() : nullptr;
}

// Without a session the refusal is silent. With one, a missing guard counts as no permission, just
// like a guard that says no, and the notice appears.
bool ScreenLinksTabModel::mayWrite() {
    PosShellSession* shell = session();
    if (!shell)
        return false;
    const auto& guard = shell->dependencies().masterdataGuard;
    if (guard && guard->canWrite())
        return true;
    showNotice(QString::fromLatin1(ArticleManagementService::kAuthorityMessage));
    return false;
}

void ScreenLinksTabModel::showNotice(const QString& text) {
    _notice = text;
    // Starting a running timer restarts it, so a second notice after 3 seconds stays for its own
    // full 4 seconds instead of vanishing after 1.
    _noticeTimer.start(4000);
    Q_EMIT changed();
}

// Without a session the surface is that of the omzetgroepen mode, so QML gets a usable name even
// before a context is set.
QString ScreenLinksTabModel::surface() const {
    PosShellSession* shell = session();
    return surfaceName(schermkoppelingSurfaceFor(shell ? shell->settings().posProductScreenCategoryMode()
                                                       : VenquilPosProductScreenCategoryMode::omzetgroepen));
}

QString ScreenLinksTabModel::selectedId() const {
    ArticleManagementController* amc = controller();
    return amc ? amc->state().selectedScreenCategoryId.value_or(QString()) : QString();
}

// Builds one map per category left after the tab's filter and search. Without a controller the
// list is empty.
QVariantList ScreenLinksTabModel::cards() const {
    ArticleManagementController* amc = controller();
    if (!amc)
        return {};
    const ArticleManagementState& state = amc->state();
    const std::vector<AdminScreenCategoryRow> rows = filterScreenCategories(
        state.screenCategories, state.activeFilterFor(ArticleManagementTab::schermkoppeling),
        state.searchQueryFor(ArticleManagementTab::schermkoppeling));
    QVariantList out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const AdminScreenCategoryRow& row = rows[i];
        QVariantList parents{
            QVariantMap{{QStringLiteral("value"), QString()},
                        {QStringLiteral("label"), QStringLiteral("\u2014 hoofdtab \u2014")}}};
        // 0 is the "hoofdtab" entry and fits a category without a parent. With a parent it starts
        // at -1, which remains if that parent is not among the choices.
        int parentIndex = row.parentId ? -1 : 0;
        // The choices come from the full category list, not from the filtered rows, so a search
        // does not hide possible parents.
        for (const AdminScreenCategoryRow& choice :
             screenCategoryParentChoices(state.screenCategories, row.id)) {
            // Taken before the append, the list's size is the index this choice is about to get:
            // the first choice follows the "hoofdtab" entry and gets 1, the second gets 2.
            if (row.parentId && *row.parentId == choice.id)
                parentIndex = int(parents.size());
            parents.append(
                QVariantMap{{QStringLiteral("value"), choice.id}, {QStringLiteral("label"), choice.name}});
        }
        const QString hint =
            row.parentId
                ? QStringLiteral("Subtabblad onder ") + row.parentName.value_or(QString()) +
                      QStringLiteral("; volgorde binnen die hoofdtab.")
                : QStringLiteral("Volgorde bepaalt tab op kassa (links \u2192 rechts). Pijlen verschuiven "
                                 "de positie.");
        // The move flags follow the position among the filtered rows: of three, the first can only
        // go down and the last only up. A category with children has its parent choice disabled. A
        // missing colour becomes the default chip, written as "#ffe5e7eb".
        out.append(QVariantMap{
            {QStringLiteral("id"), row.id},
            {QStringLiteral("title"), row.volledigeNaam()},
            {QStringLiteral("hint"), hint},
            {QStringLiteral("selected"), state.selectedScreenCategoryId == row.id},
            {QStringLiteral("inactive"), !row.isActive},
            {QStringLiteral("color"),
             QColor::fromRgba(quint32(row.tabColorArgb.value_or(kNoTabColor))).name(QColor::HexArgb)},
            {QStringLiteral("parentChoices"), parents},
            {QStringLiteral("parentIndex"), parentIndex},
            {QStringLiteral("parentEnabled"), !row.hasChildren},
            {QStringLiteral("canMoveUp"), i > 0},
            {QStringLiteral("canMoveDown"), i + 1 < rows.size()}});
    }
    return out;
}

QVariantList ScreenLinksTabModel::revenueGroups() const {
    ArticleManagementController* amc = controller();
    std::vector<std::pair<QString, QString>> choices;
    if (amc)
        for (const AdminGroupRow& group : amc->state().groups)
            if (group.isActive)
                choices.emplace_back(group.id, group.name);
    return articleChoiceList(choices);
}

// The remembered choice is only an input: revenueGroupPanelCurrent weighs it against the current
// groups, so the result can differ from what was last chosen.
QString ScreenLinksTabModel::revenueGroupId() const {
    ArticleManagementController* amc = controller();
    return amc ? revenueGroupPanelCurrent(amc->state().groups, _rememberedGroup).value_or(QString())
               : QString();
}

// Selecting changes only what is shown, so it needs no authority check and also works on a
// register that may not write.
void ScreenLinksTabModel::select(const QString& id) {
    if (ArticleManagementController* amc = controller())
        amc->selectScreenCategory(id);
}

void ScreenLinksTabModel::back() {
    if (ArticleManagementController* amc = controller())
        amc->selectScreenCategory(std::nullopt);
}

// A QCoro task starts at once and runs on after its returned object is dropped, so this returns to
// QML at the first wait. The other actions that start a coroutine rely on the same.
void ScreenLinksTabModel::newCategory() {
    openNewCategoryDialog();
}

void ScreenLinksTabModel::move(const QString& id, bool earlier) {
    ArticleManagementController* amc = controller();
    if (amc && mayWrite())
        amc->reorderScreenCategoryTab(id, earlier);
}

void ScreenLinksTabModel::chooseColor(const QString& id) {
    openColorDialog(id);
}

// The "hoofdtab" choice carries an empty value. It must become "no parent" here, as an optional
// holding an empty text would count as a parent with an empty id.
void ScreenLinksTabModel::setParent(const QString& id, const QString& parentId) {
    changeParent(id, parentId.isEmpty() ? std::nullopt : std::optional<QString>(parentId));
}

void ScreenLinksTabModel::deactivate(const QString& id) {
    confirmDeactivate(id);
}

// An empty id, as from a choice without a selection, leaves the remembered group as it was.
void ScreenLinksTabModel::chooseRevenueGroup(const QString& id) {
    if (id.isEmpty())
        return;
    _rememberedGroup = id;
    Q_EMIT changed();
}

// The dialog model is owned by this coroutine's frame and the dialog gets only a QPointer to it,
// so the frame has to last until the dialog is done. Nothing after the wait uses the tab, hence no
// check on it.
QCoro::Task<void> ScreenLinksTabModel::openNewCategoryDialog() {
    if (!controller() || !mayWrite())
        co_return;
    auto model = std::make_unique<ScreenCategoryCreateDialogModel>(
        ArticleDialogEnvironment{controller(), _context, _host});
    auto running = runArticleDialog(_host, QStringLiteral("ScreenCategoryCreateDialog.qml"),
                                    QPointer<ArticleDialogModel>(model.get()));
    co_await running;
}

QCoro::Task<void> ScreenLinksTabModel::openColorDialog(QString idArgument) {
    const QString id = idArgument;
    const QPointer<ScreenLinksTabModel> self(this);
    ArticleManagementController* amc = controller();
    if (!amc || !mayWrite())
        co_return;
    // Stays empty when the category has no colour or is no longer in the list; the picker then
    // opens without a current colour.
    std::optional<qint64> current;
    for (const AdminScreenCategoryRow& row : amc->state().screenCategories)
        if (row.id == id)
            current = row.tabColorArgb;
    auto asking = showVenquilColorPalettePickerDialog(
        _host,
        QStringLiteral(
            "Kies een vaste kleur uit het palet voor tabs/chips op de kassa. Met \u201CWissen\u201D val "
            "je terug op de standaard themakleur."),
        current, QStringLiteral("Tabkleur kassa"));
    const std::optional<qint64> answer = co_await guard(this, asking);
    // `self` is tested first because controller() reads a member. The controller is looked up
    // again, since the session may have gone while the picker was open.
    if (!self || !answer || !controller())
        co_return;
    // There are three outcomes: no answer has already ended above, the cleared marker stores no
    // colour, and any other value is stored as the new colour.
    auto storing = controller()->updateScreenCategoryTabColor(
        id, *answer == kVenquilColorCleared ? std::nullopt : answer);
    co_await guard(this, storing);
    if (self)
        ArticleDialogEnvironment{controller(), _context, _host}.refreshProductGrid();
}

QCoro::Task<void> ScreenLinksTabModel::confirmDeactivate(QString idArgument) {
    const QString id = idArgument;
    const QPointer<ScreenLinksTabModel> self(this);
    if (!controller() || !mayWrite())
        co_return;
    auto asking = articleConfirmDelete(_host);
    const bool confirmed = co_await guard(this, asking);
    // Both a refusal and a vanished tab or session end here, before anything is deleted.
    if (!confirmed || !self || !controller())
        co_return;
    auto deleting = controller()->softDeleteScreenCategory(id);
    co_await deleting;
}

// No parent makes the category a main tab. The grid refresh waits for the controller's update, so
// it does not run ahead of the change.
QCoro::Task<void> ScreenLinksTabModel::changeParent(QString idArgument,
                                                    std::optional<QString> parentIdArgument) {
    const QString id = idArgument;
    const std::optional<QString> parentId = parentIdArgument;
    const QPointer<ScreenLinksTabModel> self(this);
    if (!controller() || !mayWrite())
        co_return;
    auto storing = controller()->updateScreenCategoryParent(id, parentId);
    co_await guard(this, storing);
    if (self)
        ArticleDialogEnvironment{controller(), _context, _host}.refreshProductGrid();
}

QVariantMap ScreenCategoryCreateDialogModel::view() const {
    return {{QStringLiteral("name"), _name}};
}

// Keys other than "name" are ignored without a signal.
void ScreenCategoryCreateDialogModel::set(const QString& key, const QVariant& value) {
    if (key == QLatin1String("name")) {
        _name = value.toString();
        Q_EMIT changed();
    }
}

void ScreenCategoryCreateDialogModel::save() {
    saving();
}

// Without a controller nothing is created, yet the dialog still closes. The model lives in the
// frame of openNewCategoryDialog() and may be gone after the wait, so finish() is called only
// while `self` holds.
QCoro::Task<void> ScreenCategoryCreateDialogModel::saving() {
    const QPointer<ScreenCategoryCreateDialogModel> self(this);
    ArticleManagementController* amc = _env.controller;
    if (amc) {
        auto creating = amc->createScreenCategory(_name);
        co_await guard(this, creating);
    }
    if (self)
        finish();
}

} // namespace venquil
