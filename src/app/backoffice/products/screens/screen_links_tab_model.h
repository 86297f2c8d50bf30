#pragma once

// View model of the tab "Schermkoppeling": the surface the location's product screen category mode asks
// for, the screen-category cards (tree order, search over the full name, the active filter) with their
// order, colour, parent and deactivate actions, the selected category whose grid the editor shows, the
// revenue group of the revenue-group grid panel, and the create dialog. Every change goes through the
// page's controller; on a register that is not the master-data authority it is refused with the authority
// text as the tab's notice and nothing is written.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/screens/article_dialog_support.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace venquil {

class PosShellSession;
class VenquilBackofficeContext;

class ScreenLinksTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")

    Q_PROPERTY(VenquilBackofficeContext* context READ context WRITE setContext NOTIFY configChanged)
    Q_PROPERTY(QQuickItem* dialogHost READ dialogHost WRITE setDialogHost NOTIFY configChanged)
    // "omzetEmpty", "eigenRaster" or "omzetgroepRaster".
    Q_PROPERTY(QString surface READ surface NOTIFY changed)
    // [{id, title, hint, selected, inactive, color, parentChoices, parentIndex, parentEnabled, canMoveUp,
    // canMoveDown}] in display order.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
    Q_PROPERTY(QVariantList revenueGroups READ revenueGroups NOTIFY changed)
    Q_PROPERTY(QString revenueGroupId READ revenueGroupId NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    explicit ScreenLinksTabModel(QObject* parent = nullptr);

    VenquilBackofficeContext* context() const { return _context; }
    void setContext(VenquilBackofficeContext* context);
    QQuickItem* dialogHost() const { return _host; }
    void setDialogHost(QQuickItem* host);

    QString surface() const;
    QVariantList cards() const;
    QString selectedId() const;
    QVariantList revenueGroups() const;
    QString revenueGroupId() const;
    QString notice() const { return _notice; }

    Q_INVOKABLE void select(const QString& id);
    Q_INVOKABLE void back();
    Q_INVOKABLE void newCategory();
    Q_INVOKABLE void move(const QString& id, bool earlier);
    Q_INVOKABLE void chooseColor(const QString& id);
    Q_INVOKABLE void setParent(const QString& id, const QString& parentId);
    Q_INVOKABLE void deactivate(const QString& id);
    Q_INVOKABLE void chooseRevenueGroup(const QString& id);

    QCoro::Task<void> openNewCategoryDialog();
    QCoro::Task<void> openColorDialog(QString id);
    QCoro::Task<void> confirmDeactivate(QString id);
    QCoro::Task<void> changeParent(QString id, std::optional<QString> parentId);

Q_SIGNALS:
    void configChanged();
    void changed();

private:
    PosShellSession* session() const;
    ArticleManagementController* controller() const;
    // False, with the authority text as notice, on a register that may not write master data.
    bool mayWrite();
    void showNotice(const QString& text);
    void watch();

    QPointer<VenquilBackofficeContext> _context;
    QPointer<QQuickItem> _host;
    std::vector<QMetaObject::Connection> _connections;
    std::optional<QString> _rememberedGroup;
    QString _notice;
    QTimer _noticeTimer;
};

// The create dialog "Nieuwe schermcategorie": one name, stored through the controller untrimmed.
class ScreenCategoryCreateDialogModel : public ArticleDialogModel {
    Q_OBJECT

public:
    using ArticleDialogModel::ArticleDialogModel;

    QVariantMap view() const override;
    void set(const QString& key, const QVariant& value) override;
    // Creates and closes, whatever the outcome.
    Q_INVOKABLE void save();

private:
    QCoro::Task<void> saving();
    QString _name;
};

} // namespace venquil
