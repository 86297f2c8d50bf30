import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Backoffice

// Wraps a page body: on an extra register (master-data replica) a strip with a lock and the read-only
// notice stands above it; on the main register the body alone. Follows the register's role live and
// disables nothing.
Item {
    id: root
    property VenquilBackofficeContext context: null
    default property alias content: body.data

    readonly property bool shown: context !== null && context.masterdataReplica

    Rectangle {
        id: strip
        objectName: "masterdata-replica-banner"
        visible: root.shown
        width: root.width
        height: root.shown ? Math.max(44, notice.implicitHeight + 20) : 0
        color: Theme.secondaryContainer
        // The lock: shackle over body.
        Item {
            id: lock
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 20
            Rectangle {
                x: 4
                y: 0
                width: 10
                height: 12
                radius: 5
                color: "transparent"
                border.width: 2
                border.color: Theme.onSecondaryContainer
            }
            Rectangle {
                y: 8
                width: 18
                height: 12
                radius: 2
                color: Theme.onSecondaryContainer
            }
        }
        Label {
            id: notice
            objectName: "masterdata-replica-banner-text"
            anchors.left: lock.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: root.context ? root.context.replicaText : ""
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSecondaryContainer
        }
    }
    Item {
        id: body
        y: strip.height
        width: root.width
        height: root.height - strip.height
    }
}
