import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Kds

// The whole screen of a kitchen display device: header bar above the ticket grid, the empty state, the
// spinner or the start error; the archive and settings sheets over it, and the page's notice over all.
Rectangle {
    id: root
    objectName: "kds-shell-page"
    // The register's session (PosShellSession).
    required property var session
    color: Theme.background

    KdsShellPageState {
        id: pageState
        objectName: "kds-shell-page-state"
        session: root.session
        dialogHost: root
    }

    // The theme switch changes the whole program at once.
    Binding {
        target: Theme
        property: "dark"
        value: pageState.darkTheme
        when: root.session !== null
    }

    // Start-up runs once, after the first frame has been drawn.
    property bool firstFrameSeen: false
    Connections {
        target: root.Window.window
        enabled: !root.firstFrameSeen
        function onFrameSwapped() {
            if (root.firstFrameSeen)
                return
            root.firstFrameSeen = true
            Qt.callLater(pageState.onFirstFrame)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        KdsHeader {
            Layout.fillWidth: true
            page: pageState
        }

        Rectangle {
            objectName: "kds-client-band"
            Layout.fillWidth: true
            visible: pageState.bandText !== ""
            implicitHeight: bandLabel.implicitHeight + 16
            color: "#C62828"
            Label {
                id: bandLabel
                anchors.centerIn: parent
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: pageState.bandText
                color: "white"
                font.bold: true
                font.pixelSize: 14
            }
        }

        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "kds-start-error"
                visible: pageState.body === "startError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 720)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: pageState.startErrorText
                color: Theme.error
                font.pixelSize: 16
            }

            BusyIndicator {
                objectName: "kds-spinner"
                visible: pageState.body === "starting"
                running: visible
                anchors.centerIn: parent
                width: Theme.busyIndicatorSize
                height: Theme.busyIndicatorSize
            }

            RowLayout {
                anchors.fill: parent
                spacing: 0
                visible: pageState.body === "grid" || pageState.body === "empty"

                KdsEmptyState {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: pageState.body === "empty"
                    page: pageState
                }

                // The grid with its totals panel; beside the empty state only its totals panel shows.
                KdsOrderGrid {
                    Layout.fillWidth: pageState.body === "grid"
                    Layout.preferredWidth: pageState.body === "grid" ? -1 : 360
                    Layout.fillHeight: true
                    visible: pageState.body === "grid" || pageState.header.totalsShown
                    grid: pageState.grid
                }
            }
        }
    }

    KdsArchiveSheet {
        anchors.fill: parent
        archive: pageState.archive
    }

    KdsSettingsSheet {
        anchors.fill: parent
        sheet: pageState.settingsSheet
    }

    Rectangle {
        objectName: "kds-notice"
        visible: pageState.notice !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        width: Math.min(noticeLabel.implicitWidth + 40, root.width - 16)
        height: noticeLabel.implicitHeight + 24
        radius: 8
        color: Theme.snackbarBackground
        Label {
            id: noticeLabel
            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 56)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: pageState.notice
            color: "white"
            font.pixelSize: 16
        }
        MouseArea {
            anchors.fill: parent
            onClicked: pageState.dismissNotice()
        }
    }
}
