/*
 * Feeds the kiosk tab from the article management controller's state and turns its taps into
 * controller calls. The lists are rebuilt on each read, so the controller's stateChanged, passed
 * on as changed, is what refreshes the page. Changes pass mayChange first and then run as an
 * unawaited controller call, or through a dialog whose model calls the controller from its own
 * saving(). A coroutine that touches its object after a wait holds a QPointer to it and tests that
 * on resuming.
 */
#include "app/backoffice/products/screens/kiosk/kiosk_screen_tab_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/article_management_controller.h"
#include "app/backoffice/products/screens/article_management_rules.h"
#include "app/backoffice/products/screens/article_product_dialog_model.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "services/backoffice/article_management_service.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/runtime/task_outcome.h"

#include <algorithm>

namespace venquil {

// Searches the linked rows once for each active product. With A and C active, B inactive and C
// already linked, only A is offered.
std::vector<std::pair<QString, QString>>
kioskLinkCandidates(const std::vector<AdminProductRow>& products,
                    const std::vector<AdminKioskLinkedProductRow>& linked) {
    std::vector<std::pair<QString, QString>> out;
    for (const AdminProductRow& product : products) {
        if (!product.isActive)
            continue;
        // Compares with productId, because the id of a linked row names the link itself and would
        // never match an article.
        const bool isLinked =
            std::any_of(linked.begin(), linked.end(),
                        [&](const AdminKioskLinkedProductRow& l) { return l.productId == product.id; });
        // The id goes first and the name second; the link dialog hands the chosen id back, not the
        // name.
        if (!isLinked)
            out.emplace_back(product.id, product.name);
    }
    return out;
}

QString kioskProductCountText(qint64 count) {
    return QString::number(count) + QStringLiteral(" artikel(en)");
}

KioskScreenTabModel::KioskScreenTabModel(QObject* parent) : QObject(parent) {}

// Moves the stateChanged subscription from the old controller to the new one. Setting the same
// context again does nothing, so the page is not redrawn needlessly.
void KioskScreenTabModel::setContext(VenquilBackofficeContext* context) {
    if (context == _context)
        return;
    // Must come before the new connection, or the earlier controller would go on redrawing this
    // tab. On the first call the connection is still empty and disconnect just returns false.
    QObject::disconnect(_watching);
    _context = context;
    // controller() looks through the _context assigned just above, so this order matters. Without
    // a session it returns null and nothing is connected.
    if (ArticleManagementController* amc = controller())
        _watching =
            connect(amc, &ArticleManagementController::stateChanged, this, &KioskScreenTabModel::changed);
    Q_EMIT contextChanged();
    // All lists and texts are derived from the context, so they have to be read again as well.
    Q_EMIT changed();
}

void KioskScreenTabModel::setDialogHost(QQuickItem* host) {
    if (host == _host)
        return;
    _host = host;
    Q_EMIT contextChanged();
}

// Looked up anew on each call and not kept, so callers test for null each time. The context is
// held by a QPointer and reads as null once it has been deleted.
ArticleManagementController* KioskScreenTabModel::controller() const {
    PosShellSession* shell = _context ? _context->session() : nullptr;
    return shell ? &shell->articleManagementController() : nullptr;
}

// The controller in it is the one of this moment and may be null, which is why the dialogs'
// saving() tests it before use.
ArticleDialogEnvironment KioskScreenTabModel::environment() const {
    return ArticleDialogEnvironment{controller(), _context, _host};
}

bool KioskScreenTabModel::mayChange() const {
    PosShellSession* shell = _context ? _context->session() : nullptr;
    if (!shell)
        return false;
    // A missing guard counts as no authority: the change is refused with the notice. A missing
    // session, above, is refused without one.
    const auto& guard = shell->dependencies().masterdataGuard;
    if (guard && guard->canWrite())
        return true;
    // _context cannot be null here, since the session was reached through it.
    _context->showSnack(QString::fromUtf8(ArticleManagementService::kAuthorityMessage), 4000);
    return false;
}

QVariantList KioskScreenTabModel::categories() const {
    const ArticleManagementController* amc = controller();
    if (!amc)
        return {};
    const ArticleManagementState& state = amc->state();
    QVariantList out;
    const int count = int(state.kioskCategories.size());
    for (int i = 0; i < count; ++i) {
        const AdminKioskCategoryRow& row = state.kioskCategories[std::size_t(i)];
        // canUp and canDown follow from the position alone: of three rows the first has only
        // canDown and the last only canUp, while a single row has neither. Without a selection the
        // empty optional equals no id, so no row is marked selected.
        out.append(QVariantMap{{QStringLiteral("id"), row.id},
                               {QStringLiteral("name"), row.name},
                               {QStringLiteral("countText"), kioskProductCountText(row.productCount)},
                               {QStringLiteral("imageUrl"), row.imageUrl.value_or(QString())},
                               {QStringLiteral("selected"), state.selectedKioskCategoryId == row.id},
                               {QStringLiteral("canUp"), i > 0},
                               {QStringLiteral("canDown"), i < count - 1}});
    }
    return out;
}

QString KioskScreenTabModel::listEmptyText() const {
    return QStringLiteral("Nog geen kiosk categorieën. Tik op \"Nieuwe categorie\".");
}

bool KioskScreenTabModel::hasSelection() const {
    const ArticleManagementController* amc = controller();
    return amc && amc->state().selectedKioskCategoryId.has_value();
}

QString KioskScreenTabModel::panelTitle() const {
    return hasSelection() ? QStringLiteral("Gekoppelde artikelen")
                          : QStringLiteral("Selecteer een categorie");
}

QString KioskScreenTabModel::panelText() const {
    if (!hasSelection())
        return QStringLiteral("Selecteer een categorie links om artikelen te beheren.");
    // controller() needs no null test here: hasSelection() is true only when there is a
    // controller.
    if (controller()->state().linkedKioskProducts.empty())
        return QStringLiteral("Geen artikelen gekoppeld. Gebruik \"Artikel koppelen\".");
    return QString();
}

QVariantList KioskScreenTabModel::lines() const {
    const ArticleManagementController* amc = controller();
    if (!amc || !hasSelection())
        return {};
    const std::vector<AdminKioskLinkedProductRow>& linked = amc->state().linkedKioskProducts;
    QVariantList out;
    const int count = int(linked.size());
    for (int i = 0; i < count; ++i) {
        const AdminKioskLinkedProductRow& row = linked[std::size_t(i)];
        // An address of spaces only counts as none. Kept apart from imageSource, so the page can
        // tell an article without an address from one whose address is not loaded.
        const bool hasAddress = row.imageUrl && !row.imageUrl->trimmed().isEmpty();
        // id is the link's and is what moveLine and unlink expect; productId is the article's. A
        // missing price gives an empty text and not a zero amount.
        out.append(QVariantMap{
            {QStringLiteral("id"), row.id},
            {QStringLiteral("productId"), row.productId},
            {QStringLiteral("name"), row.name},
            {QStringLiteral("dimmed"), row.isInactive},
            {QStringLiteral("priceText"), row.priceCents ? articleEuroText(*row.priceCents) : QString()},
            // Only an http or https address is loaded; any other shows the broken image.
            {QStringLiteral("imageSource"), productImagePreviewUrl(row.imageUrl)},
            {QStringLiteral("hasImageAddress"), hasAddress},
            {QStringLiteral("canUp"), i > 0},
            {QStringLiteral("canDown"), i < count - 1}});
    }
    return out;
}

// Choosing a category changes no master data, so mayChange is not asked and it works on any
// register. The panel follows when the controller reports its new state.
void KioskScreenTabModel::select(const QString& categoryId) {
    if (ArticleManagementController* amc = controller())
        runUnawaited<void>(amc->selectKioskCategory(categoryId), {});
}

void KioskScreenTabModel::primary() {
    if (hasSelection())
        linkArticle();
    else
        newCategory();
}

// QCoro tasks start at once and run on after the returned task is dropped, so a plain invokable
// can start a dialog and return.
void KioskScreenTabModel::newCategory() {
    openNewCategoryDialog();
}

void KioskScreenTabModel::linkArticle() {
    openLinkDialog();
}

void KioskScreenTabModel::editImage(const QString& categoryId) {
    openImageDialog(categoryId);
}

void KioskScreenTabModel::moveCategory(const QString& categoryId, bool up) {
    ArticleManagementController* amc = controller();
    if (amc && mayChange())
        runUnawaited<void>(amc->moveKioskCategoryOrder(categoryId, up), {});
}

void KioskScreenTabModel::deleteCategory(const QString& categoryId) {
    confirmAndDelete(categoryId);
}

void KioskScreenTabModel::moveLine(const QString& linkId, bool up) {
    ArticleManagementController* amc = controller();
    if (amc && mayChange())
        runUnawaited<void>(amc->moveKioskProductOrder(linkId, up), {});
}

// Expects the id field of lines(), not productId; the article itself stays and only its link goes.
void KioskScreenTabModel::unlink(const QString& linkId) {
    ArticleManagementController* amc = controller();
    if (amc && mayChange())
        runUnawaited<void>(amc->removeProductFromKioskCategory(linkId), {});
}

QCoro::Task<void> KioskScreenTabModel::openNewCategoryDialog() {
    if (!controller() || !mayChange())
        co_return;
    // The coroutine frame owns the model, so it lives until the dialog's task has ended; the
    // runner gets no more than a QPointer to it.
    auto model = std::make_unique<KioskCategoryDialogModel>(environment());
    auto running = runArticleDialog(_host, QStringLiteral("KioskCategoryDialog.qml"),
                                    QPointer<ArticleDialogModel>(model.get()));
    co_await running;
}

QCoro::Task<void> KioskScreenTabModel::openImageDialog(QString categoryIdArgument) {
    const QString categoryId = categoryIdArgument;
    ArticleManagementController* amc = controller();
    if (!amc || !mayChange())
        co_return;
    QString address;
    // An id that is no longer in the state leaves the address empty, and the dialog then opens
    // with a blank field.
    for (const AdminKioskCategoryRow& row : amc->state().kioskCategories)
        if (row.id == categoryId)
            address = row.imageUrl.value_or(QString());
    auto model = std::make_unique<KioskImageDialogModel>(environment(), categoryId, address);
    auto running = runArticleDialog(_host, QStringLiteral("KioskImageDialog.qml"),
                                    QPointer<ArticleDialogModel>(model.get()));
    co_await running;
}

QCoro::Task<void> KioskScreenTabModel::openLinkDialog() {
    ArticleManagementController* amc = controller();
    if (!amc || !mayChange())
        co_return;
    // This reference is used only up to the first wait. The category id and the candidates are
    // copied into the dialog model, so selecting another category later does not redirect the
    // link.
    const ArticleManagementState& state = amc->state();
    if (!state.selectedKioskCategoryId)
        co_return;
    std::vector<std::pair<QString, QString>> candidates =
        kioskLinkCandidates(state.products, state.linkedKioskProducts);
    // With nothing to choose the dialog could never be completed, so a notice takes its place.
    if (candidates.empty()) {
        if (_context)
            _context->showSnack(QString::fromUtf8(kKioskNoArticlesToLink), 4000);
        co_return;
    }
    auto model = std::make_unique<KioskLinkDialogModel>(environment(), *state.selectedKioskCategoryId,
                                                        std::move(candidates));
    auto running = runArticleDialog(_host, QStringLiteral("KioskLinkDialog.qml"),
                                    QPointer<ArticleDialogModel>(model.get()));
    co_await running;
}

QCoro::Task<void> KioskScreenTabModel::confirmAndDelete(QString categoryIdArgument) {
    const QString categoryId = categoryIdArgument;
    const QPointer<KioskScreenTabModel> self(this);
    if (!controller() || !mayChange())
        co_return;
    auto asking = articleConfirmDelete(_host);
    const bool confirmed = co_await guard(this, asking);
    // The question stays open for as long as the user takes, and the tab or the session may be
    // gone by then. self is tested before controller(), which would otherwise run on a deleted
    // object.
    if (!confirmed || !self || !controller())
        co_return;
    // Fetched again after the wait instead of reusing a pointer from before it, since the session
    // may have changed in between.
    auto deleting = controller()->deleteKioskCategory(categoryId);
    co_await deleting;
}

// --- dialogs ---

QVariantMap KioskCategoryDialogModel::view() const {
    return {{QStringLiteral("name"), _name}};
}

void KioskCategoryDialogModel::set(const QString& key, const QVariant& value) {
    // A key this dialog does not know is ignored and emits nothing.
    if (key != QLatin1String("name"))
        return;
    _name = value.toString();
    Q_EMIT changed();
}

void KioskCategoryDialogModel::save() {
    saving();
}

QCoro::Task<void> KioskCategoryDialogModel::saving() {
    const QPointer<KioskCategoryDialogModel> self(this);
    if (!_env.controller)
        co_return;
    // The controller shows a refusal ("Naam is verplicht.") as the page's error.
    auto creating = _env.controller->createKioskCategory(_name);
    co_await guard(this, creating);
    // The user may have closed the dialog during the wait. self has to be tested first, because
    // isFinished() is a call on this object, and finish() is skipped when the dialog has already
    // ended.
    if (self && !isFinished())
        finish();
}

KioskImageDialogModel::KioskImageDialogModel(ArticleDialogEnvironment environment, QString categoryId,
                                             QString address, QObject* parent)
    : ArticleDialogModel(std::move(environment), parent), _categoryId(std::move(categoryId)),
      _address(std::move(address)) {}

QVariantMap KioskImageDialogModel::view() const {
    return {{QStringLiteral("address"), _address}};
}

void KioskImageDialogModel::set(const QString& key, const QVariant& value) {
    if (key != QLatin1String("address"))
        return;
    _address = value.toString();
    Q_EMIT changed();
}

void KioskImageDialogModel::save() {
    saving();
}

QCoro::Task<void> KioskImageDialogModel::saving() {
    const QPointer<KioskImageDialogModel> self(this);
    if (!_env.controller)
        co_return;
    const QString trimmed = _address.trimmed();
    // Clearing the image is told by nullopt, not by an empty text: an input of three spaces is
    // trimmed to nothing and so removes the address.
    auto updating = _env.controller->updateKioskCategoryImageUrl(
        _categoryId, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    co_await guard(this, updating);
    if (self && !isFinished())
        finish();
}

KioskLinkDialogModel::KioskLinkDialogModel(ArticleDialogEnvironment environment, QString categoryId,
                                           std::vector<std::pair<QString, QString>> candidates,
                                           QObject* parent)
    : ArticleDialogModel(std::move(environment), parent), _categoryId(std::move(categoryId)),
      _candidates(std::move(candidates)) {}

// canLink depends on _chosen alone, which set() fills only with the id of a listed candidate.
QVariantMap KioskLinkDialogModel::view() const {
    return {{QStringLiteral("choices"), articleChoiceList(_candidates)},
            {QStringLiteral("chosenIndex"), articleChoiceIndex(_candidates, _chosen)},
            {QStringLiteral("canLink"), !_chosen.isEmpty()}};
}

void KioskLinkDialogModel::set(const QString& key, const QVariant& value) {
    // A negative index means the id is not among the candidates; the earlier choice then stays as
    // it was.
    if (key != QLatin1String("product") || articleChoiceIndex(_candidates, value.toString()) < 0)
        return;
    _chosen = value.toString();
    Q_EMIT changed();
}

void KioskLinkDialogModel::save() {
    saving();
}

QCoro::Task<void> KioskLinkDialogModel::saving() {
    const QPointer<KioskLinkDialogModel> self(this);
    // Repeats the canLink rule, because save() can be invoked whatever the state of the button.
    if (!_env.controller || _chosen.isEmpty())
        co_return;
    // The controller shows a failure as the page's error.
    auto linking = _env.controller->addProductToKioskCategory(_categoryId, _chosen);
    co_await guard(this, linking);
    if (self && !isFinished())
        finish();
}

} // namespace venquil
