import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme

// The colour palette dialog: the message, then the 47 swatches of 44 in lines, centred, 10 apart. A tap
// on a swatch answers its position, "Wissen" answers -1; "Annuleren" and a tap beside the dialog leave
// `answer` at -2 (no choice).
Popup {
    id: dialog
    property string title: ""
    property string message: ""
    // [{colour, borderWidth, borderLook}] in palette order.
    property var swatches: []
    property real boxWidth: 520
    property real insetSide: 40
    property real insetTop: 24
    property int answer: -2

    objectName: "venquil-color-palette-dialog"
    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    anchors.centerIn: T.Overlay.overlay
    width: boxWidth + 48
    height: Math.min(implicitHeight, (parent ? parent.height : 720) - 2 * insetTop)
    padding: 0

    background: Rectangle {
        radius: 20
        color: Theme.surface
    }

    contentItem: ColumnLayout {
        spacing: 0
        Label {
            objectName: "color-palette-title"
            Layout.fillWidth: true
            Layout.margins: 24
            Layout.bottomMargin: 16
            text: dialog.title
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: content.implicitHeight
            contentWidth: width
            contentHeight: content.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            Column {
                id: content
                x: 24
                width: scroller.width - 48
                spacing: 16
                Label {
                    objectName: "color-palette-message"
                    width: parent.width
                    text: dialog.message
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurface
                }
                Flow {
                    id: flow
                    // Centred lines: the width of the whole swatches that fit.
                    readonly property int perLine: Math.max(1, Math.floor((content.width + 10) / 54))
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(dialog.swatches.length, perLine) * 54 - 10
                    spacing: 10
                    Repeater {
                        model: dialog.swatches
                        delegate: Rectangle {
                            id: swatch
                            required property var modelData
                            required property int index
                            objectName: "color-palette-swatch-" + index
                            readonly property real borderWidth: modelData.borderWidth
                            width: 44
                            height: 44
                            radius: 22
                            color: modelData.colour
                            border.width: modelData.borderWidth
                            border.color: modelData.borderLook === "primary" ? Theme.primary
                                          : modelData.borderLook === "grey" ? "#8E95A0" : Theme.outline
                            TapHandler {
                                onTapped: {
                                    dialog.answer = swatch.index
                                    dialog.close()
                                }
                            }
                        }
                    }
                }
                Item {
                    width: 1
                    height: 4
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            Button {
                id: cancel
                objectName: "color-palette-annuleren"
                flat: true
                focusPolicy: Qt.NoFocus
                text: "Annuleren"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                onClicked: dialog.close()
                contentItem: Label {
                    text: cancel.text
                    font: cancel.font
                    color: Theme.primary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Button {
                id: clear
                objectName: "color-palette-wissen"
                flat: true
                focusPolicy: Qt.NoFocus
                text: "Wissen"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                onClicked: {
                    dialog.answer = -1
                    dialog.close()
                }
                contentItem: Label {
                    text: clear.text
                    font: clear.font
                    color: Theme.primary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
