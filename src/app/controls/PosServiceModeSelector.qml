import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls

// How the current sale is served: one chip per offered mode, sharing the width. Takes no space while the
// feature is off, its setting is loading or a table is open.
Item {
    id: selector
    objectName: "pos-service-mode-selector"
    // The sales session controller.
    property QtObject controller: null

    PosServiceModeSelectorModel {
        id: selectorModel
        controller: selector.controller
    }

    visible: selectorModel.shown
    implicitHeight: selectorModel.shown ? Theme.controlHeight : 0
    implicitWidth: 360

    RowLayout {
        anchors.fill: parent
        spacing: Theme.spacingSmall
        visible: selectorModel.shown

        Repeater {
            model: selectorModel.chips
            delegate: Button {
                id: chip
                required property var modelData
                objectName: modelData.objectName
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                checkable: false
                onClicked: selectorModel.choose(modelData.mode)

                contentItem: Item {
                    implicitHeight: chipLabel.implicitHeight
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        Label {
                            id: chipIcon
                            text: chip.modelData.icon
                            font.pixelSize: 18
                            color: chip.modelData.chosen ? "white" : Theme.onSurface
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Label {
                            id: chipLabel
                            objectName: chip.modelData.objectName + "-label"
                            text: chip.modelData.label
                            font.pixelSize: Theme.fontSizeBody
                            font.bold: chip.modelData.chosen
                            color: chip.modelData.chosen ? "white" : Theme.onSurface
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            width: Math.min(implicitWidth, chip.availableWidth - chipIcon.width - 6)
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                background: Rectangle {
                    radius: height / 2
                    color: chip.modelData.chosen ? chip.modelData.color
                                                 : (chip.down ? Theme.surfaceContainerHigh : Theme.surfaceContainerLow)
                    border.width: chip.modelData.chosen ? 0 : 1
                    border.color: Theme.outlineVariant
                }
            }
        }
    }
}
