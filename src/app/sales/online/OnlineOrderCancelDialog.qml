import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// Rejecting or cancelling an online order: the reason, and for a prepaid order how the money goes back.
OnlineDialogFrame {
    id: root
    required property PosOnlineOrdersPanelModel m

    objectName: "online-annuleer-dialoog"
    visible: m.cancelDialogOpen
    cardWidth: m.dialogWidth(460, width)
    cardHeight: column.implicitHeight + 48
    onDismissed: m.dismissCancelDialog()

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 12
        Label {
            objectName: "online-annuleer-titel"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: root.m.cancelTitle
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: root.m.cancelInfoLine
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
        }
        Label {
            visible: !root.m.cancelReject
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: "De keuken krijgt een annuleringsbon."
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
        }
        Label {
            text: "Reden"
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            font.weight: Font.Bold
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: root.m.cancelReasons
                delegate: Button {
                    id: reasonChip
                    required property string modelData
                    required property int index
                    readonly property bool chosen: index === root.m.cancelReasonIndex
                    objectName: "online-reden-" + index
                    implicitHeight: 36
                    leftPadding: 14
                    rightPadding: 14
                    contentItem: Label {
                        text: (reasonChip.chosen ? "\u2713 " : "") + reasonChip.modelData
                        verticalAlignment: Text.AlignVCenter
                        color: reasonChip.chosen ? Theme.onSecondaryContainer : Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                    }
                    background: Rectangle {
                        radius: 8
                        color: reasonChip.chosen ? Theme.secondaryContainer : "transparent"
                        border.color: Theme.outline
                        border.width: reasonChip.chosen ? 0 : 1
                    }
                    onClicked: root.m.selectCancelReason(index)
                }
            }
        }
        ColumnLayout {
            visible: root.m.cancelNeedsRefund
            Layout.fillWidth: true
            spacing: 6
            Label {
                objectName: "online-annuleer-bedrag"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.m.cancelRefundLine
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                font.weight: Font.Bold
            }
            Repeater {
                model: [{
                        "key": "multisafepay",
                        "objectName": "online-terugstorten-msp",
                        "title": "Terugstorten via MultiSafepay",
                        "subtitle": "Het geld gaat meteen terug naar de rekening van de klant."
                    }, {
                        "key": "zelf",
                        "objectName": "online-terugstorten-zelf",
                        "title": "Ik stort zelf terug",
                        "subtitle": "Bijvoorbeeld contant of per overboeking."
                    }]
                delegate: RadioButton {
                    id: refundChoice
                    required property var modelData
                    objectName: modelData.objectName
                    Layout.fillWidth: true
                    // A text keeps the indicator at the left edge.
                    text: modelData.title
                    checked: root.m.cancelRefund === modelData.key
                    onClicked: root.m.selectRefund(modelData.key)
                    contentItem: Column {
                        leftPadding: refundChoice.indicator.width + 8
                        Label {
                            text: refundChoice.modelData.title
                            color: Theme.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                        }
                        Label {
                            text: refundChoice.modelData.subtitle
                            color: Theme.mutedText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                        }
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "De verkoop wordt op de hoofdkassa teruggeboekt."
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            FlatButton {
                objectName: "online-annuleer-terug"
                text: "Terug"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                onClicked: root.m.dismissCancelDialog()
            }
            Button {
                id: confirm
                objectName: "online-annuleer-bevestig"
                implicitHeight: Theme.controlHeight
                leftPadding: Theme.spacingLarge
                rightPadding: Theme.spacingLarge
                contentItem: Label {
                    text: root.m.cancelConfirmLabel
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: Theme.onErrorContainer
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.DemiBold
                }
                background: Rectangle {
                    radius: Theme.radius
                    color: Theme.errorContainer
                    opacity: confirm.down ? 0.85 : 1.0
                }
                onClicked: root.m.confirmCancel()
            }
        }
    }
}
