import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The full-panel view of a running electronic payment, one view per phase. A pure view: every button only
// reports back; the caller asks the controller, whose new state selects the next view.
Rectangle {
    id: root
    property string phase
    property real amountCents: 0
    property string message
    property string statusText
    property string qrUrl
    property bool busy: false
    // Which actions the caller offers (close and retry always, the others by phase).
    property bool canClose: true
    property bool canRetry: true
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
    // A cross-fade cut short by a new phase leaves its line readable.
    onPhaseChanged: detailLabel.opacity = 1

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

    // A button of this view: filled, tonal or outlined, with a glyph before its text.
    component OverlayButton: Button {
        id: control
        property string glyph
        property color fill: "transparent"
        property color ink: Theme.onSurface
        property color edge: "transparent"
        property bool bold: false
        implicitHeight: 52
        leftPadding: 20
        rightPadding: 20
        // The glyph and the text centred in the button.
        contentItem: Item {
            implicitWidth: face.implicitWidth
            implicitHeight: face.implicitHeight
            Row {
                id: face
                anchors.centerIn: parent
                spacing: 8
                Label {
                    visible: control.glyph !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: control.glyph
                    color: control.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 18
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: control.text
                    color: control.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeSubtitle
                    font.weight: control.bold ? Font.Bold : Font.DemiBold
                }
            }
        }
        background: Rectangle {
            radius: Theme.radius
            color: control.fill
            border.width: control.edge.a > 0 ? 1.5 : 0
            border.color: control.edge
            opacity: control.enabled ? (control.down ? 0.85 : 1.0) : 0.45
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, body.implicitHeight + 80)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            objectName: "electronic-payment-phase-" + root.phase
            // The common frame: full width, 32 inside left and right, 40 above and below; one centred column.
            width: Math.min(scroller.width - 64, 520)
            x: (scroller.width - width) / 2
            y: Math.max(40, (scroller.height - implicitHeight) / 2)
            spacing: 16

            BusyIndicator {
                objectName: "electronic-payment-spinner"
                visible: view.showSpinner
                running: visible && root.visible
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.phase === "verify" ? 36 : 64
                height: width
            }

            // The payment link as a QR code on a card the customer scans.
            Rectangle {
                objectName: "electronic-payment-qr"
                property string url: view.qrText
                visible: view.showQr
                anchors.horizontalCenter: parent.horizontalCenter
                width: 220 + 32
                height: 220 + 32
                radius: 16
                color: "#FFFFFFFF"
                Rectangle {
                    // The light shadow under the card.
                    z: -1
                    anchors.fill: parent
                    anchors.topMargin: 3
                    anchors.bottomMargin: -3
                    radius: parent.radius
                    color: "#22000000"
                }
                PosQrCode {
                    id: qrCode
                    objectName: "electronic-payment-qr-code"
                    visible: encoded
                    anchors.centerIn: parent
                    width: 220
                    height: 220
                    text: view.qrText
                }
                // A link that gives no code is shown as text.
                Label {
                    objectName: "electronic-payment-qr-link"
                    visible: !qrCode.encoded
                    anchors.fill: parent
                    anchors.margins: 16
                    text: view.qrText
                    wrapMode: Text.WrapAnywhere
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: Theme.monoFontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: "#FF000000"
                }
            }

            // The phase's icon on its disc.
            Rectangle {
                objectName: "electronic-payment-icon"
                visible: view.showIcon
                anchors.horizontalCenter: parent.horizontalCenter
                width: 80
                height: 80
                radius: 40
                readonly property color ink: view.iconTone === "success" ? view.successColor
                                           : view.iconTone === "error" ? Theme.error : Theme.mutedText
                color: view.iconTone === "success" ? view.successDiscColor
                     : view.iconTone === "error" ? Theme.errorContainer : Theme.surfaceContainerHigh
                Label {
                    anchors.centerIn: parent
                    visible: !view.iconTimerOff
                    text: view.iconGlyph
                    color: parent.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 40
                    font.weight: Font.Bold
                }
                // A timer, struck through.
                Item {
                    visible: view.iconTimerOff
                    anchors.centerIn: parent
                    width: 40
                    height: 40
                    Rectangle {
                        anchors.fill: parent
                        radius: 20
                        color: "transparent"
                        border.width: 3
                        border.color: parent.parent.ink
                    }
                    Rectangle {
                        x: 18.5
                        y: 8
                        width: 3
                        height: 13
                        color: parent.parent.ink
                    }
                    Rectangle {
                        x: 14
                        y: -6
                        width: 12
                        height: 4
                        radius: 2
                        color: parent.parent.ink
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: 3
                        height: 54
                        rotation: -45
                        color: parent.parent.ink
                    }
                }
            }

            Label {
                objectName: "electronic-payment-amount"
                visible: view.showAmount
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.amountText
                font.family: Theme.fontFamily
                font.pixelSize: 44
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Label {
                objectName: "electronic-payment-headline"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: view.headline
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                color: view.headlineTone === "success" ? view.successColor
                     : view.headlineTone === "error" ? Theme.error : Theme.onSurface
            }
            Rectangle {
                width: parent.width
                visible: view.detail !== ""
                height: detailLabel.implicitHeight + (view.detailBoxed ? 24 : 0)
                radius: 10
                color: view.detailBoxed ? Theme.errorContainer : "transparent"
                Label {
                    id: detailLabel
                    objectName: "electronic-payment-message"
                    x: view.detailBoxed ? 12 : 0
                    y: view.detailBoxed ? 12 : 0
                    width: parent.width - 2 * x
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: view.detail
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeSubtitle
                    color: view.detailBoxed ? Theme.onErrorContainer : Theme.mutedText
                    // A new progress line of the waiting view cross-fades in 300 ms.
                    Behavior on text {
                        enabled: root.phase === "waiting" && !view.showQr
                        SequentialAnimation {
                            NumberAnimation {
                                target: detailLabel
                                property: "opacity"
                                to: 0
                                duration: 150
                            }
                            PropertyAction {}
                            NumberAnimation {
                                target: detailLabel
                                property: "opacity"
                                to: 1
                                duration: 150
                            }
                        }
                    }
                }
            }
            Label {
                objectName: "electronic-payment-status"
                visible: view.extra !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: view.extra
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.mutedText
            }

            Item {
                width: 1
                height: 8
            }

            OverlayButton {
                objectName: "electronic-payment-cancel"
                visible: view.showCancel
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: "\u2715"
                text: view.cancelText
                ink: Theme.error
                edge: Theme.error
                onClicked: root.cancelRequested()
            }
            OverlayButton {
                objectName: "electronic-payment-recheck"
                visible: view.showRecheck
                width: parent.width
                enabled: view.workActionsEnabled
                glyph: "\u21BB"
                text: view.recheckText
                fill: Theme.primaryContainer
                ink: Theme.onPrimaryContainer
                onClicked: root.recheckRequested()
            }
            OverlayButton {
                objectName: "electronic-payment-confirm-paid"
                visible: view.showConfirmPaid
                width: parent.width
                enabled: view.workActionsEnabled
                glyph: "\u2714"
                text: view.confirmPaidText
                bold: true
                fill: view.paidButtonColor
                ink: "#FFFFFFFF"
                onClicked: root.confirmPaidRequested()
            }
            OverlayButton {
                objectName: "electronic-payment-not-paid"
                visible: view.showNotPaid
                width: parent.width
                enabled: view.workActionsEnabled
                glyph: "\u2715"
                text: view.notPaidText
                ink: Theme.error
                edge: Theme.error
                onClicked: view.notPaidMarks ? root.markNotPaidRequested() : root.closeRequested()
            }
            // Close and try again side by side.
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: view.showClose || view.showRetry
                spacing: 12
                OverlayButton {
                    id: closeButton
                    objectName: "electronic-payment-close"
                    visible: view.showClose
                    width: retryButton.visible ? (body.width - 12) / 2 : implicitWidth
                    text: view.closeText
                    edge: Theme.outline
                    onClicked: root.closeRequested()
                }
                OverlayButton {
                    id: retryButton
                    objectName: "electronic-payment-retry"
                    visible: view.showRetry
                    width: closeButton.visible ? (body.width - 12) / 2 : implicitWidth
                    glyph: "\u21BB"
                    text: view.retryText
                    fill: Theme.primary
                    ink: Theme.onPrimary
                    onClicked: root.retryRequested()
                }
            }
        }
    }
}
