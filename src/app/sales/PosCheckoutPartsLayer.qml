import QtQuick
import Venquil.Sales

// Over the sales page: the gift-card balance and redeem dialogs, the electronic payment overlay's host and the printer error dialog.
Item {
    id: root
    required property PosShellPageState page
}
