import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The place of the kiosk's ordering layout ("Bestelzuil"). The guests' ordering screens come with a later
// version; the page frame keeps the sign-in gate and the screensaver over this page.
Rectangle {
    id: root
    objectName: "kiosk-sales-layout"
    required property PosPageFrame frame
    color: Theme.background

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingLarge, Theme.contentMaxWidth)
        spacing: Theme.spacing
        Label {
            objectName: "kiosk-sales-layout-title"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.frame.kioskStandInTitle
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeHeadline
            font.weight: Font.DemiBold
        }
        Label {
            width: parent.width
            text: root.frame.kioskStandInText
            color: Theme.mutedText
            font.pixelSize: Theme.fontSizeSubtitle
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
}
