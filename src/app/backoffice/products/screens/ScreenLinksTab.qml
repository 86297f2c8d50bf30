import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Backoffice

// The tab "Schermkoppeling": the explanation of the revenue-group mode, the screen categories beside the
// grid editor of the selected one, or the revenue-group grid panel. Everything comes from
// ScreenLinksTabModel.
Item {
    id: root
    objectName: "schermkoppeling-tab"
    property VenquilBackofficeContext context: null
    property var pageModel: null
    readonly property alias model: tab

    ScreenLinksTabModel {
        id: tab
        context: root.context
        dialogHost: root
    }
    Connections {
        target: root.pageModel
        function onCreateRequested(key) {
            if (key === "schermkoppeling")
                tab.newCategory()
        }
    }

    Label {
        objectName: "schermkoppeling-notice"
        z: 5
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, parent.width - 32)
        visible: tab.notice !== ""
        text: tab.notice
        wrapMode: Text.Wrap
        padding: 10
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        color: Theme.onWarningContainer
        background: Rectangle {
            radius: 8
            color: Theme.warningContainer
        }
    }

    VenquilAdminEmptyState {
        objectName: "schermkoppeling-omzet-empty"
        anchors.fill: parent
        visible: tab.surface === "omzetEmpty"
        title: "Schermindeling volgt omzetgroepen"
        message: "In deze modus bepaalt de kassa de tabs automatisch op basis van actieve omzetgroepen. Tabkleuren stel je in onder het tabblad \u201CGroepen\u201D. Schakel in Instellingen naar \u201CHandmatig indelen\u201D als je eigen schermcategorie\u00EBn en artikelkoppelingen wilt beheren, of naar de modus met vaste rasters per omzetgroep als je alleen handmatige tegelindeling per omzetgroep nodig hebt."
    }

    Loader {
        anchors.fill: parent
        active: tab.surface === "omzetgroepRaster"
        sourceComponent: ColumnLayout {
            spacing: 8
            Label {
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.bottomMargin: 0
                text: "Omzetgroep-raster (handmatige tegelindeling)"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: "Kies een omzetgroep en stel per Phone / Tablet / 4:3 / 16:9 het vaste productraster in. Dit scherm beheert alleen deze omzetgroep-rasters; schermcategorie\u00EBn voor de kassa beheer je elders indien van toepassing."
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.mutedText
            }
            Label {
                objectName: "schermkoppeling-no-groups"
                Layout.margins: 16
                visible: tab.revenueGroups.length === 0
                text: "Geen actieve omzetgroepen."
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.mutedText
            }
            ArticleChoice {
                objectName: "schermkoppeling-revenue-group"
                Layout.leftMargin: 16
                Layout.preferredWidth: 320
                visible: tab.revenueGroups.length > 0
                label: "Omzetgroep"
                choices: tab.revenueGroups
                currentIndex: tab.revenueGroups.findIndex(g => g.value === tab.revenueGroupId)
                onPicked: value => tab.chooseRevenueGroup(value)
            }
            PosProductGridLayoutEditor {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: tab.revenueGroups.length > 0
                context: root.context
                dialogHost: root
                scope: "revenueGroup"
                scopeId: tab.revenueGroupId
            }
        }
    }

    VenquilAdminMasterDetail {
        anchors.fill: parent
        visible: tab.surface === "eigenRaster"
        showDetail: tab.selectedId !== ""
        masterWidth: 280
        backLabel: "Terug naar de categorie\u00EBn"
        onBack: tab.back()
        master: Component {
            ColumnLayout {
                spacing: 8
                ArticleButton {
                    objectName: "schermkoppeling-new-category"
                    Layout.fillWidth: true
                    Layout.margins: 8
                    Layout.bottomMargin: 0
                    text: "+  Nieuwe schermcategorie"
                    onClicked: tab.newCategory()
                }
                Label {
                    objectName: "schermkoppeling-no-categories"
                    Layout.fillWidth: true
                    Layout.margins: 16
                    visible: tab.cards.length === 0
                    text: "Nog geen schermcategorie\u00EBn. Tik op \u201CNieuwe schermcategorie\u201D."
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.mutedText
                }
                ListView {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 6
                    model: tab.cards
                    ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                    delegate: Rectangle {
                        id: card
                        objectName: "schermkoppeling-card-" + modelData.id
                        width: ListView.view.width - 16
                        x: 8
                        height: cardBody.implicitHeight + 16
                        radius: 10
                        color: modelData.selected ? Theme.primaryContainer : Theme.card
                        border.color: modelData.selected ? Theme.primary : Theme.outlineVariant
                        MouseArea {
                            anchors.fill: parent
                            onClicked: tab.select(modelData.id)
                        }
                        ColumnLayout {
                            id: cardBody
                            x: 8
                            y: 8
                            width: parent.width - 16
                            spacing: 4
                            Label {
                                objectName: "schermkoppeling-card-title-" + modelData.id
                                Layout.fillWidth: true
                                text: modelData.title
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                font.weight: Font.Bold
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                                color: modelData.inactive ? Theme.mutedText : Theme.onSurface
                            }
                            Label {
                                Layout.fillWidth: true
                                text: modelData.hint
                                wrapMode: Text.Wrap
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                                color: Theme.mutedText
                            }
                            ArticleChoice {
                                objectName: "schermkoppeling-parent-" + modelData.id
                                Layout.fillWidth: true
                                label: "Valt onder"
                                choices: modelData.parentChoices
                                currentIndex: modelData.parentIndex
                                enabled: modelData.parentEnabled
                                onPicked: value => tab.setParent(modelData.id, value)
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                RoundButton {
                                    objectName: "schermkoppeling-color-" + modelData.id
                                    implicitWidth: 36
                                    implicitHeight: 36
                                    focusPolicy: Qt.NoFocus
                                    text: "\u25D0"
                                    ToolTip.visible: hovered
                                    ToolTip.text: "Tabkleur kassa"
                                    background: Rectangle {
                                        radius: 18
                                        color: modelData.color
                                        border.color: Theme.outline
                                    }
                                    onClicked: tab.chooseColor(modelData.id)
                                }
                                ArticleButton {
                                    objectName: "schermkoppeling-up-" + modelData.id
                                    text: "\u2191"
                                    plain: true
                                    enabled: modelData.canMoveUp
                                    ToolTip.visible: hovered
                                    ToolTip.text: "Tab naar links (eerder)"
                                    onClicked: tab.move(modelData.id, true)
                                }
                                ArticleButton {
                                    objectName: "schermkoppeling-down-" + modelData.id
                                    text: "\u2193"
                                    plain: true
                                    enabled: modelData.canMoveDown
                                    ToolTip.visible: hovered
                                    ToolTip.text: "Tab naar rechts (later)"
                                    onClicked: tab.move(modelData.id, false)
                                }
                                Item {
                                    Layout.fillWidth: true
                                }
                                ArticleButton {
                                    objectName: "schermkoppeling-deactivate-" + modelData.id
                                    text: "Deactiveren"
                                    plain: true
                                    fill: Theme.danger
                                    onClicked: tab.deactivate(modelData.id)
                                }
                            }
                        }
                    }
                }
            }
        }
        detail: Component {
            Item {
                VenquilAdminEmptyState {
                    anchors.fill: parent
                    visible: tab.selectedId === ""
                    title: "Kies een categorie"
                    message: "Maak een schermcategorie aan of selecteer er een. Daarna kies je Phone / Tablet / 4:3 / 16:9 en stel je het vaste productraster in; per cel koppel je een artikel en optioneel een tegelkleur."
                }
                PosProductGridLayoutEditor {
                    anchors.fill: parent
                    visible: tab.selectedId !== ""
                    context: root.context
                    dialogHost: root
                    scope: "screenCategory"
                    scopeId: tab.selectedId
                    compact: true
                    tileColorsEnabled: true
                }
            }
        }
    }
}
