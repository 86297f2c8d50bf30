import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The back-office page "Kas & lade": expected balance, balances per payment method, the opening float,
// the four manual movements and the latest movements; pull down to reload. Every rule lives in
// CashManagementPageModel; this file opens the dialogs the model asks for.
Rectangle {
    id: root
    objectName: "cash-mgmt-page"
    property VenquilBackofficeContext context: null
    color: Theme.surface

    CashManagementPageModel {
        id: cash
        context: root.context
        onAmountWanted: (confirmLabel, allowZero) => {
            PosInputDialogs.showPosPriceInput(root, {
                "allowZero": allowZero,
                "confirmLabel": confirmLabel
            }, cents => cash.amountAnswered(cents))
        }
        onNoteWanted: hint => {
            PosInputDialogs.showPosTextInput(root, {
                "title": hint,
                "hint": hint,
                "confirmLabel": "Opslaan"
            }, text => cash.noteAnswered(text))
        }
    }

    ColumnLayout {
        objectName: "cash-mgmt-module-disabled"
        visible: !cash.moduleEnabled
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 8
        Label {
            objectName: "cash-mgmt-module-disabled-titel"
            Layout.fillWidth: true
            text: "Kasbeheer is uitgeschakeld voor deze installatie"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            text: "Schakel de module in om verwacht saldo en kasbewegingen te gebruiken."
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.mutedText
        }
    }

    Flickable {
        id: list
        objectName: "cash-mgmt-list"
        anchors.fill: parent
        visible: cash.moduleEnabled
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -64) cash.reload()

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            visible: cash.loading
            running: cash.loading
        }

        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: Math.min(list.width - 48, Theme.contentMaxWidth)
            spacing: 12

            Label {
                text: "Kas & lade"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeHeadline
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Label {
                text: "Lokaal kasjournaal op dit apparaat."
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.mutedText
            }
            Label {
                objectName: "cash-mgmt-load-error"
                Layout.fillWidth: true
                visible: cash.loadError !== ""
                text: cash.loadError
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.error
            }

            CashManagementCard {
                visible: cash.hasSnapshot
                title: "Verwacht saldo"
                Label {
                    objectName: "cash-mgmt-expected-balance"
                    text: cash.expectedBalanceText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeHeadline
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
                Label {
                    objectName: "cash-mgmt-session-start"
                    visible: cash.sessionStartText !== ""
                    text: cash.sessionStartText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.mutedText
                }
            }

            CashManagementCard {
                objectName: "cash-mgmt-drawer-balances-card"
                visible: cash.hasSnapshot && cash.balances.length > 0
                title: "Saldo per betaalwijze"
                Label {
                    Layout.fillWidth: true
                    text: "Fysieke saldi (contant) tellen mee in de kastelling; overige zijn informatief (bijv. Pin ontvangen)."
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.mutedText
                }
                Repeater {
                    model: cash.balances
                    delegate: RowLayout {
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        Label {
                            objectName: "cash-mgmt-balance-" + index + "-label"
                            Layout.fillWidth: true
                            text: modelData.label
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            color: Theme.onSurface
                        }
                        Label {
                            text: modelData.amount
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: Font.Bold
                            color: Theme.onSurface
                        }
                    }
                }
            }

            CashManagementCard {
                objectName: "cash-mgmt-opening-float-card"
                visible: cash.showOpeningCard
                title: "Openingsgeld / start kasperiode"
                Label {
                    Layout.fillWidth: true
                    text: cash.openingCardText
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurface
                }
                PrimaryButton {
                    objectName: "cash-mgmt-btn-opening-float"
                    text: "Start kasperiode / openingsgeld"
                    enabled: !cash.busy
                    onClicked: cash.begin("openingFloat")
                }
            }

            Label {
                Layout.topMargin: 8
                text: "Handmatige bewegingen"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: [{
                            "key": "cash-mgmt-btn-paid-in",
                            "text": "Bijname contant",
                            "action": "paidIn"
                        }, {
                            "key": "cash-mgmt-btn-paid-out",
                            "text": "Uitname contant",
                            "action": "paidOut"
                        }, {
                            "key": "cash-mgmt-btn-electronic-in",
                            "text": "Ontvangst pin",
                            "action": "electronicIn"
                        }, {
                            "key": "cash-mgmt-btn-safe-drop",
                            "text": "Afroom kluis",
                            "action": "safeDrop"
                        }]
                    delegate: SecondaryButton {
                        required property var modelData
                        objectName: modelData.key
                        text: modelData.text
                        enabled: cash.movementsEnabled && !cash.busy
                        onClicked: cash.begin(modelData.action)
                    }
                }
            }

            Label {
                Layout.topMargin: 8
                text: "Laatste bewegingen"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Label {
                objectName: "cash-mgmt-movements-empty"
                visible: cash.hasSnapshot && cash.movements.length === 0
                text: "Nog geen kasbewegingen."
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.mutedText
            }
            Repeater {
                model: cash.movements
                delegate: Rectangle {
                    required property var modelData
                    objectName: "cash-mgmt-movement-" + modelData.id
                    Layout.fillWidth: true
                    implicitHeight: 56
                    color: "transparent"
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: Theme.divider
                    }
                    ColumnLayout {
                        anchors.left: parent.left
                        anchors.right: amount.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Label {
                            objectName: "cash-mgmt-movement-" + modelData.id + "-title"
                            Layout.fillWidth: true
                            text: modelData.title
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            color: Theme.onSurface
                        }
                        Label {
                            objectName: "cash-mgmt-movement-" + modelData.id + "-subtitle"
                            Layout.fillWidth: true
                            text: modelData.subtitle
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.mutedText
                        }
                    }
                    Label {
                        id: amount
                        objectName: "cash-mgmt-movement-" + modelData.id + "-amount"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.amount
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        font.weight: Font.Bold
                        color: Theme.onSurface
                    }
                }
            }
        }
    }
}
