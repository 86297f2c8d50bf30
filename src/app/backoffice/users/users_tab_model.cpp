/*
 * Holds the screen state for listing, editing and adding local users, and turns presses into calls
 * on the admin service. Setters touch only the in-memory drafts _detail and _create; the tasks
 * send a copy of a draft to the service and, after a success, read the lists again through
 * reloadTask. That reload finds the selected user again by id and rebuilds the detail draft from
 * the fresh row. Calls that change a user also pass a busy flag and the number of the panel or
 * dialog they started from. Since the declared properties share the one signal changed(), a state
 * change ends with emitting it.
 */
#include "app/backoffice/users/users_tab_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/users/users_page_model.h"
#include "services/backoffice/venquil_role_labels.h"
#include "services/runtime/task_outcome.h"

#include <QVariantMap>

namespace venquil {

namespace {

QVariantList choicesList(const std::vector<VenquilRoleChoice>& choices) {
    QVariantList list;
    for (const VenquilRoleChoice& choice : choices)
        list.append(
            QVariantMap{{QStringLiteral("value"), choice.value}, {QStringLiteral("label"), choice.label}});
    return list;
}

// The first match wins. With the values cashier and manager, "manager" gives 1; a value that is
// not in the list gives -1, which a QML combo box shows as no selection.
int choiceIndex(const std::vector<VenquilRoleChoice>& choices, const QString& value) {
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].value == value)
            return int(i);
    return -1;
}

} // namespace

UsersTabModel::UsersTabModel(QObject* parent) : UsersAdminTab(Section::users, parent) {}

// The selected flag is worked out by id on each read instead of being stored in _users, so
// select() and back() only have to change _selected.
QVariantList UsersTabModel::rows() const {
    QVariantList list;
    for (const VenquilManagedLocalUser& user : _users)
        list.append(QVariantMap{
            {QStringLiteral("id"), user.id},
            {QStringLiteral("title"), user.displayName},
            {QStringLiteral("subtitle"), userRowSubtitle(rolWeergavenaam(user.role, _roles), user.hasPin)},
            {QStringLiteral("manager"), user.role == QLatin1String("manager")},
            {QStringLiteral("selected"), _selected && _selected->id == user.id},
        });
    return list;
}

void UsersTabModel::resetDetail() {
    // A new number comes with each rebuilt draft: an answer to a call started under panel 3 no
    // longer fits once this makes it 4.
    ++_panel;
    _confirmOpen = false;
    // The values follow the member order of Detail: name, pin, role, active, saving. The PIN
    // therefore starts empty, so the field holds only a newly typed one, and the busy flag starts
    // cleared.
    _detail = _selected
                  ? Detail{_selected->displayName, QString(), _selected->role, _selected->isActive, false}
                  : Detail{};
}

void UsersTabModel::setDetailName(const QString& name) {
    // The condition keeps the draft unchanged without a selection and while a save of it is
    // running.
    changeField(_selected && detailEditable(), _detail.name, name);
}

void UsersTabModel::setDetailPin(const QString& pin) {
    changeField(_selected && detailEditable(), _detail.pin, pin);
}

void UsersTabModel::setDetailRole(const QString& role) {
    // An empty role is refused as well, so a dropdown without a current item cannot blank the
    // user's role.
    changeField(_selected && detailEditable() && !role.isEmpty(), _detail.role, role);
}

void UsersTabModel::setDetailActive(bool active) {
    changeField(_selected && detailEditable(), _detail.active, active);
}

QVariantList UsersTabModel::detailRoleChoices() const {
    return choicesList(buildRoleDropdownItems(_roles, _detail.role));
}

int UsersTabModel::detailRoleIndex() const {
    // Builds the list from the same two inputs as detailRoleChoices(), because the index only
    // means something in that exact list. Change both together.
    return choiceIndex(buildRoleDropdownItems(_roles, _detail.role), _detail.role);
}

QString UsersTabModel::detailPinLabel() const {
    return userDetailPinLabel(_detail.role);
}

QString UsersTabModel::confirmDeactivateText() const {
    return _selected ? deactivateQuestion(_selected->displayName) : QString();
}

void UsersTabModel::setCreatePin(const QString& pin) {
    changeField(createEditable(), _create.pin, pin);
}

void UsersTabModel::setCreateRole(const QString& role) {
    // Written out instead of using changeField, because a role change can also clear the PIN and
    // both must be visible in one changed().
    if (!_create.open || _create.saving || role.isEmpty() || _create.role == role)
        return;
    _create.role = role;
    // A PIN typed for another role must not be sent along for a cashier. Going from manager to
    // cashier and back leaves the field empty.
    if (isCashierRoleId(role))
        _create.pin.clear();
    Q_EMIT changed();
}

QVariantList UsersTabModel::createRoleChoices() const {
    return choicesList(buildRoleDropdownItems(_roles, _create.role));
}

int UsersTabModel::createRoleIndex() const {
    return choiceIndex(buildRoleDropdownItems(_roles, _create.role), _create.role);
}

QString UsersTabModel::createPinLabel() const {
    return venquil::createUserPinLabel(_create.role);
}

QString UsersTabModel::createPinHint() const {
    return venquil::createUserPinHint(_create.role);
}

void UsersTabModel::reload() {
    // The returned task is not kept: a QCoro task starts running at once and goes on after its
    // handle is dropped.
    reloadTask();
}

QCoro::Task<void> UsersTabModel::reloadTask() {
    // The model can be destroyed while a listing is awaited, so self is tested after each co_await
    // before any member is touched.
    const QPointer<UsersTabModel> self(this);
    VenquilLocalPosUserAdminService* admin = service();
    if (!admin)
        co_return;
    _loading = true;
    _error.reset();
    Q_EMIT changed();
    auto listing = asOutcome(admin->listManagedUsers());
    const TaskOutcome<std::vector<VenquilManagedLocalUser>> users = co_await guard(this, listing);
    if (!self)
        co_return;
    // On failure the old users, roles, selection and typed edits stay; only the loading flag and
    // the error text change.
    if (!users) {
        _loading = false;
        _error = QStringLiteral("Gebruikers laden mislukt: ") + users.errorMessage();
        Q_EMIT changed();
        co_return;
    }
    auto roleListing = asOutcome(admin->assignableRoles());
    const TaskOutcome<std::vector<VenquilAssignableRole>> roles = co_await guard(this, roleListing);
    if (!self)
        co_return;
    // A failed role listing is not treated as an error: the users are still shown, with an empty
    // role list instead of the previous one.
    _roles = roles ? roles.value() : std::vector<VenquilAssignableRole>{};
    _users = users.value();
    _loading = false;
    // The id is copied out first, since the next statement overwrites _selected.
    const std::optional<QString> selectedId = _selected ? std::optional(_selected->id) : std::nullopt;
    _selected = rowWithId(_users, selectedId);
    // Runs after every successful reload, also when the same user stays selected, so unsaved edits
    // and an open confirmation are dropped.
    resetDetail();
    Q_EMIT changed();
}

void UsersTabModel::select(const QString& userId) {
    // Selecting the current user again must not reach resetDetail(), which would throw away what
    // was typed.
    if (_selected && _selected->id == userId)
        return;
    if (std::optional<VenquilManagedLocalUser> user = rowWithId(_users, userId)) {
        _selected = std::move(user);
        resetDetail();
        Q_EMIT changed();
    }
}

void UsersTabModel::back() {
    if (!_selected)
        return;
    // Cleared before resetDetail(), which builds the draft from _selected and gives an empty one
    // only when there is none.
    _selected.reset();
    resetDetail();
    Q_EMIT changed();
}

QCoro::Task<void> UsersTabModel::naOpslaan() {
    // The service already asked for the portal push; the list is read again.
    auto reloading = reloadTask();
    co_await reloading;
}

void UsersTabModel::save() {
    saveTask();
}

QCoro::Task<void> UsersTabModel::saveTask() {
    VenquilLocalPosUserAdminService* admin = service();
    if (!admin || !_selected || !detailEditable())
        co_return;
    // Both are copied because the selection can change while the call is awaited; the call keeps
    // the values of the moment of the press.
    const QString id = _selected->id;
    const Detail detail = _detail;
    auto saving = runAdminCall(
        [admin, id, detail] {
            return admin->saveUser(id, detail.name, detail.role, detail.pin, detail.active);
        },
        _detail.saving, _panel, QStringLiteral("Opslaan mislukt"));
    const bool saved = co_await guard(this, saving);
    if (!saved)
        co_return;
    // Not left to the reload: when that fails it returns before resetDetail(), and the typed PIN
    // would stay in the field.
    _detail.pin.clear();
    Q_EMIT changed();
    _page->showSnack(QStringLiteral("Gebruiker opgeslagen."), 2000);
    auto after = naOpslaan();
    co_await after;
}

void UsersTabModel::askDeactivate() {
    if (!_selected || !showDeactivate() || _detail.saving)
        return;
    _confirmOpen = true;
    Q_EMIT changed();
}

void UsersTabModel::answerDeactivate(bool confirmed) {
    // The question may already be gone, because resetDetail() closes it when the selection changes
    // or the list is reloaded. A late or second answer then does nothing.
    if (!_confirmOpen)
        return;
    _confirmOpen = false;
    Q_EMIT changed();
    if (confirmed)
        deactivateTask();
}

QCoro::Task<void> UsersTabModel::deactivateTask() {
    VenquilLocalPosUserAdminService* admin = service();
    // Checked again here, because the rights, the selection or the busy flag may have changed
    // since the question was opened, and this task can also be called directly.
    if (!admin || !_selected || !canEdit() || _detail.saving)
        co_return;
    const QString id = _selected->id;
    // Uses the same busy flag as saveTask(), so saving and deactivating exclude each other on one
    // panel.
    auto deactivating = runAdminCall([admin, id] { return admin->deactivateUser(id); }, _detail.saving,
                                     _panel, QStringLiteral("Deactiveren mislukt"));
    const bool done = co_await guard(this, deactivating);
    if (!done)
        co_return;
    _page->showSnack(QStringLiteral("Gebruiker gedeactiveerd."), 2000);
    auto after = naOpslaan();
    co_await after;
}

QCoro::Task<void> UsersTabModel::submitCreateTask() {
    VenquilLocalPosUserAdminService* admin = service();
    if (!admin || !_create.open || _create.saving)
        co_return;
    const Create create = _create;
    auto creating =
        runAdminCall([admin, create] { return admin->createUser(create.name, create.pin, create.role); },
                     _create.saving, _dialog, QStringLiteral("Opslaan mislukt"));
    const bool created = co_await guard(this, creating);
    if (!created)
        co_return;
    // The number moves on before the draft is replaced, so the finished dialog's number is not
    // used again. The fresh draft has an empty PIN and the role cashier.
    ++_dialog;
    resetCreate();
    Q_EMIT changed();
    auto after = naOpslaan();
    co_await after;
}

} // namespace venquil
