import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls

// The panel below the user button of the top bar. The sales screen places it, closes it on a tap outside
// (calling viewModel.dismiss()) and when viewModel asks for it (closeRequested).
Rectangle {
    id: panel
    objectName: "user-menu-overlay"
    required property PosUserMenuModel viewModel

    width: viewModel.panelBreedte
    height: content.implicitHeight + 2 * Theme.spacing
    radius: Theme.radius * 2
    color: Theme.card
    border.width: 1
    border.color: Theme.divider

    // The raised look: a soft shadow below the panel.
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        radius: parent.radius
        color: Theme.shadow
        opacity: 0.35
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: Theme.spacing
        spacing: Theme.spacingSmall

        // menu
        Label {
            objectName: "user-menu-title"
            visible: panel.viewModel.panel === "menu"
            Layout.fillWidth: true
            text: panel.viewModel.titel
            color: Theme.onSurface
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeSubtitle
            font.weight: Font.DemiBold
        }
        Label {
            objectName: "user-menu-role"
            visible: panel.viewModel.panel === "menu"
            Layout.fillWidth: true
            text: panel.viewModel.rolTekst
            color: Theme.mutedText
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
        }

        // userPick and pin: back arrow and title
        RowLayout {
            visible: panel.viewModel.panel !== "menu"
            Layout.fillWidth: true
            spacing: Theme.spacingSmall

            FlatButton {
                objectName: panel.viewModel.panel === "pin" ? "user-menu-pin-back" : "user-menu-users-back"
                text: panel.viewModel.terugIcoon
                enabled: !panel.viewModel.busy
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                onClicked: panel.viewModel.panel === "pin" ? panel.viewModel.leavePin() : panel.viewModel.backToMenu()
            }
            Label {
                objectName: "user-menu-page-title"
                Layout.fillWidth: true
                text: panel.viewModel.panel === "pin" ? panel.viewModel.pinTitel : panel.viewModel.kiesGebruikerTekst
                color: Theme.onSurface
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                font.weight: Font.DemiBold
            }
        }

        Label {
            objectName: "user-menu-pin-masked"
            visible: panel.viewModel.panel === "pin"
            Layout.fillWidth: true
            text: panel.viewModel.gemaskeerd
            color: Theme.onSurface
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeHeadline
            font.bold: true
            font.letterSpacing: 6
        }

        Label {
            objectName: "user-menu-error"
            visible: text.length > 0
            Layout.fillWidth: true
            text: panel.viewModel.error
            color: Theme.error
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
        }

        // menu buttons
        SecondaryButton {
            objectName: "user-menu-user-pick"
            visible: panel.viewModel.panel === "menu" && panel.viewModel.wisselZichtbaar
            Layout.fillWidth: true
            text: panel.viewModel.wisselTekst
            enabled: panel.viewModel.menuKnoppenAan
            font.family: Theme.fontFamily
            onClicked: panel.viewModel.openUserPick()
        }
        SecondaryButton {
            objectName: "user-menu-pin-entry"
            visible: panel.viewModel.panel === "menu"
            Layout.fillWidth: true
            text: panel.viewModel.codeTekst
            enabled: panel.viewModel.menuKnoppenAan
            font.family: Theme.fontFamily
            onClicked: panel.viewModel.openCodeEntry()
        }
        Button {
            id: logoutButton
            objectName: "user-menu-logout"
            visible: panel.viewModel.panel === "menu"
            Layout.fillWidth: true
            implicitHeight: Theme.controlHeight
            text: panel.viewModel.afmeldenTekst
            enabled: panel.viewModel.menuKnoppenAan
            font.family: Theme.fontFamily
            font.weight: Font.DemiBold
            onClicked: panel.viewModel.logout()
            contentItem: Label {
                text: logoutButton.text
                font: logoutButton.font
                color: Theme.card
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: Theme.radius
                color: Theme.onSurface
                opacity: logoutButton.enabled ? (logoutButton.down ? 0.85 : 1.0) : 0.45
            }
        }

        // userPick
        BusyIndicator {
            objectName: "user-menu-users-loading"
            visible: panel.viewModel.panel === "userPick" && panel.viewModel.busy && !panel.viewModel.usersGeladen
            running: visible
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            objectName: "user-menu-no-users"
            visible: panel.viewModel.panel === "userPick" && panel.viewModel.usersGeladen && panel.viewModel.users.length === 0
            Layout.fillWidth: true
            text: panel.viewModel.geenGebruikersTekst
            color: Theme.mutedText
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
        }
        GridView {
            id: grid
            objectName: "user-menu-users"
            ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            visible: panel.viewModel.panel === "userPick" && panel.viewModel.users.length > 0
            Layout.fillWidth: true
            readonly property int columns: panel.viewModel.kolommen
            readonly property int gap: panel.viewModel.tegelAfstand
            readonly property real tileWidth: (width - gap * (columns - 1)) / columns
            readonly property real tileHeight: tileWidth / panel.viewModel.tegelVerhouding
            readonly property int rows: Math.ceil(count / columns)
            Layout.preferredHeight: Math.min(panel.viewModel.rasterMaxHoogte, rows * (tileHeight + gap) - gap)
            clip: true
            cellWidth: tileWidth + gap
            cellHeight: tileHeight + gap
            model: panel.viewModel.users

            delegate: Item {
                id: cell
                required property var modelData
                width: grid.cellWidth
                height: grid.cellHeight

                Button {
                    id: tile
                    objectName: "user-menu-tile-" + cell.modelData.id
                    width: grid.tileWidth
                    height: grid.tileHeight
                    enabled: !panel.viewModel.busy
                    onClicked: panel.viewModel.tapUser(cell.modelData.id)
                    background: Rectangle {
                        radius: Theme.radius
                        color: tile.down ? Theme.primaryContainer : Theme.surfaceContainerLow
                        border.width: 1
                        border.color: Theme.outlineVariant
                        opacity: tile.enabled ? 1.0 : 0.45
                    }
                    contentItem: Label {
                        text: cell.modelData.displayName
                        color: Theme.onSurface
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        font.weight: Font.DemiBold
                    }
                }
            }
        }

        // pin
        PosNumericKeypad {
            id: userMenuKeypad
            objectName: "user-menu-keypad"
            visible: panel.viewModel.panel === "pin"
            Layout.fillWidth: true
            Layout.preferredHeight: 232
            clearLabel: "CLEAR"
            size: "compact"
            keyPrefix: "user-menu-key"
            clearWithIcon: true
            onKeyPressed: value => panel.viewModel.keypad(value)

            // Digits and Backspace of a physical keyboard while the PIN page shows, Enter for "Aanmelden",
            // Escape for "Annuleren"; the digits are shown as dots only.
            PosKeypadKeys {
                item: userMenuKeypad
                onKeypadKey: value => panel.viewModel.keypad(value)
                enterEnabled: !panel.viewModel.busy
                onEnter: panel.viewModel.submitPin()
                onEscape: panel.viewModel.leavePin()
            }
        }
        RowLayout {
            visible: panel.viewModel.panel === "pin"
            Layout.fillWidth: true
            spacing: Theme.spacingSmall

            SecondaryButton {
                objectName: "user-menu-pin-cancel"
                Layout.fillWidth: true
                text: panel.viewModel.annulerenTekst
                enabled: !panel.viewModel.busy
                font.family: Theme.fontFamily
                onClicked: panel.viewModel.leavePin()
            }
            PrimaryButton {
                objectName: "user-menu-pin-submit"
                Layout.fillWidth: true
                text: panel.viewModel.busy ? "" : panel.viewModel.aanmeldenTekst
                enabled: !panel.viewModel.busy
                font.family: Theme.fontFamily
                onClicked: panel.viewModel.submitPin()
                BusyIndicator {
                    anchors.centerIn: parent
                    height: parent.height - 8
                    width: height
                    visible: panel.viewModel.busy
                    running: visible
                }
            }
        }
    }

    EerstePincodeDialoog {
        viewModel: panel.viewModel.eerstePincode
    }
}
