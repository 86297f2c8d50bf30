import QtQuick
import Venquil.Sales

// Over the sales page: print management, the side dialogs opened from the page and the stock gate.
Item {
    id: root
    required property PosShellPageState page
}
