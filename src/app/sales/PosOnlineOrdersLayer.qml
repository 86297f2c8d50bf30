import QtQuick
import Venquil.Sales

// Over the sales page: the online orders panel and the quick online controls.
Item {
    id: root
    required property PosShellPageState page
}
