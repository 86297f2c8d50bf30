import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Kds

// The kitchen display page's header: title with the business and location under it, open count and average
// wait, clock, the main-register and connection pills, and the totals, archive, language, theme and settings
// buttons.
Rectangle {
    id: bar
    objectName: "kds-header"
    required property KdsShellPageState page
    readonly property var head: page.header
    color: Theme.surfaceContainer

    component Chip: Rectangle {
        id: chip
        property string icon
        property string text
        // On a narrow header only the number shows; the whole text is the tooltip.
        property string shortText
        property bool compact: false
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
                text: chip.compact ? chip.shortText : chip.text
                font.pixelSize: 14
                color: Theme.onSurface
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        HoverHandler {
            id: chipHover
        }
        // The probes below are not enabled: they never show a tooltip.
        ToolTip.visible: chip.enabled && chip.compact && chipHover.hovered
        ToolTip.text: chip.text
    }

    component Pill: Rectangle {
        id: pill
        property string text
        property bool ok
        property string tooltip
        // On a narrow header only the dot shows; the text goes into the tooltip.
        property bool compact: false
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
                visible: !pill.compact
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
        ToolTip.visible: pill.enabled && (pill.compact || pill.tooltip !== "") && pillHover.hovered
        ToolTip.text: pill.compact && pill.tooltip !== "" ? pill.text + "\n" + pill.tooltip
                                                          : pill.compact ? pill.text : pill.tooltip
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

    readonly property bool gemZichtbaar: bar.head.avgText !== ""

    // Probes: each part in its full and its compact form, never seen (opacity 0, behind, not enabled); the
    // header's rule reads their widths, so the layout follows from them and never the other way round.
    Item {
        opacity: 0
        z: -1
        enabled: false
        Label {
            id: icoonProbe
            text: "\u2668"
            font.pixelSize: 26
        }
        // The title and the business line under it: as wide as the wider of the two.
        Column {
            id: titelProbe
            Label {
                text: bar.head.title
                font.pixelSize: 20
                font.weight: Font.ExtraBold
            }
            Label {
                text: bar.head.zaak
                font.pixelSize: 12
            }
        }
        Row {
            id: chipsProbe
            spacing: 10
            Chip {
                icon: "\u2261"
                text: bar.head.openCount
            }
            Chip {
                visible: bar.gemZichtbaar
                icon: "\u25F7"
                text: bar.head.avgText
            }
        }
        Row {
            id: chipsKortProbe
            spacing: 10
            Chip {
                icon: "\u2261"
                compact: true
                shortText: bar.head.openCountShort
            }
            Chip {
                visible: bar.gemZichtbaar
                icon: "\u25F7"
                compact: true
                shortText: bar.head.avgShort
            }
        }
        Row {
            id: infoProbe
            spacing: 10
            PosKlok {
                fontSize: 16
            }
            Pill {
                visible: bar.head.hubPillShown
                text: bar.head.hubPillText
            }
            Pill {
                text: bar.head.connectionText
            }
        }
        Row {
            id: infoKortProbe
            spacing: 10
            PosKlok {
                fontSize: 16
            }
            Pill {
                visible: bar.head.hubPillShown
                compact: true
            }
            Pill {
                compact: true
            }
        }
        HeaderButton {
            id: knopProbe
        }
    }
    readonly property var indeling: page.headerIndeling(bar.width, icoonProbe.implicitWidth,
                                                        titelProbe.implicitWidth, chipsProbe.implicitWidth,
                                                        chipsKortProbe.implicitWidth, infoProbe.implicitWidth,
                                                        infoKortProbe.implicitWidth, knopProbe.implicitWidth)
    readonly property bool eenRij: indeling.rijen === 1
    implicitHeight: indeling.hoogte

    GridLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        anchors.topMargin: bar.eenRij ? 0 : 6
        anchors.bottomMargin: bar.eenRij ? 0 : 6
        columns: bar.eenRij ? 4 : 3
        columnSpacing: 10
        rowSpacing: 4

        RowLayout {
            objectName: "kds-header-titel"
            Layout.row: 0
            Layout.column: 0
            Layout.columnSpan: bar.eenRij ? 1 : 3
            Layout.fillWidth: !bar.eenRij
            spacing: 10

            Label {
                visible: bar.indeling.icoon
                text: "\u2668"
                font.pixelSize: 26
                color: Theme.primary
            }
            ColumnLayout {
                spacing: 0
                // The width the header's rule gives the title: on a narrow screen both lines elide, never go.
                Layout.preferredWidth: bar.indeling.titelBreedte
                Layout.maximumWidth: bar.indeling.titelBreedte
                Layout.minimumWidth: 0
                Label {
                    objectName: "kds-schermnaam"
                    text: bar.head.title
                    font.pixelSize: 20
                    font.weight: Font.ExtraBold
                    color: Theme.onSurface
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    property bool mayElide: true
                }
                // The business and the location the screen works for.
                Label {
                    objectName: "kds-zaak"
                    visible: text !== ""
                    text: bar.head.zaak
                    font.pixelSize: 12
                    color: Theme.mutedText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    property bool mayElide: true
                }
            }
            Chip {
                objectName: "kds-open-chip"
                icon: "\u2261"
                text: bar.head.openCount
                shortText: bar.head.openCountShort
                compact: bar.indeling.chipsCompact
            }
            Chip {
                objectName: "kds-avg-chip"
                visible: bar.gemZichtbaar
                icon: "\u25F7"
                text: bar.head.avgText
                shortText: bar.head.avgShort
                compact: bar.indeling.chipsCompact
            }
        }
        Item {
            Layout.row: bar.eenRij ? 0 : 1
            Layout.column: 1
            Layout.fillWidth: true
        }
        RowLayout {
            objectName: "kds-header-info"
            Layout.row: bar.eenRij ? 0 : 1
            Layout.column: bar.eenRij ? 2 : 0
            spacing: 10

            PosKlok {
                fontSize: 16
            }
            Pill {
                objectName: "kds-hoofdkassa-pil"
                visible: bar.head.hubPillShown
                text: bar.head.hubPillText
                ok: bar.head.hubPillOk
                tooltip: bar.head.hubPillTooltip
                compact: bar.indeling.pillenCompact
            }
            Pill {
                objectName: "kds-verbinding-pil"
                text: bar.head.connectionText
                ok: bar.head.connectionOk
                compact: bar.indeling.pillenCompact
            }
        }
        RowLayout {
            objectName: "kds-header-knoppen"
            // On a row of their own (three rows) the buttons stand right, across the whole width.
            Layout.row: bar.indeling.rijen - 1
            Layout.column: bar.eenRij ? 3 : bar.indeling.rijen === 3 ? 0 : 2
            Layout.columnSpan: bar.indeling.rijen === 3 ? 3 : 1
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            spacing: 10

            HeaderButton {
                objectName: "kds-totals-button"
                visible: !bar.indeling.knoppenInMenu
                text: "\u03A3"
                tip: bar.head.totalsTooltip
                selected: bar.head.totalsShown
                font.bold: bar.head.totalsShown
                onClicked: bar.page.toggleTotals()
            }
            HeaderButton {
                objectName: "kds-archive-button"
                visible: !bar.indeling.knoppenInMenu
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
                visible: !bar.indeling.knoppenInMenu
                text: bar.head.languageLabel
                tip: bar.head.languageTooltip
                font.pixelSize: 15
                font.weight: Font.ExtraBold
                onClicked: bar.page.toggleLanguage()
            }
            HeaderButton {
                objectName: "kds-theme-button"
                visible: !bar.indeling.knoppenInMenu
                text: bar.page.darkTheme ? "\u2600" : "\u263E"
                tip: bar.head.themeTooltip
                onClicked: bar.page.toggleTheme()
            }
            // On the narrowest screens the four switches sit behind this button.
            HeaderButton {
                id: meerKnop
                objectName: "kds-more-button"
                visible: bar.indeling.knoppenInMenu
                text: "\u22EE"
                tip: bar.head.moreTooltip
                onClicked: meerMenu.open()
                Menu {
                    id: meerMenu
                    objectName: "kds-more-menu"
                    y: meerKnop.height
                    MenuItem {
                        objectName: "kds-more-totals"
                        text: "\u03A3  " + bar.head.totalsTooltip
                        checkable: true
                        checked: bar.head.totalsShown
                        onTriggered: bar.page.toggleTotals()
                    }
                    MenuItem {
                        objectName: "kds-more-archive"
                        text: "\u21BA  " + bar.head.archiveTooltip
                        enabled: bar.head.archiveEnabled
                        onTriggered: bar.page.openArchive()
                    }
                    MenuItem {
                        objectName: "kds-more-language"
                        text: bar.head.languageLabel + "  " + bar.head.languageTooltip
                        onTriggered: bar.page.toggleLanguage()
                    }
                    MenuItem {
                        objectName: "kds-more-theme"
                        text: (bar.page.darkTheme ? "\u2600  " : "\u263E  ") + bar.head.themeTooltip
                        onTriggered: bar.page.toggleTheme()
                    }
                }
            }
            HeaderButton {
                objectName: "kds-settings-button"
                text: "\u2699"
                tip: bar.head.settingsTooltip
                onClicked: bar.page.openSettings()
            }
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
