import QtQuick
import Venquil.Theme
import Venquil.Backoffice

// The back-office page "Opties": printers, receipt branding, payment methods, LAN devices and report
// e-mail behind one tab bar. It opens on "Bon & branding"; the panel of a tab is made afresh each time.
Item {
    id: root
    objectName: "options-page"
    property VenquilBackofficeContext context: null

    OptionsPageModel {
        id: optionsPage
    }

    VenquilAdminPage {
        anchors.fill: parent
        title: optionsPage.title
        tabs: Component {
            VenquilAdminTabs {
                items: optionsPage.tabs
                selected: optionsPage.section
                onTabSelected: value => optionsPage.section = value
            }
        }
        body: Component {
            Loader {
                sourceComponent: {
                    switch (optionsPage.section) {
                    case "printers":
                        return printersPanel
                    case "paymentMethods":
                        return paymentPanel
                    case "network":
                        return networkPanel
                    case "emailReports":
                        return emailPanel
                    default:
                        return brandingPanel
                    }
                }
            }
        }
    }

    Component {
        id: printersPanel
        PrintersDevicesPage {
            context: root.context
        }
    }
    Component {
        id: brandingPanel
        ReceiptBrandingPanel {
            context: root.context
        }
    }
    Component {
        id: paymentPanel
        PaymentMethodsPanel {
            context: root.context
        }
    }
    // The LAN devices panel (DevicesNetworkPanel with canManage) goes here.
    Component {
        id: networkPanel
        DevicesNetworkPanelSlot {
            context: root.context
        }
    }
    Component {
        id: emailPanel
        EmailSettingsPanel {
            context: root.context
        }
    }
}
