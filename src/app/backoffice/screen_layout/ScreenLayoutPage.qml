import QtQuick
import Venquil.Backoffice

// The screen layout target: article management on the tab that fits the product screen category mode
// (`initialTab`). Until article management has its page, the placeholder of an unavailable page.
Item {
    id: root
    objectName: "screen-layout-page"
    property VenquilBackofficeContext context: null
    readonly property string initialTab: model.initialTab

    ScreenLayoutPageModel {
        id: model
        context: root.context
    }

    VenquilBackofficePlaceholder {
        anchors.fill: parent
        title: "Indeling"
        onBackToTill: {
            if (root.context)
                root.context.navigate("kassa")
        }
    }
}
