#pragma once

// View model of the tab "Tafels" of the article management page: the location's tables as editable rows or
// as the floor plan editor, the create dialog on every press of the page's primary button, save, move and
// delete per row, and the portal visit (pending pushes sent again, then the pull) after each load. Every
// change goes through the session's TablesManagement; on a register that is not the master-data authority
// each is refused with the authority text as the tab's notice. UI thread only.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/screens/article_dialog_support.h"
#include "app/backoffice/products/tafel_plattegrond.h"
#include "core/domain/sales/order_entries.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <optional>
#include <vector>

namespace venquil {

class TafelPlattegrondEditorModel;
class TablesManagement;
class VenquilBackofficeContext;

// The create dialog "Nieuwe tafel": number, name and seats; "Aanmaken" only with a number.
class TableCreateDialogModel : public ArticleDialogModel {
    Q_OBJECT

public:
    explicit TableCreateDialogModel(ArticleDialogEnvironment environment, QObject* parent = nullptr)
        : ArticleDialogModel(std::move(environment), parent) {}

    QVariantMap view() const override;
    void set(const QString& key, const QVariant& value) override;
    Q_INVOKABLE void create();

    bool accepted() const { return _accepted; }
    QString number() const { return _number; }
    QString label() const { return _label; }
    QString seats() const { return _seats; }

private:
    QString _number;
    QString _label;
    QString _seats;
    bool _accepted = false;
};

class TablesManagementTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")
    Q_MOC_INCLUDE("app/backoffice/products/screens/tables/tafel_plattegrond_editor_model.h")

    Q_PROPERTY(VenquilBackofficeContext* context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(QQuickItem* dialogHost READ dialogHost WRITE setDialogHost NOTIFY contextChanged)
    // The page's counter; every rise opens the create dialog.
    Q_PROPERTY(int createTrigger READ createTrigger WRITE setCreateTrigger NOTIFY contextChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // "lijst" or "plattegrond".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QVariantList viewOptions READ viewOptions CONSTANT)
    // [{id, number, label, seats, active, upEnabled, downEnabled, saveEnabled}] in list order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool noticeIsError READ noticeIsError NOTIFY changed)
    Q_PROPERTY(TafelPlattegrondEditorModel* editor READ editor CONSTANT)

public:
    static constexpr int kNoticeMs = 4000;

    explicit TablesManagementTabModel(QObject* parent = nullptr);
    ~TablesManagementTabModel() override;

    VenquilBackofficeContext* context() const { return _context; }
    void setContext(VenquilBackofficeContext* context);
    QQuickItem* dialogHost() const { return _host; }
    void setDialogHost(QQuickItem* host);
    int createTrigger() const { return _trigger.value_or(0); }
    void setCreateTrigger(int value);

    bool loading() const { return _loading; }
    QString errorText() const { return _error.value_or(QString()); }
    bool empty() const { return _tables && _tables->empty(); }
    QString view() const { return _view; }
    QVariantList viewOptions() const;
    QVariantList rows() const;
    QString notice() const { return _notice; }
    bool noticeIsError() const { return _noticeIsError; }
    TafelPlattegrondEditorModel* editor() const { return _editor; }
    const std::vector<TableFoundationEntry>& shown() const;

    Q_INVOKABLE void setView(const QString& view);
    Q_INVOKABLE void setRowText(const QString& id, const QString& field, const QString& text);
    Q_INVOKABLE void setRowActive(const QString& id, bool active);
    Q_INVOKABLE void saveRow(const QString& id) { saveRowNow(id); }
    Q_INVOKABLE void moveRow(const QString& id, int step) { moveRowNow(id, step); }
    Q_INVOKABLE void deleteRow(const QString& id) { deleteRowNow(id); }
    Q_INVOKABLE void openCreate() { openCreateNow(); }

    // Awaitable forms (the screen starts them without waiting).
    QCoro::Task<void> load();
    QCoro::Task<void> visitPortal();
    QCoro::Task<void> openCreateNow();
    QCoro::Task<void> create(QString number, QString label, QString seats);
    QCoro::Task<void> saveRowNow(QString id);
    QCoro::Task<void> moveRowNow(QString id, int step);
    QCoro::Task<void> deleteRowNow(QString id);
    QCoro::Task<void> savePlan(std::vector<TafelPlekBewerking> plekken);

Q_SIGNALS:
    void contextChanged();
    void changed();

private:
    struct RowTexts {
        QString number;
        QString label;
        QString seats;
        bool active = true;

        bool operator==(const RowTexts&) const = default;
    };
    TablesManagement* tables() const;
    void show(std::vector<TableFoundationEntry> tables);
    QCoro::Task<void> reload();
    void showNotice(const QString& text, bool isError);
    // False (with the authority text as notice) on a register that is not the master-data authority.
    bool mayChange();
    void updateReadOnly();

    QPointer<VenquilBackofficeContext> _context;
    QPointer<QQuickItem> _host;
    std::vector<QMetaObject::Connection> _connections;
    std::optional<int> _trigger;
    bool _loading = true;
    bool _loadStarted = false;
    std::optional<QString> _error;
    std::optional<std::vector<TableFoundationEntry>> _tables;
    std::map<QString, RowTexts> _rowTexts;
    QString _view = QStringLiteral("lijst");
    QString _notice;
    bool _noticeIsError = false;
    QTimer _noticeTimer;
    TafelPlattegrondEditorModel* _editor = nullptr;
};

} // namespace venquil
