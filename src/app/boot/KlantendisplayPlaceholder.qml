import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// The customer display's page until it shows orders: the logo on a plain page.
Rectangle {
    id: page
    objectName: "klantendisplay-page"
    implicitWidth: 1280
    implicitHeight: 720
    color: Theme.background

    LogoText {
        objectName: "klantendisplay-logo"
        anchors.centerIn: parent
        fontSize: 72
    }
}
