import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Sales

// The detail of one sale or order over the journal, read like the receipt: the meta block, the lines,
// the amounts with the VAT per rate, and the payments with a card terminal's receipt where there is one.
Dialog {
    id: dialog
    objectName: "journal-detail-dialog"
    required property PosCashJournalModel journal
    readonly property var detail: journal.detail
    readonly property bool found: detail.found === true

    parent: T.Overlay.overlay
    modal: true
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    leftPadding: 24
    rightPadding: 24
    topPadding: 8
    bottomPadding: 8
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody

    contentWidth: journal.detailWidth
    contentHeight: journal.detailHeight

    Component.onCompleted: open()
    onClosed: journal.closeDetail()

    background: Rectangle {
        radius: Theme.radius * 2
        color: Theme.card
        border.width: 1
        border.color: Theme.divider
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    header: RowLayout {
        spacing: 4
        Label {
            objectName: "journal-detail-title"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.topMargin: 16
            Layout.rightMargin: dialog.journal.detailIsSale ? 0 : 24
            text: dialog.journal.detailTitle
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        CashJournalIconButton {
            visible: dialog.journal.detailIsSale
            Layout.topMargin: 12
            objectName: "journal-detail-print-" + dialog.journal.detailId
            enabled: !dialog.journal.busy
            glyph: dialog.journal.texts.printGlyph
            tip: dialog.journal.texts.detailHerafdrukken
            onClicked: dialog.journal.printDetail()
        }
        CashJournalIconButton {
            visible: dialog.journal.detailIsSale
            Layout.topMargin: 12
            Layout.rightMargin: 16
            objectName: "journal-detail-email-" + dialog.journal.detailId
            enabled: !dialog.journal.busy
            glyph: dialog.journal.texts.emailGlyph
            tip: dialog.journal.texts.email
            onClicked: dialog.journal.emailDetail()
        }
    }

    contentItem: Item {
        implicitWidth: dialog.journal.detailWidth
        implicitHeight: dialog.journal.detailHeight

        Label {
            objectName: "journal-detail-not-found"
            visible: !dialog.found
            anchors.centerIn: parent
            text: dialog.journal.texts.nietGevonden
            color: Theme.mutedText
        }

        Flickable {
            id: scroller
            visible: dialog.found
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: column.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

            Column {
                id: column
                objectName: "journal-detail-content"
                width: scroller.width - 8
                spacing: 4

                Repeater {
                    model: dialog.found ? dialog.detail.meta : []
                    RowLayout {
                        required property var modelData
                        width: column.width
                        Label {
                            Layout.preferredWidth: 110
                            text: modelData.label
                            color: Theme.mutedText
                        }
                        Label {
                            objectName: "journal-detail-meta-" + modelData.label
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignRight
                            text: modelData.value
                            color: Theme.onSurface
                            elide: Text.ElideRight
                        }
                    }
                }
                Divider {}
                Label {
                    visible: dialog.found && dialog.detail.lines.length === 0
                    width: column.width
                    horizontalAlignment: Text.AlignHCenter
                    text: dialog.journal.texts.geenRegels
                    color: Theme.mutedText
                }
                Repeater {
                    model: dialog.found ? dialog.detail.lines : []
                    RowLayout {
                        id: line
                        required property var modelData
                        width: column.width
                        spacing: 8
                        Label {
                            visible: line.modelData.child
                            Layout.leftMargin: 16
                            Layout.alignment: Qt.AlignTop
                            text: dialog.journal.texts.kindMarker
                            color: Theme.mutedText
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                Layout.fillWidth: true
                                text: line.modelData.name
                                color: line.modelData.child ? Theme.mutedText : Theme.onSurface
                                font.weight: line.modelData.child ? Font.Normal : Font.Medium
                                wrapMode: Text.Wrap
                            }
                            Label {
                                visible: line.modelData.subtitle !== ""
                                Layout.fillWidth: true
                                text: line.modelData.subtitle
                                color: Theme.mutedText
                                font.pixelSize: Theme.fontSizeCaption
                                elide: Text.ElideRight
                            }
                        }
                        Label {
                            Layout.alignment: Qt.AlignTop
                            visible: line.modelData.amount !== ""
                            text: line.modelData.amount
                            color: line.modelData.child ? Theme.mutedText : Theme.onSurface
                            font.weight: line.modelData.child ? Font.Normal : Font.Bold
                        }
                    }
                }
                Divider {}
                Repeater {
                    model: dialog.found ? dialog.detail.amounts : []
                    AmountRow {
                        required property var modelData
                        row: modelData
                        emphasisColor: dialog.journal.saleTotalColor
                    }
                }
                Repeater {
                    model: dialog.found ? dialog.detail.taxes : []
                    RowLayout {
                        required property var modelData
                        width: column.width
                        Label {
                            Layout.fillWidth: true
                            text: modelData.label
                            color: Theme.mutedText
                            font.pixelSize: Theme.fontSizeCaption
                        }
                        Label {
                            text: modelData.amount
                            color: Theme.mutedText
                            font.pixelSize: Theme.fontSizeCaption
                        }
                    }
                }
                AmountRow {
                    objectName: "journal-detail-total"
                    visible: dialog.found
                    row: dialog.found ? dialog.detail.total : ({})
                    emphasisColor: dialog.journal.saleTotalColor
                }
                Divider {}
                Label {
                    text: dialog.journal.texts.betaalwijze
                    color: Theme.onSurface
                    font.weight: Font.DemiBold
                }
                Label {
                    visible: dialog.found && dialog.detail.payments.length === 0
                    text: dialog.journal.texts.geenBetaalwijze
                    color: Theme.mutedText
                }
                Repeater {
                    model: dialog.found ? dialog.detail.payments : []
                    Column {
                        id: payment
                        required property var modelData
                        required property int index
                        width: column.width
                        spacing: 4
                        RowLayout {
                            width: parent.width
                            spacing: 8
                            Label {
                                text: payment.modelData.icon
                                color: Theme.mutedText
                                font.pixelSize: 18
                            }
                            Label {
                                Layout.fillWidth: true
                                text: payment.modelData.name
                                color: Theme.onSurface
                                elide: Text.ElideRight
                            }
                            Label {
                                text: payment.modelData.amount
                                color: Theme.onSurface
                            }
                        }
                        Rectangle {
                            objectName: "journal-detail-terminal-" + payment.index
                            visible: payment.modelData.hasCcv
                            x: 12
                            width: parent.width - 12
                            height: terminal.implicitHeight + 16
                            radius: 8
                            color: Theme.surfaceContainerLow
                            Column {
                                id: terminal
                                x: 10
                                y: 8
                                width: parent.width - 20
                                Repeater {
                                    model: payment.modelData.ccvLines
                                    Label {
                                        required property string modelData
                                        text: modelData
                                        color: Theme.mutedText
                                        font.family: "monospace"
                                        font.pixelSize: Theme.fontSizeCaption
                                    }
                                }
                                Repeater {
                                    model: payment.modelData.ccvInfo
                                    RowLayout {
                                        required property var modelData
                                        width: terminal.width
                                        Label {
                                            Layout.preferredWidth: 90
                                            text: modelData.label
                                            color: Theme.mutedText
                                            font.pixelSize: Theme.fontSizeCaption
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            horizontalAlignment: Text.AlignRight
                                            text: modelData.value
                                            color: Theme.mutedText
                                            font.pixelSize: Theme.fontSizeCaption
                                            elide: Text.ElideRight
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    footer: Item {
        implicitHeight: closeButton.implicitHeight + 16
        FlatButton {
            id: closeButton
            objectName: "journal-detail-close-" + dialog.journal.detailId
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.journal.texts.sluiten
            onClicked: dialog.close()
        }
    }

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.divider
    }

    component AmountRow: RowLayout {
        id: amount
        property var row: ({})
        property color emphasisColor
        width: parent ? parent.width : 0
        Label {
            Layout.fillWidth: true
            text: amount.row.label || ""
            color: amount.row.emphasised ? amount.emphasisColor : Theme.onSurface
            font.weight: amount.row.emphasised ? Font.Bold : Font.Medium
        }
        Label {
            text: amount.row.amount || ""
            color: amount.row.emphasised ? amount.emphasisColor : Theme.onSurface
            font.weight: amount.row.emphasised ? Font.Bold : Font.Medium
        }
    }
}
