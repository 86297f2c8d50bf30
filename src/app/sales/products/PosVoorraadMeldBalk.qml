import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The band above the products while stock-report mode is on: the title, how many products deviate, "Lijst"
// and "Klaar".
Rectangle {
    id: root
    objectName: "pos-voorraad-meld-balk"
    required property PosShellPageState page
    property PosSalesLayoutModel model: PosSalesLayoutModel {
        page: root.page
    }

    implicitHeight: model.measures.stockBarHeight
    radius: Theme.radius
    color: Theme.tertiaryContainer

    Label {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: Theme.spacing
        anchors.verticalCenter: parent.verticalCenter
        text: root.model.texts.stockBarIcon
        font.family: Theme.fontFamily
        font.pixelSize: 24
        color: Theme.onTertiaryContainer
    }

    Column {
        anchors.left: icon.right
        anchors.leftMargin: Theme.spacing
        anchors.right: buttons.left
        anchors.rightMargin: Theme.spacing
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Label {
            width: parent.width
            text: root.model.texts.stockBarTitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeSubtitle
            font.bold: true
            color: Theme.onTertiaryContainer
            elide: Text.ElideRight
        }
        Label {
            objectName: "pos-voorraad-meld-ondertitel"
            width: parent.width
            text: root.model.stockBarSubtitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onTertiaryContainer
            elide: Text.ElideRight
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacingSmall
        FlatButton {
            objectName: "pos-voorraad-lijst"
            text: root.model.texts.listIcon + "  " + root.model.texts.stockBarListLabel
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            onClicked: root.page._openVoorraadLijst()
        }
        PrimaryButton {
            objectName: "pos-voorraad-klaar"
            text: root.model.texts.stockBarDoneLabel
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            onClicked: root.page._closeVoorraadMeldModus()
        }
    }
}
