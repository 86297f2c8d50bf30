import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls

// A multi-line outlined text field of the options panels, between `minLines` and `maxLines` lines high.
// It shows `text` and reports each edit with `textEdited(value)`. It is typed on the on-screen keyboard that
// opens below it while it has the focus (Enter starts a new line, the close key folds the keyboard away until
// the next tap on the field) or on a physical keyboard; it asks for no system keyboard.
Item {
    id: root
    property string text: ""
    property string placeholderText: ""
    property int minLines: 2
    property int maxLines: 4
    signal textEdited(string value)
    readonly property real lineHeight: metrics.height
    property bool keyboardOpen: false

    implicitHeight: box.height + (keyboard.visible ? 12 + keyboard.height : 0)

    FontMetrics {
        id: metrics
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
    }
    ScrollView {
        id: box
        width: parent.width
        height: Math.max(root.minLines, Math.min(root.maxLines, area.lineCount)) * root.lineHeight + 24
        TextArea {
            id: area
            objectName: root.objectName !== "" ? root.objectName + "-input" : ""
            text: root.text
            placeholderText: root.placeholderText
            wrapMode: TextEdit.Wrap
            enabled: root.enabled
            // The keyboards below write the text; the caret keys and selection stay the field's own.
            readOnly: true
            selectByKeyboard: true
            cursorVisible: activeFocus
            Keys.onPressed: event => event.accepted = keyboard.hardwareKey(event)
            onActiveFocusChanged: root.keyboardOpen = activeFocus
            onPressed: root.keyboardOpen = true
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurface
            placeholderTextColor: Theme.mutedText
            onTextChanged: if (text !== root.text) root.textEdited(text)
            background: Rectangle {
                radius: 4
                color: "transparent"
                border.width: area.activeFocus ? 2 : 1
                border.color: area.activeFocus ? Theme.primary : Theme.outline
                opacity: root.enabled ? 1 : 0.5
            }
        }
    }
    OnscreenKeyboard {
        id: keyboard
        objectName: root.objectName !== "" ? root.objectName + "-keyboard" : ""
        y: box.height + 12
        width: parent.width
        height: standardHeight
        visible: root.keyboardOpen && area.activeFocus && root.enabled
        target: area
        mode: "text"
        extraKey: ","
        multiLine: true
        onCloseRequested: root.keyboardOpen = false
    }
}
