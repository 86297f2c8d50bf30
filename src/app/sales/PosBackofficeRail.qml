import QtQuick
import Venquil.Sales

// The shortcut rail beside a back-office page.
Item {
    id: root
    objectName: "pos-backoffice-rail"
    required property PosShellPageState page
}
