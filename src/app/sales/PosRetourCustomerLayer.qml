import QtQuick
import Venquil.Sales

// Over the sales page: the return on a receipt and the customer picker and editor.
Item {
    id: root
    required property PosShellPageState page
}
