import QtQuick
import Venquil.Theme
import Venquil.Backoffice

// The back-office page "Apparaten": the tabs "Printers & apparaten" (this register's printer set-up) and
// "Apparaten & netwerk" (the LAN devices panel). The panel of the chosen tab is made afresh each time.
Item {
    id: root
    objectName: "printers-devices-tabs-page"
    property VenquilBackofficeContext context: null

    PrintersDevicesTabsModel {
        id: tabsModel
    }

    VenquilAdminPage {
        anchors.fill: parent
        title: tabsModel.title
        tabs: Component {
            VenquilAdminTabs {
                items: tabsModel.tabs
                selected: tabsModel.section
                onTabSelected: value => tabsModel.section = value
            }
        }
        body: Component {
            Loader {
                sourceComponent: tabsModel.section === "network" ? networkPanel : printersPanel
            }
        }
    }

    Component {
        id: printersPanel
        PrintersDevicesPage {
            context: root.context
        }
    }
    // The LAN devices panel (DevicesNetworkPanel, told whether the user holds manageSettings) goes here.
    Component {
        id: networkPanel
        DevicesNetworkPanelSlot {
            context: root.context
        }
    }
}
