import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The product customisation overlay: the product's prompt groups one below the other, what each still
// misses, and "Annuleren" / the confirm button. Full screen on small and portrait screens, else a dialog
// that a tap outside does not close.
Item {
    id: root
    required property PosCustomisationOverlayModel model

    Rectangle {
        anchors.fill: parent
        visible: !root.model.fullScreen
        color: Qt.rgba(0, 0, 0, 0.45)
    }
    MouseArea {
        // Taps beside the dialog go nowhere.
        anchors.fill: parent
    }

    Rectangle {
        id: surface
        objectName: "customization-overlay"
        anchors.centerIn: parent
        width: root.model.fullScreen ? parent.width : Math.min(root.model.maxWidth, parent.width - 48)
        height: root.model.fullScreen ? parent.height : Math.min(root.model.maxHeight, parent.height - 48)
        radius: root.model.fullScreen ? 0 : 16
        color: Theme.surface
        clip: true

        Binding {
            target: root.model
            property: "bodyWidth"
            value: surface.width
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                // Header: the close button left of the title in the full-screen form, right of it otherwise.
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 12
                layoutDirection: root.model.fullScreen ? Qt.LeftToRight : Qt.RightToLeft

                ToolButton {
                    objectName: "customization-close-button"
                    text: "\u2715"
                    font.pixelSize: 18
                    ToolTip.visible: hovered
                    ToolTip.text: "Sluiten"
                    onClicked: root.model.cancel()
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "customization-title"
                        Layout.fillWidth: true
                        horizontalAlignment: root.model.fullScreen ? Text.AlignLeft : Text.AlignLeft
                        text: root.model.title
                        color: Theme.onSurface
                        font.pixelSize: Theme.fontSizeHeadline
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: root.model.subtitle
                        color: Theme.mutedText
                        font.pixelSize: Theme.fontSizeBody
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Theme.divider
            }

            Flickable {
                id: list
                objectName: "customization-groups"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: width
                contentHeight: groupsColumn.implicitHeight + 28
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: groupsColumn
                    x: 16
                    y: 12
                    width: list.width - 32
                    spacing: 0

                    Repeater {
                        model: root.model.groups
                        delegate: Column {
                            id: group
                            required property var modelData
                            readonly property var live: root.model.groupState(modelData.id, root.model.revision)
                            width: groupsColumn.width
                            spacing: 8

                            Label {
                                width: parent.width
                                text: group.modelData.title
                                color: Theme.onSurface
                                font.pixelSize: Theme.fontSizeSubtitle
                                font.weight: Font.Bold
                                font.letterSpacing: 0.5
                                wrapMode: Text.WordWrap
                            }
                            Row {
                                spacing: 6
                                visible: group.modelData.required || group.modelData.badge !== ""
                                Rectangle {
                                    visible: group.modelData.required
                                    radius: 6
                                    color: Theme.errorContainer
                                    width: requiredText.implicitWidth + 16
                                    height: requiredText.implicitHeight + 8
                                    Label {
                                        id: requiredText
                                        anchors.centerIn: parent
                                        text: "Verplicht"
                                        color: Theme.onErrorContainer
                                        font.pixelSize: Theme.fontSizeCaption
                                        font.weight: Font.DemiBold
                                    }
                                }
                                Rectangle {
                                    visible: group.modelData.badge !== ""
                                    radius: 6
                                    color: Theme.surfaceContainerHigh
                                    width: badgeText.implicitWidth + 16
                                    height: badgeText.implicitHeight + 8
                                    Label {
                                        id: badgeText
                                        anchors.centerIn: parent
                                        text: group.modelData.badge
                                        color: Theme.onSurface
                                        font.pixelSize: Theme.fontSizeCaption
                                        font.weight: Font.DemiBold
                                    }
                                }
                            }
                            Label {
                                objectName: group.modelData.messageObjectName
                                visible: group.live.hasMessage
                                width: parent.width
                                text: group.live.message
                                color: Theme.error
                                font.pixelSize: Theme.fontSizeBody
                                wrapMode: Text.WordWrap
                            }
                            Grid {
                                id: grid
                                visible: group.modelData.kind === "grid"
                                width: parent.width
                                columns: root.model.columns
                                spacing: root.model.tileSpacing
                                readonly property real tileWidth: root.model.tileWidthFor(width, root.model.bodyWidth)
                                readonly property real tileHeight: root.model.tileHeightFor(width,
                                                                                            root.model.bodyWidth)
                                Repeater {
                                    model: group.modelData.kind === "grid" ? group.modelData.options : []
                                    delegate: PosCustomisationOptionTile {
                                        required property var modelData
                                        option: modelData
                                        live: root.model.optionState(modelData.groupId, modelData.optionId,
                                                                     root.model.revision)
                                        width: grid.tileWidth
                                        height: grid.tileHeight
                                        onTapped: root.model.tapOption(modelData.groupId, modelData.optionId)
                                    }
                                }
                            }
                            TextArea {
                                objectName: group.modelData.noteObjectName
                                visible: group.modelData.kind === "note"
                                width: parent.width
                                height: visible ? Math.max(64, Math.min(88, implicitHeight)) : 0
                                placeholderText: "Opmerking…"
                                wrapMode: TextEdit.Wrap
                                font.pixelSize: Theme.fontSizeBody
                                color: Theme.onSurface
                                Component.onCompleted: text = group.modelData.note
                                onTextChanged: {
                                    if (group.modelData.kind === "note")
                                        root.model.setNote(group.modelData.id, text)
                                }
                                Keys.onReturnPressed: focus = false
                                background: Rectangle {
                                    radius: 12
                                    color: Theme.surfaceContainerHigh
                                }
                            }
                            Label {
                                visible: group.modelData.kind === "unsupported"
                                width: parent.width
                                text: group.modelData.unsupportedText
                                color: Theme.mutedText
                                font.pixelSize: Theme.fontSizeBody
                                wrapMode: Text.WordWrap
                            }
                            Item {
                                width: 1
                                height: 12
                            }
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Theme.divider
            }
            RowLayout {
                // Footer: in kiosk mode large buttons sharing the width 2 : 3.
                Layout.fillWidth: true
                Layout.leftMargin: root.model.kiosk ? 20 : 16
                Layout.rightMargin: root.model.kiosk ? 20 : 16
                Layout.topMargin: root.model.kiosk ? 16 : 12
                Layout.bottomMargin: root.model.kiosk ? 20 : 12
                spacing: 12

                Button {
                    id: cancelButton
                    objectName: "customization-cancel-button"
                    Layout.fillWidth: true
                    Layout.preferredWidth: root.model.kiosk ? 2 : 1
                    Layout.preferredHeight: root.model.footerButtonHeight
                    text: "Annuleren"
                    font.pixelSize: root.model.kiosk ? 22 : Theme.fontSizeBody
                    font.weight: root.model.kiosk ? Font.ExtraBold : Font.DemiBold
                    onClicked: root.model.cancel()
                    contentItem: Label {
                        text: cancelButton.text
                        font: cancelButton.font
                        color: Theme.primary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: Theme.radius
                        color: "transparent"
                        border.color: Theme.outline
                        border.width: 1
                    }
                }
                Button {
                    id: confirmButton
                    objectName: "customization-confirm-button"
                    Layout.fillWidth: true
                    Layout.preferredWidth: root.model.kiosk ? 3 : 1
                    Layout.preferredHeight: root.model.footerButtonHeight
                    enabled: root.model.confirmEnabled
                    text: root.model.confirmLabel
                    font.pixelSize: root.model.kiosk ? 22 : Theme.fontSizeBody
                    font.weight: root.model.kiosk ? Font.ExtraBold : Font.DemiBold
                    onClicked: root.model.confirm()
                    contentItem: Label {
                        text: confirmButton.text
                        font: confirmButton.font
                        color: Theme.onPrimary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: Theme.radius
                        color: Theme.primary
                        opacity: confirmButton.enabled ? 1.0 : 0.45
                    }
                }
            }
        }
    }
}
