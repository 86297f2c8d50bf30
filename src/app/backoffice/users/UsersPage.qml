import QtQuick
import Venquil.Theme
import Venquil.Backoffice

// The back-office page "Gebruikersbeheer": the tabs "Gebruikers" and "Rollen"; the tab not shown is removed.
Item {
    id: root
    objectName: "users-page"
    property VenquilBackofficeContext context: null

    UsersPageModel {
        id: usersPage
        context: root.context
    }

    VenquilAdminPage {
        anchors.fill: parent
        title: usersPage.title
        tabs: Component {
            VenquilAdminTabs {
                items: usersPage.tabs
                selected: usersPage.section
                onTabSelected: value => usersPage.section = value
            }
        }
        body: Component {
            Loader {
                sourceComponent: usersPage.section === "gebruikers" ? usersTab : rolesTab
            }
        }
    }

    Component {
        id: usersTab
        UsersTab {
            pageModel: usersPage
        }
    }
    Component {
        id: rolesTab
        RolesTab {
            pageModel: usersPage
        }
    }
}
