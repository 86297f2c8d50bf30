import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The tab "Tafels": the tables as editable rows or as the floor plan editor, the tab's notice, the empty
// state and the load failure. Everything it shows comes from TablesManagementTabModel.
Item {
    id: root
    objectName: "tafels-tab"
    property VenquilBackofficeContext context: null
    property int createTrigger: 0
    readonly property alias tabModel: tab

    TablesManagementTabModel {
        id: tab
        context: root.context
        dialogHost: root
        createTrigger: root.createTrigger
    }

    BusyIndicator {
        objectName: "tafels-laden"
        anchors.centerIn: parent
        visible: tab.loading
        running: tab.loading
    }

    Label {
        objectName: "tafels-fout"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        visible: !tab.loading && tab.errorText !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: tab.errorText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        color: Theme.danger
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !tab.loading && tab.errorText === ""
        spacing: 10

        Rectangle {
            Layout.fillWidth: true
            visible: tab.notice !== ""
            implicitHeight: noticeText.implicitHeight + 16
            radius: 8
            color: tab.noticeIsError ? Theme.dangerContainer : Theme.infoContainer
            Label {
                id: noticeText
                objectName: "tafels-melding"
                anchors.fill: parent
                anchors.margins: 8
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                text: tab.notice
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: tab.noticeIsError ? Theme.onDangerContainer : Theme.onInfoContainer
            }
        }

        VenquilAdminEmptyState {
            objectName: "tafels-leeg"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: tab.empty
            title: "Geen tafels"
            message: "Maak een tafel aan met de knop bovenin. Alleen gedefinieerde, actieve tafels kunnen op de kassa worden geopend."
        }

        VenquilAdminKeuze {
            objectName: "tafels-weergave-keuze"
            Layout.fillWidth: true
            Layout.maximumWidth: 360
            visible: !tab.empty
            keyPrefix: "tafels-weergave-"
            options: tab.viewOptions
            selected: tab.view
            onChosen: value => tab.setView(value)
        }

        ListView {
            objectName: "tafels-lijst"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !tab.empty && tab.view === "lijst"
            clip: true
            spacing: 10
            boundsBehavior: Flickable.StopAtBounds
            model: visible ? tab.rows : []
            ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            delegate: Rectangle {
                id: row
                required property var modelData
                objectName: "tafel-rij-" + modelData.id
                width: ListView.view.width
                implicitHeight: fields.implicitHeight + 16
                radius: 10
                color: Theme.card
                border.width: 1
                border.color: Theme.outlineVariant

                Flow {
                    id: fields
                    x: 8
                    y: 8
                    width: parent.width - 16
                    spacing: 8
                    PosTextFormField {
                        objectName: "tafel-nummer-" + row.modelData.id
                        // Room for "Tafel 12" beside the field's clear and keyboard buttons.
                        width: 180
                        label: "Nummer"
                        controller: PosTextController {
                            text: row.modelData.number
                        }
                        onChanged: text => tab.setRowText(row.modelData.id, "number", text)
                    }
                    PosTextFormField {
                        objectName: "tafel-naam-" + row.modelData.id
                        width: Math.max(160, Math.min(280, fields.width - 180 - 140 - 16))
                        label: "Naam"
                        controller: PosTextController {
                            text: row.modelData.label
                        }
                        onChanged: text => tab.setRowText(row.modelData.id, "label", text)
                    }
                    PosTextFormField {
                        objectName: "tafel-stoelen-" + row.modelData.id
                        width: 140
                        label: "Stoelen"
                        controller: PosTextController {
                            text: row.modelData.seats
                        }
                        onChanged: text => tab.setRowText(row.modelData.id, "seats", text)
                    }
                    Row {
                        spacing: 4
                        height: 60
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Actief"
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            color: Theme.onSurface
                        }
                        Switch {
                            objectName: "tafel-actief-" + row.modelData.id
                            anchors.verticalCenter: parent.verticalCenter
                            checked: row.modelData.active
                            ToolTip.text: "Actief"
                            ToolTip.visible: hovered
                            onToggled: tab.setRowActive(row.modelData.id, checked)
                        }
                    }
                    Row {
                        spacing: 4
                        height: 60
                        ArticleButton {
                            objectName: "tafel-omhoog-" + row.modelData.id
                            anchors.verticalCenter: parent.verticalCenter
                            width: 44
                            text: "\u25B2"
                            plain: true
                            fill: Theme.onSurface
                            enabled: row.modelData.upEnabled
                            ToolTip.text: "Omhoog"
                            ToolTip.visible: hovered
                            onClicked: tab.moveRow(row.modelData.id, -1)
                        }
                        ArticleButton {
                            objectName: "tafel-omlaag-" + row.modelData.id
                            anchors.verticalCenter: parent.verticalCenter
                            width: 44
                            text: "\u25BC"
                            plain: true
                            fill: Theme.onSurface
                            enabled: row.modelData.downEnabled
                            ToolTip.text: "Omlaag"
                            ToolTip.visible: hovered
                            onClicked: tab.moveRow(row.modelData.id, 1)
                        }
                        ArticleButton {
                            objectName: "tafel-opslaan-" + row.modelData.id
                            anchors.verticalCenter: parent.verticalCenter
                            text: "\u2713  Opslaan"
                            enabled: row.modelData.saveEnabled
                            ToolTip.text: "Opslaan"
                            ToolTip.visible: hovered
                            onClicked: tab.saveRow(row.modelData.id)
                        }
                        ArticleButton {
                            objectName: "tafel-verwijderen-" + row.modelData.id
                            anchors.verticalCenter: parent.verticalCenter
                            width: 44
                            text: "\u2715"
                            plain: true
                            fill: Theme.danger
                            ToolTip.text: "Verwijderen"
                            ToolTip.visible: hovered
                            onClicked: tab.deleteRow(row.modelData.id)
                        }
                    }
                }
            }
        }

        TafelPlattegrondEditor {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !tab.empty && tab.view === "plattegrond"
            editor: tab.editor
        }
    }
}
