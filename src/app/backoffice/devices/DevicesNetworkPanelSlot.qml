import QtQuick
import Venquil.Backoffice

// The one place where the pages "Apparaten" and "Opties" show the LAN devices panel.
Item {
    id: root
    objectName: "devices-network-panel-slot"
    property VenquilBackofficeContext context: null

    DevicesNetworkPanel {
        anchors.fill: parent
        context: root.context
    }
}
