import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The sheet "Bezette tafels en bonnen" from the bottom of the screen: the unexpired locks of every
// register, each with "Vrijgeven" after a confirmation. Every rule lives in HubLockedResourcesSheetModel.
Popup {
    id: popup
    objectName: "hub-locked-resources-sheet"
    property HubLockedResourcesSheetModel sheet: null

    parent: T.Overlay.overlay
    modal: true
    visible: sheet !== null && sheet.open
    closePolicy: Popup.CloseOnEscape
    x: 0
    width: parent ? parent.width : 0
    height: parent ? Math.round(parent.height * 0.6) : 0
    y: parent ? parent.height - height : 0
    padding: 0
    onClosed: if (sheet && sheet.open) sheet.close()
    background: Rectangle {
        radius: 16
        color: Theme.card
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    contentItem: ColumnLayout {
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Label {
                Layout.fillWidth: true
                text: "Bezette tafels en bonnen"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            FlatButton {
                objectName: "hub-locked-resources-sluiten"
                text: "Sluiten"
                onClicked: popup.sheet.close()
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            text: "Let op: vrijgeven is alleen bedoeld als een kassa vastzit of offline is. Als de tafel of bon nog actief is op een kassa kan dit problemen geven."
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.error
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: Theme.divider
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator {
                anchors.centerIn: parent
                visible: popup.sheet !== null && popup.sheet.loading
                running: visible
            }
            Label {
                objectName: "hub-locked-resources-melding"
                anchors.centerIn: parent
                visible: text !== ""
                text: popup.sheet ? popup.sheet.message : ""
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.mutedText
            }
            ListView {
                anchors.fill: parent
                clip: true
                model: popup.sheet ? popup.sheet.rows : []
                boundsBehavior: Flickable.DragOverBounds
                onDragEnded: if (contentY < -64) popup.sheet.reload()
                delegate: Item {
                    required property var modelData
                    objectName: "hub-lock-" + modelData.key
                    width: ListView.view.width
                    implicitHeight: row.implicitHeight + 20
                    RowLayout {
                        id: row
                        x: 16
                        y: 10
                        width: parent.width - 32
                        spacing: 12
                        Rectangle {
                            implicitWidth: 32
                            implicitHeight: 32
                            radius: 6
                            color: Theme.secondaryContainer
                            Label {
                                anchors.centerIn: parent
                                text: modelData.isTable ? "T" : "B"
                                font.family: Theme.fontFamily
                                font.weight: Font.Bold
                                color: Theme.onSecondaryContainer
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "hub-lock-" + modelData.key + "-title"
                                text: modelData.title
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                color: Theme.onSurface
                            }
                            Label {
                                objectName: "hub-lock-" + modelData.key + "-subtitle"
                                Layout.fillWidth: true
                                text: modelData.subtitle
                                wrapMode: Text.Wrap
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                                color: Theme.mutedText
                            }
                        }
                        BusyIndicator {
                            visible: modelData.running
                            running: visible
                            implicitWidth: 28
                            implicitHeight: 28
                        }
                        SecondaryButton {
                            objectName: "hub-lock-" + modelData.key + "-vrijgeven"
                            visible: !modelData.running && modelData.canRelease
                            text: "Vrijgeven"
                            onClicked: popup.sheet.askRelease(modelData.key)
                        }
                    }
                }
            }
        }
    }

    DevicesNetworkConfirmDialog {
        objectName: "hub-lock-bevestig"
        shown: popup.sheet !== null && popup.sheet.confirmOpen
        title: "Vrijgeven bevestigen"
        text: popup.sheet ? popup.sheet.confirmText : ""
        confirmLabel: "Vrijgeven"
        needsPin: true
        pin: popup.sheet ? popup.sheet.confirmPin : ""
        onPinEdited: value => popup.sheet.confirmPin = value
        onAnswered: yes => popup.sheet.answerRelease(yes)
    }
}
