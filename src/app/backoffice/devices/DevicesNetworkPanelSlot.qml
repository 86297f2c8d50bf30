import QtQuick
import Venquil.Backoffice

// The one place where the pages "Apparaten" and "Opties" show the LAN devices panel. Until that panel
// is joined in, it shows the framework's empty state.
Item {
    id: root
    objectName: "devices-network-panel-slot"
    property VenquilBackofficeContext context: null

    VenquilAdminEmptyState {
        anchors.fill: parent
        title: "Apparaten & netwerk"
        message: "De apparaten van het netwerk worden hier getoond."
    }
}
