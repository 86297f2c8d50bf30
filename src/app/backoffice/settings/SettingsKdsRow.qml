import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls

// One kitchen screen row: "K" and its place, the name, the address and port (or the main-register line),
// the labelled main-register switch, the test button and the delete button. The fields wrap onto more
// lines where the row is narrower than they are together.
Rectangle {
    id: root
    property var row: null
    property int position: 0
    property bool deleteEnabled: true
    signal edited()
    signal viaHubToggled(bool on)
    signal testPressed()
    signal deletePressed()

    readonly property string key: "settings-kds-" + (row ? row.key : "")

    objectName: key
    implicitHeight: flow.implicitHeight + 16
    radius: 8
    color: Theme.surfaceContainerLow

    Flow {
        id: flow
        x: 8
        y: 8
        width: root.width - 16
        spacing: 6

        Label {
            objectName: root.key + "-label"
            width: 28
            height: 56
            text: "K" + (root.position + 1)
            verticalAlignment: Text.AlignVCenter
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            font.weight: Font.Bold
            color: Theme.onSurface
        }
        PosTextFormField {
            objectName: root.key + "-naam"
            width: Math.min(136, flow.width - 34)
            label: "Naam"
            clearable: false
            controller: root.row ? root.row.naam : null
            onChanged: root.edited()
        }
        PosTextFormField {
            objectName: root.key + "-host"
            visible: root.row && !root.row.viaHub
            // Wide enough for its label, which shows inside the empty field.
            width: Math.min(252, flow.width)
            label: "IP-adres keukenscherm"
            clearable: false
            controller: root.row ? root.row.host : null
            onChanged: root.edited()
        }
        PosIntFormField {
            objectName: root.key + "-poort"
            visible: root.row && !root.row.viaHub
            width: 140
            label: "Poort"
            allowZero: true
            controller: root.row ? root.row.poort : null
            onChanged: root.edited()
        }
        Label {
            objectName: root.key + "-via-hub"
            visible: root.row && root.row.viaHub
            width: Math.min(328, flow.width)
            height: 56
            text: "\u2302  Via de hoofdkassa — geen adres nodig"
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeDetail
            color: Theme.onSurface
        }
        SettingsSwitch {
            objectName: root.key + "-hub"
            width: Math.min(220, flow.width)
            height: 56
            text: "Via de hoofdkassa"
            tooltip: "Dit scherm hangt aan de hoofdkassa"
            checked: root.row ? root.row.viaHub : false
            onToggled: on => root.viaHubToggled(on)
        }
        Button {
            objectName: root.key + "-test"
            width: 48
            height: 48
            text: "\u27A4"
            focusPolicy: Qt.NoFocus
            ToolTip.visible: hovered
            ToolTip.text: "Testbon naar dit scherm"
            onClicked: root.testPressed()
        }
        Button {
            objectName: root.key + "-verwijder"
            width: 48
            height: 48
            text: "\u2715"
            enabled: root.deleteEnabled
            focusPolicy: Qt.NoFocus
            palette.buttonText: Theme.error
            ToolTip.visible: hovered
            ToolTip.text: "Scherm verwijderen"
            onClicked: root.deletePressed()
        }
    }
}
