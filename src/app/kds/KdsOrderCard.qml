import QtQuick
import Venquil.Theme
import Venquil.Kds

// One ticket card, drawn from the view that kdsOrderCardView builds; every action leaves through a signal.
Item {
    id: root
    required property var view
    objectName: "kds-order-card-" + (view.orderId || "")

    signal tapLine(string lineId)
    signal longPressLine(string lineId, real globalX, real globalY)
    signal allDone
    signal serve
    signal stageAll
    signal serveStaged
    signal openFullTicket
}
