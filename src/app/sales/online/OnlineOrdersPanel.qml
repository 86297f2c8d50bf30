import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The online orders panel: header with the counts and buttons, then the orders in their sections, and over
// it the panel's own dialogs and the quick online controls. Texts, rules and sizes come from the model.
Item {
    id: root
    required property PosOnlineOrdersPanelModel m
    anchors.fill: parent

    // The backdrop: a tap beside the panel closes it.
    Rectangle {
        objectName: "online-paneel-achtergrond"
        anchors.fill: parent
        color: Theme.shadow
        MouseArea {
            anchors.fill: parent
            onClicked: root.m.close()
        }
    }

    Rectangle {
        id: panel
        objectName: "online-paneel"
        anchors.centerIn: parent
        width: root.m.panelWidth(root.width, root.height)
        height: root.m.panelHeight(root.width, root.height)
        radius: 16
        color: Theme.surface
        clip: true
        MouseArea {
            anchors.fill: parent
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    text: "\u25A3"
                    color: Theme.primary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                }
                Label {
                    text: "Online bestellingen"
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    objectName: "online-paneel-nieuw"
                    visible: root.m.newPillText !== ""
                    radius: height / 2
                    color: Theme.error
                    implicitWidth: newPill.implicitWidth + 16
                    implicitHeight: newPill.implicitHeight + 6
                    Label {
                        id: newPill
                        anchors.centerIn: parent
                        text: root.m.newPillText
                        color: Theme.onError
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeCaption
                        font.weight: Font.DemiBold
                    }
                }
                Rectangle {
                    objectName: "online-paneel-automatisch"
                    visible: root.m.autoAccept
                    radius: height / 2
                    color: Theme.secondaryContainer
                    implicitWidth: autoPill.implicitWidth + 16
                    implicitHeight: autoPill.implicitHeight + 6
                    Label {
                        id: autoPill
                        anchors.centerIn: parent
                        text: "Automatisch accepteren"
                        color: Theme.onSecondaryContainer
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeCaption
                    }
                    HoverHandler {
                        id: autoHover
                    }
                    ToolTip.visible: autoHover.hovered
                    ToolTip.text: "De hoofdkassa accepteert nieuwe bestellingen zelf. Uitzetten kan onder Instellingen."
                }
                Item {
                    Layout.fillWidth: true
                }
                ToolButton {
                    objectName: "online-paneel-vernieuwen"
                    text: Theme.iconRefresh
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    ToolTip.visible: hovered
                    ToolTip.text: "Vernieuwen"
                    onClicked: root.m.reload()
                }
                FlatButton {
                    objectName: "online-paneel-instellingen"
                    text: "\u2699  Instellingen"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    onClicked: root.m.openSettings()
                }
                ToolButton {
                    objectName: "online-paneel-sluiten"
                    text: "\u2715"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    ToolTip.visible: hovered
                    ToolTip.text: "Sluiten"
                    onClicked: root.m.close()
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                Label {
                    objectName: "online-paneel-niet-geconfigureerd"
                    visible: root.m.bodyState === "notConfigured"
                    anchors.centerIn: parent
                    width: parent.width - 32
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: root.m.emptyText
                    color: Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                }
                BusyIndicator {
                    objectName: "online-paneel-laden"
                    visible: root.m.bodyState === "loading"
                    running: visible
                    anchors.centerIn: parent
                }
                Column {
                    visible: root.m.bodyState === "empty"
                    anchors.centerIn: parent
                    spacing: 8
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "\u2610"
                        color: Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: 40
                    }
                    Label {
                        objectName: "online-paneel-leeg"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.m.emptyText
                        color: Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                    }
                }
                Flickable {
                    objectName: "online-paneel-lijst"
                    visible: root.m.bodyState === "list"
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: sectionsColumn.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

                    Column {
                        id: sectionsColumn
                        width: parent.width
                        spacing: 14
                        Repeater {
                            model: root.m.sections
                            delegate: Column {
                                required property var modelData
                                width: sectionsColumn.width
                                spacing: 8
                                Label {
                                    text: modelData.title
                                    color: Theme.mutedText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeBody
                                    font.weight: Font.DemiBold
                                }
                                Repeater {
                                    model: modelData.orders
                                    delegate: OnlineOrderCard {
                                        required property var modelData
                                        width: sectionsColumn.width - 8
                                        card: modelData
                                        onTapped: key => root.m.tapAction(modelData.id, key)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    OnlineOrderSmallDialogs {
        anchors.fill: parent
        m: root.m
    }
    OnlineOrderCancelDialog {
        anchors.fill: parent
        m: root.m
    }
    Loader {
        anchors.fill: parent
        active: root.m.quickControls !== null
        sourceComponent: QuickOnlineControlsDialog {
            q: root.m.quickControls
        }
    }
}
