import QtQuick
import Venquil.Theme
import Venquil.Sales

// The floor plan: every table at its scaled place, size, shape and rotation, in list order (later ones on
// top), on a canvas that scrolls both ways. `tafels` are the entries of PosTablesSheetModel.floorPlanTables
// (already scaled, with their colours); a blocked table takes no tap.
Flickable {
    id: root
    objectName: "tables-floor-plan"
    required property PosShellPageState page
    property var tafels: []
    property real vlakBreedte: 0
    property real vlakHoogte: 0
    readonly property real wantedHeight: vlakHoogte
    signal tapped(string tableId)

    // Without tables nothing is drawn and no space is taken.
    readonly property bool hasTables: tafels.length > 0
    implicitWidth: hasTables ? vlakBreedte : 0
    implicitHeight: hasTables ? vlakHoogte : 0
    interactive: hasTables
    contentWidth: hasTables ? vlakBreedte : 0
    contentHeight: hasTables ? vlakHoogte : 0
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
