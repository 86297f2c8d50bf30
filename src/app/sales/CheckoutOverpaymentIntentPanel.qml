import QtQuick
import Venquil.Sales

// What happens with money paid beyond the amount due: change or tip for cash, cashback or tip for card.
// Zero size while there is nothing to choose.
Item {
    id: root
    required property PosShellPageState page
    property bool cashSelected: false
    property bool cardSelected: false
    // The typed surplus of the panel, in cents.
    property real pendingExtraCents: 0
    property bool compact: false
    implicitWidth: 0
    implicitHeight: 0
}
