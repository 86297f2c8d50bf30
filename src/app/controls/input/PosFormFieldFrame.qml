import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls

// The outlined tap-to-edit field that PosTextFormField, PosPriceFormField and PosIntFormField are made of:
// floating label, one line of value, error line, and while it reacts to taps a trailing icon and a clear
// button. A tap opens the field's input dialog; the result goes into `controller` and out through changed().
Item {
    id: field
    property string kind: "text"
    property QtObject controller: null
    property string label: ""
    property string errorText: ""
    property bool allowZero: false
    property bool readOnly: false
    property bool obscure: false
    property bool clearable: true
    property string suffix: ""
    property int maxLength: 0
    readonly property alias fieldModel: fieldModel

    signal changed(string text)

    implicitWidth: 280
    implicitHeight: box.y + box.height + (errorLine.visible ? errorLine.implicitHeight + 4 : 0)

    PosFormFieldModel {
        id: fieldModel
        kind: field.kind
        controller: field.controller
        enabled: field.enabled
        readOnly: field.readOnly
        obscure: field.obscure
        allowZero: field.allowZero
        clearable: field.clearable
        suffix: field.suffix
        maxLength: field.maxLength
        onEdited: text => field.changed(text)
    }

    Rectangle {
        id: box
        y: 8
        width: field.width
        height: fieldModel.fieldHeight
        radius: 4
        color: "transparent"
        border.width: field.errorText !== "" ? 2 : 1
        border.color: field.errorText !== "" ? Theme.danger : Theme.outline
        opacity: fieldModel.interactive ? 1.0 : 0.5

        Rectangle {
            // The ink of a tap, with the field's corners.
            anchors.fill: parent
            radius: 4
            color: Theme.onSurface
            opacity: tap.pressed ? 0.08 : 0.0
            Behavior on opacity {
                NumberAnimation {
                    duration: Theme.animationDuration
                }
            }
        }
        MouseArea {
            id: tap
            anchors.fill: parent
            enabled: fieldModel.interactive
            onClicked: fieldModel.open(field)
        }
        Label {
            objectName: field.objectName + "-value"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: fieldModel.prefixText + fieldModel.displayText + fieldModel.suffixText
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeSubtitle
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Row {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Item {
                objectName: field.objectName + "-clear"
                visible: fieldModel.showClear
                width: 28
                height: 28
                anchors.verticalCenter: parent.verticalCenter

                Label {
                    anchors.centerIn: parent
                    text: "\u2715"
                    color: Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: fieldModel.iconSize - 2
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: fieldModel.clear()
                }
            }
            Label {
                objectName: field.objectName + "-icon-keyboard"
                visible: fieldModel.icon === "keyboard"
                anchors.verticalCenter: parent.verticalCenter
                text: "\u2328"
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: fieldModel.iconSize + 2
            }
            Grid {
                // A dial pad: three rows of three dots and one below the middle.
                objectName: field.objectName + "-icon-dialpad"
                visible: fieldModel.icon === "dialpad"
                anchors.verticalCenter: parent.verticalCenter
                columns: 3
                columnSpacing: (fieldModel.iconSize - 3 * 2.6) / 2
                rowSpacing: (fieldModel.iconSize - 4 * 2.6) / 3
                Repeater {
                    model: 12
                    Rectangle {
                        required property int index
                        width: 2.6
                        height: 2.6
                        radius: 1.3
                        color: Theme.mutedText
                        opacity: index === 9 || index === 11 ? 0 : 1
                    }
                }
            }
        }
    }
    Label {
        // The label sits inside the empty field and floats on its top edge once there is a value.
        objectName: field.objectName + "-label"
        x: 12 - (fieldModel.labelFloating ? 4 : 0)
        y: fieldModel.labelFloating ? box.y - height / 2 : box.y + (box.height - height) / 2
        leftPadding: fieldModel.labelFloating ? 4 : 0
        rightPadding: fieldModel.labelFloating ? 4 : 0
        text: field.label
        color: field.errorText !== "" ? Theme.danger : Theme.mutedText
        font.family: Theme.fontFamily
        font.pixelSize: fieldModel.labelFloating ? Theme.fontSizeCaption : Theme.fontSizeSubtitle
        opacity: fieldModel.interactive ? 1.0 : 0.5
        background: Rectangle {
            color: Theme.surface
            visible: fieldModel.labelFloating
        }
    }
    Label {
        id: errorLine
        objectName: field.objectName + "-error"
        visible: field.errorText !== ""
        anchors.top: box.bottom
        anchors.topMargin: 4
        x: 12
        width: field.width - 24
        text: field.errorText
        color: Theme.danger
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeCaption
        wrapMode: Text.Wrap
    }
}
