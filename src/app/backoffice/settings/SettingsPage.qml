import QtQuick
import Venquil.Theme
import Venquil.Backoffice

// The back-office page "Instellingen": the tabs "Algemeen", "Pin / terminal" and "Klantendisplay". The
// panel of the chosen tab is made afresh each time the tab is shown.
Item {
    id: root
    objectName: "settings-page"
    property VenquilBackofficeContext context: null

    SettingsPageModel {
        id: settingsPage
    }

    VenquilAdminPage {
        anchors.fill: parent
        title: settingsPage.title
        tabs: Component {
            VenquilAdminTabs {
                items: settingsPage.tabs
                selected: settingsPage.section
                onTabSelected: value => settingsPage.section = value
            }
        }
        body: Component {
            Loader {
                sourceComponent: settingsPage.section === "pin"
                                 ? pinPanel
                                 : settingsPage.section === "klantendisplay" ? displayPanel : generalPanel
            }
        }
    }

    Component {
        id: generalPanel
        SettingsGeneralPanel {
            context: root.context
        }
    }
    Component {
        id: pinPanel
        SettingsPinPanel {
            context: root.context
        }
    }
    Component {
        id: displayPanel
        SettingsCustomerDisplayPanel {
            context: root.context
        }
    }
}
