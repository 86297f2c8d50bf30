import QtQuick
import Venquil.Sales

// The kiosk's product browsing.
Item {
    id: root
    required property PosShellPageState page
}
