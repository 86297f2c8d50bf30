import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A centred progress indicator while the register starts.
Item {
    objectName: "boot-loading"

    BusyIndicator {
        objectName: "boot-loading-indicator"
        anchors.centerIn: parent
        width: Theme.busyIndicatorSize
        height: Theme.busyIndicatorSize
        running: true
        palette.dark: Theme.primary
    }
}
