import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The floating notice above the bottom edge: the page's last notice for its duration (or until its action
// closes it when it is persistent). Taps pass through it to what lies beneath.
Item {
    id: root
    required property PosShellPageState page
    required property PosPageFrame frame
    // The bottom safe inset of the screen.
    property real safeInset: 0

    anchors.fill: parent
    z: 100

    property bool showing: false

    Connections {
        target: root.page
        function onNoticeChanged() {
            root.showing = root.page.noticeText.length > 0
            if (root.showing && !root.page.noticePersistent)
                hideTimer.restart()
            else
                hideTimer.stop()
        }
    }

    Timer {
        id: hideTimer
        interval: Math.max(1, root.page.noticeDurationMs)
        onTriggered: root.showing = false
    }

    Rectangle {
        id: card
        objectName: "page-notice"
        visible: root.showing
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.bottomMargin: root.page.noticeBottomMargin + root.safeInset
        height: Math.max(48, row.implicitHeight + 24)
        radius: 12
        color: root.frame.noticeBackground

        Row {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 8
            Label {
                objectName: "page-notice-text"
                width: row.width - (action.visible ? action.width + row.spacing : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: root.page.noticeText
                color: root.frame.noticeTextColor
                font.pixelSize: 16
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }
            Button {
                id: action
                objectName: "page-notice-action"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.page.noticeActionLabel.length > 0
                flat: true
                text: root.page.noticeActionLabel
                contentItem: Label {
                    text: action.text
                    color: root.frame.noticeTextColor
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: root.showing = false
            }
        }
    }
}
