import QtQuick
import Venquil.Theme
import Venquil.Sales
import Venquil.Backoffice

// The body of a back-office target: the target's page of the back office (see venquilBackofficePageFile),
// or, for a target without one, its name with "Nog niet beschikbaar" and a way back to the till.
Rectangle {
    id: root
    objectName: "pos-backoffice-page"
    required property PosShellPageState page

    color: Theme.background

    PosNavigationModel {
        id: nav
        page: root.page
    }

    Loader {
        id: pageLoader
        anchors.fill: parent
        readonly property var context: root.page.backoffice
        readonly property url pageUrl: root.page.navigationTarget === "ondersteuning"
                                       ? "qrc:/qt/qml/Venquil/Support/SupportPage.qml"
                                       : context ? context.pageUrl(root.page.navigationTarget) : ""
        function show() {
            if (pageUrl.toString() !== "")
                setSource(pageUrl, {"context": context})
            else
                sourceComponent = placeholder
        }
        onPageUrlChanged: show()
        Component.onCompleted: show()
    }

    Component {
        id: placeholder
        VenquilBackofficePlaceholder {
            title: nav.targetLabel
            onBackToTill: root.page._handleDrawerNavigation("kassa")
        }
    }
}
