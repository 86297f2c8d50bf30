import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme

// A card of the cash management page: a title over the content given as children.
Rectangle {
    id: card
    property string title: ""
    default property alias content: body.data

    Layout.fillWidth: true
    implicitHeight: body.implicitHeight + 32
    radius: Theme.radius
    color: Theme.card
    border.width: 1
    border.color: Theme.outlineVariant

    ColumnLayout {
        id: body
        x: 16
        y: 16
        width: card.width - 32
        spacing: 6
        Label {
            Layout.fillWidth: true
            text: card.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeSubtitle
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
    }
}
