import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The payment panel: the summary card, the keypad, the cash buttons and the payment methods with the
// customer and the attempts, in zones side by side (stacked on a compact screen); below 600 wide the narrow
// layout.
Item {
    id: root
    objectName: "checkout-dialog"
    required property PosShellPageState page
    required property PosCheckoutPanelModel model

    readonly property var m: model.metrics
    readonly property real pad: m.panelPadding
    readonly property real gap: m.columnGap
    readonly property int shareSum: model.leftShare + model.cashShare + model.rightShare
    readonly property int zoneCount: model.showCashZone ? 3 : 2
    readonly property real freeLength: model.compact ? height - 2 * pad - (zoneCount - 1) * gap
                                                     : width - 2 * pad - (zoneCount - 1) * gap

    onWidthChanged: model.panelWidth = width
    onHeightChanged: model.panelHeight = height
    Component.onCompleted: {
        model.panelWidth = width
        model.panelHeight = height
    }

    // One of the two layouts exists at a time (they carry the same keys).
    Loader {
        anchors.fill: parent
        active: root.model.telefoon
        sourceComponent: CheckoutTelefoonIndeling {
            page: root.page
            model: root.model
        }
    }

    Loader {
        anchors.fill: parent
        active: !root.model.telefoon
        sourceComponent: zonesComponent
    }

    Component {
        id: zonesComponent
        // Stacked on a compact screen, the zones keep their natural heights and the whole column scrolls,
        // so the amounts on top stay within reach also when the overpayment choice opens.
        Flickable {
            id: zonesScroll
            objectName: "checkout-zones-scroll"
            contentWidth: width
            contentHeight: zones.height + 2 * root.pad
            interactive: contentHeight > height + 0.5
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            // The panel stays between openings: each opening starts at its top, "Te betalen" in view.
            Connections {
                target: root.page
                function onCheckoutPanelChanged() {
                    if (root.page.checkoutPanelOpen)
                        zonesScroll.contentY = 0
                }
            }
    Grid {
        id: zones
        x: root.pad
        y: root.pad
        columns: root.model.compact ? 1 : root.zoneCount
        spacing: root.gap

        // Left zone: the summary, the overpayment choice and the keypad.
        Item {
            id: leftZone
            objectName: "checkout-left-zone"
            // Whole pixels, so that the zones' clipping lists never cut a border in half.
            width: root.model.compact ? root.width - 2 * root.pad : Math.floor(root.freeLength * root.model.leftShare / root.shareSum)
            // Stacked, the zone grows to hold the overpayment choice and the keypad at its smallest; the
            // methods below scroll in what is left.
            height: root.model.compact ? summaryNatural + intentSpace + root.m.sectionGap + keypadHeight : root.height - 2 * root.pad

            readonly property real intentSpace: intent.implicitHeight > 0 ? intent.implicitHeight + root.m.sectionGap / 2 : 0
            readonly property real shared: height - intentSpace - root.m.sectionGap
            readonly property real keypadLeast: root.model.showKeypad ? numpad.minimumHeight : 0
            readonly property real summaryNatural: summary.contentHeight
            // Stacked: the keypad takes its 48 shares of the zone's part of the panel, never below its
            // smallest. Side by side: the same within the zone; the summary card scrolls in the rest.
            readonly property real keypadHeight: !root.model.showKeypad ? 0
                : root.model.compact ? Math.max(root.freeLength * root.model.leftShare / root.shareSum * 48 / 100, keypadLeast)
                : Math.min(shared, Math.max(shared * 48 / 100, keypadLeast))

            Flickable {
                id: summary
                width: parent.width
                height: root.model.compact ? leftZone.summaryNatural
                        : root.model.showKeypad ? Math.max(0, leftZone.shared - leftZone.keypadHeight) : leftZone.shared * 52 / 100
                contentHeight: summaryColumn.implicitHeight + 2 * root.m.cardPadding
                ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                Rectangle {
                    width: summary.width
                    height: Math.max(summary.height, summary.contentHeight)
                    radius: 12
                    color: Theme.surfaceContainerLow
                    border.color: Theme.outlineVariant

                    Column {
                        id: summaryColumn
                        x: root.m.cardPadding
                        y: root.m.cardPadding
                        width: parent.width - 2 * root.m.cardPadding
                        spacing: root.m.smallGap / 2

                        CheckoutHeadlineTile {
                            width: parent.width
                            label: root.model.teBetalenText
                            valueText: root.model.amountToPayText
                            key: "checkout-remaining-label"
                            dense: root.model.dense
                        }
                        Item {
                            width: 1
                            height: root.m.headlineGap - parent.spacing
                        }
                        Row {
                            width: parent.width
                            spacing: root.m.smallGap
                            CheckoutInfoTile {
                                width: (parent.width - parent.spacing) / 2
                                label: "Invoer"
                                valueText: root.model.inputText
                                key: "checkout-amount-display"
                                dense: root.model.dense
                            }
                            CheckoutInfoTile {
                                width: (parent.width - parent.spacing) / 2
                                label: "Restant"
                                valueText: root.model.restText
                                key: "checkout-change-label"
                                dense: root.model.dense
                            }
                        }
                        CheckoutMetricRow {
                            width: parent.width
                            label: "Totaal"
                            valueText: root.model.totalText
                            key: "checkout-total-label"
                            dense: root.model.dense
                        }
                        CheckoutMetricRow {
                            width: parent.width
                            label: "Ontvangen"
                            valueText: root.model.receivedText
                            key: "checkout-received-label"
                            dense: root.model.dense
                        }
                        CheckoutMetricRow {
                            width: parent.width
                            label: "Betaald (boeking)"
                            valueText: root.model.paidText
                            key: "checkout-paid-label"
                            dense: root.model.dense
                        }
                        CheckoutMetricRow {
                            width: parent.width
                            visible: root.model.showExtra
                            label: "Extra / verschil"
                            valueText: root.model.extraText
                            key: "checkout-extra-label"
                            valueColor: Theme.warning
                            dense: root.model.dense
                        }
                    }
                }
            }

            CheckoutOverpaymentIntentPanel {
                id: intent
                y: summary.height + root.m.sectionGap / 2
                width: parent.width
                visible: root.model.showExtra
                page: root.page
                cashSelected: root.model.cashSelected
                cardSelected: root.model.cardSelected
                pendingExtraCents: root.model.extraCents
                compact: false
            }

            CheckoutNumpadSection {
                id: numpad
                y: summary.height + leftZone.intentSpace + root.m.sectionGap
                width: parent.width
                height: leftZone.keypadHeight
                visible: root.model.showKeypad
                model: root.model
            }
        }

        // Cash zone: coins and banknotes.
        CashDenominationPanel {
            objectName: "checkout-cash-zone"
            visible: root.model.showCashZone
            width: Math.floor(root.freeLength * root.model.cashShare / root.shareSum)
            height: root.height - 2 * root.pad
            compact: root.model.compact
            model: root.model
        }

        // Right zone: the methods, the customer, the account hint and the attempts.
        Item {
            id: rightZone
            objectName: "checkout-right-zone"
            width: root.model.compact ? root.width - 2 * root.pad : Math.floor(root.freeLength * root.model.rightShare / root.shareSum)
            height: root.model.compact ? Math.max(root.freeLength * root.model.rightShare / root.shareSum, fixedHeight + methods.implicitHeight + attempts.implicitHeight) : root.height - 2 * root.pad

            readonly property real fixedHeight: title.implicitHeight + banner.implicitHeight + (accountHint.visible ? accountHint.height : 0) + 4 * root.m.sectionGap
            // Stacked, the methods and the attempts take their natural heights (the column scrolls).
            readonly property real shareHeight: Math.max(0, (height - fixedHeight) / 2)
            readonly property real methodsHeight: root.model.compact ? methods.implicitHeight : shareHeight
            readonly property real attemptsHeight: root.model.compact ? attempts.implicitHeight : shareHeight

            Column {
                width: parent.width
                spacing: root.m.sectionGap

                Label {
                    id: title
                    text: "Betaalmethoden"
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeSubtitle
                    font.weight: Font.DemiBold
                }
                Flickable {
                    width: parent.width
                    height: rightZone.methodsHeight
                    contentHeight: methods.implicitHeight
                    ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    PaymentMethodPanel {
                        id: methods
                        width: parent.width
                        page: root.page
                        options: root.model.options
                        selectedPaymentMethodId: root.model.selectedPaymentMethodId
                        busy: root.model.busy
                        onSelected: (id, provider, paymentMethodId) => root.model.chooseMethod(id, provider, paymentMethodId)
                    }
                }
                CheckoutCustomerInfoBanner {
                    id: banner
                    width: parent.width
                    page: root.page
                }
                Rectangle {
                    id: accountHint
                    visible: root.model.onAccount
                    width: parent.width
                    height: hintText.implicitHeight + 16
                    radius: 8
                    color: Theme.primaryContainer
                    Label {
                        id: hintText
                        objectName: "checkout-account-hint"
                        x: 10
                        width: parent.width - 20
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Op rekening geselecteerd. Verkoop wordt direct afgerond."
                        wrapMode: Text.WordWrap
                        color: Theme.onPrimaryContainer
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                    }
                }
                Flickable {
                    width: parent.width
                    height: rightZone.attemptsHeight
                    contentHeight: attempts.implicitHeight
                    ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    CheckoutAttemptList {
                        id: attempts
                        width: parent.width
                        page: root.page
                    }
                }
            }
        }
    }
        }
    }
}
