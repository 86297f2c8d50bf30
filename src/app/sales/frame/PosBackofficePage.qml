import QtQuick
import Venquil.Theme
import Venquil.Sales
import Venquil.Backoffice

// The body of a back-office target: the target's page of the back office (see venquilBackofficePageFile);
// "Ondersteuning" shows the support page.
Rectangle {
    id: root
    objectName: "pos-backoffice-page"
    required property PosShellPageState page

    color: Theme.background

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
                source = ""
        }
        onPageUrlChanged: show()
        Component.onCompleted: show()
    }
}
