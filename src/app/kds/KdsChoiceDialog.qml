import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Kds

// A choice dialog of the kitchen: a title and its options (large options with an icon, rows with an
// optional icon or colour dot, or chips that flow in lines). A tap on an option sets `answer` to its index
// and closes the dialog; a tap beside it closes it with `answer` -1.
Popup {
    id: dialog
    property string title: ""
    // [{label, icon, dot, colour, vorm: "groot" | "rij" | "chip"}]
    property var options: []
    property int answer: -1

    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    anchors.centerIn: T.Overlay.overlay
    width: Math.min(520, (parent ? parent.width : 520) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : 720) - 32)
    padding: 0

    background: Rectangle {
        radius: 16
        color: Theme.surface
    }

    contentItem: ColumnLayout {
        objectName: "kds-keuze-dialog"
        spacing: 0

        Label {
            objectName: "kds-keuze-title"
            Layout.fillWidth: true
            Layout.margins: 20
            Layout.bottomMargin: 12
            text: dialog.title
            wrapMode: Text.Wrap
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
        }
        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: flow.implicitHeight + 20
            contentWidth: width
            contentHeight: flow.implicitHeight + 20
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

            Flow {
                id: flow
                x: 16
                width: scroller.width - 32
                spacing: 8

                Repeater {
                    model: dialog.options
                    delegate: Button {
                        id: option
                        required property var modelData
                        required property int index
                        readonly property bool chip: modelData.vorm === "chip"
                        readonly property bool groot: modelData.vorm === "groot"
                        objectName: "kds-keuze-" + index
                        text: modelData.label
                        width: chip ? Math.min(implicitWidth, flow.width) : flow.width
                        implicitHeight: groot ? 64 : (chip ? 40 : 52)
                        leftPadding: chip ? 16 : 14
                        rightPadding: chip ? 16 : 14
                        font.family: Theme.fontFamily
                        font.pixelSize: groot ? Theme.fontSizeSubtitle : Theme.fontSizeBody
                        onClicked: {
                            dialog.answer = index
                            dialog.close()
                        }

                        contentItem: RowLayout {
                            spacing: 12
                            Label {
                                visible: option.modelData.icon !== ""
                                text: option.modelData.icon
                                color: Theme.primary
                                font.family: Theme.fontFamily
                                font.pixelSize: option.groot ? 24 : 18
                                Layout.preferredWidth: option.groot ? 32 : 22
                                horizontalAlignment: Text.AlignHCenter
                            }
                            KdsColorDot {
                                visible: option.modelData.dot
                                colour: option.modelData.colour
                                size: 22
                            }
                            Label {
                                Layout.fillWidth: !option.chip
                                text: option.text
                                color: Theme.onSurface
                                font: option.font
                                elide: Text.ElideRight
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                        background: Rectangle {
                            radius: option.chip ? 20 : 12
                            color: option.down ? Theme.surfaceContainerHighest
                                               : (option.chip ? Theme.secondaryContainer : Theme.surfaceContainerLow)
                            border.width: option.chip ? 0 : 1
                            border.color: Theme.outlineVariant
                        }
                    }
                }
            }
        }
    }
}
