import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The full-panel view of a running electronic payment, one view per phase.
Rectangle {
    id: root
    property string phase
    property real amountCents: 0
    property string message
    property string statusText
    property string qrUrl
    property bool busy: false
    // Which of the six actions the phase offers.
    property bool canClose: false
    property bool canRetry: false
    property bool canCancel: false
    property bool canConfirmPaid: false
    property bool canRecheck: false
    property bool canMarkNotPaid: false
    signal closeRequested
    signal retryRequested
    signal cancelRequested
    signal confirmPaidRequested
    signal recheckRequested
    signal markNotPaidRequested

    color: Theme.surface

    PosElectronicPaymentOverlayModel {
        id: view
        phase: root.phase
        amountCents: root.amountCents
        message: root.message
        statusText: root.statusText
        qrUrl: root.qrUrl
        busy: root.busy
        canClose: root.canClose
        canRetry: root.canRetry
        canCancel: root.canCancel
        canConfirmPaid: root.canConfirmPaid
        canRecheck: root.canRecheck
        canMarkNotPaid: root.canMarkNotPaid
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, body.implicitHeight + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            objectName: "electronic-payment-phase-" + root.phase
            width: Math.min(parent.width - 48, 560)
            x: (parent.width - width) / 2
            y: Math.max(24, (parent.height - implicitHeight) / 2)
            spacing: 14

            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.glyph
                font.family: Theme.fontFamily
                font.pixelSize: 48
                color: view.tone === "success" ? Theme.success
                     : view.tone === "error" ? Theme.error
                     : view.tone === "warning" ? Theme.warning : Theme.primary
                RotationAnimator on rotation {
                    running: root.visible && (root.phase === "starting" || root.phase === "waiting")
                    from: 0
                    to: 360
                    duration: 1200
                    loops: Animation.Infinite
                }
            }
            Label {
                objectName: "electronic-payment-title"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: view.title
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Label {
                objectName: "electronic-payment-amount"
                visible: view.showAmount
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.amountText
                font.family: Theme.fontFamily
                font.pixelSize: 40
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Label {
                objectName: "electronic-payment-message"
                visible: view.lead !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: view.lead
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                color: Theme.onSurface
            }
            Label {
                objectName: "electronic-payment-status"
                visible: view.showStatus
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.statusText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.mutedText
            }
            Rectangle {
                visible: view.showQr
                width: parent.width
                height: qrColumn.implicitHeight + 24
                radius: 10
                color: Theme.surfaceContainerLow
                border.width: 1
                border.color: Theme.outlineVariant
                Column {
                    id: qrColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 6
                    Label {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: view.qrLabel
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeCaption
                        color: Theme.mutedText
                    }
                    Label {
                        objectName: "electronic-payment-qr"
                        width: parent.width
                        wrapMode: Text.WrapAnywhere
                        text: root.qrUrl
                        font.family: Theme.monoFontFamily
                        font.pixelSize: Theme.fontSizeBody
                        color: Theme.onSurface
                    }
                }
            }

            // The buttons centred; they wrap when they do not fit on one line.
            Item {
                width: parent.width
                implicitHeight: actionButtons.implicitHeight
                Flow {
                    id: actionButtons
                    readonly property real oneLineWidth: {
                        let total = 0
                        let shown = 0
                        for (const button of [cancelButton, retryButton, confirmButton, recheckButton,
                                              notPaidButton, closeButton]) {
                            if (button.visible) {
                                total += button.implicitWidth
                                shown += 1
                            }
                        }
                        return total + Math.max(0, shown - 1) * spacing
                    }
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width, oneLineWidth)
                    spacing: 10
                    layoutDirection: Qt.LeftToRight
                    SecondaryButton {
                        id: cancelButton
                        objectName: "electronic-payment-cancel"
                        visible: view.showCancel
                        text: view.cancelText
                        onClicked: root.cancelRequested()
                    }
                    PrimaryButton {
                        id: retryButton
                        objectName: "electronic-payment-retry"
                        visible: view.showRetry
                        enabled: view.workActionsEnabled
                        text: view.retryText
                        onClicked: root.retryRequested()
                    }
                    PrimaryButton {
                        id: confirmButton
                        objectName: "electronic-payment-confirm-paid"
                        visible: view.showConfirmPaid
                        enabled: view.workActionsEnabled
                        text: view.confirmPaidText
                        onClicked: root.confirmPaidRequested()
                    }
                    SecondaryButton {
                        id: recheckButton
                        objectName: "electronic-payment-recheck"
                        visible: view.showRecheck
                        enabled: view.workActionsEnabled
                        text: view.recheckText
                        onClicked: root.recheckRequested()
                    }
                    SecondaryButton {
                        id: notPaidButton
                        objectName: "electronic-payment-mark-not-paid"
                        visible: view.showMarkNotPaid
                        enabled: view.workActionsEnabled
                        text: view.markNotPaidText
                        onClicked: root.markNotPaidRequested()
                    }
                    FlatButton {
                        id: closeButton
                        objectName: "electronic-payment-close"
                        visible: view.showClose
                        text: view.closeText
                        onClicked: root.closeRequested()
                    }
                }
            }
        }
    }
}
