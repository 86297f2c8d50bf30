import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// One printer card of the set-up form: role badge, name, transport, the transport's section, back-up
// printer and test print. Every control reports to the form's view model.
Rectangle {
    id: root
    property var card: ({})
    required property int index
    property NetworkPrinterSetupFormModel form: null
    readonly property bool editable: form !== null && form.canManage

    width: parent ? parent.width : 0
    height: column.implicitHeight + 32
    radius: 12
    color: Theme.surfaceContainerLow
    border.width: 1
    border.color: Theme.outlineVariant

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        Rectangle {
            objectName: "printer-rol-" + root.index
            width: badge.implicitWidth + 20
            height: badge.implicitHeight + 8
            radius: height / 2
            color: Theme.secondaryContainer
            Label {
                id: badge
                anchors.centerIn: parent
                text: root.card.roleBadge
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeDetail
                font.weight: Font.DemiBold
                color: Theme.onSecondaryContainer
            }
        }

        Row {
            width: parent.width
            spacing: 8
            PosTextFormField {
                objectName: "printer-naam-" + root.index
                width: parent.width - removeButton.width - 8
                label: "Weergavenaam"
                clearable: false
                enabled: root.editable
                controller: PosTextController {
                    text: root.card.label
                }
                onChanged: text => root.form.setLabel(root.index, text)
            }
            FlatButton {
                id: removeButton
                objectName: "printer-verwijderen-" + root.index
                text: "\u2715"
                enabled: root.card.removeEnabled
                ToolTip.visible: hovered
                ToolTip.text: "Verwijderen"
                onClicked: root.form.removePrinter(root.index)
            }
        }

        Flow {
            width: parent.width
            spacing: 0
            Repeater {
                model: root.card.segments
                delegate: Rectangle {
                    required property var modelData
                    readonly property bool selected: modelData.value === root.card.transport
                    objectName: "printer-transport-" + root.index + "-" + modelData.value
                    width: Math.max(104, segmentLabel.implicitWidth + 28)
                    height: 40
                    color: selected ? Theme.secondaryContainer : "transparent"
                    border.width: 1
                    border.color: Theme.outline
                    opacity: root.editable ? 1 : 0.5
                    Label {
                        id: segmentLabel
                        anchors.centerIn: parent
                        text: (parent.selected ? "\u2713 " : "") + parent.modelData.label
                        font.family: Theme.fontFamily
                        color: Theme.onSurface
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: root.editable
                        onClicked: root.form.setTransport(root.index, parent.modelData.value)
                    }
                }
            }
        }

        // "windows"
        Column {
            width: parent.width
            spacing: 6
            visible: root.card.transport === "windows"
            SettingsDropDown {
                objectName: "windows-printer-" + root.index
                label: root.form ? root.form.systemPrinterTexts.pickerLabel : ""
                enabled: root.editable
                options: {
                    const list = [{"value": "", "label": "Selecteer een printer\u2026"}]
                    const names = root.card.windowsNames
                    for (let i = 0; i < names.length; ++i)
                        list.push({"value": names[i], "label": names[i]})
                    return list
                }
                selected: root.card.windowsSelection
                onChosen: value => root.form.setWindowsPrinter(root.index, value)
            }
            Label {
                width: parent.width
                objectName: "windows-printer-note-" + root.index
                visible: text !== ""
                text: root.form ? root.form.systemPrintersNote : ""
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeDetail
                color: Theme.error
            }
        }

        // "serial"
        Column {
            width: parent.width
            spacing: 6
            visible: root.card.transport === "serial"
            Row {
                width: parent.width
                spacing: 8
                SettingsDropDown {
                    objectName: "poort-keuze-" + root.index
                    width: parent.width - 158
                    visible: root.card.portOptions.length > 0
                    label: "COM-poort"
                    enabled: root.editable
                    options: {
                        const list = []
                        if (root.card.comPort === "")
                            list.push({"value": "", "label": ""})
                        for (let i = 0; i < root.card.portOptions.length; ++i)
                            list.push({"value": root.card.portOptions[i], "label": root.card.portOptions[i]})
                        return list
                    }
                    selected: root.card.comPort
                    onChosen: value => root.form.setComPort(root.index, value)
                }
                PosTextFormField {
                    objectName: "printer-com-" + root.index
                    width: parent.width - 158
                    visible: root.card.portOptions.length === 0
                    label: "COM-poort (bv. COM3)"
                    clearable: false
                    enabled: root.editable
                    controller: PosTextController {
                        text: root.card.comPort
                    }
                    onChanged: text => root.form.setComPort(root.index, text)
                }
                SettingsDropDown {
                    objectName: "baud-keuze-" + root.index
                    width: 150
                    label: "Snelheid"
                    enabled: root.editable
                    options: root.card.baudOptions.map(b => ({"value": b, "label": b}))
                    selected: root.card.baudSelection
                    onChosen: value => root.form.setBaud(root.index, value)
                }
            }
            // A port that is not listed (a name typed by the owner, such as a /dev/serial/by-id/… link).
            PosTextFormField {
                objectName: "printer-com-typed-" + root.index
                width: parent.width
                visible: root.card.portOptions.length > 0
                label: "Andere poort (typ de naam)"
                clearable: false
                enabled: root.editable
                controller: PosTextController {
                    text: root.card.comPort
                }
                onChanged: text => root.form.setComPort(root.index, text)
            }
            Label {
                width: parent.width
                text: "Vast op 8 databits, geen pariteit, 1 stopbit (8N1) zonder flow control. Alleen de snelheid is instelbaar; staat de printer anders ingesteld, zet hem dan om."
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeDetail
                color: Theme.mutedText
            }
            SecondaryButton {
                objectName: "zoek-poorten-" + root.index
                text: (root.form && root.form.discovering ? "\u231B  " : "") + "Zoek poorten"
                enabled: root.editable && !root.form.discovering
                onClicked: root.form.runSerialDiscovery(root.index)
            }
        }

        // "sunmi_internal"
        Column {
            width: parent.width
            spacing: 6
            visible: root.card.transport === "sunmi_internal"
            Label {
                text: "Ingebouwde Sunmi-printer"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeDetail
                color: Theme.mutedText
            }
            Label {
                text: "Ingebouwde 80 mm printer \u2014 klaar voor gebruik"
                font.family: Theme.fontFamily
                color: Theme.onSurface
            }
            Label {
                width: parent.width
                text: "De ingebouwde printer wordt direct aangestuurd via de Sunmi-printerservice. Geen IP-adres of USB-kabel nodig."
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeDetail
                color: Theme.mutedText
            }
        }

        // "usb"
        Column {
            width: parent.width
            spacing: 6
            visible: root.card.transport === "usb"
            Label {
                text: "USB-printer"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeDetail
                color: Theme.mutedText
            }
            Label {
                text: root.card.usbText
                font.family: Theme.fontFamily
                color: root.card.usbChosen ? Theme.onSurface : Theme.mutedText
            }
            SecondaryButton {
                objectName: "zoek-usb-" + root.index
                text: "Zoek USB-printers"
                enabled: root.editable && !root.form.discovering
                onClicked: root.form.runUsbDiscovery(root.index)
            }
            Label {
                width: parent.width
                text: "Eerste keer printen: tik op \"Toestaan\" bij de USB-permissievraag en print daarna nogmaals."
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeDetail
                color: Theme.mutedText
            }
        }

        // "hub"
        Column {
            width: parent.width
            spacing: 6
            visible: root.card.transport === "hub"
            SettingsDropDown {
                objectName: "hub-rol-" + root.index
                label: "Printer op de hoofdkassa"
                enabled: root.editable
                options: {
                    const list = []
                    if (root.card.hubRoleKey === "")
                        list.push({"value": "", "label": ""})
                    for (let n = 1; n <= 8; ++n)
                        list.push({"value": "p" + n, "label": "Printer " + n + " van de hoofdkassa"})
                    return list
                }
                selected: root.card.hubRoleKey
                onChosen: value => root.form.setHubRole(root.index, value)
            }
            Label {
                width: parent.width
                text: "De bon wordt hier opgemaakt en naar de hoofdkassa gestuurd, die hem op zijn eigen printer afdrukt. Bedoeld voor een printer die met een kabel aan de hoofdkassa hangt. Staat de printer in het netwerk, kies dan \"Netwerk\" \u2014 dan is deze omweg niet nodig. Is de hoofdkassa niet bereikbaar, dan komt er geen bon en krijg je een melding."
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeDetail
                color: Theme.mutedText
            }
        }

        // "network"
        Column {
            width: parent.width
            spacing: 6
            visible: root.card.transport === "network"
            // The port beside the address, or under it where the card is too narrow for both.
            Flow {
                id: hostAndPort
                readonly property bool stacked: width < 420
                width: parent.width
                spacing: 8
                PosTextFormField {
                    objectName: "printer-host-" + root.index
                    width: hostAndPort.stacked ? hostAndPort.width : hostAndPort.width - 168
                    label: "IP-adres of hostnaam"
                    clearable: false
                    enabled: root.editable
                    controller: PosTextController {
                        text: root.card.host
                    }
                    onChanged: text => root.form.setHost(root.index, text)
                }
                PosIntFormField {
                    objectName: "printer-poort-" + root.index
                    // Five digits beside the clear button and the keypad icon.
                    width: hostAndPort.stacked ? hostAndPort.width : 160
                    label: "Poort"
                    clearable: true
                    enabled: root.editable
                    controller: PosTextController {
                        text: root.card.port
                    }
                    onChanged: text => root.form.setPort(root.index, text)
                }
            }
            SecondaryButton {
                objectName: "zoek-netwerk-" + root.index
                text: (root.form && root.form.discovering ? "\u231B  " : "") + "Zoek op netwerk"
                enabled: root.editable && !root.form.discovering
                onClicked: root.form.runDiscovery(root.index)
            }
        }

        SettingsDropDown {
            objectName: "fallback-printer-" + root.index
            label: "Back-upprinter"
            help: "Print hier automatisch op als deze printer niet bereikbaar is."
            enabled: root.editable
            options: root.card.fallbackItems
            selected: root.card.fallbackSelection
            onChosen: value => root.form.setFallback(root.index, value)
        }

        Row {
            spacing: 16
            SecondaryButton {
                objectName: "test-afdruk-" + root.index
                text: "Test afdruk"
                onClicked: root.form.testPrint(root.index)
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: root.card.idText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeDetail
                color: Theme.mutedText
            }
        }
    }
}
