import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The whole screen of a kitchen display device. The kitchen display screen itself comes with a later
// version; until then this plain page says so and nothing of the sales page runs.
Rectangle {
    id: root
    objectName: "kds-shell-page"
    required property PosPageFrame frame
    color: Theme.background

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingLarge, Theme.contentMaxWidth)
        spacing: Theme.spacing
        LogoText {
            anchors.horizontalCenter: parent.horizontalCenter
            fontSize: Theme.fontSizeHeadline
        }
        Label {
            objectName: "kds-shell-page-text"
            width: parent.width
            text: root.frame.kdsStandInText
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeSubtitle
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
}
