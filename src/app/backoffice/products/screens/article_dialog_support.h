#pragma once

// What every dialog of the article management page shares: opening a dialog file of the back-office module
// over the page with its view model and waiting for it to close, the delete confirmation, and the base of the
// dialogs' view models (one map of values for the screen, a signal that asks the dialog to close).

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace venquil {

class ArticleManagementController;
struct ArticleManagementState;
class PosShellSession;
class VenquilBackofficeContext;

// What a dialog model reaches: the page's controller, the register's session and context, and the item
// over whose window nested dialogs open.
struct ArticleDialogEnvironment {
    ArticleManagementController* controller = nullptr;
    QPointer<VenquilBackofficeContext> context;
    QPointer<QQuickItem> host;

    PosShellSession* session() const;
    // Starts the sales screen's product grid refresh; nothing without a session.
    void refreshProductGrid() const;
};

class ArticleDialogModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap view READ view NOTIFY changed)

public:
    explicit ArticleDialogModel(ArticleDialogEnvironment environment, QObject* parent = nullptr)
        : QObject(parent), _env(std::move(environment)) {}

    // The values the dialog shows: texts, choices, enable states.
    virtual QVariantMap view() const = 0;
    // Sets one working value by its key in `view`.
    Q_INVOKABLE virtual void set(const QString& key, const QVariant& value) = 0;
    Q_INVOKABLE void cancel() { Q_EMIT finished(); }

    bool isFinished() const { return _finished; }

Q_SIGNALS:
    void changed();
    // The dialog closes.
    void finished();

protected:
    void finish() {
        _finished = true;
        Q_EMIT finished();
    }
    ArticleDialogEnvironment _env;
    bool _finished = false;
};

// What the back office tells the portal about the catalogue beyond the section pushes. Joined to the portal
// sync service (its revenue-group print category and price-list import) in the composition root; none on a
// register without a portal sync (the demonstration register makes no cloud calls).
struct PrijsniveausKoppeling {
    bool accepted = false;
    bool renamesApplied = true;
};
class ArticleCatalogPortal {
public:
    virtual ~ArticleCatalogPortal() = default;
    // Started without waiting; the portal sync keeps a refused change pending.
    virtual void updateRevenueGroupPrintCategory(QString groupId, std::optional<QString> printCategoryId) = 0;
    virtual QCoro::Task<PrijsniveausKoppeling> koppelPrijsniveaus() = 0;
};
using ArticleCatalogPortalFactory = std::function<std::shared_ptr<ArticleCatalogPortal>(PosShellSession&)>;
// The default is the portal sync's link (none without a portal sync). Tests put their own and put the
// previous one, given back, in place again.
ArticleCatalogPortalFactory setArticleCatalogPortalFactory(ArticleCatalogPortalFactory factory);
// The session's portal link; null without one.
ArticleCatalogPortal* articleCatalogPortal(PosShellSession* session);

// A choice list [{value, label}] and the position of a value in it (-1 when absent).
QVariantList articleChoiceList(const std::vector<std::pair<QString, QString>>& choices);
int articleChoiceIndex(const std::vector<std::pair<QString, QString>>& choices, const QString& value);
// The page state the dialog works on (the initial state without a controller).
const ArticleManagementState& articleStateOf(const ArticleDialogEnvironment& env);

// Opens qrc:/qt/qml/Venquil/Backoffice/<file> with {"model": model} and completes when it closed; the
// dialog closes when the model emits finished(). False when it could not be shown.
QCoro::Task<bool> runArticleDialog(QPointer<QQuickItem> host, QString file,
                                   QPointer<ArticleDialogModel> model);

// "Bevestig verwijderen": true only for "Verwijderen".
QCoro::Task<bool> articleConfirmDelete(QPointer<QQuickItem> host);
// The same confirmation with its own title and question.
QCoro::Task<bool> articleConfirmDelete(QPointer<QQuickItem> host, QString title, QString question);

} // namespace venquil
