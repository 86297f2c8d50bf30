import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The cash buttons: a card with "Munten" and "Biljetten", or the compact buttons on a compact screen.
Item {
    id: root
    required property PosCheckoutPanelModel model
    property bool compact: false
    readonly property var m: model.metrics

    implicitHeight: compact ? compactPanel.implicitHeight : card.implicitHeight

    CompactQuickCashPanel {
        id: compactPanel
        width: parent.width
        visible: root.compact
        model: root.model
    }

    Rectangle {
        id: card
        visible: !root.compact
        anchors.fill: parent
        implicitHeight: column.implicitHeight + 24
        radius: 12
        color: Theme.surfaceContainerLow
        border.color: Theme.outlineVariant

        Flickable {
            anchors.fill: parent
            anchors.margins: 12
            contentHeight: column.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: column
                width: parent.width
                spacing: root.m.cashButtonSpacing

                Label {
                    text: "Munten"
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.DemiBold
                }
                Flow {
                    width: parent.width
                    spacing: root.m.cashButtonSpacing
                    layoutDirection: Qt.LeftToRight
                    Repeater {
                        model: root.model.coins
                        CashImageButton {
                            required property var modelData
                            entry: modelData
                            panel: root.model
                        }
                    }
                }
                Item {
                    width: 1
                    height: root.m.sectionGap
                }
                Label {
                    text: "Biljetten"
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.DemiBold
                }
                Flow {
                    width: parent.width
                    spacing: root.m.cashButtonSpacing
                    Repeater {
                        model: root.model.notes
                        CashImageButton {
                            required property var modelData
                            entry: modelData
                            panel: root.model
                        }
                    }
                }
            }
        }
    }
}
