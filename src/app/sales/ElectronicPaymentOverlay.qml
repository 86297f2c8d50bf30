import QtQuick
import Venquil.Sales

// The full-panel view of a running electronic payment, one view per phase.
Item {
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
}
