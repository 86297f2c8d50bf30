/*
 * Runs the roles tab: it lists the roles, edits one of them and creates new ones through the admin
 * service. _selected is a copy of the stored role and _detail holds the operator's edits;
 * comparing the two tells whether anything is unsaved. Leaving a role with unsaved edits parks the
 * intended step in _leaveProceed until the operator saves, discards or cancels. Saving and
 * creating both end in a reload, which refreshes the list and the selected role. Service calls are
 * coroutines, so the role, the edits or the tab itself may have changed by the time they resume.
 */
#include "app/backoffice/users/roles_tab_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/users/users_page_model.h"
#include "services/backoffice/venquil_local_pos_user_admin_service.h"
#include "services/backoffice/venquil_role_labels.h"
#include "services/runtime/task_outcome.h"

#include <QVariantMap>

#include <set>

namespace venquil {

RolesTabModel::RolesTabModel(QObject* parent) : UsersAdminTab(Section::roles, parent) {}

QVariantList RolesTabModel::rows() const {
    QVariantList list;
    for (const schema::LocalPosRole& role : _roles)
        list.append(QVariantMap{
            {QStringLiteral("id"), role.id},
            {QStringLiteral("title"), role.name},
            {QStringLiteral("subtitle"), roleRowSubtitle(role.isBuiltin, role.isActive)},
            {QStringLiteral("builtin"), role.isBuiltin},
            {QStringLiteral("selected"), _selected && _selected->id == role.id},
        });
    return list;
}

// Starts the edits afresh from the selected role, or empties them when there is none. It does not
// emit changed(); callers do that once their own state is complete.
void RolesTabModel::resetDetail() {
    ++_panel;
    _detail = _selected ? Detail{_selected->name, _selected->description.value_or(QString()),
                                 parsePerms(_selected->permissionsJson), _selected->isActive, false}
                        : Detail{};
}

// A missing description counts as empty text, and the active flag of a built-in role is ignored
// because it cannot be edited.
bool RolesTabModel::unsavedChanges() const {
    if (!_selected)
        return false;
    const QStringList stored = parsePerms(_selected->permissionsJson);
    // Unchecking and checking a code again moves it to the end: the same set is no change.
    const bool samePermissions = std::set<QString>(stored.begin(), stored.end()) ==
                                 std::set<QString>(_detail.permissions.begin(), _detail.permissions.end());
    return _detail.name != _selected->name ||
           _detail.description != _selected->description.value_or(QString()) ||
           (!_selected->isBuiltin && _detail.active != _selected->isActive) || !samePermissions;
}

QString RolesTabModel::leaveQuestionText() const {
    const QString name = _selected ? _selected->name : QString();
    return QStringLiteral("De wijzigingen aan de rol \u201C%1\u201D zijn nog niet opgeslagen. Wil je ze "
                          "opslaan voordat je verdergaat?")
        .arg(name);
}

// True means the step is parked and the question is open, so the caller must not go on itself.
// False means nothing holds it back and the caller takes the step. A second held step replaces the
// first.
bool RolesTabModel::holdLeave(std::function<void()> proceed) {
    // A save that runs stores the changes anyway.
    if (!unsavedChanges() || _detail.saving)
        return false;
    _leaveProceed = std::move(proceed);
    Q_EMIT changed();
    return true;
}

void RolesTabModel::leaveSave() {
    leaveSaveTask();
}

QCoro::Task<void> RolesTabModel::leaveSaveTask() {
    const QPointer<RolesTabModel> self(this);
    // Taking the step out first closes the question while the save runs, and the local copy
    // survives until the save is done.
    std::function<void()> proceed = std::exchange(_leaveProceed, {});
    Q_EMIT changed();
    auto saving = saveTask();
    co_await guard(this, saving);
    // A refused save keeps the changes and the operator where they are.
    if (self && !self->unsavedChanges() && proceed)
        proceed();
}

// The edits are reset before the step runs, so the step does not find unsaved changes again.
// Without a parked step nothing is discarded.
void RolesTabModel::leaveDiscard() {
    std::function<void()> proceed = std::exchange(_leaveProceed, {});
    if (!proceed)
        return;
    resetDetail();
    Q_EMIT changed();
    proceed();
}

// Drops only the parked step; the edits and the selection stay.
void RolesTabModel::leaveCancel() {
    if (!_leaveProceed)
        return;
    _leaveProceed = {};
    Q_EMIT changed();
}

void RolesTabModel::setDetailName(const QString& name) {
    changeField(_selected && detailEditable(), _detail.name, name);
}

void RolesTabModel::setDetailDescription(const QString& description) {
    changeField(_selected && detailEditable(), _detail.description, description);
}

// Built-in roles are shut out here, in line with unsavedChanges() and saveTask(), which both
// disregard the edited flag for them.
void RolesTabModel::setDetailActive(bool active) {
    changeField(_selected && !_selected->isBuiltin && detailEditable(), _detail.active, active);
}

// Built from the edited permissions, so the ticks show unsaved changes too. Without a page, tables
// count as disabled.
QVariantList RolesTabModel::checklist() const {
    QVariantList groups;
    for (const VenquilPermChecklistGroup& group :
         buildPermissionChecklist(_detail.permissions, _page && _page->tablesEnabled())) {
        QVariantList items;
        for (const VenquilPermChecklistItem& entry : group.items)
            items.append(
                QVariantMap{{QStringLiteral("code"), entry.item.code},
                            {QStringLiteral("label"), entry.item.label},
                            {QStringLiteral("description"), entry.item.description.value_or(QString())},
                            {QStringLiteral("checked"), entry.checked}});
        groups.append(QVariantMap{{QStringLiteral("title"), group.title}, {QStringLiteral("items"), items}});
    }
    return groups;
}

void RolesTabModel::setPermission(const QString& code, bool checked) {
    if (!_selected || !detailEditable())
        return;
    const QStringList next = togglePermission(_detail.permissions, code, checked);
    if (next == _detail.permissions)
        return;
    _detail.permissions = next;
    Q_EMIT changed();
}

void RolesTabModel::setCreateDescription(const QString& description) {
    changeField(createEditable(), _create.description, description);
}

void RolesTabModel::reload() {
    reloadTask();
}

// Fetches the roles again and finds the selected one by id. A failure keeps the old list,
// selection and edits and only sets the error text. With keepEdits, unsaved edits survive as long
// as their role still exists.
QCoro::Task<void> RolesTabModel::reloadTask(bool keepEdits) {
    const QPointer<RolesTabModel> self(this);
    VenquilLocalPosUserAdminService* admin = service();
    if (!admin)
        co_return;
    _loading = true;
    _error.reset();
    Q_EMIT changed();
    auto listing = asOutcome(admin->listRoles());
    const TaskOutcome<std::vector<schema::LocalPosRole>> roles = co_await guard(this, listing);
    if (!self)
        co_return;
    _loading = false;
    if (!roles) {
        _error = QStringLiteral("Rollen laden mislukt: ") + roles.errorMessage();
        Q_EMIT changed();
        co_return;
    }
    _roles = roles.value();
    const std::optional<QString> selectedId = _selected ? std::optional(_selected->id) : std::nullopt;
    // Must be worked out before _selected is replaced, because unsavedChanges() compares the edits
    // with the old stored role. Afterwards, a role changed elsewhere would look like an edit by
    // the operator.
    const bool keep = keepEdits && unsavedChanges();
    _selected = rowWithId(_roles, selectedId);
    if (!keep || !_selected)
        resetDetail();
    Q_EMIT changed();
}

// Choosing the role that is already open does nothing, so its edits stay. The parked step carries
// its own copy of the id and a guarded pointer, as the operator may answer much later.
void RolesTabModel::select(const QString& roleId) {
    if (_selected && _selected->id == roleId)
        return;
    const QPointer<RolesTabModel> self(this);
    if (!holdLeave([self, roleId] {
            if (self)
                self->selectNow(roleId);
        }))
        selectNow(roleId);
}

void RolesTabModel::selectNow(const QString& roleId) {
    if (_selected && _selected->id == roleId)
        return;
    // The id is looked up at the moment of the switch. If a reload removed that role while the
    // question was open, the current selection stays.
    if (std::optional<schema::LocalPosRole> role = rowWithId(_roles, roleId)) {
        _selected = std::move(role);
        resetDetail();
        Q_EMIT changed();
    }
}

void RolesTabModel::back() {
    if (!_selected)
        return;
    const QPointer<RolesTabModel> self(this);
    if (!holdLeave([self] {
            if (self)
                self->backNow();
        }))
        backNow();
}

void RolesTabModel::backNow() {
    if (!_selected)
        return;
    _selected.reset();
    resetDetail();
    Q_EMIT changed();
}

void RolesTabModel::save() {
    saveTask();
}

// Saves the edits of the selected role, then reloads without keeping edits, so the detail shows
// what the service stored. If that reload fails, _selected still holds the old role and the edits
// still count as unsaved.
QCoro::Task<void> RolesTabModel::saveTask() {
    VenquilLocalPosUserAdminService* admin = service();
    if (!admin || !_selected || !detailEditable())
        co_return;
    // A built-in role has no switch: its stored active flag is saved again.
    const bool active = _selected->isBuiltin ? _selected->isActive : _detail.active;
    // Id and edits are copied before the call, so the save concerns the role and text of this
    // moment even if the selection changes while it runs.
    const QString id = _selected->id;
    const Detail detail = _detail;
    auto saving = runAdminCall(
        [admin, id, detail, active] {
            return admin->saveRole(id, detail.name, detail.description, detail.permissions, active);
        },
        _detail.saving, _panel, QStringLiteral("Opslaan mislukt"));
    const bool saved = co_await guard(this, saving);
    if (!saved)
        co_return;
    _page->showSnack(QStringLiteral("Rol opgeslagen."), 2000);
    auto reloading = reloadTask();
    co_await reloading;
}

// Ignores a second submit while the first is running. A failed call returns before the reset, so
// the typed name and description are not cleared here.
QCoro::Task<void> RolesTabModel::submitCreateTask() {
    VenquilLocalPosUserAdminService* admin = service();
    if (!admin || !_create.open || _create.saving)
        co_return;
    const Create create = _create;
    auto creating =
        runAdminCall([admin, create] { return admin->createRole(create.name, create.description); },
                     _create.saving, _dialog, QStringLiteral("Opslaan mislukt"));
    const bool created = co_await guard(this, creating);
    if (!created)
        co_return;
    ++_dialog;
    resetCreate();
    Q_EMIT changed();
    // The role open behind the dialog may have unsaved edits, and creating another role must not
    // throw them away; hence the reload that keeps them.
    auto reloading = reloadTask(true);
    co_await reloading;
}

} // namespace venquil
