/*
 * Connects a tab to its page and runs the add dialog's open and cancel steps. Page changes are
 * passed on as the tab's own signal, and its section picks which of the page's rights and notices
 * apply.
 */
#include "app/backoffice/users/users_admin_tab.h"

#include "app/backoffice/users/roles_tab_model.h"

namespace venquil {

void UsersAdminTab::setPageModel(UsersPageModel* model) {
    if (_page == model)
        return;
    // Otherwise the tab would go on passing on the changes of a page it has left.
    if (_page)
        disconnect(_page, nullptr, this, nullptr);
    _page = model;
    if (_page) {
        connect(_page, &UsersPageModel::changed, this, &UsersAdminTab::changed);
        // The page asks the roles tab before it leaves it with unsaved changes.
        if (_section == Section::roles)
            _page->setRolesTab(qobject_cast<RolesTabModel*>(this));
    }
    Q_EMIT changed();
    reload();
}

bool UsersAdminTab::canEdit() const {
    if (!_page)
        return false;
    return _section == Section::users ? _page->usersCanEdit() : _page->rolesCanEdit();
}

QString UsersAdminTab::melding() const {
    if (!_page)
        return QString();
    return _section == Section::users ? _page->usersMelding() : _page->rolesMelding();
}

void UsersAdminTab::setCreateName(const QString& name) {
    changeField(createEditable(), createState().name, name);
}

void UsersAdminTab::openCreate() {
    if (!canEdit() || createState().open)
        return;
    // A call that started at count 3 and finds 4 returns false without touching the new dialog's
    // busy flag.
    ++_dialog;
    resetCreate();
    createState().open = true;
    Q_EMIT changed();
}

void UsersAdminTab::cancelCreate() {
    if (!createEditable())
        return;
    ++_dialog;
    resetCreate();
    Q_EMIT changed();
}

void UsersAdminTab::submitCreate() {
    submitCreateTask();
}

} // namespace venquil
