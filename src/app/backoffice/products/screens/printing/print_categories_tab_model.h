#pragma once

// View model of the tab "Printcategorieën": the location's print categories with one editable row each,
// and their create dialog. Every change writes the local table first, then records the change for the
// other registers (authority only) and tells the portal without waiting. A change the portal did not
// accept stays in the tab's pending list (pos_local_kv) and is sent again at the next visit, before the
// visit pulls the portal's list; a pull never overwrites a pending row nor revives a deleted one. On a
// register that is not the master-data authority every change is refused with the authority text.
// One instance per visit of the tab; event loop only, database work on the worker.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/screens/article_dialog_support.h"
#include "app/backoffice/products/screens/printing/print_categories_tab_rules.h"
#include "core/domain/print_entries.h"
#include "core/json/qt_json.h"
#include "core/portal_sync/pending_tab_pushes.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <optional>
#include <vector>

namespace venquil {

class PosShellSession;

class PrintCategoriesTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(VenquilBackofficeContext* context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(QQuickItem* dialogHost READ dialogHost WRITE setDialogHost NOTIFY contextChanged)
    // The page's create trigger: every increase opens the create dialog.
    Q_PROPERTY(int createTrigger READ createTrigger WRITE setCreateTrigger NOTIFY contextChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // [{id, number, name, sort, printEnabled, roleKeys, screenKeys, canUp, canDown, canSave}] in list order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool perGroep READ perGroep NOTIFY changed)
    Q_PROPERTY(bool showScreens READ showScreens NOTIFY changed)
    Q_PROPERTY(QVariantMap roleLabels READ roleLabels NOTIFY changed)
    Q_PROPERTY(QVariantMap screenLabels READ screenLabels NOTIFY changed)
    Q_PROPERTY(QVariantList sortChoices READ sortChoices CONSTANT)
    Q_PROPERTY(double nameMinWidth READ nameMinWidth CONSTANT)
    Q_PROPERTY(double oneRowMinWidth READ oneRowMinWidth CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyMessage READ emptyMessage CONSTANT)

public:
    explicit PrintCategoriesTabModel(QObject* parent = nullptr);
    ~PrintCategoriesTabModel() override;

    static double nameMinWidth() { return kPrintCategoryNameMinWidth; }
    static double oneRowMinWidth() { return kPrintCategoryOneRowMinWidth; }

    VenquilBackofficeContext* context() const { return _context; }
    void setContext(VenquilBackofficeContext* context);
    QQuickItem* dialogHost() const { return _host; }
    void setDialogHost(QQuickItem* host);
    int createTrigger() const { return _trigger; }
    void setCreateTrigger(int value);

    bool loading() const { return _loading; }
    QString errorText() const { return _error; }
    QVariantList rows() const;
    bool perGroep() const { return _perGroep; }
    bool showScreens() const { return _showScreens; }
    QVariantMap roleLabels() const;
    QVariantMap screenLabels() const;
    QVariantList sortChoices() const;
    QString emptyTitle() const;
    QString emptyMessage() const;
    // The categories shown, in list order.
    const std::vector<PrintCategoryEntry>& categories() const { return _categories; }

    // A row's working values.
    Q_INVOKABLE void setName(const QString& id, const QString& text);
    Q_INVOKABLE void setSort(const QString& id, const QString& value);
    Q_INVOKABLE void setPrintEnabled(const QString& id, bool on);
    Q_INVOKABLE void setRoles(const QString& id, const QStringList& keys);
    Q_INVOKABLE void setScreens(const QString& id, const QStringList& keys);
    // The row's buttons and the page's primary action; started without waiting.
    Q_INVOKABLE void save(const QString& id);
    Q_INVOKABLE void moveUp(int index);
    Q_INVOKABLE void moveDown(int index);
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void openCreate();

    // The operations behind them, awaitable.
    QCoro::Task<void> load();
    // Sends the pending rows again, then pulls the portal's list into the local table and shows it.
    QCoro::Task<void> syncWithPortal();
    QCoro::Task<void> openCreateDialog();
    QCoro::Task<void> create(QString name, QString sort, QStringList roleKeys, QStringList screenKeys);
    QCoro::Task<void> update(PrintCategoryEntry category);
    QCoro::Task<void> confirmDelete(QString id);
    QCoro::Task<void> deleteCategory(QString id);
    QCoro::Task<void> moveUpAt(int index);

Q_SIGNALS:
    void contextChanged();
    void changed();

private:
    struct Draft {
        QString name;
        QString sort;
        bool printEnabled = true;
        QStringList roleKeys;
        QStringList screenKeys;
    };
    // What a write gives: the hub snapshots of the rows, in order, the pending records it wrote, and those
    // of rows it newly marked pending.
    struct Written {
        std::vector<Json> snapshots;
        std::vector<PendingTabPush> recorded;
        std::vector<PendingTabPush> newlyPending;
        // Deleted rows the portal never got: nothing to send.
        QStringList unsent;
    };

    PosShellSession* session() const;
    // False (with the authority text as the tab's notice) on a register that is not the authority.
    bool mayChange() const;
    void notice(const QString& text) const;
    void show(std::vector<PrintCategoryEntry> categories);
    QCoro::Task<void> reload();
    // Writes the rows, marks them pending for the portal when it is reachable, and gives their hub
    // snapshots; throws when a write fails (rows written before stay).
    QCoro::Task<Written> write(std::vector<PrintCategoryEntry> rows, PendingTabPush::Kind kind);
    void recordHubChanges(const std::vector<PrintCategoryEntry>& rows,
                          const std::vector<Json>& snapshots) const;

    QPointer<VenquilBackofficeContext> _context;
    QPointer<QQuickItem> _host;
    int _trigger = 0;
    bool _triggerSeen = false;
    bool _loadStarted = false;

    bool _loading = true;
    QString _error;
    std::vector<PrintCategoryEntry> _categories;
    std::map<QString, Draft> _drafts;
    bool _perGroep = true;
    std::map<QString, QString> _roleLabels;
    std::map<QString, QString> _screenLabels;
    bool _showScreens = false;
};

// The create dialog "Nieuwe printcategorie".
class PrintCategoryCreateDialogModel : public ArticleDialogModel {
    Q_OBJECT

public:
    PrintCategoryCreateDialogModel(ArticleDialogEnvironment environment, bool perGroep, bool showScreens,
                                   std::map<QString, QString> roleLabels,
                                   std::map<QString, QString> screenLabels, QObject* parent = nullptr);

    QVariantMap view() const override;
    void set(const QString& key, const QVariant& value) override;
    // "Aanmaken": closes; the tab then creates the category.
    Q_INVOKABLE void accept();

    bool accepted() const { return _accepted; }
    QString name() const { return _name; }
    QString sort() const { return _sort; }
    QStringList roleKeys() const { return _roleKeys; }
    QStringList screenKeys() const { return _screenKeys; }

private:
    bool _perGroep;
    bool _showScreens;
    std::map<QString, QString> _roleLabels;
    std::map<QString, QString> _screenLabels;
    QString _name;
    QString _sort;
    QStringList _roleKeys;
    QStringList _screenKeys;
    bool _accepted = false;
};

} // namespace venquil
