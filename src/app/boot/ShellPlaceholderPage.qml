import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Boot

// The plain shell page: which business, location and register this is, and what it holds.
Item {
    id: page
    objectName: "shell-page"
    required property ShellPlaceholderViewModel viewModel

    AppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top

        LogoText {
            fontSize: Theme.fontSizeTitle
        }
        Item {
            Layout.fillWidth: true
        }
        Label {
            objectName: "shell-kassa"
            visible: text.length > 0
            text: page.viewModel.registerText
            color: Theme.appBarForeground
            font.pixelSize: Theme.fontSizeSubtitle
            font.weight: Font.DemiBold
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: bar.height / 2
        width: Math.min(Theme.contentMaxWidth, page.width - 2 * Theme.spacingLarge)
        spacing: Theme.spacingSmall

        Label {
            objectName: "shell-bedrijf"
            Layout.fillWidth: true
            visible: text.length > 0
            text: page.viewModel.businessName
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeHeadline
            font.weight: Font.Bold
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            objectName: "shell-locatie"
            Layout.fillWidth: true
            visible: text.length > 0
            text: page.viewModel.locationName
            color: Theme.mutedText
            font.pixelSize: Theme.fontSizeSubtitle
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacingLarge
            spacing: Theme.spacing
            visible: !page.viewModel.loading && page.viewModel.errorText.length === 0

            Repeater {
                model: [
                    { name: "shell-medewerkers", text: page.viewModel.operatorsText },
                    { name: "shell-artikelen", text: page.viewModel.productsText }
                ]
                delegate: Rectangle {
                    required property var modelData
                    implicitWidth: 220
                    implicitHeight: 72
                    radius: Theme.radius * 2
                    color: Theme.surfaceContainerHighest
                    border.width: 1
                    border.color: Theme.divider

                    Label {
                        objectName: modelData.name
                        anchors.centerIn: parent
                        text: modelData.text
                        color: Theme.onSurface
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacingLarge
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            visible: page.viewModel.loading
            running: visible
            palette.dark: Theme.primary
        }
        Label {
            objectName: "shell-fout"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacing
            visible: text.length > 0
            text: page.viewModel.errorText
            color: Theme.danger
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            objectName: "shell-melding"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingLarge
            text: page.viewModel.noticeText
            color: Theme.mutedText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
