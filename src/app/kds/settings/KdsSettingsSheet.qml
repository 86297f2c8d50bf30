import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Kds

// The settings sheet: a sheet from the bottom edge with a drag handle that may take the whole height and
// scrolls its content. Every choice changes the working copy only; Save stores it. A drag down or a tap
// outside drops the copy.
Item {
    id: root
    objectName: "kds-settings-sheet"
    required property KdsSettingsSheetModel sheet
    readonly property var s: sheet.sheet
    visible: sheet.open

    component Heading: Label {
        Layout.fillWidth: true
        Layout.topMargin: 12
        color: Theme.onSurface
        font.pixelSize: 16
        font.bold: true
        wrapMode: Text.Wrap
    }
    component Hint: Label {
        Layout.fillWidth: true
        color: Theme.mutedText
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
    component Tile: Rectangle {
        id: tile
        property string icon: ""
        property string title: ""
        property string subtitle: ""
        default property alias trailing: trailingRow.data
        signal tapped()
        Layout.fillWidth: true
        implicitHeight: Math.max(64, tileText.implicitHeight + 20)
        color: tileTap.pressed ? Theme.surfaceContainerHigh : "transparent"
        radius: 8
        MouseArea {
            id: tileTap
            anchors.fill: parent
            onClicked: tile.tapped()
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            spacing: 16
            Label {
                text: tile.icon
                font.pixelSize: 24
                color: Theme.onSurface
                Layout.preferredWidth: 32
                horizontalAlignment: Text.AlignHCenter
            }
            ColumnLayout {
                id: tileText
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: tile.objectName + "-title"
                    Layout.fillWidth: true
                    text: tile.title
                    color: Theme.onSurface
                    font.pixelSize: 16
                    elide: Text.ElideRight
                }
                Label {
                    objectName: tile.objectName + "-subtitle"
                    visible: tile.subtitle !== ""
                    Layout.fillWidth: true
                    text: tile.subtitle
                    color: Theme.mutedText
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
            Row {
                id: trailingRow
            }
        }
    }

    Rectangle {
        objectName: "kds-settings-scrim"
        anchors.fill: parent
        color: "black"
        opacity: 0.4
        MouseArea {
            anchors.fill: parent
            onClicked: root.sheet.close()
        }
    }

    Rectangle {
        id: panel
        objectName: "kds-settings-panel"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.min(handle.height + content.implicitHeight + 16, root.height)
        radius: 16
        color: Theme.surface
        // Swallows taps on the sheet itself.
        MouseArea {
            anchors.fill: parent
        }

        // The drag handle: a drag down closes the sheet.
        Item {
            id: handle
            objectName: "kds-settings-handle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 28
            Rectangle {
                anchors.centerIn: parent
                width: 40
                height: 4
                radius: 2
                color: Theme.outline
            }
            MouseArea {
                property real startY: 0
                anchors.fill: parent
                onPressed: mouse => startY = mouse.y
                onReleased: mouse => {
                    if (mouse.y - startY > 40)
                        root.sheet.close()
                }
            }
        }

        Flickable {
            id: flick
            objectName: "kds-settings-scroll"
            anchors.top: handle.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            contentWidth: width
            contentHeight: content.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

            ColumnLayout {
                id: content
                x: 20
                width: flick.width - 40
                spacing: 8

                Label {
                    objectName: "kds-settings-title"
                    text: root.s.title
                    color: Theme.onSurface
                    font.pixelSize: 22
                    font.bold: true
                }

                // Screen name with its suggestions.
                PosTextFormField {
                    objectName: "kds-schermnaam-veld"
                    Layout.fillWidth: true
                    label: root.s.nameLabel
                    controller: root.sheet.screenNameText
                }
                KdsSettingsChoiceRow {
                    objectName: "kds-settings-name-chip"
                    Layout.fillWidth: true
                    choices: root.s.nameChips
                    onChosen: value => root.sheet.setScreenName(value)
                }
                Hint {
                    text: root.s.nameHint
                }

                // Role, and the addresses that go with it.
                Heading {
                    text: root.s.roleHeading
                }
                KdsSettingsChoiceRow {
                    objectName: "kds-settings-role"
                    Layout.fillWidth: true
                    choices: root.s.roleChoices
                    icons: ({"standalone": "\u2302", "client": "\u2750"})
                    onChosen: value => root.sheet.setRole(value)
                }
                Hint {
                    objectName: "kds-settings-role-hint"
                    text: root.s.roleHint
                }
                RowLayout {
                    objectName: "kds-settings-host-fields"
                    visible: root.s.showHostFields
                    Layout.fillWidth: true
                    spacing: 12
                    PosTextFormField {
                        objectName: "kds-settings-host"
                        Layout.fillWidth: true
                        label: root.s.hostLabel
                        controller: root.sheet.hostAddressText
                    }
                    PosIntFormField {
                        objectName: "kds-settings-host-port"
                        Layout.preferredWidth: 220
                        label: root.s.hostPortLabel
                        controller: root.sheet.hostPortText
                        clearable: false
                    }
                }
                PosIntFormField {
                    objectName: "kds-settings-listen-port"
                    visible: root.s.showListenPort
                    Layout.fillWidth: true
                    label: root.s.listenPortLabel
                    controller: root.sheet.listenPortText
                    clearable: false
                }

                // Timing colours.
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    spacing: 12
                    KdsSettingsDropdown {
                        objectName: "kds-settings-warn"
                        Layout.fillWidth: true
                        label: root.s.warnLabel
                        entries: root.s.warnEntries
                        selectedIndex: root.s.warnIndex
                        onChosen: value => root.sheet.setWarnMinutes(value)
                    }
                    KdsSettingsDropdown {
                        objectName: "kds-settings-late"
                        Layout.fillWidth: true
                        label: root.s.lateLabel
                        entries: root.s.lateEntries
                        selectedIndex: root.s.lateIndex
                        onChosen: value => root.sheet.setLateMinutes(value)
                    }
                }

                // The bell.
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            text: root.s.soundLabel
                            color: Theme.onSurface
                            font.pixelSize: 16
                        }
                        Hint {
                            text: root.s.soundHint
                        }
                    }
                    Switch {
                        objectName: "kds-bel-aan"
                        checked: root.s.soundEnabled
                        onToggled: root.sheet.setSoundEnabled(checked)
                    }
                }
                RowLayout {
                    objectName: "kds-settings-volume-row"
                    visible: root.s.soundEnabled
                    Layout.fillWidth: true
                    spacing: 12
                    Label {
                        text: "\u266A"
                        font.pixelSize: 20
                        color: Theme.onSurface
                        Accessible.name: root.s.volumeLabel
                    }
                    Slider {
                        id: volumeSlider
                        objectName: "kds-bel-volume"
                        Layout.fillWidth: true
                        from: 10
                        to: 100
                        stepSize: 10
                        snapMode: Slider.SnapAlways
                        value: root.s.volume
                        onMoved: root.sheet.setVolume(value)
                        onPressedChanged: {
                            if (!pressed)
                                root.sheet.playBell()
                        }
                        ToolTip.visible: pressed
                        ToolTip.text: root.s.volumeText
                    }
                    Label {
                        objectName: "kds-settings-volume-text"
                        Layout.preferredWidth: 48
                        text: root.s.volumeText
                        color: Theme.onSurface
                        font.pixelSize: 15
                    }
                    SecondaryButton {
                        objectName: "kds-bel-test"
                        text: "\u25B6  " + root.s.testLabel
                        font.pixelSize: 15
                        onClicked: root.sheet.playBell()
                    }
                }

                // Work mode.
                Heading {
                    text: root.s.workModeHeading
                }
                KdsSettingsChoiceRow {
                    objectName: "kds-settings-workmode"
                    Layout.fillWidth: true
                    choices: root.s.workModes
                    icons: ({"ready": "\u2668", "served": "\u2615", "pass": "\u21C4",
                             "expedite": "\u2691", "runner": "\u279C"})
                    onChosen: value => root.sheet.setBumpMode(value)
                }
                Hint {
                    objectName: "kds-settings-workmode-hint"
                    text: root.s.workModeHint
                }

                // Card size and columns.
                Heading {
                    text: root.s.cardSizeHeading
                }
                KdsSettingsChoiceRow {
                    objectName: "kds-settings-cardsize"
                    Layout.fillWidth: true
                    choices: root.s.cardSizes
                    onChosen: value => root.sheet.setCardSize(value)
                }
                Heading {
                    text: root.s.columnsHeading
                }
                KdsSettingsChoiceRow {
                    objectName: "kds-settings-columns"
                    Layout.fillWidth: true
                    choices: root.s.columnChoices
                    onChosen: value => root.sheet.setColumns(value)
                }
                Hint {
                    objectName: "kds-settings-columns-hint"
                    text: root.s.columnsHint
                }

                // Grouping.
                Heading {
                    text: root.s.groupingHeading
                }
                KdsSettingsChoiceRow {
                    objectName: "kds-settings-grouping"
                    Layout.fillWidth: true
                    choices: root.s.groupingChoices
                    onChosen: value => root.sheet.setGrouping(value)
                }
                Hint {
                    objectName: "kds-settings-grouping-hint"
                    text: root.s.groupingHint
                }
                SecondaryButton {
                    objectName: "kds-volgorde-kleuren"
                    visible: root.s.showOrderColours
                    text: "\u25D0  " + root.s.orderColoursLabel
                    font.pixelSize: 15
                    onClicked: root.sheet.openOrderColours()
                }

                // Till system and TouchPoint.
                Heading {
                    visible: root.s.showPosSystem
                    text: root.s.posSystemHeading
                }
                KdsSettingsChoiceRow {
                    objectName: "kds-settings-possystem"
                    visible: root.s.showPosSystem
                    Layout.fillWidth: true
                    choices: root.s.posSystemChoices
                    icons: ({"venquil": "\u2302", "icrtouch": "\u25A4"})
                    onChosen: value => root.sheet.setPosSystem(value)
                }
                Hint {
                    objectName: "kds-settings-possystem-hint"
                    visible: root.s.showPosSystem
                    text: root.s.posSystemHint
                }
                ColumnLayout {
                    objectName: "kds-settings-touchpoint"
                    visible: root.s.showTouchPoint
                    Layout.fillWidth: true
                    spacing: 8
                    Heading {
                        text: root.s.icrTitle
                    }
                    Hint {
                        text: root.s.icrHint
                    }
                    PosTextFormField {
                        objectName: "kds-settings-icr-host"
                        Layout.fillWidth: true
                        label: root.s.icrHostLabel
                        controller: root.sheet.icrHostText
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        PosIntFormField {
                            objectName: "kds-settings-icr-port"
                            Layout.preferredWidth: 220
                            label: root.s.icrPortLabel
                            controller: root.sheet.icrPortText
                            clearable: false
                        }
                        KdsSettingsCodeField {
                            objectName: "kds-settings-icr-code"
                            Layout.fillWidth: true
                            label: root.s.icrCodeLabel
                            maskedText: root.s.icrCodeMasked
                            onTapped: root.sheet.editIcrCode(this)
                        }
                    }
                    Button {
                        id: fetchButton
                        objectName: "kds-settings-icr-fetch"
                        enabled: !root.s.fetching
                        implicitHeight: Theme.controlHeight
                        leftPadding: Theme.spacing
                        rightPadding: Theme.spacing
                        onClicked: root.sheet.fetchIcr()
                        contentItem: Row {
                            spacing: 8
                            BusyIndicator {
                                visible: root.s.fetching
                                running: visible
                                width: 20
                                height: 20
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Label {
                                visible: !root.s.fetching
                                text: "\u21BB"
                                color: Theme.onPrimary
                                font.pixelSize: 18
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Label {
                                objectName: "kds-settings-icr-fetch-label"
                                text: root.s.fetchLabel
                                color: Theme.onPrimary
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                        background: Rectangle {
                            radius: Theme.radius
                            color: Theme.primary
                            opacity: fetchButton.enabled ? (fetchButton.down ? 0.85 : 1.0) : 0.6
                        }
                    }
                    Label {
                        objectName: "kds-settings-icr-status"
                        visible: root.s.fetchStatus !== ""
                        Layout.fillWidth: true
                        text: root.s.fetchStatus
                        color: root.s.fetchStatusError ? Theme.error : Theme.mutedText
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                    }
                }

                // Screen place (tickets relayed by the main register).
                ColumnLayout {
                    objectName: "kds-settings-screenplace"
                    visible: root.s.showScreenPlace
                    Layout.fillWidth: true
                    spacing: 8
                    Heading {
                        text: root.s.screenPlaceHeading
                    }
                    Hint {
                        text: root.s.screenPlaceHint
                    }
                    KdsSettingsDropdown {
                        objectName: "kds-settings-screenplace-choice"
                        Layout.fillWidth: true
                        entries: root.s.screenPlaceEntries
                        selectedIndex: root.s.screenPlaceIndex
                        onChosen: value => root.sheet.setScreenPlace(value)
                    }
                }

                // Station filter.
                ColumnLayout {
                    objectName: "kds-settings-station"
                    visible: root.s.showStationFilter
                    Layout.fillWidth: true
                    spacing: 8
                    Heading {
                        text: root.s.stationHeading
                    }
                    KdsSettingsDropdown {
                        objectName: "kds-settings-station-choice"
                        Layout.fillWidth: true
                        entries: root.s.stationEntries
                        selectedIndex: root.s.stationIndex
                        onChosen: value => root.sheet.setStationFilter(value)
                    }
                }

                // What the chosen ticket source takes and drops once saved, and the tills it cuts off.
                ColumnLayout {
                    objectName: "kds-settings-intake"
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    spacing: 4
                    Hint {
                        objectName: "kds-settings-intake-takes"
                        text: root.s.intakeTakes
                        color: Theme.onSurface
                    }
                    Hint {
                        objectName: "kds-settings-intake-drops"
                        visible: text !== ""
                        text: root.s.intakeDrops
                    }
                    Hint {
                        objectName: "kds-settings-intake-kept"
                        visible: text !== ""
                        text: root.s.intakeKept
                    }
                    Hint {
                        objectName: "kds-settings-intake-cut-off"
                        visible: text !== ""
                        text: root.s.intakeCutOff
                        color: Theme.error
                        font.bold: true
                    }
                }

                PrimaryButton {
                    objectName: "kds-settings-save"
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    enabled: !root.s.saving
                    text: root.s.saveLabel
                    font.pixelSize: 16
                    onClicked: root.sheet.save()
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    implicitHeight: 1
                    color: Theme.divider
                }

                Tile {
                    objectName: "kds-settings-stations"
                    visible: root.s.showStationsTile
                    icon: "\u25A6"
                    title: root.s.stationsTitle
                    subtitle: root.s.stationsHint
                    onTapped: root.sheet.openStations()
                }
                Tile {
                    objectName: "kds-settings-photo"
                    icon: "\u25A3"
                    title: root.s.photoTitle
                    subtitle: root.s.photoSubtitle
                    onTapped: root.sheet.pickIdlePhoto()
                    ToolButton {
                        objectName: "kds-settings-photo-remove"
                        visible: root.s.photoRemovable
                        text: "\u2715"
                        font.pixelSize: 20
                        ToolTip.visible: hovered
                        ToolTip.text: root.s.photoRemoveTooltip
                        onClicked: root.sheet.removeIdlePhoto()
                    }
                }
                Tile {
                    objectName: "kds-settings-back-to-pos"
                    icon: "\u2302"
                    title: root.s.backTitle
                    subtitle: root.s.backHint
                    onTapped: root.sheet.backToPos()
                }

                // Diagnostics: folded until opened.
                Tile {
                    objectName: "kds-settings-diagnostics"
                    icon: "\u2699"
                    title: root.s.diagnosticsTitle
                    onTapped: root.sheet.toggleDiagnostics()
                    Label {
                        text: root.s.diagnosticsOpen ? "\u25B2" : "\u25BC"
                        color: Theme.mutedText
                        font.pixelSize: 14
                    }
                }
                ScrollView {
                    objectName: "kds-settings-log"
                    visible: root.s.diagnosticsOpen
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(220, logText.implicitHeight + 16)
                    clip: true
                    Label {
                        id: logText
                        objectName: "kds-settings-log-text"
                        padding: 8
                        text: root.s.logText
                        color: Theme.onSurface
                        font.family: Theme.monoFontFamily
                        font.pixelSize: 12
                    }
                }
            }
        }
    }
}
