import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Backoffice

// The tab "Pop-up keuzes": one card per pop-up group with its choices.
Item {
    id: root
    property ArticleManagementPageModel pageModel: null

    ArticleButton {
        id: newGroup
        objectName: "admin-prompt-group-new-button"
        text: "+  Nieuwe promptgroep"
        outlined: true
        onClicked: root.pageModel.newPromptGroup()
    }

    VenquilAdminEmptyState {
        anchors.top: newGroup.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: root.pageModel && root.pageModel.promptCards.length === 0
        title: root.pageModel ? root.pageModel.emptyTitle : ""
        message: root.pageModel ? root.pageModel.emptyMessage : ""
    }

    ListView {
        anchors.top: newGroup.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: root.pageModel && root.pageModel.promptCards.length > 0
        clip: true
        spacing: 12
        boundsBehavior: Flickable.StopAtBounds
        model: root.pageModel ? root.pageModel.promptCards : []
        delegate: Rectangle {
            id: card
            required property var modelData
            objectName: "prompt-group-card-" + modelData.id
            width: ListView.view.width
            height: cardColumn.implicitHeight + 24
            radius: 12
            color: Theme.surface
            border.width: 1
            border.color: Theme.outlineVariant
            ColumnLayout {
                id: cardColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: card.modelData.name
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: Font.Bold
                            color: card.modelData.inactive ? Theme.mutedText : Theme.onSurface
                        }
                        Label {
                            objectName: "prompt-group-summary-" + card.modelData.id
                            Layout.fillWidth: true
                            text: card.modelData.summary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.mutedText
                        }
                    }
                    ArticleButton {
                        objectName: "prompt-group-settings-" + card.modelData.id
                        text: "\u2699  Instellingen"
                        outlined: true
                        implicitHeight: 36
                        onClicked: root.pageModel.openPromptGroup(card.modelData.id)
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    height: 1
                    color: Theme.divider
                }
                Label {
                    Layout.fillWidth: true
                    visible: card.modelData.options.length === 0
                    text: "Nog geen keuzes. Voeg een condiment toe via \u201CKeuze toevoegen\u201D."
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.mutedText
                }
                Repeater {
                    model: card.modelData.options
                    delegate: RowLayout {
                        id: optionRow
                        required property var modelData
                        objectName: "prompt-opt-" + modelData.id
                        Layout.fillWidth: true
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                Layout.fillWidth: true
                                text: optionRow.modelData.name
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                font.strikeout: optionRow.modelData.inactive
                                color: optionRow.modelData.inactive ? Theme.mutedText : Theme.onSurface
                            }
                            Label {
                                objectName: "prompt-opt-" + optionRow.modelData.id + "-subtitle"
                                Layout.fillWidth: true
                                text: optionRow.modelData.subtitle
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                                color: Theme.mutedText
                            }
                        }
                        ArticleButton {
                            objectName: "prompt-opt-" + optionRow.modelData.id + "-edit"
                            text: "\u270E"
                            plain: true
                            ToolTip.visible: hovered
                            ToolTip.text: "Bewerken"
                            onClicked: root.pageModel.editChoice(optionRow.modelData.id)
                        }
                        ArticleButton {
                            objectName: "prompt-opt-" + optionRow.modelData.id + "-delete"
                            text: "\u2715"
                            plain: true
                            fill: Theme.danger
                            ToolTip.visible: hovered
                            ToolTip.text: "Verwijderen"
                            onClicked: root.pageModel.deleteChoice(optionRow.modelData.id)
                        }
                    }
                }
                ArticleButton {
                    objectName: "prompt-group-add-choice-" + card.modelData.id
                    text: "+  Keuze toevoegen"
                    plain: true
                    onClicked: root.pageModel.addChoice(card.modelData.id)
                }
            }
        }
    }
}
