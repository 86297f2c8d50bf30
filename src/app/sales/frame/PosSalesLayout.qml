import QtQuick
import QtQuick.Window
import Venquil.Theme
import Venquil.Sales

// The selling surface: bill, products, function bar and the slide-in panels, arranged for the session's
// layout mode. Compact is one column with the compact bill strip; the other modes put the bill column beside
// the product column.
Item {
    id: root
    objectName: "pos-sales-layout"
    required property PosShellPageState page

    PosSalesLayoutModel {
        id: layout
        page: root.page
    }

    Loader {
        anchors.fill: parent
        sourceComponent: layout.compact ? compactArrangement : columnsArrangement
    }

    Component {
        id: columnsArrangement

        Item {
            objectName: "pos-sales-columns"

            PosOrderPanel {
                id: bill
                page: root.page
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: PosLayout.billPanelWidth(root.Window.width, root.Window.height, Screen.devicePixelRatio)
            }

            Rectangle {
                id: divider
                objectName: "pos-sales-divider"
                anchors.left: bill.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: layout.measures.dividerWidth
                color: Theme.divider
            }

            Item {
                objectName: "pos-product-column"
                anchors.left: divider.right
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom

                PosVoorraadMeldBalk {
                    id: stockBar
                    page: root.page
                    model: layout
                    visible: layout.showStockBar
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    height: visible ? implicitHeight : 0
                }

                PosSalesProductArea {
                    page: root.page
                    model: layout
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: stockBar.bottom
                    anchors.topMargin: stockBar.visible ? layout.measures.gap : 0
                    anchors.bottom: functions.top
                    anchors.bottomMargin: layout.measures.gap
                }

                PosFunctionArea {
                    id: functions
                    page: root.page
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: implicitHeight
                }
            }
        }
    }

    Component {
        id: compactArrangement

        Item {
            objectName: "pos-sales-compact"

            PosCompactTableBar {
                id: tableBar
                page: root.page
                visible: layout.showTableBar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: visible ? implicitHeight : 0
            }

            PosVoorraadMeldBalk {
                id: stockBar
                page: root.page
                model: layout
                visible: layout.showStockBar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: tableBar.bottom
                height: visible ? implicitHeight : 0
            }

            PosSalesProductArea {
                page: root.page
                model: layout
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: stockBar.bottom
                anchors.topMargin: stockBar.visible ? layout.measures.gap : 0
                anchors.bottom: strip.top
                anchors.bottomMargin: layout.measures.compactGap
            }

            PosCompactBonStrook {
                id: strip
                page: root.page
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: implicitHeight
            }
        }
    }
}
