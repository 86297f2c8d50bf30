import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A minus button, the value and a plus button; `key` names the buttons "<key>-min" and "<key>-plus".
Row {
    id: root
    property string key: ""
    property string text: ""
    property int valueWidth: 60
    property bool minusEnabled: true
    property bool plusEnabled: true
    signal minus()
    signal plus()

    spacing: 8

    component StepButton: Button {
        width: 44
        height: 44
        focusPolicy: Qt.NoFocus
        font.family: Theme.fontFamily
        font.pixelSize: 20
        opacity: enabled ? 1 : 0.4
        background: Rectangle {
            radius: 22
            color: Theme.surfaceContainerLow
            border.width: 1
            border.color: Theme.outline
        }
    }

    StepButton {
        objectName: root.key + "-min"
        text: "\u2212"
        enabled: root.minusEnabled
        onClicked: root.minus()
    }
    Label {
        objectName: root.key + "-value"
        width: root.valueWidth
        height: 44
        text: root.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }
    StepButton {
        objectName: root.key + "-plus"
        text: "+"
        enabled: root.plusEnabled
        onClicked: root.plus()
    }
}
