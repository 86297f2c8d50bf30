import QtQuick
import Venquil.Sales

// Over the sales page: the checkout panel over the page (its frame, the payment panel, the result).
Item {
    id: root
    required property PosShellPageState page
}
