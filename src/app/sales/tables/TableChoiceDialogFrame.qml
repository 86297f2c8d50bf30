import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The frame of this area's dialogs: a dimmed page (a tap there closes the dialog without an answer) and a
// card with the title, the content and a row of actions at the bottom right.
Item {
    id: frame
    required property PosTableChoiceDialogs dialogs
    property string title
    property real contentWidth: dialogs.contentWidth
    property alias titleObjectName: titleLabel.objectName
    property alias cardObjectName: card.objectName
    // Along the bottom edge, as a sheet, instead of in the middle.
    property bool sheet: false
    // The content's height as it would like it; the card shrinks it to fit the page.
    property real contentHeight: 0
    default property alias content: body.data
    property alias actions: actionRow.data

    Rectangle {
        anchors.fill: parent
        color: "#80000000"
        MouseArea {
            anchors.fill: parent
            onClicked: frame.dialogs.dismiss()
        }
    }

    Rectangle {
        id: card
        width: frame.contentWidth + 48
        height: Math.min(column.implicitHeight + 48, frame.height - (frame.sheet ? 24 : 48))
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: frame.sheet ? undefined : parent.verticalCenter
        anchors.bottom: frame.sheet ? parent.bottom : undefined
        radius: 16
        color: Theme.card
        // Taps on the card stay on the card.
        MouseArea {
            anchors.fill: parent
        }

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16
            Rectangle {
                visible: frame.sheet
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: -12
                width: 40
                height: 4
                radius: 2
                color: Theme.outlineVariant
            }
            Label {
                id: titleLabel
                Layout.fillWidth: true
                text: frame.title
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                // A long question ("… is bezet. Waar moet het heen?") takes a second line on a narrow screen.
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item {
                id: body
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: frame.contentHeight
                clip: true
            }
            RowLayout {
                id: actionRow
                Layout.alignment: Qt.AlignRight
                spacing: 8
            }
        }
    }
}
