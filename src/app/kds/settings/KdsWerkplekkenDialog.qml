import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Kds

// The stations and routing rules dialog: the title with its close button, the stations (tap: colour, cross:
// delete) with "add station", then the listed rules (tap: edit, cross: delete) with "add rule". Every change
// is written at once, so closing (the cross or a tap beside the dialog) loses nothing. While the portal
// manages the configuration the lists are shown only.
Popup {
    id: dialog
    required property KdsWerkplekkenDialogModel dialogModel
    readonly property var texts: dialogModel.texts
    readonly property bool readOnly: dialogModel.readOnly

    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    anchors.centerIn: T.Overlay.overlay
    width: Math.min(640, (parent ? parent.width : 640) - 32)
    height: Math.min(implicitHeight, 900, (parent ? parent.height : 900) - 32)
    padding: 0

    background: Rectangle {
        radius: 16
        color: Theme.surface
    }

    contentItem: ColumnLayout {
        objectName: "kds-werkplekken-dialog"
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 12
            Layout.topMargin: 12
            Layout.bottomMargin: 4
            Label {
                objectName: "kds-werkplekken-title"
                Layout.fillWidth: true
                text: dialog.texts.title
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            KdsWerkplekkenKnop {
                objectName: "kds-werkplekken-close"
                glyph: "\u2715"
                onClicked: dialog.close()
            }
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: lists.implicitHeight
            contentWidth: width
            contentHeight: lists.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

            ColumnLayout {
                id: lists
                width: scroller.width
                spacing: 0

                Label {
                    objectName: "kds-werkplekken-portal"
                    visible: dialog.dialogModel.notice !== ""
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.bottomMargin: 8
                    text: dialog.dialogModel.notice
                    wrapMode: Text.Wrap
                    color: Theme.onInfoContainer
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    padding: 10
                    background: Rectangle {
                        radius: 8
                        color: Theme.infoContainer
                    }
                }
                Label {
                    objectName: "kds-werkplekken-fout"
                    visible: dialog.dialogModel.error !== ""
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.bottomMargin: 8
                    text: dialog.dialogModel.error
                    wrapMode: Text.Wrap
                    color: Theme.onErrorContainer
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    padding: 10
                    background: Rectangle {
                        radius: 8
                        color: Theme.errorContainer
                    }
                }

                KdsWerkplekkenKop {
                    text: dialog.texts.stationsHeader
                }
                KdsWerkplekkenLeeg {
                    objectName: "kds-stations-empty"
                    visible: dialog.dialogModel.stations.length === 0
                    text: dialog.texts.stationsEmpty
                }
                // The rows stand in a positioner: they are made anew after every change, and a layout
                // must never hold a row that is being deleted.
                Column {
                    Layout.fillWidth: true
                    Repeater {
                        model: dialog.dialogModel.stations
                        delegate: KdsWerkplekkenRij {
                            required property var modelData
                            objectName: "kds-station-" + modelData.id
                            deleteName: "kds-station-delete-" + modelData.id
                            width: parent ? parent.width : 0
                            colour: modelData.colour
                            title: modelData.name
                            subtitle: dialog.readOnly ? "" : dialog.texts.tapToChangeColour
                            deleteTooltip: dialog.texts.deleteStation
                            readOnly: dialog.readOnly
                            onTapped: dialog.dialogModel.changeStationColour(modelData.id)
                            onDeleted: dialog.dialogModel.deleteStation(modelData.id)
                        }
                    }
                }
                KdsWerkplekkenToevoegen {
                    objectName: "kds-add-station"
                    visible: !dialog.readOnly
                    text: dialog.texts.addStation
                    onClicked: dialog.dialogModel.addStation()
                }

                KdsWerkplekkenKop {
                    Layout.topMargin: 12
                    text: dialog.texts.rulesHeader
                }
                KdsWerkplekkenLeeg {
                    objectName: "kds-rules-empty"
                    visible: dialog.dialogModel.rules.length === 0
                    text: dialog.texts.rulesEmpty
                }
                Column {
                    Layout.fillWidth: true
                    Repeater {
                        model: dialog.dialogModel.rules
                        delegate: KdsWerkplekkenRij {
                            required property var modelData
                            objectName: "kds-rule-" + modelData.id
                            deleteName: "kds-rule-delete-" + modelData.id
                            width: parent ? parent.width : 0
                            colour: modelData.colour
                            title: modelData.title
                            subtitle: modelData.subtitle
                            deleteTooltip: dialog.texts.deleteRule
                            readOnly: dialog.readOnly
                            onTapped: dialog.dialogModel.editRule(modelData.id)
                            onDeleted: dialog.dialogModel.deleteRule(modelData.id)
                        }
                    }
                }
                KdsWerkplekkenToevoegen {
                    objectName: "kds-add-rule"
                    visible: !dialog.readOnly
                    text: dialog.texts.addRule
                    onClicked: dialog.dialogModel.addRule()
                }
                Item {
                    implicitHeight: 16
                }
            }
        }
    }
}
