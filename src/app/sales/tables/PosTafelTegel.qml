import QtQuick
import Venquil.Sales

// One table tile of the tables sheet: the table's colours, rounded by 8, its content, and a tap unless the
// table is disabled. `tafel` is one entry of PosTablesSheetModel.tiles.
Rectangle {
    id: tile
    required property PosShellPageState page
    required property var tafel
    signal tapped

    objectName: tafel.key
    radius: 8
    color: tafel.background
    Behavior on color {
        ColorAnimation {
            duration: 200
        }
    }

    PosTafelTegelInhoud {
        anchors.fill: parent
        page: tile.page
        tafel: tile.tafel
        naamGrootte: 22
        klantnaamGrootte: 15
        regelGrootte: 12
        factor: 1
    }

    MouseArea {
        anchors.fill: parent
        enabled: !tile.tafel.uitgeschakeld
        onClicked: tile.tapped()
    }
}
