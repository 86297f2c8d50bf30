import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls

// The strip of function buttons along the bottom of the sales screen, over PosFunctionBarModel: the
// buttons that fit, then the quick-checkout and the checkout slot at the right end.
Rectangle {
    id: bar
    objectName: "pos-function-bar"

    property PosFunctionBarModel model: PosFunctionBarModel {}

    // A tap on an enabled button, with the function's name (see PosFunctionBarModel).
    signal activated(string name)

    implicitHeight: model.barHeight
    color: Theme.surfaceContainerHigh
    border.color: Theme.outlineVariant
    border.width: 1
    radius: model.frameRadius

    Binding {
        target: bar.model
        property: "barWidth"
        value: bar.width
    }

    Connections {
        target: bar.model
        function onActivated(name) {
            bar.activated(name)
        }
    }

    component BarButton: Button {
        id: control
        property var entry: ({})
        readonly property var look: entry.style || ({})
        readonly property color contentColor: entry.colorRole ? Theme[entry.colorRole] : Theme[look.foreground]

        objectName: entry.objectName || ""
        width: entry.width || 0
        height: parent ? parent.height : implicitHeight
        visible: !entry.empty
        enabled: !!entry.enabled
        leftPadding: look.paddingHorizontal
        rightPadding: look.paddingHorizontal
        topPadding: look.paddingVertical
        bottomPadding: look.paddingVertical
        implicitWidth: look.minWidth
        implicitHeight: look.minHeight
        focusPolicy: Qt.NoFocus
        onClicked: bar.model.activate(entry.name)

        background: Rectangle {
            radius: control.look.radius
            color: control.look.background ? Theme[control.look.background] : "transparent"
            border.width: control.look.borderWidth
            border.color: control.look.border ? Theme[control.look.border] : "transparent"
            opacity: control.enabled ? (control.down ? 0.85 : 1.0) : 0.45
        }

        contentItem: Item {
            opacity: control.enabled ? 1.0 : 0.45

            // Narrow: glyph over a label of at most two lines, each shrunk to fit.
            Column {
                visible: !!control.entry.narrow
                anchors.centerIn: parent
                width: parent.width
                spacing: 4
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: control.entry.icon || ""
                    font.family: Theme.fontFamily
                    font.pixelSize: bar.model.iconSize
                    color: control.contentColor
                }
                Repeater {
                    model: control.entry.narrow ? control.entry.stackedLines : []
                    delegate: Label {
                        required property string modelData
                        width: parent.width
                        height: Math.ceil(13 * 1.1)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: modelData
                        wrapMode: Text.NoWrap
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        lineHeight: 1.1
                        color: control.contentColor
                    }
                }
            }

            // Wide: glyph beside the label.
            Row {
                visible: !control.entry.narrow
                anchors.centerIn: parent
                spacing: 6
                Label {
                    id: wideIcon
                    anchors.verticalCenter: parent.verticalCenter
                    text: control.entry.icon || ""
                    font.family: Theme.fontFamily
                    font.pixelSize: bar.model.iconSize
                    color: control.contentColor
                }
                Label {
                    id: wideLabel
                    anchors.verticalCenter: parent.verticalCenter
                    // The one-line width from metrics, not implicitWidth: that follows the width when it wraps.
                    width: Math.min(Math.ceil(wideMetrics.advanceWidth) + 1, control.availableWidth - wideIcon.width - 6)
                    horizontalAlignment: Text.AlignHCenter
                    text: control.entry.label || ""
                    wrapMode: Text.Wrap
                    maximumLineCount: control.entry.maxLines || 1
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: (control.entry.colorRole || control.entry.filled) ? Font.DemiBold : Font.Medium
                    color: control.contentColor
                    TextMetrics {
                        id: wideMetrics
                        text: wideLabel.text
                        font: wideLabel.font
                    }
                }
            }
        }
    }

    Row {
        id: buttonRow
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.leftMargin: bar.model.marginHorizontal
        anchors.topMargin: bar.model.marginVertical
        anchors.bottomMargin: bar.model.marginVertical
        width: bar.model.freeWidth
        spacing: bar.model.spacing

        Repeater {
            model: bar.model.buttons
            delegate: BarButton {
                required property var modelData
                entry: modelData
            }
        }
    }

    Item {
        objectName: "pos-function-bar-quick-checkout-slot"
        visible: bar.model.showQuickCheckout
        anchors.right: checkoutSlot.left
        anchors.rightMargin: bar.model.spacing
        anchors.top: buttonRow.top
        anchors.bottom: buttonRow.bottom
        width: bar.model.slotWidth

        BarButton {
            entry: bar.model.quickCheckoutButton
        }
    }

    Item {
        id: checkoutSlot
        objectName: "pos-function-bar-checkout-slot"
        anchors.right: parent.right
        anchors.rightMargin: bar.model.marginHorizontal
        anchors.top: buttonRow.top
        anchors.bottom: buttonRow.bottom
        width: bar.model.slotWidth

        BarButton {
            entry: bar.model.checkoutButton
        }
    }
}
