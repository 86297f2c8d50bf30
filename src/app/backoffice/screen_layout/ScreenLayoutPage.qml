import QtQuick
import Venquil.Backoffice

// The screen layout target: article management on the tab that fits the product screen category mode
// (`initialTab`).
Item {
    id: root
    objectName: "screen-layout-page"
    property VenquilBackofficeContext context: null
    readonly property string initialTab: model.initialTab

    ScreenLayoutPageModel {
        id: model
        context: root.context
    }

    ArticleManagementPage {
        anchors.fill: parent
        context: root.context
        initialTab: root.initialTab
    }
}
