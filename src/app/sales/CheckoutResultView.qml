import QtQuick
import Venquil.Sales

// The view after the sale is finalized: total, change and the receipt actions.
Item {
    id: root
    property real totalCents: 0
    property real changeCents: 0
    property bool receiptActionsEnabled: false
    signal printRequested
    signal emailRequested
    signal closeRequested
}
