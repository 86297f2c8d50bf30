import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The checkout on a narrow screen: one scrollable column with the amount to pay on top, the quick amounts
// and the keypad in the middle, and the attempts, the customer and the payment methods at the bottom.
Flickable {
    id: root
    objectName: "checkout-telefoon-scroll"
    required property PosShellPageState page
    required property PosCheckoutPanelModel model

    contentWidth: width
    contentHeight: content.height
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    // The panel stays between openings: each opening starts at its top, the amount to pay in view.
    Connections {
        target: root.page
        function onCheckoutPanelChanged() {
            if (root.page.checkoutPanelOpen)
                root.contentY = 0
        }
    }

    Item {
        id: content
        objectName: "checkout-telefoon"
        width: root.width
        height: Math.max(root.height, top.implicitHeight + bottom.implicitHeight + 10 + 12 + 8)

        Column {
            id: top
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 8

            // Summary card.
            Rectangle {
                width: parent.width
                height: summaryColumn.implicitHeight + 20
                radius: 14
                color: "#122E7D32"
                border.color: "#402E7D32"

                Column {
                    id: summaryColumn
                    x: 12
                    y: 10
                    width: parent.width - 24
                    spacing: 6
                    Row {
                        width: parent.width
                        Column {
                            width: parent.width * 0.6
                            Label {
                                text: root.model.teBetalenText
                                color: Theme.mutedText
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                            }
                            Label {
                                objectName: "checkout-remaining-label"
                                width: parent.width
                                text: root.model.telefoonMainText
                                color: "#FF2E7D32"
                                font.family: Theme.fontFamily
                                font.pixelSize: 34
                                font.weight: Font.ExtraBold
                                lineHeight: 1.1
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 16
                            }
                        }
                        Column {
                            width: parent.width * 0.4
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Label {
                                objectName: "checkout-total-label"
                                anchors.right: parent.right
                                textFormat: Text.StyledText
                                text: "Totaal  <b>" + root.model.totalText + "</b>"
                                color: Theme.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                            }
                            Label {
                                objectName: "checkout-paid-label"
                                anchors.right: parent.right
                                textFormat: Text.StyledText
                                text: "Betaald  <b>" + root.model.paidText + "</b>"
                                color: Theme.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                            }
                        }
                    }
                    Rectangle {
                        visible: root.model.hasInput
                        width: parent.width
                        height: 1
                        color: "#402E7D32"
                    }
                    Row {
                        visible: root.model.hasInput
                        spacing: 16
                        Label {
                            objectName: "checkout-amount-display"
                            text: "Ontvangen " + root.model.inputText
                            color: Theme.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: Font.DemiBold
                        }
                        Label {
                            objectName: "checkout-extra-label"
                            visible: root.model.extraCents > 0
                            text: "Terug " + root.model.extraText
                            color: Theme.warning
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: Font.ExtraBold
                        }
                    }
                }
            }

            CheckoutOverpaymentIntentPanel {
                width: parent.width
                visible: root.model.showExtra
                page: root.page
                cashSelected: root.model.cashSelected
                cardSelected: root.model.cardSelected
                pendingExtraCents: root.model.extraCents
                compact: true
            }

            Row {
                visible: root.model.telefoonQuickAmountsShown
                width: parent.width
                height: 40
                spacing: 6
                Repeater {
                    model: root.model.quickAmounts
                    AbstractButton {
                        id: quick
                        required property var modelData
                        objectName: "checkout-snelbedrag-" + modelData.key
                        width: (parent.width - 3 * 6) / 4
                        height: 40
                        enabled: !root.model.busy
                        onClicked: root.model.quickAmount(modelData.key)
                        contentItem: Label {
                            text: quick.modelData.label
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: quick.enabled ? "#FF2E7D32" : Theme.mutedText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: Font.DemiBold
                        }
                        background: Rectangle {
                            radius: 8
                            color: quick.down ? Theme.surfaceContainerHigh : Theme.surface
                            border.width: 1.2
                            border.color: quick.enabled ? "#FF2E7D32" : Theme.outlineVariant
                        }
                    }
                }
            }

            Item {
                visible: root.model.showKeypad
                width: parent.width
                height: root.model.telefoonKeypadHeight
                CheckoutNumpadSection {
                    anchors.centerIn: parent
                    width: Math.min(parent.width, 420)
                    height: parent.height
                    model: root.model
                    keypadSize: "large"
                }
            }
        }

        Column {
            id: bottom
            x: 12
            y: parent.height - implicitHeight - 12
            width: parent.width - 24
            spacing: 8

            Flickable {
                visible: root.model.attemptCount > 0
                width: parent.width
                height: root.model.telefoonAttemptBoxHeight
                contentHeight: attempts.implicitHeight
                clip: true
                CheckoutAttemptList {
                    id: attempts
                    width: parent.width
                    page: root.page
                }
            }
            CheckoutCustomerInfoBanner {
                visible: root.model.hasCustomerId
                width: parent.width
                page: root.page
            }
            Label {
                objectName: "checkout-account-hint"
                visible: root.model.onAccount
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Op rekening geselecteerd. Verkoop wordt direct afgerond."
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
            }
            Flickable {
                width: parent.width
                height: root.model.telefoonMethodAreaHeight
                contentHeight: methods.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                PaymentMethodPanel {
                    id: methods
                    width: parent.width
                    page: root.page
                    options: root.model.options
                    selectedPaymentMethodId: root.model.selectedPaymentMethodId
                    busy: root.model.busy
                    buttonHeight: 56
                    onSelected: (id, provider, paymentMethodId) => root.model.chooseMethod(id, provider, paymentMethodId)
                }
            }
        }
    }
}
