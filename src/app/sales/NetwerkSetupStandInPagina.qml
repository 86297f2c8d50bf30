import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme

import Venquil.Sales

// The full-screen page in place of the network set-up wizard: a title, the text that it is not available
// yet and the close button.
Popup {
    id: pagina
    objectName: "netwerk-setup-pagina"
    required property NetwerkSetupStandInModel viewModel

    parent: T.Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 0
    visible: viewModel.open
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody

    background: Rectangle {
        color: Theme.background
    }

    contentItem: Item {
        AppBar {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right

            Label {
                objectName: "netwerk-setup-titel"
                Layout.fillWidth: true
                text: pagina.viewModel.titel
                color: Theme.appBarForeground
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
            }
        }
        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingLarge, Theme.formMaxWidth)
            spacing: Theme.spacingLarge

            Label {
                objectName: "netwerk-setup-tekst"
                width: parent.width
                text: pagina.viewModel.tekst
                color: Theme.onSurface
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            PrimaryButton {
                objectName: "netwerk-setup-sluiten"
                anchors.horizontalCenter: parent.horizontalCenter
                text: pagina.viewModel.sluitTekst
                onClicked: pagina.viewModel.sluit()
            }
        }
    }
}
