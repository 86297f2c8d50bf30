import QtQuick
import Venquil.Sales

// Over the sales page: the tables sheet and its dialogs.
Item {
    id: root
    required property PosShellPageState page
}
