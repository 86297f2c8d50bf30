import QtQuick
import Venquil.Theme

// A kiosk picture: the photo at `picture.imageSource` over a soft box while it loads, or the initials box
// when there is no photo or it cannot be loaded. `picture` holds the keys of kioskBeeldVelden.
Item {
    id: root
    property var picture: ({})
    property real letterSize: 48
    property real radius: 0

    readonly property bool hasSource: (picture.imageSource || "") !== ""
    readonly property bool failed: photo.status === Image.Error
    readonly property bool loading: hasSource && photo.status !== Image.Ready && !failed

    Rectangle {
        objectName: "kiosk-beeld-fallback"
        anchors.fill: parent
        radius: root.radius
        visible: !root.hasSource || root.failed
        color: root.picture.pictureFill || "transparent"
        Text {
            anchors.centerIn: parent
            text: root.picture.initials || ""
            color: root.picture.pictureText || Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: root.letterSize
            font.weight: 800
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        visible: root.loading
        color: root.picture.pictureLoading || "transparent"
    }
    Image {
        id: photo
        objectName: "kiosk-beeld-photo"
        anchors.fill: parent
        source: root.hasSource ? root.picture.imageSource : ""
        cache: true
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        visible: status === Image.Ready
        clip: true
    }
}
