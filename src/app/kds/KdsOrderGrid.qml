import QtQuick
import Venquil.Theme
import Venquil.Kds

// The ticket grid: the cards of the visible orders in columns, the line menu, the dialogs and the
// totals panel.
Item {
    id: root
    objectName: "kds-order-grid"
    required property KdsTicketGridModel grid
}
