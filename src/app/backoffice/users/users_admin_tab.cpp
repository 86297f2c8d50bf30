#include "app/backoffice/users/users_admin_tab.h"

namespace venquil {

bool UsersAdminTab::attachPage(UsersPageModel* model) {
    if (_page == model)
        return false;
    if (_page)
        disconnect(_page, nullptr, this, nullptr);
    _page = model;
    if (_page)
        connect(_page, &UsersPageModel::changed, this, &UsersAdminTab::changed);
    return true;
}

} // namespace venquil
