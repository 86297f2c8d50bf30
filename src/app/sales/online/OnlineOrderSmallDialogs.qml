import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The online orders panel's preparation-time dialog, its detail dialog and the alert after a failed
// cancel; each shows while the model has it open.
Item {
    id: root
    required property PosOnlineOrdersPanelModel m

    OnlineDialogFrame {
        objectName: "online-bereidtijd-dialoog"
        visible: root.m.acceptDialogOpen
        cardWidth: root.m.dialogWidth(420, root.width)
        cardHeight: acceptColumn.implicitHeight + 48
        onDismissed: root.m.dismissAcceptDialog()
        ColumnLayout {
            id: acceptColumn
            width: parent.width
            spacing: 14
            Label {
                text: "Bereidtijd"
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Over hoeveel tijd is de bestelling klaar?"
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: root.m.acceptChoices
                    delegate: Button {
                        id: minuteButton
                        required property int modelData
                        readonly property bool proposed: modelData === root.m.acceptProposedMinutes
                        objectName: "online-bereidtijd-" + modelData
                        implicitWidth: 86
                        implicitHeight: 44
                        contentItem: Label {
                            text: minuteButton.modelData + " min"
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: minuteButton.proposed ? Theme.onPrimaryContainer : Theme.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: minuteButton.proposed ? Font.DemiBold : Font.Normal
                        }
                        background: Rectangle {
                            radius: 8
                            color: minuteButton.proposed ? Theme.primaryContainer : "transparent"
                            border.color: Theme.outline
                            border.width: minuteButton.proposed ? 0 : 1
                        }
                        onClicked: root.m.chooseAcceptMinutes(modelData)
                    }
                }
            }
            FlatButton {
                objectName: "online-bereidtijd-annuleren"
                Layout.alignment: Qt.AlignRight
                text: "Annuleren"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                onClicked: root.m.dismissAcceptDialog()
            }
        }
    }

    OnlineDialogFrame {
        objectName: "online-detail-dialoog"
        visible: root.m.detailOpen
        cardWidth: root.m.dialogWidth(460, root.width)
        cardHeight: detailColumn.implicitHeight + detailClose.implicitHeight + 64
        onDismissed: root.m.closeDetail()
        Flickable {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: detailClose.top
            anchors.bottomMargin: 8
            contentWidth: width
            contentHeight: detailColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ColumnLayout {
                id: detailColumn
                width: parent.width
                spacing: 8
                readonly property var d: root.m.detail
                Label {
                    objectName: "online-detail-titel"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: detailColumn.d.title || ""
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.DemiBold
                }
                Label {
                    text: detailColumn.d.kindLine || ""
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                }
                Label {
                    visible: text !== ""
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: detailColumn.d.address || ""
                    color: Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                }
                Label {
                    visible: text !== ""
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: detailColumn.d.note || ""
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.italic: true
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Theme.divider
                }
                Repeater {
                    model: detailColumn.d.lines || []
                    delegate: RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            text: modelData.quantity
                            color: Theme.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: Font.Bold
                        }
                        Label {
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: modelData.name
                            color: Theme.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                        }
                        Label {
                            text: modelData.amount
                            color: Theme.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                        }
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Theme.divider
                }
                Repeater {
                    model: detailColumn.d.totals || []
                    delegate: RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            text: modelData.label
                            color: Theme.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: modelData.bold ? Font.Black : Font.Normal
                        }
                        Label {
                            text: modelData.amount
                            color: Theme.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: modelData.bold ? Font.Black : Font.Normal
                        }
                    }
                }
            }
        }
        FlatButton {
            id: detailClose
            objectName: "online-detail-sluiten"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            text: "Sluiten"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            onClicked: root.m.closeDetail()
        }
    }

    OnlineDialogFrame {
        objectName: "online-melding-dialoog"
        visible: root.m.alert.title !== undefined
        cardWidth: root.m.dialogWidth(400, root.width)
        cardHeight: alertColumn.implicitHeight + 48
        onDismissed: root.m.closeAlert()
        ColumnLayout {
            id: alertColumn
            width: parent.width
            spacing: 14
            Label {
                objectName: "online-melding-titel"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.m.alert.title || ""
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "online-melding-tekst"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.m.alert.text || ""
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
            }
            FlatButton {
                objectName: "online-melding-ok"
                Layout.alignment: Qt.AlignRight
                text: "OK"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                onClicked: root.m.closeAlert()
            }
        }
    }
}
