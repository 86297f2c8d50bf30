import QtQuick
import Venquil.Backoffice

// Article management opened on the tab "groepen".
Item {
    id: root
    objectName: "groups-page"
    property VenquilBackofficeContext context: null

    ArticleManagementPage {
        anchors.fill: parent
        context: root.context
        initialTab: "groepen"
    }
}
