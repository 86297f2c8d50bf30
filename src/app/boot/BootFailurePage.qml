import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// The failure screen: the fixed message and, below it, the failure's text (selectable, for support).
Item {
    id: page
    objectName: "boot-failure"
    property string message
    property string failureText

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 2 * Theme.spacingLarge)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: Math.min(Theme.contentMaxWidth, page.width - 2 * Theme.spacingLarge)
            anchors.centerIn: parent
            spacing: Theme.spacing

            Label {
                objectName: "boot-failure-message"
                width: parent.width
                text: page.message
                color: Theme.onSurface
                font.pixelSize: Theme.fontSizeSubtitle
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            TextEdit {
                objectName: "boot-failure-text"
                width: parent.width
                text: page.failureText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                color: Theme.error
                selectionColor: Theme.errorContainer
                selectedTextColor: Theme.onErrorContainer
                font.family: Theme.monoFontFamily
                font.pixelSize: Theme.fontSizeBody
            }
        }
    }
}
