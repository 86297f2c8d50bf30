import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls

// The icon of one allergen code: its image, a warning sign when the image cannot be loaded, an egg outline
// for the allergen without an image, and an empty square for a code outside the catalogue.
Item {
    id: icon
    property string code
    property real size: 20
    readonly property string face: AllergenViews.face(code, image.status === Image.Error)

    implicitWidth: size
    implicitHeight: size

    Image {
        id: image
        objectName: "allergen-icon-image"
        anchors.fill: parent
        source: AllergenViews.source(icon.code)
        sourceSize: Qt.size(icon.size * 2, icon.size * 2)
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        visible: icon.face === "image"
    }
    Label {
        anchors.centerIn: parent
        visible: icon.face === "warning"
        text: "\u26A0"
        font.pixelSize: icon.size * 0.85
        color: Theme.mutedText
    }
    Rectangle {
        anchors.centerIn: parent
        visible: icon.face === "egg"
        width: icon.size * 0.62
        height: icon.size * 0.82
        radius: width / 2
        color: "transparent"
        border.width: Math.max(1, icon.size / 12)
        border.color: Theme.mutedText
    }
}
