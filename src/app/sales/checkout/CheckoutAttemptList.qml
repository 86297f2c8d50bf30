import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The order's payment attempts with their status and actions (retry, cancel, mark paid).
Item {
    id: root
    required property PosShellPageState page

    PosCheckoutBlocksModel {
        id: blocks
        page: root.page
    }

    implicitWidth: 320
    implicitHeight: blocks.attemptRows.length === 0 ? emptyCard.height : list.implicitHeight
    height: implicitHeight

    Rectangle {
        id: emptyCard
        visible: blocks.attemptRows.length === 0
        width: root.width
        height: 56
        radius: 10
        color: Theme.surfaceContainerLow
        border.width: 1
        border.color: Theme.outlineVariant
        Label {
            objectName: "checkout-attempts-empty"
            anchors.centerIn: parent
            width: parent.width - 24
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: blocks.noAttemptsText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.mutedText
        }
    }

    component ActionButton: AbstractButton {
        id: action
        property string glyph
        property string tip
        width: 40
        height: 40
        Accessible.name: tip
        ToolTip.visible: hovered || pressed
        ToolTip.text: tip
        ToolTip.delay: 400
        contentItem: Label {
            text: action.glyph
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: Theme.fontFamily
            font.pixelSize: 20
            color: Theme.primary
        }
        background: Rectangle {
            radius: 20
            color: action.down ? Theme.primaryContainer : "transparent"
        }
    }

    Column {
        id: list
        objectName: "checkout-attempt-list"
        visible: blocks.attemptRows.length > 0
        width: root.width

        Repeater {
            model: blocks.attemptRows
            delegate: Column {
                id: attempt
                required property var modelData
                required property int index
                width: list.width

                Rectangle {
                    visible: attempt.index > 0
                    width: parent.width
                    height: 1
                    color: Theme.divider
                }
                Item {
                    objectName: "checkout-attempt-" + attempt.modelData.id
                    width: parent.width
                    height: Math.max(56, texts.implicitHeight + 16)

                    Label {
                        id: statusIcon
                        x: 4
                        width: 28
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignHCenter
                        text: attempt.modelData.icon
                        font.family: Theme.fontFamily
                        font.pixelSize: 20
                        color: attempt.modelData.iconTone === "success" ? Theme.success
                             : attempt.modelData.iconTone === "error" ? Theme.error
                             : attempt.modelData.iconTone === "warning" ? Theme.warning : Theme.mutedText
                        RotationAnimator on rotation {
                            running: attempt.modelData.spinning
                            from: 0
                            to: 360
                            duration: 1200
                            loops: Animation.Infinite
                        }
                    }
                    Column {
                        id: texts
                        anchors.left: statusIcon.right
                        anchors.leftMargin: 10
                        anchors.right: actions.left
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Label {
                            width: parent.width
                            text: attempt.modelData.title
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: Font.DemiBold
                            color: Theme.onSurface
                        }
                        Label {
                            objectName: "checkout-attempt-status-" + attempt.modelData.id
                            width: parent.width
                            text: attempt.modelData.statusText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.mutedText
                        }
                    }
                    Row {
                        id: actions
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        ActionButton {
                            objectName: "checkout-retry-" + attempt.modelData.id
                            visible: attempt.modelData.canRetry
                            glyph: Theme.iconRefresh
                            tip: blocks.retryTooltip
                            onClicked: blocks.retryAttempt(attempt.modelData.id)
                        }
                        ActionButton {
                            objectName: "checkout-cancel-" + attempt.modelData.id
                            visible: attempt.modelData.canCancel
                            glyph: "\u2715"
                            tip: blocks.cancelTooltip
                            onClicked: blocks.cancelAttempt(attempt.modelData.id)
                        }
                        ActionButton {
                            objectName: "checkout-complete-manual-" + attempt.modelData.id
                            visible: attempt.modelData.canCompleteManual
                            glyph: "\u2713"
                            tip: blocks.completeTooltip
                            onClicked: blocks.completeManualAttempt(attempt.modelData.id)
                        }
                    }
                }
            }
        }
    }
}
