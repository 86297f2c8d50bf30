import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Backoffice

// The tab "Kiosk scherm": the kiosk categories (280 wide) beside the articles linked to the selected one.
// On a narrow screen the list alone, or the articles of the tapped category with a way back.
Item {
    id: root
    objectName: "kiosk-screen-tab"
    property VenquilBackofficeContext context: null
    // The page model, whose primary button asks this tab to create or link.
    property ArticleManagementPageModel pageModel: null
    readonly property alias model: tab
    property bool detailAsked: false

    KioskScreenTabModel {
        id: tab
        context: root.context
        dialogHost: root
    }

    Connections {
        target: root.pageModel
        function onCreateRequested(key) {
            if (key === "kiosk-scherm")
                tab.primary()
        }
    }

    component IconButton: ToolButton {
        id: iconButton
        property color tint: Theme.onSurface
        property string tip: ""
        focusPolicy: Qt.NoFocus
        implicitWidth: 36
        implicitHeight: 36
        font.family: Theme.fontFamily
        font.pixelSize: 17
        ToolTip.visible: hovered && tip !== ""
        ToolTip.text: tip
        contentItem: Label {
            text: iconButton.text
            font: iconButton.font
            color: iconButton.tint
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    VenquilAdminMasterDetail {
        anchors.fill: parent
        masterWidth: 280
        showDetail: root.detailAsked && tab.hasSelection
        onBack: root.detailAsked = false
        master: masterComponent
        detail: detailComponent
    }

    Component {
        id: masterComponent
        ColumnLayout {
            spacing: 10
            ArticleButton {
                objectName: "kiosk-new-category-button"
                Layout.fillWidth: true
                Layout.rightMargin: 12
                text: "+  Nieuwe categorie"
                onClicked: tab.newCategory()
            }
            Label {
                objectName: "kiosk-categories-empty"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.rightMargin: 12
                visible: tab.categories.length === 0
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                text: tab.listEmptyText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.mutedText
            }
            ListView {
                objectName: "kiosk-categories-list"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: tab.categories.length > 0
                clip: true
                spacing: 8
                rightMargin: 12
                boundsBehavior: Flickable.StopAtBounds
                model: tab.categories
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    objectName: "kiosk-category-card-" + modelData.id
                    width: ListView.view.width - 12
                    height: cardColumn.implicitHeight + 20
                    radius: 12
                    color: modelData.selected ? Theme.secondaryContainer : Theme.surface
                    border.width: modelData.selected ? 2 : 1
                    border.color: modelData.selected ? Theme.primary : Theme.outlineVariant
                    TapHandler {
                        onTapped: {
                            tab.select(card.modelData.id)
                            root.detailAsked = true
                        }
                    }
                    ColumnLayout {
                        id: cardColumn
                        x: 12
                        y: 10
                        width: parent.width - 24
                        spacing: 2
                        Label {
                            objectName: "kiosk-category-name-" + card.modelData.id
                            Layout.fillWidth: true
                            text: card.modelData.name
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: Font.Bold
                            color: Theme.onSurface
                        }
                        Label {
                            objectName: "kiosk-category-count-" + card.modelData.id
                            Layout.fillWidth: true
                            text: card.modelData.countText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.mutedText
                        }
                        Label {
                            objectName: "kiosk-category-image-" + card.modelData.id
                            Layout.fillWidth: true
                            visible: card.modelData.imageUrl !== ""
                            text: card.modelData.imageUrl
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                            color: Theme.primary
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            IconButton {
                                objectName: "kiosk-category-image-button-" + card.modelData.id
                                text: "\u25A3"
                                tip: "Afbeelding-URL instellen"
                                onClicked: tab.editImage(card.modelData.id)
                            }
                            IconButton {
                                objectName: "kiosk-category-up-" + card.modelData.id
                                visible: card.modelData.canUp
                                text: "\u2191"
                                tip: "Omhoog"
                                onClicked: tab.moveCategory(card.modelData.id, true)
                            }
                            IconButton {
                                objectName: "kiosk-category-down-" + card.modelData.id
                                visible: card.modelData.canDown
                                text: "\u2193"
                                tip: "Omlaag"
                                onClicked: tab.moveCategory(card.modelData.id, false)
                            }
                            Item {
                                Layout.fillWidth: true
                            }
                            IconButton {
                                objectName: "kiosk-category-delete-" + card.modelData.id
                                text: "\u2715"
                                tint: Theme.danger
                                tip: "Verwijderen"
                                onClicked: tab.deleteCategory(card.modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: detailComponent
        ColumnLayout {
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                spacing: 8
                Label {
                    objectName: "kiosk-panel-title"
                    Layout.fillWidth: true
                    text: tab.panelTitle
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                }
                ArticleButton {
                    objectName: "kiosk-link-article-button"
                    visible: tab.hasSelection
                    text: "+  Artikel koppelen"
                    onClicked: tab.linkArticle()
                }
            }
            Label {
                objectName: "kiosk-panel-text"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 16
                visible: tab.panelText !== ""
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                text: tab.panelText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.mutedText
            }
            ListView {
                objectName: "kiosk-lines-list"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 16
                visible: tab.panelText === ""
                clip: true
                spacing: 6
                boundsBehavior: Flickable.StopAtBounds
                model: tab.lines
                delegate: Rectangle {
                    id: line
                    required property var modelData
                    objectName: "kiosk-line-" + modelData.id
                    width: ListView.view.width
                    height: 60
                    radius: 10
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.outlineVariant
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 6
                        spacing: 10
                        Item {
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            Image {
                                id: picture
                                objectName: "kiosk-line-image-" + line.modelData.id
                                anchors.fill: parent
                                visible: status === Image.Ready
                                source: line.modelData.imageSource
                                asynchronous: true
                                fillMode: Image.PreserveAspectCrop
                                sourceSize.width: 80
                                sourceSize.height: 80
                            }
                            Timer {
                                // An address that does not answer in time shows the broken image.
                                interval: tab.imageTimeoutMs
                                running: picture.status === Image.Loading
                                onTriggered: picture.source = ""
                            }
                            Rectangle {
                                objectName: line.modelData.hasImageAddress ? "kiosk-line-image-broken-" + line.modelData.id
                                                                           : "kiosk-line-image-none-" + line.modelData.id
                                anchors.fill: parent
                                visible: picture.status !== Image.Ready
                                radius: 6
                                color: Theme.surfaceContainerHigh
                                Label {
                                    anchors.centerIn: parent
                                    text: line.modelData.hasImageAddress ? "\u26A0" : "\u25A2"
                                    font.pixelSize: 18
                                    color: Theme.mutedText
                                }
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            opacity: line.modelData.dimmed ? 0.4 : 1.0
                            Label {
                                objectName: "kiosk-line-name-" + line.modelData.id
                                Layout.fillWidth: true
                                text: line.modelData.name
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                color: Theme.onSurface
                            }
                            Label {
                                objectName: "kiosk-line-price-" + line.modelData.id
                                Layout.fillWidth: true
                                visible: line.modelData.priceText !== ""
                                text: line.modelData.priceText
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                                color: Theme.mutedText
                            }
                        }
                        IconButton {
                            objectName: "kiosk-line-up-" + line.modelData.id
                            visible: line.modelData.canUp
                            text: "\u2191"
                            tip: "Omhoog"
                            onClicked: tab.moveLine(line.modelData.id, true)
                        }
                        IconButton {
                            objectName: "kiosk-line-down-" + line.modelData.id
                            visible: line.modelData.canDown
                            text: "\u2193"
                            tip: "Omlaag"
                            onClicked: tab.moveLine(line.modelData.id, false)
                        }
                        IconButton {
                            objectName: "kiosk-line-unlink-" + line.modelData.id
                            text: "\u2702"
                            tint: Theme.danger
                            tip: "Ontkoppelen"
                            onClicked: tab.unlink(line.modelData.id)
                        }
                    }
                }
            }
        }
    }
}
