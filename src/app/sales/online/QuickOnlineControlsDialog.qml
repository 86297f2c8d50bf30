import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The quick online controls: the shop's state, its switches and closing it for a while. Each change is
// sent at once by the model; "Sluiten" or a tap beside the dialog closes it.
OnlineDialogFrame {
    id: root
    required property PosQuickOnlineControlsModel q

    objectName: "online-snel-dialoog"
    cardWidth: q.dialogWidth(width)
    cardHeight: column.implicitHeight + 48
    onDismissed: q.close()

    component QuickSwitch: RowLayout {
        id: row
        property string title
        property string subtitle
        property bool on
        property string key
        signal flipped(bool value)
        Layout.fillWidth: true
        spacing: 8
        Column {
            Layout.fillWidth: true
            Label {
                width: parent.width
                text: row.title
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
            }
            Label {
                visible: row.subtitle !== ""
                width: parent.width
                wrapMode: Text.WordWrap
                text: row.subtitle
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
            }
        }
        Switch {
            objectName: row.key
            checked: row.on
            enabled: root.q.controlsEnabled
            onToggled: {
                const wanted = checked
                // The switch shows the state read; the model changes it after the shop took the change.
                checked = Qt.binding(() => row.on)
                row.flipped(wanted)
            }
        }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 10

        Label {
            text: "Online bestellen"
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
        }

        BusyIndicator {
            objectName: "online-snel-laden"
            visible: root.q.loading
            running: visible
            Layout.alignment: Qt.AlignHCenter
        }

        ColumnLayout {
            visible: !root.q.loading && !root.q.hasStatus
            Layout.fillWidth: true
            spacing: 10
            Label {
                objectName: "online-snel-fout"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.q.failureText
                color: Theme.error
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
            }
            Button {
                id: retry
                objectName: "online-snel-opnieuw"
                text: "Opnieuw proberen"
                contentItem: Label {
                    text: retry.text
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.onSecondaryContainer
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                }
                background: Rectangle {
                    radius: 8
                    color: Theme.secondaryContainer
                }
                onClicked: root.q.reload()
            }
        }

        ColumnLayout {
            visible: !root.q.loading && root.q.hasStatus
            Layout.fillWidth: true
            spacing: 8

            Rectangle {
                objectName: "online-snel-banner"
                Layout.fillWidth: true
                radius: 10
                color: root.q.paused ? Theme.errorContainer : Theme.secondaryContainer
                implicitHeight: bannerRow.implicitHeight + 16
                RowLayout {
                    id: bannerRow
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 8
                    Label {
                        visible: !root.q.paused
                        text: "\u2713"
                        color: Theme.onSecondaryContainer
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeSubtitle
                    }
                    Label {
                        objectName: "online-snel-banner-tekst"
                        Layout.fillWidth: true
                        text: root.q.bannerText
                        color: root.q.paused ? Theme.onErrorContainer : Theme.onSecondaryContainer
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        font.weight: Font.DemiBold
                    }
                    FlatButton {
                        objectName: "online-snel-nu-openen"
                        visible: root.q.paused
                        enabled: root.q.controlsEnabled
                        text: "Nu openen"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        onClicked: root.q.reopen()
                    }
                }
            }

            QuickSwitch {
                key: "online-snel-afhalen"
                title: "Afhalen"
                on: root.q.pickupEnabled
                onFlipped: value => root.q.setPickup(value)
            }
            QuickSwitch {
                key: "online-snel-bezorgen"
                title: "Bezorgen"
                on: root.q.deliveryEnabled
                onFlipped: value => root.q.setDelivery(value)
            }
            QuickSwitch {
                key: "online-snel-hier-eten"
                title: "Hier eten (QR)"
                on: root.q.eatInEnabled
                onFlipped: value => root.q.setEatIn(value)
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.divider
            }
            QuickSwitch {
                key: "online-snel-druktestand"
                title: "Druktestand"
                subtitle: "Verlengt tijdelijk de doorlooptijd"
                on: root.q.busyActive
                onFlipped: value => root.q.setBusyMode(value)
            }
            QuickSwitch {
                key: "online-snel-automatisch"
                title: "Automatisch accepteren"
                subtitle: "De hoofdkassa accepteert nieuwe bestellingen zelf, met de bereidingstijd uit de portal. Bestelbon en werkbon printen meteen."
                on: root.q.autoAcceptEnabled
                onFlipped: value => root.q.setAutoAccept(value)
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.divider
            }
            Label {
                text: "Tijdelijk sluiten"
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                font.weight: Font.DemiBold
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: [{
                            "key": "30min",
                            "label": "30 min"
                        }, {
                            "key": "1uur",
                            "label": "1 uur"
                        }, {
                            "key": "2uur",
                            "label": "2 uur"
                        }, {
                            "key": "rest",
                            "label": "Rest van de dag"
                        }]
                    delegate: Button {
                        id: pauseChip
                        required property var modelData
                        objectName: "online-snel-pauze-" + modelData.key
                        enabled: root.q.controlsEnabled
                        implicitHeight: 36
                        leftPadding: 14
                        rightPadding: 14
                        contentItem: Label {
                            text: pauseChip.modelData.label
                            verticalAlignment: Text.AlignVCenter
                            color: pauseChip.enabled ? Theme.onSurface : Theme.mutedText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                        }
                        background: Rectangle {
                            radius: 8
                            color: "transparent"
                            border.color: Theme.outline
                        }
                        onClicked: root.q.pause(modelData.key)
                    }
                }
            }
            Label {
                objectName: "online-snel-info"
                visible: text !== ""
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.q.infoText
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
            }
            Label {
                objectName: "online-snel-foutmelding"
                visible: text !== ""
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.q.errorText
                color: Theme.error
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
            }
        }

        FlatButton {
            objectName: "online-snel-sluiten"
            Layout.alignment: Qt.AlignRight
            text: "Sluiten"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            onClicked: root.q.close()
        }
    }
}
