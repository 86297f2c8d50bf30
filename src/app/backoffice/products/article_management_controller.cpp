/*
 * Turns requests from the article page into service coroutines and folds their results into one
 * state value that is replaced whole and announced by signal. Changes go through a common busy
 * wrapper: mark saving, await the service call, then either show an error text or run a follow-up
 * such as a reload, and finally clear the mark. Reads copy the current state, alter the copy and
 * publish it, so the copy has to be taken after the last await or changes made meanwhile would be
 * lost. Overlapping loads are ordered by two counters, and a weak pointer to the controller is
 * checked after awaits before members are touched again.
 */
#include "app/backoffice/products/article_management_controller.h"
#include "core/runtime/owner_guard.h"

#include "core/database/sql/sql_error.h"
#include "core/use_cases/article_management/product_save_plan.h"
#include "services/backoffice/article_management_service.h"
#include "services/runtime/task_outcome.h"

#include "core/diagnostics/pilot_diag.h"

#include <QPointer>

#include <algorithm>

namespace venquil {

namespace article_management_controller_detail {

// Removes the prefix once, and only at the very start: "Exception: Naam ontbreekt" becomes "Naam
// ontbreekt", while a text with the prefix further on comes back unchanged.
QString stripException(QString text) {
    const QString prefix = QStringLiteral("Exception: ");
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return text;
}

// Names the tabs whose search text goes to the database. snapshotFlags() uses it to pick the text
// and setSearchQueryForCurrentTab() to decide on a reload, so both follow a change made here.
bool productsTab(ArticleManagementTab tab) {
    return tab == ArticleManagementTab::artikelen || tab == ArticleManagementTab::statiegeld;
}

} // namespace article_management_controller_detail

namespace amc = article_management_controller_detail;

ArticleManagementController::ArticleManagementController(ArticleManagementService& service, QObject* parent)
    : QObject(parent), _service(service) {
    ArticleManagementService* s = &service;
    // The lambda holds the service pointer and not the controller, because load() keeps its own
    // copy of the loader in its coroutine frame.
    _snapshotLoader = [s](ArticleSnapshotFlags flags) { return s->loadSnapshot(flags); };
}

QString ArticleManagementController::failureText(const std::exception_ptr& error, const QString& fallback,
                                                 bool anyException) {
    // Rethrowing a null exception_ptr is undefined behaviour, so an absent error has to leave with
    // the fallback before the try.
    if (!error)
        return fallback;
    // Rethrowing lets the handlers sort the failure by type. The first matching handler wins, so
    // the specific types stand before std::exception. With `anyException` false, a refusal and a
    // busy database still give their own text; a plain std::exception gives the fallback.
    try {
        std::rethrow_exception(error);
    } catch (const ArticleEditError& refused) {
        return amc::stripException(refused.message());
    } catch (const sql::SqlError& failed) {
        // A database held by another connection says what to do; other database failures get the fallback.
        if (failed.isBusy())
            return QString::fromUtf8(failed.what());
        return anyException ? amc::stripException(QString::fromUtf8(failed.what())) : fallback;
    } catch (const std::exception& other) {
        return anyException ? amc::stripException(QString::fromUtf8(other.what())) : fallback;
    } catch (...) {
        return fallback;
    }
}

// The new state is stored before the signal goes out, so a directly connected slot that calls
// state() already reads it. Every change to the state in these methods ends here.
void ArticleManagementController::publish(ArticleManagementState state) {
    _state = std::move(state);
    Q_EMIT stateChanged();
}

// Clears the previous error together with setting the saving mark, in one signal, so an old
// message does not stay on screen during a new operation.
void ArticleManagementController::beginBusy() {
    ArticleManagementState next = _state;
    next.isSaving = true;
    next.errorMessage.reset();
    publish(std::move(next));
}

// Without a text the present error message is kept on purpose: when the save succeeded but the
// reload after it failed, load() has already written its message, and ending the operation must
// not wipe it.
void ArticleManagementController::endBusy(std::optional<QString> error) {
    ArticleManagementState next = _state;
    next.isSaving = false;
    if (error)
        next.errorMessage = std::move(error);
    publish(std::move(next));
}

ArticleSnapshotFlags ArticleManagementController::snapshotFlags() const {
    ArticleSnapshotFlags flags;
    flags.includeInactiveGroups = _state.showInactiveFor(ArticleManagementTab::groepen);
    flags.includeInactiveModifiers = _state.showInactiveFor(ArticleManagementTab::condimenten);
    flags.includeInactiveProducts = _state.showInactiveFor(ArticleManagementTab::artikelen);
    flags.includeInactivePrompts = _state.showInactiveFor(ArticleManagementTab::popupOpties);
    flags.includeInactiveScreenCategories = _state.showInactiveFor(ArticleManagementTab::schermkoppeling);
    flags.includeInactiveTaxes = _state.showInactiveFor(ArticleManagementTab::btw);
    // Tabs that don't search the database fall back to the Artikelen text. With the btw tab active
    // and "cola" typed earlier under Artikelen, a load still asks for "cola", so the product list
    // keeps matching its own search field.
    flags.productSearch = _state.searchQueryFor(
        amc::productsTab(_state.activeTab) ? _state.activeTab : ArticleManagementTab::artikelen);
    return flags;
}

// Reads the snapshot, the products of the selected screen category, the kiosk categories and the
// products of the selected kiosk category, one after the other, and publishes them together. The
// first failure skips the remaining reads and leaves the lists in the state as they were. Read
// failures end up in the error message and are not thrown, so callers may drop the task.
QCoro::Task<void> ArticleManagementController::load(bool showLoadingIndicator) {
    const QPointer<ArticleManagementController> self(this);
    // The number is taken before the first await, so it records the order in which loads started,
    // whatever the order in which they finish.
    const quint64 generation = ++_loadsStarted;
    {
        ArticleManagementState next = _state;
        if (showLoadingIndicator)
            next.isLoading = true;
        next.errorMessage.reset();
        publish(std::move(next));
    }
    // Flags and selections are captured before any await, so all reads of this load answer the
    // same question even when the user switches tab or category meanwhile.
    const ArticleSnapshotFlags flags = snapshotFlags();
    const std::optional<QString> screenCategory = _state.selectedScreenCategoryId;
    const std::optional<QString> kioskCategory = _state.selectedKioskCategoryId;
    ArticleManagementService* service = &_service;
    // A local copy keeps the callable alive while its coroutine runs, even if setSnapshotLoader()
    // replaces the member in the meantime.
    SnapshotLoader loader = _snapshotLoader;

    bool failed = false;
    // asOutcome makes a failure a value to test instead of an exception, so the code below can
    // still clear the loading mark and set the error text.
    auto loading = asOutcome([&] { return loader(flags); });
    TaskOutcome<ArticleManagementSnapshot> snapshot = co_await guard(this, loading);
    // The service may be gone with the controller: nothing more is read then.
    if (!self)
        co_return;
    failed = !snapshot;
    std::optional<std::vector<AdminScreenLinkedProductRow>> linkedScreen;
    std::vector<AdminKioskCategoryRow> kioskCategories;
    std::optional<std::vector<AdminKioskLinkedProductRow>> linkedKiosk;
    // The linked rows are optional so that "not read because nothing is selected" stays distinct
    // from "read and empty"; only the second replaces the list in the state.
    if (!failed && screenCategory) {
        auto reading = asOutcome(service->loadLinkedProductsForCategory(*screenCategory));
        TaskOutcome<std::vector<AdminScreenLinkedProductRow>> rows = co_await guard(this, reading);
        if (!self)
            co_return;
        failed = !rows;
        if (rows)
            linkedScreen = std::move(rows).value();
    }
    if (!failed) {
        auto reading = asOutcome(service->loadKioskCategories());
        TaskOutcome<std::vector<AdminKioskCategoryRow>> rows = co_await guard(this, reading);
        if (!self)
            co_return;
        failed = !rows;
        if (rows)
            kioskCategories = std::move(rows).value();
    }
    if (!failed && kioskCategory) {
        auto reading = asOutcome(service->loadKioskLinkedProducts(*kioskCategory));
        TaskOutcome<std::vector<AdminKioskLinkedProductRow>> rows = co_await guard(this, reading);
        if (!self)
            co_return;
        failed = !rows;
        if (rows)
            linkedKiosk = std::move(rows).value();
    }
    // Example: loads 1 and 2 are running and 2 finishes first, setting _loadApplied to 2. When 1
    // arrives, 1 <= 2 holds and its older data is dropped. Had 1 finished first, both would have
    // been applied in turn. The loading mark needs no care here, as the later load has cleared it.
    if (generation <= _loadApplied)
        co_return; // a load started later has written already
    // A failed load claims its number too, so an older load that succeeds afterwards does not
    // replace the newer error.
    _loadApplied = generation;
    // A fresh copy of the state, taken after the last await: tab, filters, search texts and
    // selections changed during the reads are kept.
    ArticleManagementState next = _state;
    next.isLoading = false;
    if (failed) {
        next.errorMessage = QString::fromUtf8(kLoadFailed);
        publish(std::move(next));
        co_return;
    }
    // Assigning through the base class replaces only the snapshot part of the state; the page's
    // own fields, such as the active tab and the selections, stay as they are.
    static_cast<ArticleManagementSnapshot&>(next) = std::move(snapshot).value();
    if (linkedScreen)
        next.linkedScreenProducts = std::move(*linkedScreen);
    next.kioskCategories = std::move(kioskCategories);
    if (linkedKiosk)
        next.linkedKioskProducts = std::move(*linkedKiosk);
    publish(std::move(next));
}

void ArticleManagementController::selectTab(ArticleManagementTab tab) {
    ArticleManagementState next = _state;
    next.activeTab = tab;
    publish(std::move(next));
}

// The filter must be published before the load, because load() derives its flags from the stored
// state. The returned task is dropped: a QCoro task starts running when it is called and does not
// need an await to finish.
void ArticleManagementController::setActiveFilterForCurrentTab(ArticleActiveFilter filter) {
    ArticleManagementState next = _state;
    next.activeFilterByTab[next.activeTab] = filter;
    publish(std::move(next));
    load(true);
}

void ArticleManagementController::setSearchQueryForCurrentTab(const QString& text) {
    ArticleManagementState next = _state;
    // Compared before the new text is stored, since afterwards old and new would be equal.
    // Surrounding blanks don't count: going from "cola" to "cola " updates the field but starts no
    // reload, while "cola" to "cola z" does.
    const bool searchesDatabase =
        amc::productsTab(next.activeTab) && next.searchQueryFor(next.activeTab).trimmed() != text.trimmed();
    next.searchQueryByTab[next.activeTab] = text;
    publish(std::move(next));
    if (searchesDatabase)
        load(false);
}

// Publishes the new selection with an empty list first, so the rows of the previous category are
// not shown under the new one while the read runs. No category means deselecting: the list stays
// empty and the service is not asked. A failed read goes to the awaiting caller.
QCoro::Task<void>
ArticleManagementController::selectScreenCategory(std::optional<QString> categoryIdArgument) {
    const std::optional<QString> categoryId = categoryIdArgument;
    const QPointer<ArticleManagementController> self(this);
    ArticleManagementState next = _state;
    next.selectedScreenCategoryId = categoryId;
    next.linkedScreenProducts.clear();
    publish(std::move(next));
    if (!categoryId)
        co_return;
    auto reading = _service.loadLinkedProductsForCategory(*categoryId);
    std::vector<AdminScreenLinkedProductRow> rows = co_await guard(this, reading);
    if (!self)
        co_return;
    ArticleManagementState loaded = _state;
    loaded.linkedScreenProducts = std::move(rows);
    publish(std::move(loaded));
}

// Selection and emptied list are published before the read, as for screen categories;
// showKioskLinkedProducts() then fills the list.
QCoro::Task<void> ArticleManagementController::selectKioskCategory(QString kioskCategoryIdArgument) {
    const QString id = kioskCategoryIdArgument;
    const QPointer<ArticleManagementController> self(this);
    ArticleManagementState next = _state;
    next.selectedKioskCategoryId = id;
    next.linkedKioskProducts.clear();
    publish(std::move(next));
    auto showing = showKioskLinkedProducts(id);
    co_await showing;
}

// Changes only the rows, not the selection, so it can also serve after an edit to a category. A
// failed read is thrown before anything is published and leaves the present rows.
QCoro::Task<void> ArticleManagementController::showKioskLinkedProducts(QString kioskCategoryIdArgument) {
    const QString id = kioskCategoryIdArgument;
    const QPointer<ArticleManagementController> self(this);
    auto reading = _service.loadKioskLinkedProducts(id);
    std::vector<AdminKioskLinkedProductRow> rows = co_await guard(this, reading);
    if (!self)
        co_return;
    ArticleManagementState next = _state;
    next.linkedKioskProducts = std::move(rows);
    publish(std::move(next));
}

// The lighter alternative to load() for kiosk edits: it reads the categories and the selected
// category's products and publishes both at once. Unlike load() it lets a failed read out as an
// exception, with the old lists still in the state; run as the follow-up of a busy call, that
// exception is logged.
QCoro::Task<void> ArticleManagementController::refreshKioskCategories() {
    const QPointer<ArticleManagementController> self(this);
    _service.meldKioskCategorieenAanPortal();
    auto reading = _service.loadKioskCategories();
    std::vector<AdminKioskCategoryRow> categories = co_await guard(this, reading);
    if (!self)
        co_return;
    std::optional<std::vector<AdminKioskLinkedProductRow>> linked;
    // The selection is looked up after the first await, so a category chosen while the list was
    // being read is the one whose products are fetched.
    if (const std::optional<QString> selected = _state.selectedKioskCategoryId) {
        auto linking = _service.loadKioskLinkedProducts(*selected);
        linked = co_await guard(this, linking);
        if (!self)
            co_return;
    }
    ArticleManagementState next = _state;
    next.kioskCategories = std::move(categories);
    if (linked)
        next.linkedKioskProducts = std::move(*linked);
    publish(std::move(next));
}

// Runs `call` and, only when it succeeded, `after`, both inside one saving period. The returned
// outcome tells of `call` alone: a failed follow-up is logged and still counts as success, because
// the change itself has been stored.
template <typename Call, typename After>
QCoro::Task<ArticleManagementController::BusyOutcome>
ArticleManagementController::busy(Call callArgument, After afterArgument, QString fallbackArgument,
                                  bool exceptionText, bool anyException) {
    Call call = callArgument;
    After after = afterArgument;
    const QString fallback = fallbackArgument;
    const QPointer<ArticleManagementController> self(this);
    beginBusy();
    auto running = asOutcome(call);
    const auto outcome = co_await guard(this, running);
    if (!self)
        co_return BusyOutcome{outcome.error()};
    if (!outcome) {
        // `exceptionText` decides whether the failure may speak for itself. When false, the error
        // line gets the fixed fallback even for a refusal with its own message; when true,
        // failureText() chooses, and `anyException` widens that choice.
        endBusy(exceptionText ? failureText(outcome.error(), fallback, anyException) : fallback);
        co_return BusyOutcome{outcome.error()};
    }
    // A failing follow-up reload reports itself ("Artikelbeheer laden mislukt.").
    auto following = asOutcome(after);
    const TaskOutcome<void> followed = co_await guard(this, following);
    if (!followed)
        vlog(QStringLiteral("[artikelbeheer] vervolgstap mislukt: ") + followed.errorMessage());
    if (self)
        endBusy();
    co_return BusyOutcome{};
}

// Returns the service's result, or nothing when the save failed; a failing reload afterwards does
// not take the result away. The error line gets the fixed text while `refusal` gets the specific
// one, so `refusal` has to stay valid until the task has finished.
QCoro::Task<std::optional<QString>> ArticleManagementController::saveProduct(ProductEditInput inputArgument,
                                                                             QString* refusal) {
    const ProductEditInput input = inputArgument;
    const QString fallback = QStringLiteral("Opslaan van artikel mislukt.");
    // Lives in this coroutine's frame and is filled by reference from the lambda, which works
    // because the busy call is awaited before the frame ends.
    std::optional<QString> saved;
    auto running = busy(
        [this, input, &saved]() -> QCoro::Task<void> {
            auto saving = _service.saveProduct(input);
            saved = co_await guard(this, saving);
        },
        afterCall(AfterCall::reload), fallback, false);
    const BusyOutcome outcome = co_await guard(this, running);
    if (outcome.failure && refusal)
        *refusal = failureText(outcome.failure, fallback);
    co_return outcome.failure ? std::nullopt : saved;
}

// Returns a function and not a running task, since the follow-up may only start once the service
// call has succeeded; calling load() here would start it at once.
std::function<QCoro::Task<void>()> ArticleManagementController::afterCall(AfterCall after) {
    switch (after) {
    case AfterCall::reload:
        return [this] { return load(true); };
    case AfterCall::quietReload:
        return [this] { return load(false); };
    case AfterCall::refreshKiosk:
        return [this] { return refreshKioskCategories(); };
    case AfterCall::nothing:
        break;
    }
    return []() -> QCoro::Task<void> { co_return; };
}

// Wraps one service call in busy(). Without `passOn` the caller sees a normal completion even on
// failure, and only the state's error message tells. With it the throw comes after busy() has
// ended, so the saving mark is already cleared when the caller catches.
template <typename ServiceCall>
QCoro::Task<void> ArticleManagementController::runCall(ServiceCall callArgument, AfterCall after,
                                                       QString fallbackArgument, bool exceptionText,
                                                       bool passOn) {
    const ServiceCall call = callArgument;
    const QString fallback = fallbackArgument;
    ArticleManagementService* service = &_service;
    auto running = busy(
        [=, this]() -> QCoro::Task<void> {
            auto calling = call(*service);
            co_await guard(this, calling);
        },
        afterCall(after), fallback, exceptionText);
    const BusyOutcome outcome = co_await guard(this, running);
    if (passOn && outcome.failure)
        throw ArticleEditError(failureText(outcome.failure, fallback));
}

// The calls below are no coroutines: each hands its arguments by value to the one that runs it.
using AmsCall = ArticleManagementService;

QCoro::Task<void> ArticleManagementController::softDeleteProduct(QString id) {
    return runCall([id](AmsCall& s) { return s.softDeleteProduct(id); }, AfterCall::reload,
                   QStringLiteral("Verwijderen van artikel mislukt."), false);
}

// `afterSaved` runs inside the busy call and not as its follow-up, so its failure counts as a
// failure of the whole operation: the group error text is shown and the reload is skipped. An
// empty function is allowed and means the group alone.
QCoro::Task<void>
ArticleManagementController::saveGroup(GroupEditInput inputArgument,
                                       std::function<QCoro::Task<void>()> afterSavedArgument) {
    const GroupEditInput input = inputArgument;
    const std::function<QCoro::Task<void>()> afterSaved = afterSavedArgument;
    auto running = busy(
        [=, this]() -> QCoro::Task<void> {
            auto calling = _service.saveGroup(input);
            co_await guard(this, calling);
            if (!afterSaved)
                co_return;
            auto following = afterSaved();
            co_await guard(this, following);
        },
        afterCall(AfterCall::reload), QStringLiteral("Opslaan van groep mislukt."), false);
    co_await running;
}

QCoro::Task<void> ArticleManagementController::softDeleteGroup(QString id) {
    return runCall([id](AmsCall& s) { return s.softDeleteGroup(id); }, AfterCall::reload,
                   QStringLiteral("Verwijderen van groep mislukt."), false);
}

// Passes true for `exceptionText`, so a refusal by the service reaches the error line in its own
// words; failures that are neither a refusal nor a busy database show the fixed text.
QCoro::Task<void> ArticleManagementController::saveTax(TaxEditInput input) {
    return runCall([input](AmsCall& s) { return s.saveTax(input); }, AfterCall::reload,
                   QStringLiteral("Opslaan van BTW-tarief mislukt."), true);
}

QCoro::Task<void> ArticleManagementController::softDeleteTax(QString id) {
    return runCall([id](AmsCall& s) { return s.softDeleteTax(id); }, AfterCall::reload,
                   QStringLiteral("Verwijderen van BTW-tarief mislukt."), false);
}

QCoro::Task<void> ArticleManagementController::saveModifier(ModifierEditInput input) {
    return runCall([input](AmsCall& s) { return s.saveModifier(input); }, AfterCall::reload,
                   QStringLiteral("Opslaan mislukt."), true);
}

QCoro::Task<void> ArticleManagementController::softDeleteModifier(QString id) {
    return runCall([id](AmsCall& s) { return s.softDeleteModifier(id); }, AfterCall::reload,
                   QStringLiteral("Verwijderen mislukt."), false);
}

QCoro::Task<void> ArticleManagementController::savePromptGroup(PromptGroupEditInput input) {
    return runCall([input](AmsCall& s) { return s.savePromptGroup(input); }, AfterCall::reload,
                   QStringLiteral("Opslaan van promptgroep mislukt."), true);
}

// Shows the service's own refusal, unlike the other soft deletes here, which give their fixed text
// for every failure.
QCoro::Task<void> ArticleManagementController::softDeletePromptGroup(QString id) {
    return runCall([id](AmsCall& s) { return s.softDeletePromptGroup(id); }, AfterCall::reload,
                   QStringLiteral("Verwijderen van promptgroep mislukt."), true);
}

QCoro::Task<void> ArticleManagementController::savePromptOption(PromptOptionEditInput input) {
    return runCall([input](AmsCall& s) { return s.savePromptOption(input); }, AfterCall::reload,
                   QStringLiteral("Opslaan van optie mislukt."), true);
}

QCoro::Task<void> ArticleManagementController::softDeletePromptOption(QString id) {
    return runCall([id](AmsCall& s) { return s.softDeletePromptOption(id); }, AfterCall::reload,
                   QStringLiteral("Verwijderen mislukt."), false);
}

QCoro::Task<void> ArticleManagementController::createScreenCategory(QString nameArgument) {
    const QString name = nameArgument;
    // Shared by both lambdas: the call fills it and the follow-up reads it. busy() runs the
    // follow-up only after the call succeeded, so it has been assigned by then.
    std::optional<QString> created;
    auto running = busy(
        [this, name, &created]() -> QCoro::Task<void> {
            auto creating = _service.createScreenCategory(name);
            created = co_await guard(this, creating);
        },
        [this, &created]() -> QCoro::Task<void> {
            // The reload comes first, so the lists are renewed before the new category is
            // selected. load() keeps a read failure to itself, so the selection follows even when
            // the reload failed.
            auto reloading = load(true);
            co_await guard(this, reloading);
            auto selecting = selectScreenCategory(created);
            co_await guard(this, selecting);
        },
        QStringLiteral("Categorie aanmaken mislukt."), true);
    co_await running;
}

// The follow-up reloads and then drops the selection, whichever category it named. The clearing
// comes last because the reload still reads the rows of the selected category and writes them into
// the state.
QCoro::Task<void> ArticleManagementController::softDeleteScreenCategory(QString categoryIdArgument) {
    const QString id = categoryIdArgument;
    auto running = busy([this, id] { return _service.softDeleteScreenCategory(id); },
                        [this]() -> QCoro::Task<void> {
                            auto reloading = load(true);
                            co_await guard(this, reloading);
                            ArticleManagementState next = _state;
                            next.selectedScreenCategoryId.reset();
                            next.linkedScreenProducts.clear();
                            publish(std::move(next));
                        },
                        QStringLiteral("Categorie verwijderen mislukt."), false);
    co_await running;
}

QCoro::Task<void> ArticleManagementController::reorderScreenCategoryTab(QString id, bool towardsStart) {
    return runCall([id, towardsStart](AmsCall& s) { return s.reorderScreenCategoryTabs(id, towardsStart); },
                   AfterCall::reload, QStringLiteral("Categorie-sortering mislukt."), false);
}

QCoro::Task<void> ArticleManagementController::updateScreenCategoryTabColor(QString id,
                                                                            std::optional<qint64> color) {
    return runCall([id, color](AmsCall& s) { return s.updateScreenCategoryTabColor(id, color); },
                   AfterCall::reload, QStringLiteral("Tabkleur opslaan mislukt."), false);
}

QCoro::Task<void>
ArticleManagementController::updateScreenCategoryParent(QString categoryIdArgument,
                                                        std::optional<QString> parentIdArgument) {
    const QString id = categoryIdArgument;
    const std::optional<QString> parentId = parentIdArgument;
    // The one busy call that asks for any exception's text: a std::exception shows its own message
    // here, and "Onbekende fout." remains for what is not derived from it.
    auto running = busy([=, this] { return _service.updateScreenCategoryParent(id, parentId); },
                        afterCall(AfterCall::reload), QStringLiteral("Onbekende fout."), true, true);
    co_await running;
}

// After creation the kiosk lists are refreshed and the new category is selected. A refresh that
// fails throws, so the selection is then skipped, unlike with a screen category, where load() does
// not throw.
QCoro::Task<void> ArticleManagementController::createKioskCategory(QString nameArgument) {
    const QString name = nameArgument;
    std::optional<QString> created;
    auto running = busy(
        [this, name, &created]() -> QCoro::Task<void> {
            auto creating = _service.createKioskCategory(name);
            created = co_await guard(this, creating);
        },
        [this, &created]() -> QCoro::Task<void> {
            auto refreshing = refreshKioskCategories();
            co_await guard(this, refreshing);
            // selectKioskCategory() takes a plain id and has no form for "none", so an absent
            // result must not be dereferenced.
            if (created) {
                auto selecting = selectKioskCategory(*created);
                co_await guard(this, selecting);
            }
        },
        QStringLiteral("Kiosk categorie aanmaken mislukt."), true);
    co_await running;
}

// Refreshes the kiosk lists, then clears the selection and its rows, whichever category was
// selected. If the refresh throws, the clearing does not take place.
QCoro::Task<void> ArticleManagementController::deleteKioskCategory(QString kioskCategoryIdArgument) {
    const QString id = kioskCategoryIdArgument;
    auto running = busy([this, id] { return _service.deleteKioskCategory(id); },
                        [this]() -> QCoro::Task<void> {
                            auto refreshing = refreshKioskCategories();
                            co_await guard(this, refreshing);
                            ArticleManagementState next = _state;
                            next.selectedKioskCategoryId.reset();
                            next.linkedKioskProducts.clear();
                            publish(std::move(next));
                        },
                        QStringLiteral("Kiosk categorie verwijderen mislukt."), false);
    co_await running;
}

QCoro::Task<void> ArticleManagementController::updateKioskCategoryImageUrl(QString id,
                                                                           std::optional<QString> imageUrl) {
    return runCall([id, imageUrl](AmsCall& s) { return s.updateKioskCategoryImageUrl(id, imageUrl); },
                   AfterCall::refreshKiosk, QStringLiteral("Afbeelding bijwerken mislukt."), false);
}

// The follow-up first shows the rows of the category that was added to, then refreshes the list of
// categories. The refresh reads the rows of the selected category again, so when another one is
// selected its rows are what remains.
QCoro::Task<void> ArticleManagementController::addProductToKioskCategory(QString kioskCategoryIdArgument,
                                                                         QString productIdArgument) {
    const QString id = kioskCategoryIdArgument;
    const QString productId = productIdArgument;
    auto running = busy([=, this] { return _service.addProductToKioskCategory(id, productId); },
                        [this, id]() -> QCoro::Task<void> {
                            const QPointer<ArticleManagementController> self(this);
                            auto showing = showKioskLinkedProducts(id);
                            co_await guard(this, showing);
                            if (!self)
                                co_return;
                            auto refreshing = refreshKioskCategories();
                            co_await guard(this, refreshing);
                        },
                        QStringLiteral("Artikel koppelen mislukt."), false);
    co_await running;
}

QCoro::Task<void> ArticleManagementController::removeProductFromKioskCategory(QString linkId) {
    return runCall([linkId](AmsCall& s) { return s.removeProductFromKioskCategory(linkId); },
                   AfterCall::refreshKiosk, QStringLiteral("Artikel ontkoppelen mislukt."), false);
}

// Reloads quietly, without setting the loading mark, and throws a failure to its caller as well. A
// database error other than a busy one gives "Koppelen condiment mislukt." in both places.
QCoro::Task<void> ArticleManagementController::linkModifierProduct(bool isDefault, QString modifier,
                                                                   QString mode, QString parent) {
    return runCall([=](AmsCall& s) { return s.linkModifierProduct(isDefault, modifier, mode, parent); },
                   AfterCall::quietReload, QStringLiteral("Koppelen condiment mislukt."), true, true);
}

QCoro::Task<void> ArticleManagementController::unlinkModifierProduct(QString linkId) {
    return runCall([linkId](AmsCall& s) { return s.unlinkModifierProduct(linkId); }, AfterCall::quietReload,
                   QStringLiteral("Ontkoppelen mislukt."), true, true);
}

QCoro::Task<void> ArticleManagementController::linkPromptGroupToProduct(QString productId, QString groupId) {
    return runCall(
        [productId, groupId](AmsCall& s) { return s.linkPromptGroupToProduct(productId, groupId); },
        AfterCall::quietReload, QStringLiteral("Koppelen promptgroep mislukt."), true, true);
}

QCoro::Task<void> ArticleManagementController::unlinkPromptLink(QString linkId) {
    return runCall([linkId](AmsCall& s) { return s.unlinkPromptLink(linkId); }, AfterCall::quietReload,
                   QStringLiteral("Ontkoppelen mislukt."), true, true);
}

// No reload follows, so the lists in the state keep the values they had until the next load.
QCoro::Task<void> ArticleManagementController::setPromptLinkChannels(QString linkId,
                                                                     SalesChannelSet channels) {
    return runCall([linkId, channels](AmsCall& s) { return s.setPromptLinkChannels(linkId, channels); },
                   AfterCall::nothing, QStringLiteral("Kanalen opslaan mislukt."), true, true);
}

QCoro::Task<void> ArticleManagementController::moveKioskCategoryOrder(QString kioskCategoryIdArgument,
                                                                      bool towardsStart) {
    const QString id = kioskCategoryIdArgument;
    auto moving = _service.moveKioskCategoryOrder(id, towardsStart);
    co_await guard(this, moving);
    auto refreshing = refreshKioskCategories();
    co_await refreshing;
}

// Does nothing without a selected kiosk category. The selection is copied up front, so the move
// and the read after it concern the same category even when the user picks another in between.
QCoro::Task<void> ArticleManagementController::moveKioskProductOrder(QString linkIdArgument,
                                                                     bool towardsStart) {
    const QString linkId = linkIdArgument;
    const std::optional<QString> selected = _state.selectedKioskCategoryId;
    if (!selected)
        co_return;
    const QPointer<ArticleManagementController> self(this);
    auto moving = _service.moveKioskProductOrder(*selected, linkId, towardsStart);
    co_await guard(this, moving);
    if (!self)
        co_return;
    auto showing = showKioskLinkedProducts(*selected);
    co_await showing;
}

// The saving mark stays on over all batches and the final reload. An empty input still passes
// through that reload and returns zero counts. If the controller goes away during a batch, the
// result so far is returned without that batch's records.
QCoro::Task<ImportProductsResult>
ArticleManagementController::importProducts(std::vector<ProductEditInput> inputsArgument,
                                            ImportProgress progressArgument) {
    const std::vector<ProductEditInput> inputs = std::move(inputsArgument);
    const ImportProgress progress = std::move(progressArgument);
    const QPointer<ArticleManagementController> self(this);
    beginBusy();
    ImportProductsResult result;
    const auto fail = [&result](const ProductEditInput& input, const QString& text) {
        result.failures.append(
            input.sourceLine ? QStringLiteral("Rij %1: %2: %3").arg(*input.sourceLine).arg(input.name, text)
                             : input.name + QStringLiteral(": ") + text);
    };
    const int total = static_cast<int>(inputs.size());
    // With 1200 records the batches start at 0, 500 and 1000 and end at 500, 1000 and 1200;
    // std::min keeps the last end within the list. Progress then reports 500, 1000 and 1200 of
    // 1200.
    for (std::size_t start = 0; start < inputs.size(); start += kImportBatchRows) {
        const auto first = inputs.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last =
            inputs.begin() + static_cast<std::ptrdiff_t>(std::min(inputs.size(), start + kImportBatchRows));
        std::vector<ProductEditInput> batch(first, last);
        auto saving = asOutcome(_service.saveProducts(batch));
        const TaskOutcome<std::vector<ProductSaveOutcome>> saved = co_await guard(this, saving);
        if (!self)
            co_return result;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const ProductEditInput& input = batch[i];
            // The batch failed as a whole, so there are no outcomes per record and each record is
            // listed with the same text. The next batch is still tried.
            if (!saved) {
                fail(input, failureText(saved.error(), QStringLiteral("Onbekende fout."), true));
                continue;
            }
            // Outcomes are matched to records by position, so the service has to return one for
            // each record, in the order of the batch.
            const ProductSaveOutcome& outcome = saved.value().at(i);
            if (outcome.productId)
                ++(input.id ? result.updatedCount : result.createdCount);
            else
                fail(input, amc::stripException(outcome.failure.value_or(QStringLiteral("Onbekende fout."))));
        }
        // Counts handled records, not stored ones: a batch that failed moves the progress on just
        // the same.
        if (progress)
            progress(static_cast<int>(start + batch.size()), total);
    }
    auto reloading = load(false);
    co_await guard(this, reloading);
    if (self)
        endBusy();
    co_return result;
}

// One matching section is enough and ends the loop, so {"articles", "users"} starts a single load
// and not two. Names are compared exactly, including case, and a list without a match leaves the
// page untouched.
void ArticleManagementController::onPortalSyncCompleted(const QStringList& sections) {
    static const QStringList kReloading{QStringLiteral("articles"), QStringLiteral("tax_rates"),
                                        QStringLiteral("revenue_groups"), QStringLiteral("users"),
                                        QStringLiteral("prompts")};
    for (const QString& section : sections)
        if (kReloading.contains(section)) {
            load(false);
            return;
        }
}

} // namespace venquil
