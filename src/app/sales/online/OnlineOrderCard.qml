import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme

// One order of the online orders panel: three lines on the left, its buttons on the right (or a small
// progress indicator while an action on it runs). `card` is one card map of the panel model.
Rectangle {
    id: root
    required property var card
    signal tapped(string key)

    objectName: "online-order-" + card.id
    implicitHeight: Math.max(info.implicitHeight, actions.implicitHeight) + 24
    radius: 12
    color: Theme.card
    border.color: card.isNew ? Theme.primary : Theme.outlineVariant
    border.width: card.isNew ? 1.5 : 1.0

    ColumnLayout {
        id: info
        anchors.left: parent.left
        anchors.right: actions.left
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 6

        RowLayout {
            spacing: 8
            Label {
                objectName: "online-label-" + root.card.id
                text: root.card.label
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                font.weight: Font.Black
            }
            Rectangle {
                radius: 6
                color: root.card.isNew ? Theme.errorContainer : Theme.surfaceContainerHigh
                implicitWidth: chip.implicitWidth + 12
                implicitHeight: chip.implicitHeight + 4
                Label {
                    id: chip
                    objectName: "online-status-" + root.card.id
                    anchors.centerIn: parent
                    text: root.card.chipText
                    color: root.card.isNew ? Theme.onErrorContainer : Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                }
            }
            Label {
                text: root.card.ago
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
            }
        }
        RowLayout {
            spacing: 8
            Label {
                text: (root.card.delivery ? "\u279C  " : "\u2302  ") + root.card.kindText
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
            }
            Label {
                text: root.card.itemsLine
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
            }
            Rectangle {
                radius: 6
                readonly property string tone: root.card.payTone
                color: tone === "error" ? Theme.errorContainer : tone === "primary" ? Theme.primaryContainer
                                                                                   : Theme.surfaceContainerHigh
                implicitWidth: pay.implicitWidth + 12
                implicitHeight: pay.implicitHeight + 4
                Label {
                    id: pay
                    objectName: "online-betaling-" + root.card.id
                    anchors.centerIn: parent
                    text: root.card.payText
                    color: parent.tone === "error" ? Theme.onErrorContainer : parent.tone === "primary"
                                                     ? Theme.onPrimaryContainer : Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                }
            }
        }
        Label {
            Layout.fillWidth: true
            text: root.card.customerLine
            elide: Text.ElideRight
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
        }
    }

    Column {
        id: actions
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        width: 170
        spacing: 4

        BusyIndicator {
            objectName: "online-bezig-" + root.card.id
            visible: root.card.busy
            running: visible
            width: 28
            height: 28
            anchors.right: parent.right
        }
        Repeater {
            model: root.card.busy ? [] : root.card.actions
            delegate: Button {
                id: button
                required property var modelData
                objectName: modelData.objectName
                width: actions.width
                implicitHeight: 36
                readonly property bool filled: modelData.style === "filled"
                readonly property bool danger: modelData.style === "danger"
                contentItem: Label {
                    text: button.modelData.label
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: button.filled ? Theme.onPrimary : button.danger ? Theme.error : Theme.primary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: button.filled ? Font.DemiBold : Font.Normal
                }
                background: Rectangle {
                    radius: 8
                    color: button.filled ? Theme.primary : "transparent"
                    opacity: button.down ? 0.8 : 1.0
                }
                onClicked: root.tapped(modelData.key)
            }
        }
    }
}
