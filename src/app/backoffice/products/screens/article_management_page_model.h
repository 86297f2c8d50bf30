#pragma once

// View model of the back-office page "Artikel beheer": the tabs the signed-in user may see, the toolbar of
// the active tab, the error and loading displays, the rows of the list tabs and the cards of the pop-up
// choices tab, and the dialogs its rows and primary button open. Reads and changes the catalogue only through
// the session's ArticleManagementController; follows its state, the user's rights and the settings live.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/article_management_state.h"
#include "app/backoffice/products/screens/article_dialog_support.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace venquil {

class ArticleManagementController;
class PosShellSession;
class VenquilBackofficeContext;

class ArticleManagementPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")

    Q_PROPERTY(VenquilBackofficeContext* context READ context WRITE setContext NOTIFY contextChanged)
    // The item over whose window the dialogs open (the page).
    Q_PROPERTY(QQuickItem* dialogHost READ dialogHost WRITE setDialogHost NOTIFY contextChanged)
    // The tab the opener asks for, by key ("artikelen", "groepen", "btw", ...).
    Q_PROPERTY(QString initialTab READ initialTab WRITE setInitialTab NOTIFY contextChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool replica READ replica NOTIFY changed)
    // [{value, label, id, icon}] of the allowed tabs, in the order of the bar.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY changed)
    Q_PROPERTY(QString activeTab READ activeTab NOTIFY changed)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
    Q_PROPERTY(bool primaryEnabled READ primaryEnabled NOTIFY changed)
    // Whether the active tab shows the toolbar at all.
    Q_PROPERTY(bool toolbarShown READ toolbarShown NOTIFY changed)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY changed)
    Q_PROPERTY(QString activeFilter READ activeFilter NOTIFY changed)
    // "table", "prompts", "priceLevels", "screenLinks", "printCategories", "kiosk", "tables", "import",
    // "later" (a tab of another page part) or "" without a tab.
    Q_PROPERTY(QString bodyKind READ bodyKind NOTIFY changed)
    // The list table of the active tab: columns [{label, flex}], rows [{id, cells, inactive,
    // highlightColor}].
    Q_PROPERTY(QVariantList tableColumns READ tableColumns NOTIFY changed)
    Q_PROPERTY(QVariantList tableRows READ tableRows NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
    // The pop-up choices tab: [{id, name, summary, inactive, options: [{id, name, subtitle, inactive}]}].
    Q_PROPERTY(QVariantList promptCards READ promptCards NOTIFY changed)
    // The create triggers of the print categories and tables tabs: +1 per press of the primary button.
    Q_PROPERTY(int printCategoriesCreateTrigger READ printCategoriesCreateTrigger NOTIFY changed)
    Q_PROPERTY(int tablesCreateTrigger READ tablesCreateTrigger NOTIFY changed)

public:
    explicit ArticleManagementPageModel(QObject* parent = nullptr);

    VenquilBackofficeContext* context() const { return _context; }
    void setContext(VenquilBackofficeContext* context);
    QQuickItem* dialogHost() const { return _host; }
    void setDialogHost(QQuickItem* host);
    QString initialTab() const { return _initialTab; }
    void setInitialTab(const QString& key);

    // Null without a session.
    ArticleManagementController* controller() const;
    PosShellSession* session() const;
    std::vector<ArticleManagementTab> allowedTabs() const;

    bool loading() const;
    QString errorMessage() const;
    bool replica() const;
    QVariantList tabs() const;
    QString activeTab() const;
    QString primaryLabel() const;
    bool primaryEnabled() const;
    bool toolbarShown() const;
    QString searchQuery() const;
    QString activeFilter() const;
    QString bodyKind() const;
    QVariantList tableColumns() const;
    QVariantList tableRows() const;
    QString emptyTitle() const;
    QString emptyMessage() const;
    QVariantList promptCards() const;
    int printCategoriesCreateTrigger() const { return _printCategoriesTrigger; }
    int tablesCreateTrigger() const { return _tablesTrigger; }

    Q_INVOKABLE void selectTab(const QString& key);
    Q_INVOKABLE void setSearch(const QString& text);
    Q_INVOKABLE void setFilter(const QString& name);
    Q_INVOKABLE void primary();
    // A tapped row of the active list tab.
    Q_INVOKABLE void openRow(const QString& id);
    // The pop-up choices tab.
    Q_INVOKABLE void newPromptGroup();
    Q_INVOKABLE void openPromptGroup(const QString& groupId);
    Q_INVOKABLE void addChoice(const QString& groupId);
    Q_INVOKABLE void editChoice(const QString& optionId);
    Q_INVOKABLE void deleteChoice(const QString& optionId);

    // The dialogs, awaitable (the screen starts them without waiting).
    QCoro::Task<void> openProductDialog(std::optional<QString> productId, std::optional<QString> forceType);
    QCoro::Task<void> openGroupDialog(std::optional<QString> groupId);
    QCoro::Task<void> openTaxDialog(std::optional<QString> taxId);
    QCoro::Task<void> openModifierDialog(std::optional<QString> modifierId);
    QCoro::Task<void> openPromptGroupDialog(std::optional<QString> groupId);
    QCoro::Task<void> openPromptOptionDialog(std::optional<QString> optionId,
                                             std::optional<QString> fixedGroupId);
    QCoro::Task<void> deletePromptOption(QString optionId);

    ArticleDialogEnvironment environment() const;

Q_SIGNALS:
    void contextChanged();
    void changed();
    // The primary button of a tab whose body another part of the page builds (screen links, kiosk screen).
    void createRequested(const QString& tab);

private:
    const ArticleManagementState* state() const;
    ArticleManagementTab tab() const;
    void watch();
    void applyInitialTab();

    QPointer<VenquilBackofficeContext> _context;
    QPointer<QQuickItem> _host;
    QString _initialTab = QStringLiteral("artikelen");
    std::vector<QMetaObject::Connection> _connections;
    int _printCategoriesTrigger = 0;
    int _tablesTrigger = 0;
    bool _loadStarted = false;
};

} // namespace venquil
