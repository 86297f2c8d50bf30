import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// The payment-method icons of a journal row, each with its tooltip (display name and amount) unless small.
Row {
    id: icons
    property var payments: []
    property bool small: false
    spacing: 4
    Repeater {
        model: icons.payments
        Label {
            required property var modelData
            text: modelData.icon
            font.family: Theme.fontFamily
            font.pixelSize: icons.small ? 13 : 18
            color: Theme.mutedText
            HoverHandler {
                id: hover
                enabled: !icons.small
            }
            ToolTip.visible: !icons.small && hover.hovered
            ToolTip.text: modelData.tooltip
            ToolTip.delay: 400
        }
    }
}
