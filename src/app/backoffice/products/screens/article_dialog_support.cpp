/*
 * Opens the article page's dialogs and waits for them, and gives those dialogs their way to the
 * portal sync. A dialog call hands the view model to the dialog host, suspends until the dialog
 * closes and then reports a bool. The portal link is built by a replaceable factory on first
 * request and kept on the session, so later requests get the same object. Host, model, context and
 * portal are held through QPointer, because they can be destroyed while a coroutine waits.
 */
#include "app/backoffice/products/screens/article_dialog_support.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/article_management_controller.h"
#include "app/controls/venquil_dialog_host.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/diagnostics/pilot_diag.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

#include <utility>

namespace venquil {

// Null both when no context was given and when the context has since been destroyed, as the
// QPointer clears itself.
PosShellSession* ArticleDialogEnvironment::session() const {
    return context ? context->session() : nullptr;
}

void ArticleDialogEnvironment::refreshProductGrid() const {
    if (PosShellSession* shell = session())
        shell->controller().refreshProductGrid();
}

namespace {

// The register's portal sync as the article pages' portal link.
class PortalSyncArticleCatalogPortal final : public ArticleCatalogPortal {
public:
    explicit PortalSyncArticleCatalogPortal(PortalSyncService& portal) : _portal(&portal) {}

    void updateRevenueGroupPrintCategory(QString groupId, std::optional<QString> printCategoryId) override {
        if (!_portal)
            return;
        // The caller gets no result: a failure is written to the log and goes no further.
        runUnawaited<void>(
            _portal->updateRevenueGroupPrintCategory(groupId, printCategoryId), [](const QString& message) {
                vlog(QStringLiteral("portal_sync.revenue_group_print_category failed: ") + message);
            });
    }

    QCoro::Task<PrijsniveausKoppeling> koppelPrijsniveaus() override {
        // A local copy lives in the coroutine frame, so the check after the wait doesn't read a
        // member of this link, which may be gone by then.
        const QPointer<PortalSyncService> portal = _portal;
        if (!portal)
            co_return PrijsniveausKoppeling{};
        auto linking = asOutcome([&portal] { return portal->koppelPrijsniveaus(); });
        const TaskOutcome<bool> linked = co_await linking;
        // The portal is tested again because it can disappear during the wait. A failed task and a
        // vanished portal both give the default answer: not accepted, with renamesApplied true.
        if (!linked || !portal)
            co_return PrijsniveausKoppeling{};
        co_return PrijsniveausKoppeling{linked.value(), portal->priceLevelRenamesApplied()};
    }

private:
    QPointer<PortalSyncService> _portal;
};

// By default the session's portal sync; none on a register without one (the demonstration register makes no
// cloud calls).
std::shared_ptr<ArticleCatalogPortal> portalSyncLink(PosShellSession& session) {
    PortalSyncService* portal = session.dependencies().portalSync.get();
    return portal ? std::make_shared<PortalSyncArticleCatalogPortal>(*portal) : nullptr;
}

// A function-local static is set up on first use, and returning it by reference lets
// setArticleCatalogPortalFactory swap the value in place.
ArticleCatalogPortalFactory& portalFactory() {
    static ArticleCatalogPortalFactory factory = portalSyncLink;
    return factory;
}

} // namespace

// The swap affects links made from now on. A session that already keeps a link goes on using it,
// so a replacement has to be in place before that session's first request.
ArticleCatalogPortalFactory setArticleCatalogPortalFactory(ArticleCatalogPortalFactory factory) {
    return std::exchange(portalFactory(), std::move(factory));
}

// The returned pointer is borrowed: it lives as long as the holder object, which is a child of the
// session. Callers must not delete it or keep it beyond the session.
ArticleCatalogPortal* articleCatalogPortal(PosShellSession* session) {
    if (!session || !portalFactory())
        return nullptr;
    // One link per session, kept with it.
    QVariant kept = session->property("venquilArticleCatalogPortal");
    if (!kept.isValid()) {
        auto* holder = new QObject(session);
        auto link = portalFactory()(*session);
        if (!link)
            return nullptr;
        holder->setProperty("link", QVariant::fromValue(static_cast<void*>(link.get())));
        // The property holds just a raw pointer, so this heap-allocated shared_ptr is what keeps
        // the link alive. It is deleted when the holder is destroyed, together with the session.
        auto* owned = new std::shared_ptr<ArticleCatalogPortal>(std::move(link));
        QObject::connect(holder, &QObject::destroyed, [owned] { delete owned; });
        session->setProperty("venquilArticleCatalogPortal", QVariant::fromValue<QObject*>(holder));
        kept = session->property("venquilArticleCatalogPortal");
    }
    QObject* holder = kept.value<QObject*>();
    return holder ? static_cast<ArticleCatalogPortal*>(holder->property("link").value<void*>()) : nullptr;
}

QVariantList articleChoiceList(const std::vector<std::pair<QString, QString>>& choices) {
    QVariantList out;
    for (const auto& [value, label] : choices)
        out.append(QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}});
    return out;
}

// With the choices ("a", "Een") and ("b", "Twee"), value "b" gives 1 and "c" gives -1. Labels are
// not compared, and with duplicate values the first position wins.
int articleChoiceIndex(const std::vector<std::pair<QString, QString>>& choices, const QString& value) {
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].first == value)
            return int(i);
    return -1;
}

const ArticleManagementState& articleStateOf(const ArticleDialogEnvironment& env) {
    static const ArticleManagementState kEmpty = ArticleManagementState::initial();
    return env.controller ? env.controller->state() : kEmpty;
}

// True means that the dialog was shown and has closed, whether the user saved or cancelled. The
// model isn't owned here: the caller has to keep it alive until this task completes.
QCoro::Task<bool> runArticleDialog(QPointer<QQuickItem> host, QString fileArgument,
                                   QPointer<ArticleDialogModel> model) {
    const QString file = fileArgument;
    if (!host || !model)
        co_return false;
    QPointer<QObject> dialog =
        venquilOpenDialog(host.data(), QString::fromLatin1(kBackofficeDialogModule), file,
                          {{QStringLiteral("model"), QVariant::fromValue<QObject*>(model)}});
    if (!dialog)
        co_return false;
    auto closing = venquilDialogClosed(dialog);
    co_await closing;
    co_return true;
}

QCoro::Task<bool> articleConfirmDelete(QPointer<QQuickItem> host) {
    return articleConfirmDelete(host, QString(), QString());
}

QCoro::Task<bool> articleConfirmDelete(QPointer<QQuickItem> hostArgument, QString titleArgument,
                                       QString questionArgument) {
    const QPointer<QQuickItem> host = hostArgument;
    const QString title = titleArgument;
    const QString question = questionArgument;
    if (!host)
        co_return false;
    QVariantMap texts;
    // An empty text is left out of the map, so the dialog is opened without that property instead
    // of with an empty one.
    if (!title.isEmpty())
        texts.insert(QStringLiteral("title"), title);
    if (!question.isEmpty())
        texts.insert(QStringLiteral("question"), question);
    QPointer<QObject> dialog = venquilOpenDialog(host.data(), QString::fromLatin1(kBackofficeDialogModule),
                                                 QStringLiteral("ArticleConfirmDeleteDialog.qml"), texts);
    if (!dialog)
        co_return false;
    auto closing = venquilDialogClosed(dialog);
    const QVariant answer = co_await closing;
    // A dialog that closes without a usable number counts as a refusal, because toInt() then gives
    // 0.
    co_return answer.toInt() == 1;
}

} // namespace venquil
