#pragma once

// View model of the users tab: the list of users, the detail panel of the selected user (name, role, new
// PIN, active, save, deactivate after a confirmation) and the dialog that adds a user. Every change runs
// through the admin service; a busy flag makes a second press do nothing, and an answer that arrives after
// its panel or dialog closed changes nothing. PINs are kept as typed text (leading zeros stay).

#include "app/backoffice/users/users_admin_tab.h"
#include "services/backoffice/venquil_local_pos_user_admin_service.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace venquil {

class UsersPageModel;

class UsersTabModel : public UsersAdminTab {
    Q_OBJECT
    QML_ELEMENT

    // {id, title, subtitle, manager, selected}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)

    Q_PROPERTY(QString detailTitle READ detailTitle NOTIFY changed)
    Q_PROPERTY(QString detailName READ detailName WRITE setDetailName NOTIFY changed)
    Q_PROPERTY(QString detailPin READ detailPin WRITE setDetailPin NOTIFY changed)
    Q_PROPERTY(QString detailRole READ detailRole WRITE setDetailRole NOTIFY changed)
    Q_PROPERTY(bool detailActive READ detailActive WRITE setDetailActive NOTIFY changed)
    Q_PROPERTY(bool detailSaving READ detailSaving NOTIFY changed)
    // {value, label}
    Q_PROPERTY(QVariantList detailRoleChoices READ detailRoleChoices NOTIFY changed)
    Q_PROPERTY(int detailRoleIndex READ detailRoleIndex NOTIFY changed)
    Q_PROPERTY(QString detailPinLabel READ detailPinLabel NOTIFY changed)
    Q_PROPERTY(bool detailEditable READ detailEditable NOTIFY changed)
    Q_PROPERTY(bool showDeactivate READ showDeactivate NOTIFY changed)
    Q_PROPERTY(bool confirmDeactivateOpen READ confirmDeactivateOpen NOTIFY changed)
    Q_PROPERTY(QString confirmDeactivateText READ confirmDeactivateText NOTIFY changed)

    Q_PROPERTY(QString createPin READ createPin WRITE setCreatePin NOTIFY changed)
    Q_PROPERTY(QString createRole READ createRole WRITE setCreateRole NOTIFY changed)
    Q_PROPERTY(QVariantList createRoleChoices READ createRoleChoices NOTIFY changed)
    Q_PROPERTY(int createRoleIndex READ createRoleIndex NOTIFY changed)
    Q_PROPERTY(QString createPinLabel READ createPinLabel NOTIFY changed)
    Q_PROPERTY(QString createPinHint READ createPinHint NOTIFY changed)

public:
    explicit UsersTabModel(QObject* parent = nullptr);

    QVariantList rows() const;
    bool hasSelection() const { return _selected.has_value(); }
    const std::vector<VenquilManagedLocalUser>& users() const { return _users; }

    QString detailTitle() const { return _selected ? _selected->displayName : QString(); }
    QString detailName() const { return _detail.name; }
    void setDetailName(const QString& name);
    QString detailPin() const { return _detail.pin; }
    void setDetailPin(const QString& pin);
    QString detailRole() const { return _detail.role; }
    void setDetailRole(const QString& role);
    bool detailActive() const { return _detail.active; }
    void setDetailActive(bool active);
    bool detailSaving() const { return _detail.saving; }
    QVariantList detailRoleChoices() const;
    int detailRoleIndex() const;
    QString detailPinLabel() const;
    bool detailEditable() const { return canEdit() && !_detail.saving; }
    bool showDeactivate() const { return _detail.active && canEdit(); }
    bool confirmDeactivateOpen() const { return _confirmOpen; }
    QString confirmDeactivateText() const;

    QString createPin() const { return _create.pin; }
    void setCreatePin(const QString& pin);
    QString createRole() const { return _create.role; }
    void setCreateRole(const QString& role);
    QVariantList createRoleChoices() const;
    int createRoleIndex() const;
    QString createPinLabel() const;
    QString createPinHint() const;

    // Loads the list again; the selection stays on the same user id (none when it is gone).
    Q_INVOKABLE void reload() override;
    Q_INVOKABLE void select(const QString& userId);
    Q_INVOKABLE void back();
    Q_INVOKABLE void save();
    Q_INVOKABLE void askDeactivate();
    Q_INVOKABLE void answerDeactivate(bool confirmed);

    // The tasks behind the presses, for tests that await them.
    QCoro::Task<void> reloadTask();
    QCoro::Task<void> saveTask();
    QCoro::Task<void> deactivateTask();
    QCoro::Task<void> submitCreateTask() override;

private:
    struct Detail {
        QString name, pin, role;
        bool active = false;
        bool saving = false;
    };
    struct Create : AdminDialog {
        QString pin, role = QStringLiteral("cashier");
    };
    const AdminDialog& createState() const override { return _create; }
    void resetCreate() override { _create = Create{}; }
    void resetDetail();
    QCoro::Task<void> naOpslaan();

    std::vector<VenquilManagedLocalUser> _users;
    std::vector<VenquilAssignableRole> _roles;
    std::optional<VenquilManagedLocalUser> _selected;
    Detail _detail;
    quint64 _panel = 0; // grows with every new panel: an answer for an older one is dropped
    bool _confirmOpen = false;
    Create _create;
};

} // namespace venquil
