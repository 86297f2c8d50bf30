import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Sales

// The cash journal: the tabs "Omzet", "Geparkeerd", "Geannuleerd" and, with a main register, the network
// tab, each a list of rows or a centred text; "Sluiten" (or a tap beside it) ends the journal.
Dialog {
    id: dialog
    objectName: "cash-journal-dialog"
    required property PosCashJournalModel journal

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
    contentWidth: journal.contentWidth
    contentHeight: journal.contentHeight

    Component.onCompleted: open()
    onClosed: journal.close()

    Binding {
        target: dialog.journal
        property: "windowWidth"
        value: dialog.parent ? dialog.parent.width : 0
    }
    Binding {
        target: dialog.journal
        property: "windowHeight"
        value: dialog.parent ? dialog.parent.height : 0
    }

    background: Rectangle {
        radius: Theme.radius * 2
        color: Theme.card
        border.width: 1
        border.color: Theme.divider
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    header: Label {
        objectName: "cash-journal-title"
        text: dialog.journal.texts.titel
        color: Theme.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeTitle
        font.weight: Font.DemiBold
        leftPadding: 24
        rightPadding: 24
        topPadding: 20
    }

    contentItem: ColumnLayout {
        spacing: 0

        TabBar {
            id: tabs
            objectName: "cash-journal-tabs"
            Layout.fillWidth: true
            currentIndex: dialog.journal.currentTab
            onCurrentIndexChanged: dialog.journal.currentTab = currentIndex
            Repeater {
                model: dialog.journal.tabLabels
                TabButton {
                    required property string modelData
                    required property int index
                    objectName: "cash-journal-tab-" + index
                    text: modelData
                    background: Rectangle {
                        color: "transparent"
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: parent.parent.checked ? 3 : 1
                            color: parent.parent.checked ? Theme.primary : Theme.divider
                        }
                    }
                    contentItem: Label {
                        text: parent.text
                        font: parent.font
                        color: parent.checked ? Theme.primary : Theme.mutedText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    font.family: Theme.fontFamily
                    // Smaller when compact, so that four fit.
                    font.pixelSize: dialog.journal.tabLabelSize > 0 ? Math.round(dialog.journal.tabLabelSize)
                                                                    : Theme.fontSizeBody
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            CashJournalList {
                listName: "cash-journal-sales"
                rows: dialog.journal.salesRows
                emptyText: dialog.journal.emptyTexts[0]
                rowDelegate: salesRow
            }
            CashJournalList {
                listName: "cash-journal-parked"
                rows: dialog.journal.parkedRows
                emptyText: dialog.journal.emptyTexts[1]
                rowDelegate: orderRow
            }
            CashJournalList {
                listName: "cash-journal-cancelled"
                rows: dialog.journal.cancelledRows
                emptyText: dialog.journal.emptyTexts[2]
                rowDelegate: orderRow
            }
            // Only reachable through the fourth tab, which is there with a main register.
            CashJournalList {
                listName: "cash-journal-network"
                rows: dialog.journal.networkRows
                emptyText: dialog.journal.emptyTexts.length > 3 ? dialog.journal.emptyTexts[3] : ""
                rowDelegate: networkRow
            }
        }
    }

    footer: Item {
        implicitHeight: closeButton.implicitHeight + 16
        FlatButton {
            id: closeButton
            objectName: "cash-journal-close"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.journal.texts.sluiten
            onClicked: dialog.close()
        }
    }

    // A row's frame: the tap area under its content and the thin divider below it.
    component RowFrame: Item {
        id: frame
        property bool tappable: true
        property bool busy: false
        property bool last: false
        signal tapped()
        width: ListView.view ? ListView.view.width : 0
        MouseArea {
            anchors.fill: parent
            enabled: frame.tappable && !frame.busy
            onClicked: frame.tapped()
        }
        Rectangle {
            visible: !frame.last
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.divider
        }
    }

    Component {
        id: salesRow
        RowFrame {
            id: row
            required property var modelData
            required property int index
            objectName: modelData.key
            last: index === ListView.view.count - 1
            busy: dialog.journal.busy
            height: dialog.journal.compact ? 56 : 64
            onTapped: dialog.journal.openSale(modelData.id)

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: dialog.journal.compact ? 12 : 4
                spacing: 8

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.title
                            color: Theme.onSurface
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        Label {
                            visible: dialog.journal.compact
                            text: row.modelData.total
                            color: dialog.journal.saleTotalColor
                            font.weight: Font.Bold
                        }
                    }
                    Label {
                        objectName: "cash-journal-meta-" + row.modelData.id
                        property bool mayElide: true
                        Layout.fillWidth: true
                        text: dialog.journal.compact ? row.modelData.compactMeta : row.modelData.meta
                        visible: text !== ""
                        color: Theme.mutedText
                        font.pixelSize: Theme.fontSizeCaption
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                CashJournalPaymentIcons {
                    visible: !dialog.journal.compact
                    payments: row.modelData.payments
                }
                Label {
                    visible: !dialog.journal.compact
                    text: row.modelData.total
                    color: dialog.journal.saleTotalColor
                    font.weight: Font.Bold
                }
                CashJournalIconButton {
                    visible: !dialog.journal.compact
                    objectName: row.modelData.printKey
                    enabled: !dialog.journal.busy
                    glyph: dialog.journal.texts.printGlyph
                    tip: dialog.journal.texts.herafdrukken
                    onClicked: dialog.journal.printSale(row.modelData.id)
                }
                CashJournalIconButton {
                    visible: !dialog.journal.compact
                    objectName: row.modelData.emailKey
                    enabled: !dialog.journal.busy
                    glyph: dialog.journal.texts.emailGlyph
                    tip: dialog.journal.texts.email
                    onClicked: dialog.journal.emailSale(row.modelData.id)
                }
            }
        }
    }

    Component {
        id: orderRow
        RowFrame {
            id: row
            required property var modelData
            required property int index
            objectName: modelData.key
            last: index === ListView.view.count - 1
            busy: dialog.journal.busy
            height: 60
            onTapped: dialog.journal.openOrder(modelData.id)

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 8
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        spacing: 8
                        Rectangle {
                            radius: 6
                            color: row.modelData.badgeBackground
                            implicitWidth: badge.implicitWidth + 12
                            implicitHeight: badge.implicitHeight + 4
                            Label {
                                id: badge
                                objectName: row.modelData.key + "-badge"
                                anchors.centerIn: parent
                                text: row.modelData.badgeText
                                color: row.modelData.badgeColor
                                font.pixelSize: Theme.fontSizeCaption
                                font.weight: Font.Bold
                            }
                        }
                        Label {
                            text: row.modelData.title
                            color: Theme.onSurface
                            font.weight: Font.DemiBold
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.subtitle
                        color: Theme.mutedText
                        font.pixelSize: Theme.fontSizeCaption
                        elide: Text.ElideRight
                    }
                }
                Label {
                    text: row.modelData.total
                    color: dialog.journal.orderTotalColor
                    font.weight: Font.Bold
                    font.strikeout: row.modelData.struck
                }
            }
        }
    }

    Component {
        id: networkRow
        RowFrame {
            id: row
            required property var modelData
            required property int index
            objectName: modelData.key
            last: index === ListView.view.count - 1
            busy: dialog.journal.busy
            tappable: false
            height: 60

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 4
                spacing: 8
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        text: row.modelData.title
                        color: Theme.onSurface
                        font.weight: Font.DemiBold
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.subtitle
                        color: Theme.mutedText
                        font.pixelSize: Theme.fontSizeCaption
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                CashJournalPaymentIcons {
                    payments: row.modelData.payments
                }
                Label {
                    text: row.modelData.total
                    color: dialog.journal.saleTotalColor
                    font.weight: Font.Bold
                }
                CashJournalIconButton {
                    objectName: row.modelData.printKey
                    enabled: !dialog.journal.busy
                    glyph: dialog.journal.texts.printGlyph
                    tip: dialog.journal.texts.netwerkHerafdrukken
                    onClicked: dialog.journal.printNetworkSale(row.modelData.id)
                }
            }
        }
    }
}
