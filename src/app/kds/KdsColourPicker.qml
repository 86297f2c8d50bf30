import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Kds

// The kitchen's colour picker: 25 round swatches in rows, the marked one ringed in the text colour, and
// "Geen kleur" under them. A swatch sets `answer` to its index, "Geen kleur" to -1; a tap beside the
// picker closes it with `answer` -2 (nothing chosen).
Popup {
    id: picker
    property string title: ""
    property string noColourLabel: ""
    // [{colour: "#aarrggbb", marked}]
    property var swatches: []
    property int answer: -2

    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    anchors.centerIn: T.Overlay.overlay
    padding: 20

    background: Rectangle {
        radius: 16
        color: Theme.surface
    }

    contentItem: ColumnLayout {
        objectName: "kds-kleur-dialog"
        spacing: 16

        Label {
            objectName: "kds-kleur-title"
            text: picker.title
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
        }
        Grid {
            columns: 5
            spacing: 12
            Repeater {
                model: picker.swatches
                delegate: Item {
                    id: swatch
                    required property var modelData
                    required property int index
                    objectName: "kds-kleur-" + index
                    width: 44
                    height: 44

                    Rectangle {
                        anchors.fill: parent
                        radius: 22
                        color: swatch.modelData.colour
                    }
                    Rectangle {
                        objectName: "kds-kleur-ring-" + swatch.index
                        visible: swatch.modelData.marked
                        anchors.fill: parent
                        anchors.margins: -4
                        radius: 26
                        color: "transparent"
                        border.width: 3
                        border.color: Theme.onSurface
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            picker.answer = swatch.index
                            picker.close()
                        }
                    }
                }
            }
        }
        Button {
            id: none
            objectName: "kds-kleur-geen"
            Layout.fillWidth: true
            implicitHeight: 44
            leftPadding: 12
            text: picker.noColourLabel
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            onClicked: {
                picker.answer = -1
                picker.close()
            }
            contentItem: RowLayout {
                spacing: 12
                KdsColorDot {
                    colour: ""
                    size: 22
                }
                Label {
                    Layout.fillWidth: true
                    text: none.text
                    font: none.font
                    color: Theme.onSurface
                    verticalAlignment: Text.AlignVCenter
                }
            }
            background: Rectangle {
                radius: 12
                color: none.down ? Theme.surfaceContainerHighest : Theme.surfaceContainerLow
                border.width: 1
                border.color: Theme.outlineVariant
            }
        }
    }
}
