import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Sales

// The tables sheet from the bottom of the window, open while `page.tablesSheet` is set. Tapping outside,
// Escape or dragging the handle down closes it.
Item {
    id: root
    required property PosShellPageState page
    readonly property var sheet: root.page ? root.page.tablesSheet : null

    function follow() {
        if (root.sheet) {
            content.setSource("TablesSheetContent.qml", {
                                  "page": root.page,
                                  "m": root.sheet,
                                  "screenWidth": Qt.binding(() => popup.screenWidth),
                                  "screenHeight": Qt.binding(() => popup.screenHeight)
                              })
            popup.open()
        } else {
            popup.close()
            content.source = ""
        }
    }
    onSheetChanged: follow()
    Component.onCompleted: follow()

    Popup {
        id: popup
        objectName: "tables-sheet-popup"
        parent: T.Overlay.overlay
        readonly property real screenWidth: parent ? parent.width : 0
        readonly property real screenHeight: parent ? parent.height : 0
        property real dragOffset: 0

        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        x: 0
        width: screenWidth
        height: Math.min(handle.height + (content.item ? content.item.implicitHeight : 0), screenHeight * 0.92)
        y: screenHeight - height + dragOffset
        padding: 0

        onAboutToShow: dragOffset = 0
        onClosed: {
            if (root.sheet)
                root.sheet.close()
        }

        T.Overlay.modal: Rectangle {
            color: Theme.shadow
        }
        background: Rectangle {
            color: Theme.surface
            radius: 16
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 16
                color: Theme.surface
            }
        }

        contentItem: Item {
            id: sheetContent
            // Escape closes the sheet, as a tap beside it does (the popup itself holds no key focus).
            PosPageEscapeKey {
                item: sheetContent
                page: root.page
            }
            Item {
                id: handle
                objectName: "tables-sheet-handle"
                anchors.top: parent.top
                width: parent.width
                height: 24
                Rectangle {
                    anchors.centerIn: parent
                    width: 36
                    height: 4
                    radius: 2
                    color: Theme.outline
                }
                DragHandler {
                    target: null
                    xAxis.enabled: false
                    onTranslationChanged: popup.dragOffset = Math.max(0, translation.y)
                    onActiveChanged: {
                        if (active)
                            return
                        if (popup.dragOffset > popup.height / 4)
                            popup.close()
                        else
                            popup.dragOffset = 0
                    }
                }
            }
            Flickable {
                anchors.top: handle.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                contentWidth: width
                contentHeight: content.item ? content.item.implicitHeight : 0
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Loader {
                    id: content
                    width: parent.width
                }
            }
        }
    }
}
