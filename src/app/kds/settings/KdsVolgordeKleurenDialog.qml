import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Kds

// The order and colour dialog: title and close cross, the scope choice (ICRTouch only), the hint, the
// source line and the list of groups. A row is dragged by its handle only; a tap on a row picks its
// colour. Every change is stored at once, so closing (also by a tap beside it) loses nothing.
Popup {
    id: dialog
    required property KdsVolgordeKleurenModel volgorde

    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    anchors.centerIn: T.Overlay.overlay
    width: Math.min(640, (parent ? parent.width : 640) - 32)
    height: Math.min(900, (parent ? parent.height : 900) - 32)
    padding: 0
    onClosed: volgorde.close()

    background: Rectangle {
        radius: 16
        color: Theme.surface
    }

    contentItem: ColumnLayout {
        objectName: "kds-volgorde-dialog"
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.leftMargin: 24
            Layout.rightMargin: 12
            spacing: 8

            Label {
                objectName: "kds-volgorde-title"
                Layout.fillWidth: true
                text: dialog.volgorde.title
                elide: Text.ElideRight
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            KdsVolgordeKleurenKnop {
                objectName: "kds-volgorde-close"
                text: "\u2715"
                font.pixelSize: 20
                onClicked: dialog.close()
            }
        }

        // The scope choice: two joined halves in one outlined pill.
        Item {
            Layout.leftMargin: 24
            Layout.bottomMargin: 4
            visible: dialog.volgorde.icr
            implicitWidth: 340
            implicitHeight: 44

            Row {
                anchors.fill: parent
                Repeater {
                    model: [
                        { scope: "course", label: dialog.volgorde.scopeCourseLabel },
                        { scope: "category", label: dialog.volgorde.scopeCategoryLabel }
                    ]
                    delegate: Button {
                        id: scopeButton
                        required property var modelData
                        required property int index
                        readonly property bool chosen: dialog.volgorde.scope === modelData.scope
                        objectName: "kds-volgorde-scope-" + modelData.scope
                        width: 170
                        height: 44
                        text: (chosen ? "\u2713  " : "") + modelData.label
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        contentItem: Label {
                            text: scopeButton.text
                            font: scopeButton.font
                            color: scopeButton.chosen ? Theme.onSecondaryContainer : Theme.onSurface
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Item {
                            visible: scopeButton.chosen || scopeButton.down
                            Rectangle {
                                anchors.fill: parent
                                radius: 22
                                color: Theme.secondaryContainer
                            }
                            // The inner side is square where the halves meet.
                            Rectangle {
                                width: 22
                                height: parent.height
                                x: scopeButton.index === 0 ? parent.width - width : 0
                                color: Theme.secondaryContainer
                            }
                        }
                        onClicked: dialog.volgorde.chooseScope(modelData.scope)
                    }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 22
                color: "transparent"
                border.width: 1
                border.color: Theme.outline
            }
            Rectangle {
                x: parent.width / 2
                width: 1
                height: parent.height
                color: Theme.outline
            }
        }

        Label {
            objectName: "kds-volgorde-hint"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            text: dialog.volgorde.hint
            wrapMode: Text.Wrap
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        Label {
            objectName: "kds-volgorde-source"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            visible: dialog.volgorde.bron !== ""
            text: dialog.volgorde.bron
            wrapMode: Text.Wrap
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        Rectangle {
            objectName: "kds-volgorde-error"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            visible: dialog.volgorde.error !== ""
            implicitHeight: errorLabel.implicitHeight + 16
            radius: 8
            color: Theme.errorContainer
            Label {
                id: errorLabel
                objectName: "kds-volgorde-error-text"
                anchors.verticalCenter: parent.verticalCenter
                x: 12
                width: parent.width - 24
                text: dialog.volgorde.error
                wrapMode: Text.Wrap
                color: Theme.onErrorContainer
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.bottomMargin: 12

            BusyIndicator {
                objectName: "kds-volgorde-loading"
                anchors.centerIn: parent
                visible: dialog.volgorde.loading
                running: visible
            }
            Label {
                objectName: "kds-volgorde-empty"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: dialog.volgorde.emptyText !== ""
                text: dialog.volgorde.emptyText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 15
            }
            ListView {
                id: list
                objectName: "kds-volgorde-list"
                anchors.fill: parent
                visible: !dialog.volgorde.loading && dialog.volgorde.emptyText === ""
                // While a change is stored the list takes no touches.
                enabled: !dialog.volgorde.busy
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: dialog.volgorde.rows
                delegate: Item {
                    id: row
                    required property int index
                    required property string colour
                    required property string title
                    required property string subtitle
                    required property bool showClearName
                    property real dragOffset: 0
                    readonly property bool editable: !dialog.volgorde.alleenLezen
                    objectName: "kds-volgorde-row-" + index
                    width: list.width
                    height: dialog.volgorde.rowHeight
                    z: handleArea.pressed ? 2 : 1
                    transform: Translate {
                        y: row.dragOffset
                    }

                    Rectangle {
                        anchors.fill: parent
                        color: handleArea.pressed ? Theme.surfaceContainerHigh
                                                  : tapArea.pressed ? Theme.surfaceContainer : Theme.surface
                    }
                    MouseArea {
                        id: tapArea
                        objectName: "kds-volgorde-tap-" + row.index
                        anchors.fill: parent
                        enabled: row.editable
                        onClicked: dialog.volgorde.tapRow(row.index)
                    }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 24
                        anchors.rightMargin: 12
                        spacing: 16

                        KdsColorDot {
                            objectName: "kds-volgorde-dot-" + row.index
                            size: 30
                            colour: row.colour
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "kds-volgorde-label-" + row.index
                                Layout.fillWidth: true
                                text: row.title
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: Theme.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: 16
                                font.weight: Font.DemiBold
                            }
                            Label {
                                objectName: "kds-volgorde-subtitle-" + row.index
                                Layout.fillWidth: true
                                visible: row.subtitle !== ""
                                text: row.subtitle
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: Theme.mutedText
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                            }
                        }
                        KdsVolgordeKleurenKnop {
                            objectName: "kds-volgorde-clear-name-" + row.index
                            visible: row.editable && row.showClearName
                            text: "\u232B"
                            tip: dialog.volgorde.clearNameTooltip
                            onClicked: dialog.volgorde.clearName(row.index)
                        }
                        KdsVolgordeKleurenKnop {
                            objectName: "kds-volgorde-name-" + row.index
                            visible: row.editable
                            text: "\u270E"
                            tip: dialog.volgorde.editNameTooltip
                            onClicked: dialog.volgorde.editName(row.index)
                        }
                        // The drag handle: the row follows the finger and lands where it is let go.
                        Item {
                            objectName: "kds-volgorde-handle-" + row.index
                            visible: row.editable
                            implicitWidth: 48
                            implicitHeight: 48
                            ToolTip.visible: handleArea.containsMouse && !handleArea.pressed
                            ToolTip.text: dialog.volgorde.dragTooltip
                            ToolTip.delay: 600
                            Label {
                                anchors.centerIn: parent
                                text: "\u2261"
                                color: Theme.mutedText
                                font.pixelSize: 26
                            }
                            MouseArea {
                                id: handleArea
                                property real startY: 0
                                anchors.fill: parent
                                hoverEnabled: true
                                preventStealing: true
                                cursorShape: Qt.SizeVerCursor
                                onPressed: mouse => startY = mapToItem(list.contentItem, mouse.x, mouse.y).y
                                onPositionChanged: mouse => {
                                    if (pressed)
                                        row.dragOffset = mapToItem(list.contentItem, mouse.x, mouse.y).y - startY
                                }
                                onReleased: {
                                    const to = dialog.volgorde.dropIndex(row.index, row.dragOffset)
                                    row.dragOffset = 0
                                    dialog.volgorde.move(row.index, to)
                                }
                                onCanceled: row.dragOffset = 0
                            }
                        }
                    }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.leftMargin: 24
                        anchors.rightMargin: 24
                        height: 1
                        color: Theme.divider
                    }
                }
            }
        }
    }
}
