import QtQuick
import Venquil.Sales

// The customer of the order (name, account, open balance), from the page's state.
Item {
    id: root
    required property PosShellPageState page
}
