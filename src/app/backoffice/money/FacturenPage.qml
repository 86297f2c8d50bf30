import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The back-office page "Facturen": the invoice list ("Open" / "Alle") beside the detail of the chosen
// invoice, with the payment dialog and the mail buttons. Every rule lives in FacturenPageModel.
Rectangle {
    id: root
    objectName: "facturen-page"
    property VenquilBackofficeContext context: null
    color: Theme.surface

    FacturenPageModel {
        id: facturen
        context: root.context
    }

    VenquilAdminMasterDetail {
        anchors.fill: parent
        masterWidth: 320
        backLabel: "Terug naar de lijst"
        backKey: "facturen-detail-terug"
        showDetail: facturen.hasSelection
        onBack: facturen.back()
        master: Component {
            ColumnLayout {
                spacing: 8
                Label {
                    Layout.leftMargin: 16
                    Layout.topMargin: 16
                    text: "Facturen"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeHeadline
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
                VenquilAdminKeuze {
                    objectName: "facturen-filter"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    keyPrefix: "facturen-filter-"
                    options: [{
                            "value": "open",
                            "label": "Open"
                        }, {
                            "value": "alle",
                            "label": "Alle"
                        }]
                    selected: facturen.alleenOpen ? "open" : "alle"
                    onChosen: value => facturen.alleenOpen = (value === "open")
                }
                Label {
                    objectName: "facturen-hoofdkassa-weg"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    visible: facturen.hoofdkassaWeg
                    text: "Hoofdkassa niet bereikbaar: je ziet alleen de facturen die deze kassa al kende."
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.error
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: facturen.loading && facturen.rows.length === 0
                        running: visible
                    }
                    Label {
                        objectName: "facturen-list-message"
                        anchors.centerIn: parent
                        width: parent.width - 32
                        visible: !facturen.loading && (facturen.listError !== "" || facturen.rows.length === 0)
                        text: facturen.listError !== "" ? facturen.listError : facturen.emptyText
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        color: facturen.listError !== "" ? Theme.error : Theme.mutedText
                    }
                    ListView {
                        objectName: "facturen-list"
                        anchors.fill: parent
                        clip: true
                        model: facturen.rows
                        delegate: MoneyListTile {
                            required property var modelData
                            objectName: "factuur-" + modelData.id
                            width: ListView.view.width
                            title: modelData.title
                            subtitle: modelData.subtitle
                            amount: modelData.amount
                            amountError: modelData.amountError
                            chip: modelData.chip
                            chipError: modelData.chipError
                            selected: modelData.selected
                            onTapped: facturen.select(modelData.id)
                        }
                    }
                }
            }
        }
        detail: Component {
            Item {
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: facturen.detailLoading && !facturen.detailFound
                    running: visible
                }
                Label {
                    objectName: "factuur-detail-message"
                    anchors.centerIn: parent
                    visible: facturen.detailMessage !== ""
                    text: facturen.detailMessage
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.mutedText
                }
                Flickable {
                    anchors.fill: parent
                    visible: facturen.detailFound
                    contentHeight: detailColumn.implicitHeight + 48
                    clip: true
                    ColumnLayout {
                        id: detailColumn
                        x: 24
                        y: 24
                        width: Math.min(parent.width - 48, 640)
                        spacing: 8
                        Label {
                            objectName: "factuur-detail-kop"
                            text: facturen.detailHeading
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeHeadline
                            font.weight: Font.Bold
                            color: Theme.onSurface
                        }
                        Label {
                            text: facturen.detailDates
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            color: Theme.mutedText
                        }
                        FacturenBedragRegel {
                            label: "Totaal"
                            amount: facturen.totalText
                        }
                        FacturenBedragRegel {
                            label: "Betaald"
                            amount: facturen.paidText
                        }
                        FacturenBedragRegel {
                            objectName: "factuur-openstaand"
                            label: "Openstaand"
                            amount: facturen.openText
                            bold: true
                            amountColor: facturen.openIsZero ? Theme.primary : Theme.error
                        }
                        Label {
                            Layout.topMargin: 8
                            visible: facturen.lines.length > 0
                            text: "Regels"
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeSubtitle
                            font.weight: Font.DemiBold
                            color: Theme.onSurface
                        }
                        Repeater {
                            model: facturen.lines
                            delegate: FacturenBedragRegel {
                                required property var modelData
                                label: modelData.text
                                amount: modelData.amount
                            }
                        }
                        Label {
                            Layout.topMargin: 8
                            visible: facturen.payments.length > 0
                            text: "Ontvangen"
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeSubtitle
                            font.weight: Font.DemiBold
                            color: Theme.onSurface
                        }
                        Repeater {
                            model: facturen.payments
                            delegate: FacturenBedragRegel {
                                required property var modelData
                                required property int index
                                objectName: "factuur-ontvangst-" + index
                                label: modelData.text
                                amount: modelData.amount
                            }
                        }
                        Flow {
                            Layout.fillWidth: true
                            Layout.topMargin: 12
                            spacing: 8
                            PrimaryButton {
                                objectName: "factuur-betalen"
                                visible: facturen.showPay
                                enabled: !facturen.busy
                                text: "Betaling boeken"
                                onClicked: facturen.openPay()
                            }
                            SecondaryButton {
                                objectName: "factuur-mailen"
                                enabled: !facturen.busy
                                text: "Factuur mailen"
                                onClicked: facturen.mailInvoice()
                            }
                            SecondaryButton {
                                objectName: "factuur-herinnering"
                                visible: facturen.showReminder
                                enabled: !facturen.busy
                                text: "Herinnering sturen"
                                onClicked: facturen.mailReminder()
                            }
                        }
                        Label {
                            objectName: "factuur-geen-portal"
                            Layout.fillWidth: true
                            visible: !facturen.kanMailen
                            text: "Versturen kan alleen met een verbinding met de portal."
                            wrapMode: Text.Wrap
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.mutedText
                        }
                    }
                }
            }
        }
    }

    FacturenBetaalDialoog {
        model: facturen
    }
}
