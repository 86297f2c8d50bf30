import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The printer set-up form: register number, the printer cards, where what prints, the cash drawer and the
// table-start ticket, and under it the status bar of the automatic save. No save button: every change is
// stored at once.
Item {
    id: root
    objectName: "network-printer-setup-form"
    property NetworkPrinterSetupFormModel form: null
    readonly property bool editable: form !== null && form.canManage

    Flickable {
        id: flick
        objectName: "network-printer-setup-scroll"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: status.top
        contentWidth: width
        contentHeight: body.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        Column {
            id: body
            width: Math.min(920, flick.width - 48)
            x: (flick.width - width) / 2
            y: 16
            spacing: 16
            visible: root.form !== null

            Label {
                text: "Printers & apparaten"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Label {
                width: parent.width
                text: root.form ? root.form.systemPrinterTexts.formIntro : ""
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                color: Theme.mutedText
            }

            SettingsSection {
                title: "Apparaat"
                Row {
                    width: parent.width
                    spacing: 16
                    PosIntFormField {
                        objectName: "kassanummer-veld"
                        width: 160
                        label: "Kassanummer"
                        clearable: true
                        enabled: root.editable
                        controller: PosTextController {
                            text: root.form ? root.form.registerNumber : ""
                        }
                        onChanged: text => root.form.setRegisterNumber(text)
                    }
                    Label {
                        width: parent.width - 176
                        text: "Vast nummer (001-999) van deze kassa. Staat naast het bonnummer op de bon en als ORDERNUMMER op de werkbon, zodat te zien is van welke kassa een bon komt. Stel dit eenmalig in bij ingebruikname."
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeDetail
                        color: Theme.mutedText
                    }
                }
            }

            SettingsSection {
                title: "Printers"
                Repeater {
                    model: root.form ? root.form.cards : []
                    delegate: PrinterSetupCard {
                        required property var modelData
                        card: modelData
                        form: root.form
                    }
                }
                SecondaryButton {
                    objectName: "printer-toevoegen"
                    text: "+  Printer toevoegen"
                    enabled: root.form !== null && root.form.addEnabled
                    onClicked: root.form.addPrinter()
                }
            }

            SettingsSection {
                title: "Waar wordt wat afgedrukt?"
                SettingsDropDown {
                    objectName: "receipt-printer-dropdown"
                    label: "Bon printen op"
                    help: "Niet ingesteld = papierloos: er wordt geen kassabon afgedrukt en de knop \"Print bon\" verdwijnt in de kassa."
                    enabled: root.editable
                    options: root.form ? root.form.assignmentItems : []
                    selected: root.form ? root.form.receiptPrinterId : ""
                    onChosen: value => root.form.setReceiptPrinter(value)
                }
                SettingsDropDown {
                    objectName: "report-printer-dropdown"
                    label: "Rapporten printen op"
                    help: "Gebruik deze printer voor X-rapport, Z-rapport en POS-rapport."
                    enabled: root.editable
                    options: root.form ? root.form.assignmentItems : []
                    selected: root.form ? root.form.reportPrinterId : ""
                    onChosen: value => root.form.setReportPrinter(value)
                }
                SettingsDropDown {
                    objectName: "order-number-ticket-printer-dropdown"
                    label: "Ordernummerbon printen op"
                    help: "Niet ingesteld = geen extra ticket. Ingesteld: bij elke verkoop komt er op deze printer een kort ticket met alleen het ordernummer, groot \u2014 hetzelfde nummer als op de kassabon en de werkbonnen."
                    enabled: root.editable
                    options: root.form ? root.form.assignmentItems : []
                    selected: root.form ? root.form.orderNumberTicketPrinterId : ""
                    onChosen: value => root.form.setOrderNumberTicketPrinter(value)
                }
            }

            SettingsSection {
                title: "Kassalade"
                SettingsDropDown {
                    objectName: "cash-drawer-printer-dropdown"
                    label: "Kassalade aangesloten op"
                    help: "Selecteer de printer waarop de kassalade is aangesloten. Bij een contante betaling wordt automatisch het ESC/POS lade-open signaal gestuurd."
                    enabled: root.editable
                    options: root.form ? root.form.drawerItems : []
                    selected: root.form ? root.form.cashDrawerPrinterSlotId : ""
                    onChosen: value => root.form.setCashDrawerPrinter(value)
                }
            }

            Rectangle {
                width: parent.width
                height: routingNote.implicitHeight + 24
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: Theme.outlineVariant
                Label {
                    id: routingNote
                    x: 12
                    y: 12
                    width: parent.width - 24
                    text: "Orderbon-routing stel je niet meer hier in. Elke printer hierboven is een logische rol (Printer 1, Printer 2, \u2026) met een vast doel. Koppel printcategorieën of artikelen aan die rollen in de portal (of in Artikel beheer \u2192 Printcategorieën / Artikelen). Parkeren print nooit een orderbon."
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeDetail
                    color: Theme.onSurface
                }
            }

            SettingsSwitch {
                objectName: "orderbon-tafel-start"
                text: "Orderbon bij tafel start"
                enabled: root.editable
                checked: root.form ? root.form.printTable : false
                onToggled: on => root.form.setPrintTable(on)
            }
        }
    }

    Rectangle {
        id: status
        objectName: "printer-opslag-status"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // A long message (a refused save on a narrow screen) takes more lines instead of being cut.
        height: Math.max(52, statusText.implicitHeight + 16)
        visible: root.form !== null
        color: root.form && root.form.statusError ? Theme.errorContainer : Theme.surfaceContainer
        Label {
            id: statusIcon
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: root.form && root.form.statusError ? "\u26A0" : (root.form && root.form.saving ? "\u21BB" : "\u2713")
            font.family: Theme.fontFamily
            font.pixelSize: 18
            color: root.form && root.form.statusError ? Theme.onErrorContainer : Theme.onSurface
        }
        Label {
            id: statusText
            objectName: "printer-opslag-status-text"
            anchors.left: statusIcon.right
            anchors.leftMargin: 12
            anchors.right: retryButton.visible ? retryButton.left : parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: root.form ? root.form.statusText : ""
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            color: root.form && root.form.statusError ? Theme.onErrorContainer : Theme.onSurface
        }
        FlatButton {
            id: retryButton
            objectName: "printer-opslag-opnieuw"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: root.form !== null && root.form.retryShown
            text: "Opnieuw proberen"
            onClicked: root.form.retry()
        }
    }

    Popup {
        id: searchDialog
        objectName: "printer-zoek-dialoog"
        parent: T.Overlay.overlay
        modal: true
        visible: root.form !== null && root.form.dialogKind !== ""
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        onClosed: if (root.form && root.form.dialogKind !== "") root.form.closeDialog(-1)
        readonly property int wanted: root.form && root.form.dialogKind === "network" ? 420 : 460
        width: VenquilAdmin.venquilAdminDialogWidth(parent ? parent.width : 800, wanted)
        height: (root.form && root.form.dialogKind === "network" ? 360 : 340) + 110
        x: ((parent ? parent.width : 800) - width) / 2
        y: ((parent ? parent.height : 600) - height) / 2
        background: Rectangle {
            radius: 16
            color: Theme.surface
        }
        Column {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 8
            Label {
                text: root.form ? root.form.dialogTitle : ""
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                color: Theme.onSurface
            }
            ListView {
                width: parent.width
                height: root.form && root.form.dialogKind === "network" ? 360 : 340
                clip: true
                model: root.form ? root.form.dialogRows : []
                delegate: ItemDelegate {
                    required property var modelData
                    required property int index
                    objectName: "printer-zoek-rij-" + index
                    width: ListView.view.width
                    text: modelData.subtitle !== "" ? modelData.title + "\n" + modelData.subtitle : modelData.title
                    font.family: Theme.fontFamily
                    onClicked: root.form.closeDialog(index)
                }
            }
            FlatButton {
                objectName: "printer-zoek-sluiten"
                anchors.right: parent.right
                text: "Sluiten"
                onClicked: root.form.closeDialog(-1)
            }
        }
    }
}
