import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The checkout's frame: a progress indicator until the controller has opened the checkout, the electronic
// payment view while a card payment runs, else the header with the close button over the result or the
// payment panel.
Rectangle {
    id: root
    objectName: "checkout-frame"
    required property PosShellPageState page
    required property PosCheckoutPanelModel model

    color: Theme.surface
    radius: 12
    border.width: 1.6
    border.color: "#FF2E7D32"
    clip: true

    Rectangle {
        // The elevation's shadow.
        z: -2
        anchors.fill: parent
        anchors.margins: -6
        radius: 18
        color: "#22000000"
    }

    BusyIndicator {
        objectName: "checkout-progress"
        anchors.centerIn: parent
        visible: !root.model.checkoutOpen
        running: visible
    }

    ElectronicPaymentOverlay {
        objectName: "checkout-electronic-overlay"
        anchors.fill: parent
        anchors.margins: Math.ceil(root.border.width)
        visible: root.model.showOverlay
        phase: root.model.overlayPhase
        amountCents: root.model.overlayAmountCents
        message: root.model.overlayMessage
        statusText: root.model.overlayStatusText
        qrUrl: root.model.overlayQrUrl
        busy: root.model.busy
        canClose: root.model.overlayCanClose
        canRetry: root.model.overlayCanRetry
        canCancel: root.model.overlayCanCancel
        canConfirmPaid: root.model.overlayCanConfirmPaid
        canRecheck: root.model.overlayCanRecheck
        canMarkNotPaid: root.model.overlayCanMarkNotPaid
        onCloseRequested: root.model.overlayAction("close")
        onRetryRequested: root.model.overlayAction("retry")
        onCancelRequested: root.model.overlayAction("cancel")
        onConfirmPaidRequested: root.model.overlayAction("confirmPaid")
        onRecheckRequested: root.model.overlayAction("recheck")
        onMarkNotPaidRequested: root.model.overlayAction("markNotPaid")
    }

    ColumnLayout {
        anchors.fill: parent
        // Inside the border, on whole pixels (a clipping list inside at a fraction of a pixel cuts its
        // content's borders).
        anchors.margins: Math.ceil(root.border.width)
        spacing: 0
        visible: root.model.checkoutOpen && !root.model.showOverlay

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 8
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            Label {
                objectName: "checkout-title"
                Layout.fillWidth: true
                text: root.model.headerTitle
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.Bold
            }
            AbstractButton {
                id: closeButton
                objectName: "close-checkout-dialog"
                implicitWidth: 52
                implicitHeight: 52
                enabled: root.model.closeEnabled
                Accessible.name: "Sluiten"
                onClicked: root.page._onCheckoutCloseButton()
                contentItem: Label {
                    text: "\u2715"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 22
                    color: closeButton.enabled ? Theme.onSurface : Theme.mutedText
                }
                background: Rectangle {
                    radius: 26
                    color: closeButton.down ? Theme.surfaceContainerHigh : "transparent"
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.divider
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            CheckoutResultView {
                objectName: "checkout-result"
                anchors.fill: parent
                visible: root.model.resultVisible
                totalCents: root.model.resultTotalCents
                changeCents: root.model.resultChangeCents
                tipCents: root.model.resultTipCents
                receiptActionsEnabled: root.model.receiptActionsEnabled
                onPrintRequested: root.page._onCheckoutResultAction("print")
                onEmailRequested: root.page._onCheckoutResultAction("email")
                onCloseRequested: root.page._onCheckoutResultAction("close")
                onHoldRequested: root.page._onCheckoutResultAction("hold")
            }
            CheckoutDialog {
                anchors.fill: parent
                visible: !root.model.resultVisible
                page: root.page
                model: root.model
            }
            // "Pin" without a terminal integration: the payment is recorded only once the operator saw
            // the separate terminal approve it.
            Rectangle {
                objectName: "checkout-card-confirm"
                anchors.fill: parent
                visible: root.model.cardConfirmShown && !root.model.resultVisible
                color: Theme.surface
                // Taps do not reach the panel below.
                MouseArea {
                    anchors.fill: parent
                }
                Column {
                    id: cardConfirmColumn
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 48, 560)
                    spacing: 20
                    Label {
                        objectName: "checkout-card-confirm-title"
                        width: parent.width
                        text: root.model.cardConfirmTitle
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeTitle
                        font.weight: Font.Bold
                    }
                    Label {
                        objectName: "checkout-card-confirm-text"
                        width: parent.width
                        text: root.model.cardConfirmText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 18
                    }
                    // Side by side, or stacked where they do not fit.
                    Grid {
                        id: cardButtons
                        readonly property bool stacked: root.model.cardConfirmButtonsStacked(cardConfirmColumn.width)
                        anchors.horizontalCenter: parent.horizontalCenter
                        columns: stacked ? 1 : 2
                        spacing: 12
                        layoutDirection: Qt.LeftToRight
                        Button {
                            id: cardNo
                            objectName: "checkout-card-confirm-no"
                            text: root.model.cardConfirmNoText
                            width: cardButtons.stacked ? cardConfirmColumn.width : implicitWidth
                            implicitHeight: 56
                            leftPadding: 24
                            rightPadding: 24
                            font.family: Theme.fontFamily
                            font.pixelSize: 17
                            onClicked: root.model.cancelCardPayment()
                            background: Rectangle {
                                radius: 10
                                color: cardNo.down ? Theme.surfaceContainerHigh : Theme.surface
                                border.width: 1.2
                                border.color: "#FF2E7D32"
                            }
                        }
                        Button {
                            id: cardYes
                            objectName: "checkout-card-confirm-yes"
                            text: root.model.cardConfirmYesText
                            enabled: !root.model.busy
                            width: cardButtons.stacked ? cardConfirmColumn.width : implicitWidth
                            implicitHeight: 56
                            leftPadding: 24
                            rightPadding: 24
                            font.family: Theme.fontFamily
                            font.pixelSize: 17
                            font.weight: Font.Bold
                            onClicked: root.model.confirmCardPayment()
                            contentItem: Label {
                                text: cardYes.text
                                font: cardYes.font
                                color: "white"
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                radius: 10
                                color: cardYes.down ? "#FF1B5E20" : "#FF2E7D32"
                            }
                        }
                    }
                }
            }
        }
    }
}
