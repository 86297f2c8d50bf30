import QtQuick
import Venquil.Backoffice

// Article management opened on the tab "btw".
Item {
    id: root
    objectName: "tax-page"
    property VenquilBackofficeContext context: null

    ArticleManagementPage {
        anchors.fill: parent
        context: root.context
        initialTab: "btw"
    }
}
