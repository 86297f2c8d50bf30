import QtQuick
import Venquil.Theme
import Venquil.Controls

// The touch keyboard: edits the text and caret of `target` directly. The owner gives it its height; the
// keys are laid out by OnscreenKeyboardModel. The keys take no focus, so the field keeps its caret.
Rectangle {
    id: keyboard
    objectName: "onscreen-keyboard"

    property Item target: null
    // "text" or "numeric"
    property string mode: "text"
    // The key beside 0 in numeric mode.
    property string extraKey: ","
    // A multi-line target: Enter starts a new line.
    property bool multiLine: false
    readonly property alias shift: keyboardModel.shift
    readonly property alias symbols: keyboardModel.symbols
    // The height an owner without a measure of its own gives a text keyboard on this window.
    readonly property real standardHeight: keyboardModel.standardHeight(Window.width, Window.height)

    signal enter()
    signal closeRequested()
    signal edited(string text)

    implicitHeight: 300
    color: Theme.surfaceContainerHigh

    OnscreenKeyboardModel {
        id: keyboardModel
        target: keyboard.target
        mode: keyboard.mode
        extraKey: keyboard.extraKey
        multiLine: keyboard.multiLine
        width: keyboard.width
        height: keyboard.height
        onEnterPressed: keyboard.enter()
        onClosePressed: keyboard.closeRequested()
        onEdited: text => keyboard.edited(text)
    }

    onVisibleChanged: if (visible) keyboardModel.reset()

    // The target forwards the physical keys it gets (Keys.onPressed); answers whether the keyboard used one.
    function hardwareKey(event) {
        return keyboardModel.hardwareKey(event.key, event.text, event.modifiers)
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Theme.outlineVariant
    }

    Repeater {
        model: keyboardModel.keys

        delegate: Item {
            id: key
            required property var modelData
            objectName: modelData.objectName
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height

            // Soft shadow one pixel below the key.
            Rectangle {
                x: 0
                y: 1
                width: parent.width
                height: parent.height
                radius: keyboardModel.radius + 1
                color: keyboardModel.shadowColor
            }
            Rectangle {
                anchors.fill: parent
                radius: keyboardModel.radius
                color: Theme[key.modelData.fillRole]
                border.width: keyboardModel.borderWidth
                border.color: Theme[key.modelData.borderRole]
                Behavior on color {
                    ColorAnimation { duration: keyboardModel.inkDuration }
                }
            }
            // Ink while pressed.
            Rectangle {
                anchors.fill: parent
                radius: keyboardModel.radius
                color: Theme[key.modelData.contentRole]
                opacity: tap.pressed ? 0.12 : 0
                Behavior on opacity {
                    NumberAnimation { duration: keyboardModel.inkDuration }
                }
            }
            Text {
                anchors.centerIn: parent
                text: key.modelData.icon !== "" ? key.modelData.icon : key.modelData.label
                color: Theme[key.modelData.contentRole]
                font.family: Theme.fontFamily
                font.pixelSize: key.modelData.fontSize
                font.weight: key.modelData.icon !== "" ? Font.Normal : Font.DemiBold
            }
            MouseArea {
                id: tap
                anchors.fill: parent
                onClicked: keyboardModel.press(key.modelData.value)
            }
        }
    }
}
