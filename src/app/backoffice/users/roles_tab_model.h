#pragma once

// View model of the roles tab: every role, the detail panel of the selected role (name, description,
// active for roles not built in, the permission checklist, save) and the dialog that adds a role. Codes
// the checklist does not know or does not show stay checked and are saved again; a newly checked code goes
// to the end. Busy flags and stale answers as in the users tab. Unsaved changes of the panel are not dropped
// without a question: choosing another role, going back, another tab or another page first asks whether to
// save them.

#include "app/backoffice/users/users_admin_tab.h"
#include "core/database/schema/users_tables.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class UsersPageModel;

class RolesTabModel : public UsersAdminTab {
    Q_OBJECT
    QML_ELEMENT

    // {id, title, subtitle, builtin, selected}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)

    Q_PROPERTY(QString detailTitle READ detailTitle NOTIFY changed)
    Q_PROPERTY(bool detailBuiltin READ detailBuiltin NOTIFY changed)
    Q_PROPERTY(QString detailName READ detailName WRITE setDetailName NOTIFY changed)
    Q_PROPERTY(QString detailDescription READ detailDescription WRITE setDetailDescription NOTIFY changed)
    Q_PROPERTY(bool detailActive READ detailActive WRITE setDetailActive NOTIFY changed)
    Q_PROPERTY(bool detailSaving READ detailSaving NOTIFY changed)
    Q_PROPERTY(bool detailEditable READ detailEditable NOTIFY changed)
    // {title, items: [{code, label, description, checked}]} of the shown groups.
    Q_PROPERTY(QVariantList checklist READ checklist NOTIFY changed)

    Q_PROPERTY(QString createDescription READ createDescription WRITE setCreateDescription NOTIFY changed)

    // The panel differs from the stored role (name, description, active flag or the set of codes).
    Q_PROPERTY(bool unsavedChanges READ unsavedChanges NOTIFY changed)
    // The question asked before unsaved changes would be dropped.
    Q_PROPERTY(bool leaveQuestionOpen READ leaveQuestionOpen NOTIFY changed)
    Q_PROPERTY(QString leaveQuestionTitle READ leaveQuestionTitle CONSTANT)
    Q_PROPERTY(QString leaveQuestionText READ leaveQuestionText NOTIFY changed)

public:
    explicit RolesTabModel(QObject* parent = nullptr);

    QVariantList rows() const;
    bool hasSelection() const { return _selected.has_value(); }

    QString detailTitle() const { return _selected ? _selected->name : QString(); }
    bool detailBuiltin() const { return _selected && _selected->isBuiltin; }
    QString detailName() const { return _detail.name; }
    void setDetailName(const QString& name);
    QString detailDescription() const { return _detail.description; }
    void setDetailDescription(const QString& description);
    bool detailActive() const { return _detail.active; }
    void setDetailActive(bool active);
    bool detailSaving() const { return _detail.saving; }
    bool detailEditable() const { return canEdit() && !_detail.saving; }
    const QStringList& detailPermissions() const { return _detail.permissions; }
    QVariantList checklist() const;

    QString createDescription() const { return _create.description; }
    void setCreateDescription(const QString& description);

    bool unsavedChanges() const;
    bool leaveQuestionOpen() const { return static_cast<bool>(_leaveProceed); }
    QString leaveQuestionTitle() const { return QStringLiteral("Wijzigingen opslaan?"); }
    QString leaveQuestionText() const;
    // True when the panel has unsaved changes: the question opens and `proceed` runs once the operator saved
    // them or chose not to; false (nothing asked) when there is nothing to lose.
    bool holdLeave(std::function<void()> proceed);

    Q_INVOKABLE void reload() override;
    Q_INVOKABLE void select(const QString& roleId);
    Q_INVOKABLE void back();
    Q_INVOKABLE void setPermission(const QString& code, bool checked);
    Q_INVOKABLE void save();
    // The answers to the question: save first, go on without saving, or stay.
    Q_INVOKABLE void leaveSave();
    Q_INVOKABLE void leaveDiscard();
    Q_INVOKABLE void leaveCancel();

    // `keepEdits`: unsaved changes of the selected role survive the reload (a role was added meanwhile).
    QCoro::Task<void> reloadTask(bool keepEdits = false);
    QCoro::Task<void> saveTask();
    QCoro::Task<void> submitCreateTask() override;
    QCoro::Task<void> leaveSaveTask();

private:
    struct Detail {
        QString name, description;
        QStringList permissions;
        bool active = false;
        bool saving = false;
    };
    struct Create : AdminDialog {
        QString description;
    };
    const AdminDialog& createState() const override { return _create; }
    void resetCreate() override { _create = Create{}; }
    void resetDetail();
    void selectNow(const QString& roleId);
    void backNow();

    std::vector<schema::LocalPosRole> _roles;
    std::optional<schema::LocalPosRole> _selected;
    Detail _detail;
    quint64 _panel = 0;
    Create _create;
    std::function<void()> _leaveProceed;
};

} // namespace venquil
