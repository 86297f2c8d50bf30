import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls

// The full-screen sign-in layer. While someone is signed in it is hidden, so touches reach the sales screen
// below it; otherwise it covers the screen with the users of this register.
Item {
    id: gate
    objectName: "pos-login-gate"
    required property PosLoginGateModel viewModel
    // The sales screen's exit action (it asks for confirmation).
    signal exitRequested

    visible: viewModel.shown
    // The first load runs after the first frame.
    Component.onCompleted: Qt.callLater(gate.viewModel.start)

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
        opacity: 0.97
    }
    // Nothing below the gate takes a touch while it shows.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.spacingLarge
        spacing: Theme.spacing

        Label {
            objectName: "pos-login-heading"
            Layout.fillWidth: true
            text: gate.viewModel.kop
            color: Theme.onSurface
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeHeadline
            font.weight: Font.DemiBold
        }
        Label {
            objectName: "pos-login-subheading"
            Layout.fillWidth: true
            text: gate.viewModel.subkop
            color: Theme.mutedText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeSubtitle
        }
        Label {
            objectName: "pos-login-afgemeld"
            Layout.fillWidth: true
            visible: text.length > 0
            text: gate.viewModel.afgemeldMelding
            color: Theme.onSurface
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            font.weight: Font.DemiBold
        }
        Label {
            objectName: "pos-login-error"
            Layout.fillWidth: true
            visible: text.length > 0
            text: gate.viewModel.error
            color: Theme.error
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
        }
        // Side by side where both fit, else one under the other: the row never widens the column.
        GridLayout {
            id: actions
            Layout.alignment: Qt.AlignHCenter
            columnSpacing: Theme.spacing
            rowSpacing: Theme.spacingSmall
            columns: codeButton.implicitWidth + exitButton.implicitWidth + Theme.spacing
                     <= gate.width - 2 * Theme.spacingLarge ? 2 : 1

            SecondaryButton {
                id: codeButton
                objectName: "pos-login-code-button"
                Layout.fillWidth: actions.columns === 1
                text: gate.viewModel.codeIcoon + "  " + gate.viewModel.codeKnopTekst
                enabled: !gate.viewModel.busy
                font.family: Theme.fontFamily
                onClicked: gate.viewModel.openCodeDialog()
            }
            SecondaryButton {
                id: exitButton
                objectName: "pos-login-exit-app-button"
                Layout.fillWidth: actions.columns === 1
                text: gate.viewModel.afsluitIcoon + "  " + gate.viewModel.afsluitenTekst
                enabled: !gate.viewModel.busy
                font.family: Theme.fontFamily
                onClicked: gate.exitRequested()
            }
        }

        // The list area: progress, tiles, or the hint with the reload button.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "pos-login-loading"
                anchors.centerIn: parent
                visible: gate.viewModel.lijstWeergave === "loading"
                running: visible
            }
            Column {
                anchors.centerIn: parent
                spacing: Theme.spacing
                visible: gate.viewModel.lijstWeergave === "empty" || gate.viewModel.lijstWeergave === "failed"

                Label {
                    objectName: "pos-login-no-users"
                    width: Math.min(gate.width - 2 * Theme.spacingLarge, Theme.dialogBodyMaxWidth)
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: gate.viewModel.lijstWeergave === "empty"
                    text: gate.viewModel.leegTekst
                    color: Theme.onSurface
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                }
                PrimaryButton {
                    objectName: "pos-login-reload-users-button"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Theme.iconRefresh + "  " + gate.viewModel.herladenTekst
                    enabled: !gate.viewModel.busy
                    font.family: Theme.fontFamily
                    onClicked: gate.viewModel.reload()
                }
            }
            GridView {
                id: tiles
                objectName: "pos-login-users"
                ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                anchors.fill: parent
                visible: gate.viewModel.lijstWeergave === "users"
                clip: true
                readonly property int gap: gate.viewModel.tegelAfstand
                readonly property real tileWidth: gate.viewModel.tegelBreedte(width)
                cellWidth: tileWidth + gap
                cellHeight: tileWidth / gate.viewModel.tegelVerhouding + gap
                model: gate.viewModel.users

                delegate: Item {
                    id: cell
                    required property var modelData
                    width: tiles.cellWidth
                    height: tiles.cellHeight

                    Button {
                        id: tile
                        objectName: "pos-login-user-" + cell.modelData.id
                        width: tiles.tileWidth
                        height: tiles.tileWidth / gate.viewModel.tegelVerhouding
                        enabled: !gate.viewModel.busy
                        onClicked: gate.viewModel.tapUser(cell.modelData.id)

                        background: Rectangle {
                            radius: Theme.radius
                            color: tile.down ? Theme.primaryContainer : Theme.card
                            border.width: 1
                            border.color: Theme.primary
                            opacity: tile.enabled ? 1.0 : 0.45
                        }
                        contentItem: Column {
                            spacing: 2
                            Item {
                                width: 1
                                height: Math.max(0, (tile.availableHeight - nameLabel.height - roleLabel.height - 2) / 2)
                            }
                            Label {
                                id: nameLabel
                                width: tile.availableWidth
                                text: cell.modelData.displayName
                                color: Theme.onSurface
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeSubtitle
                                font.bold: true
                            }
                            Label {
                                id: roleLabel
                                width: tile.availableWidth
                                text: cell.modelData.roleLabel
                                color: Theme.mutedText
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                            }
                        }
                    }
                }
            }
        }
    }

    PosPinLoginDialog {
        viewModel: gate.viewModel
    }
    EerstePincodeDialoog {
        viewModel: gate.viewModel.eerstePincode
    }
}
