import QtQuick
import Venquil.Sales

// Over the sales page: the kiosk's dialogs over the page (staff PIN, checkout, thank-you).
Item {
    id: root
    required property PosShellPageState page
}
