import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Kds

// One station or rule row: colour dot, title, subtitle and a delete button. A tap on the row acts on it;
// read-only rows take no taps and have no button.
Item {
    id: row
    property string colour: ""
    property string title: ""
    property string subtitle: ""
    property string deleteTooltip: ""
    property string deleteName: ""
    property bool readOnly: false
    signal tapped
    signal deleted

    implicitHeight: Math.max(56, texts.implicitHeight + 16)

    Rectangle {
        anchors.fill: parent
        color: tap.pressed ? Theme.surfaceContainerHigh : "transparent"
    }
    MouseArea {
        id: tap
        anchors.fill: parent
        enabled: !row.readOnly
        onClicked: row.tapped()
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 12
        spacing: 16

        KdsColorDot {
            colour: row.colour
            size: 22
        }
        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: row.title
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                visible: row.subtitle !== ""
                text: row.subtitle
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                elide: Text.ElideRight
            }
        }
        KdsWerkplekkenKnop {
            objectName: row.deleteName
            visible: !row.readOnly
            glyph: "\u2715"
            tooltip: row.deleteTooltip
            glyphColour: Theme.danger
            onClicked: row.deleted()
        }
    }
}
