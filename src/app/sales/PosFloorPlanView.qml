import QtQuick
import Venquil.Theme
import Venquil.Sales

// The floor plan: every table at its scaled place and size on a canvas that scrolls both ways. `tafels` are
// the entries of PosTablesSheetModel.floorPlanTables (already scaled); a disabled table takes no tap.
Flickable {
    id: root
    objectName: "tables-floor-plan"
    required property PosShellPageState page
    property var tafels: []
    property real vlakBreedte: 0
    property real vlakHoogte: 0
    readonly property real wantedHeight: vlakHoogte
    signal tapped(string tableId)

    contentWidth: vlakBreedte
    contentHeight: vlakHoogte
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Repeater {
        model: root.tafels
        delegate: Rectangle {
            id: table
            required property var modelData
            objectName: modelData.key
            x: modelData.x
            y: modelData.y
            width: modelData.breedte
            height: modelData.hoogte
            rotation: modelData.rotatie
            radius: modelData.hoekRadius
            color: modelData.background
            Behavior on color {
                ColorAnimation {
                    duration: 200
                }
            }

            PosTafelTegelInhoud {
                anchors.fill: parent
                page: root.page
                tafel: table.modelData
                naamGrootte: table.modelData.naamGrootte
                klantnaamGrootte: table.modelData.klantnaamGrootte
                regelGrootte: table.modelData.regelGrootte
                factor: 1
            }
            MouseArea {
                anchors.fill: parent
                enabled: !table.modelData.uitgeschakeld
                onClicked: root.tapped(table.modelData.id)
            }
        }
    }
}
