import QtQuick
import Venquil.Sales

// The kiosk's order bar.
Item {
    id: root
    required property PosShellPageState page
}
