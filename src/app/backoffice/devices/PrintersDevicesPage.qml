import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Backoffice

// The tab "Printers & apparaten": the way into the print buffer and the printer set-up form, once the
// set-up has loaded.
Rectangle {
    id: root
    objectName: "printers-devices-page"
    property alias context: page.context
    readonly property alias model: page

    color: Theme.surface

    PrintersDevicesPageModel {
        id: page
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: page.loadState === "loading"
        visible: running
    }
    Label {
        objectName: "printers-devices-load-error"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 600)
        visible: page.loadState === "failed"
        text: page.errorText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        color: Theme.onSurface
    }

    Item {
        anchors.fill: parent
        visible: page.loadState === "loaded"

        SecondaryButton {
            id: bufferButton
            objectName: "open-print-buffer-button"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            text: "Afdrukbuffer beheren"
            onClicked: page.openPrintBuffer()
        }
        NetworkPrinterSetupForm {
            anchors.top: bufferButton.bottom
            anchors.topMargin: 8
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            form: page.form
        }
    }
}
