import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Kds

// The body without tickets: the idle picture, then the connection instructions or the idle clock, and the
// product logo in the corner.
Item {
    id: empty
    objectName: "kds-empty-state"
    required property KdsShellPageState page
    readonly property var state: page.emptyState
    readonly property bool onPicture: state.picture !== ""
    clip: true

    Image {
        objectName: "kds-idle-picture"
        anchors.fill: parent
        visible: empty.onPicture
        source: empty.state.picture
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
    Rectangle {
        anchors.fill: parent
        visible: empty.state.dimPicture
        color: "black"
        opacity: 0.35
    }

    // The idle clock.
    Column {
        objectName: "kds-idle-clock"
        visible: !empty.state.connectionHelp
        anchors.centerIn: parent
        spacing: 4
        Label {
            objectName: "kds-idle-clock-time"
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.state.clockText
            font.pixelSize: 96
            font.weight: Font.ExtraLight
            color: empty.onPicture ? "white" : Theme.mutedText
            style: empty.onPicture ? Text.Raised : Text.Normal
            styleColor: Qt.rgba(0, 0, 0, 0.87)
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.state.waitingText
            font.pixelSize: 16
            color: empty.onPicture ? Qt.rgba(1, 1, 1, 0.7) : Theme.mutedText
            style: empty.onPicture ? Text.Raised : Text.Normal
            styleColor: Qt.rgba(0, 0, 0, 0.87)
        }
    }

    // The connection instructions.
    ColumnLayout {
        objectName: "kds-connect-instructions"
        visible: empty.state.connectionHelp
        anchors.centerIn: parent
        width: Math.min(520, parent.width - 48)
        spacing: 12

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "\u2668"
            font.pixelSize: 96
            color: empty.onPicture ? "white" : Theme.mutedText
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: empty.state.waitingText
            font.pixelSize: 24
            font.bold: true
            color: empty.onPicture ? "white" : Theme.onSurface
        }
        Rectangle {
            objectName: "kds-connect-box"
            visible: empty.state.showBox
            Layout.fillWidth: true
            implicitHeight: boxColumn.implicitHeight + 32
            radius: 12
            color: Theme.surfaceContainerLow
            border.color: Theme.outlineVariant
            ColumnLayout {
                id: boxColumn
                anchors.fill: parent
                anchors.margins: 16
                spacing: 8
                Label {
                    objectName: "kds-connect-title"
                    text: empty.state.boxTitle
                    font.pixelSize: 18
                    font.bold: true
                    color: Theme.onSurface
                }
                Label {
                    objectName: "kds-connect-venquil"
                    visible: text !== ""
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: empty.state.venquilHelp
                    font.pixelSize: 14
                    color: Theme.onSurface
                }
                Label {
                    objectName: "kds-connect-printer"
                    visible: text !== ""
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: empty.state.printerHelp
                    font.pixelSize: 14
                    color: Theme.onSurface
                }
                // A positioner, not the layout, holds the repeated lines: the delegates are made anew at
                // every redraw, and a layout resized before it drops a deleted delegate reads freed memory.
                Column {
                    spacing: 8
                    Repeater {
                        model: empty.state.addressLines
                        Label {
                            objectName: "kds-connect-address-" + index
                            required property string modelData
                            required property int index
                            text: modelData
                            font.pixelSize: 20
                            font.weight: Font.ExtraBold
                            color: Theme.primary
                        }
                    }
                }
            }
        }
        Rectangle {
            objectName: "kds-port-error"
            visible: empty.state.errorText !== ""
            Layout.fillWidth: true
            implicitHeight: errorLabel.implicitHeight + 32
            radius: 12
            color: Theme.errorContainer
            border.color: Theme.error
            Label {
                id: errorLabel
                objectName: "kds-port-error-text"
                anchors.fill: parent
                anchors.margins: 16
                wrapMode: Text.WordWrap
                text: empty.state.errorText
                font.pixelSize: 14
                color: Theme.onErrorContainer
            }
        }
    }

    // The product logo (about 130 wide) in the corner.
    LogoText {
        objectName: "kds-logo"
        fontSize: 26
        opacity: 0.85
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 16
        anchors.bottomMargin: 12
    }
}
