import QtQuick
import Venquil.Sales

// Over the sales page: the gift-card issue dialog.
Item {
    id: root
    required property PosShellPageState page
}
