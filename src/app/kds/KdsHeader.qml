import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Kds

// The kitchen display page's header: title, open count and average wait, clock, the main-register and
// connection pills, and the totals, archive, language, theme and settings buttons.
Rectangle {
    id: bar
    objectName: "kds-header"
    required property KdsShellPageState page
    readonly property var head: page.header
    implicitHeight: 60
    color: Theme.surfaceContainer

    component Chip: Rectangle {
        id: chip
        property string icon
        property string text
        implicitHeight: 32
        implicitWidth: chipRow.implicitWidth + 20
        radius: 16
        color: Theme.surfaceContainerHighest
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            Label {
                text: chip.icon
                font.pixelSize: 16
                color: Theme.onSurface
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                objectName: chip.objectName + "-text"
                text: chip.text
                font.pixelSize: 14
                color: Theme.onSurface
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    component Pill: Rectangle {
        id: pill
        property string text
        property bool ok
        property string tooltip
        implicitHeight: 30
        implicitWidth: pillRow.implicitWidth + 20
        radius: 15
        color: Theme.surfaceContainerHighest
        border.color: Theme.outlineVariant
        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: 8
            Rectangle {
                objectName: pill.objectName + "-dot"
                width: 10
                height: 10
                radius: 5
                color: pill.ok ? "#2E7D32" : "#C62828"
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                objectName: pill.objectName + "-text"
                text: pill.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.onSurface
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        HoverHandler {
            id: pillHover
        }
        ToolTip.visible: pill.tooltip !== "" && pillHover.hovered
        ToolTip.text: pill.tooltip
    }

    component HeaderButton: ToolButton {
        id: button
        property string tip
        property bool selected: false
        implicitWidth: 44
        implicitHeight: 44
        font.pixelSize: 22
        palette.buttonText: button.selected ? Theme.primary : Theme.onSurface
        ToolTip.visible: hovered
        ToolTip.text: button.tip
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 10

        Label {
            text: "\u2668"
            font.pixelSize: 26
            color: Theme.primary
        }
        Label {
            objectName: "kds-schermnaam"
            text: bar.head.title
            font.pixelSize: 20
            font.weight: Font.ExtraBold
            color: Theme.onSurface
            elide: Text.ElideRight
            maximumLineCount: 1
            // On a narrow screen the name gives way, so that the buttons stay on the screen.
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.maximumWidth: 360
            property bool mayElide: true
        }
        Chip {
            objectName: "kds-open-chip"
            icon: "\u2261"
            text: bar.head.openCount
        }
        Chip {
            objectName: "kds-avg-chip"
            visible: bar.head.avgText !== ""
            icon: "\u25F7"
            text: bar.head.avgText
        }
        Item {
            Layout.fillWidth: true
        }
        PosKlok {
            fontSize: 16
        }
        Pill {
            objectName: "kds-hoofdkassa-pil"
            visible: bar.head.hubPillShown
            text: bar.head.hubPillText
            ok: bar.head.hubPillOk
            tooltip: bar.head.hubPillTooltip
        }
        Pill {
            objectName: "kds-verbinding-pil"
            text: bar.head.connectionText
            ok: bar.head.connectionOk
        }
        HeaderButton {
            objectName: "kds-totals-button"
            text: "\u03A3"
            tip: bar.head.totalsTooltip
            selected: bar.head.totalsShown
            font.bold: bar.head.totalsShown
            onClicked: bar.page.toggleTotals()
        }
        HeaderButton {
            objectName: "kds-archive-button"
            text: "\u21BA"
            tip: bar.head.archiveTooltip
            enabled: bar.head.archiveEnabled
            onClicked: bar.page.openArchive()
            Rectangle {
                objectName: "kds-archive-badge"
                visible: bar.head.archiveEnabled
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.topMargin: 2
                anchors.rightMargin: 0
                width: Math.max(18, badgeLabel.implicitWidth + 8)
                height: 18
                radius: 9
                color: Theme.error
                Label {
                    id: badgeLabel
                    objectName: "kds-archive-badge-text"
                    anchors.centerIn: parent
                    text: bar.head.archiveCount
                    color: Theme.onError
                    font.pixelSize: 11
                    font.bold: true
                }
            }
        }
        HeaderButton {
            objectName: "kds-language-button"
            text: bar.head.languageLabel
            tip: bar.head.languageTooltip
            font.pixelSize: 15
            font.weight: Font.ExtraBold
            onClicked: bar.page.toggleLanguage()
        }
        HeaderButton {
            objectName: "kds-theme-button"
            text: bar.page.darkTheme ? "\u2600" : "\u263E"
            tip: bar.head.themeTooltip
            onClicked: bar.page.toggleTheme()
        }
        HeaderButton {
            objectName: "kds-settings-button"
            text: "\u2699"
            tip: bar.head.settingsTooltip
            onClicked: bar.page.openSettings()
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.divider
    }
}
