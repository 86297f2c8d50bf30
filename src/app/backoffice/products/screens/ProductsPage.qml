import QtQuick
import Venquil.Backoffice

// Article management opened on the tab "artikelen".
Item {
    id: root
    objectName: "products-page"
    property VenquilBackofficeContext context: null

    ArticleManagementPage {
        anchors.fill: parent
        context: root.context
        initialTab: "artikelen"
    }
}
