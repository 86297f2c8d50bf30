import QtQuick
import Venquil.Sales

// Over the sales page: the cash journal and its detail views.
Item {
    id: root
    required property PosShellPageState page
}
