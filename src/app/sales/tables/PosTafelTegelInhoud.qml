import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The content of a table tile: the name, the customer name, the info lines or the in-use label, and the
// "Bezet" / "Vrij" badge in the top right corner. `tafel` carries naam, klantnaam, inGebruikLabel, regels,
// foreground, badgeText and badgeColor.
Item {
    id: root
    required property PosShellPageState page
    required property var tafel
    property real naamGrootte: 22
    property real klantnaamGrootte: 15
    property real regelGrootte: 12
    property real factor: 1

    clip: true

    Column {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 6 * root.factor
        spacing: 2 * root.factor

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.tafel.naam
            elide: Text.ElideRight
            maximumLineCount: 1
            color: root.tafel.foreground
            font.family: Theme.fontFamily
            font.pixelSize: root.naamGrootte * root.factor
            font.weight: Font.Bold
        }
        Label {
            width: parent.width
            visible: text !== ""
            horizontalAlignment: Text.AlignHCenter
            text: root.tafel.inGebruikLabel === "" ? root.tafel.klantnaam : ""
            elide: Text.ElideRight
            maximumLineCount: 1
            color: root.tafel.foreground
            font.family: Theme.fontFamily
            font.pixelSize: root.klantnaamGrootte * root.factor
            font.weight: Font.DemiBold
        }
        Repeater {
            model: root.tafel.inGebruikLabel === "" ? root.tafel.regels : []
            delegate: Label {
                required property string modelData
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.tafel.foreground
                font.family: Theme.fontFamily
                font.pixelSize: root.regelGrootte * root.factor
            }
        }
        Label {
            width: parent.width
            visible: root.tafel.inGebruikLabel !== ""
            horizontalAlignment: Text.AlignHCenter
            text: root.tafel.inGebruikLabel
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            maximumLineCount: 2
            color: root.tafel.foreground
            font.family: Theme.fontFamily
            font.pixelSize: root.regelGrootte * root.factor
        }
    }

    // Badge.
    Row {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 5 * root.factor
        spacing: 3 * root.factor
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 6 * root.factor
            height: width
            radius: width / 2
            color: root.tafel.badgeColor
        }
        Label {
            text: root.tafel.badgeText
            color: root.tafel.foreground
            font.family: Theme.fontFamily
            font.pixelSize: 9 * root.factor
            font.weight: Font.DemiBold
        }
    }
}
