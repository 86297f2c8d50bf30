import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme

// A summary card of the bill: title left, optional subtitle right, and the value large, green, centred and
// scaled down to fit one line; `valueKey` names the value text.
Rectangle {
    id: card
    property string title
    property string subtitle
    property string value
    property string valueKey

    implicitHeight: 76
    radius: 10
    color: Theme.surfaceContainerLow
    border.width: 1
    border.color: Theme.outlineVariant

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 2
        RowLayout {
            Layout.fillWidth: true
            Label {
                text: card.title
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                visible: card.subtitle !== ""
                text: card.subtitle
                elide: Text.ElideRight
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
        }
        Label {
            objectName: card.valueKey
            Layout.fillWidth: true
            Layout.fillHeight: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: card.value
            color: Theme.success
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.bold: true
        }
    }
}
