import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales

// "Klant wijzigen — …": the customer's contact and address data in six rows of tap-to-edit fields. A tap
// beside the dialog does not close it. Every text and rule comes from `editor`.
Item {
    id: root
    objectName: "klant-wijzigen"
    property PosCustomerEditorModel editor: null
    readonly property bool ready: editor !== null
    readonly property bool idle: ready && !editor.saving

    Rectangle {
        anchors.fill: parent
        color: Theme.shadow
        MouseArea {
            anchors.fill: parent
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: 420 + 2 * Theme.spacingLarge
        height: Math.min(parent.height - 32, column.implicitHeight + 2 * Theme.spacingLarge)
        radius: Theme.radius * 2
        color: Theme.card
        border.width: 1
        border.color: Theme.divider

        Column {
            id: column
            x: Theme.spacingLarge
            y: Theme.spacingLarge
            width: 420
            spacing: Theme.spacing

            Label {
                objectName: "klant-wijzigen-titel"
                width: parent.width
                text: root.ready ? root.editor.title : ""
                elide: Text.ElideRight
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
            }

            Flickable {
                width: parent.width
                height: Math.min(fields.implicitHeight, root.height - 32 - 2 * Theme.spacingLarge - 140)
                contentHeight: fields.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                ColumnLayout {
                    id: fields
                    width: parent.width
                    spacing: Theme.spacingSmall

                    RowLayout {
                        spacing: Theme.spacing
                        PosTextFormField {
                            objectName: "klant-voornaam"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "Voornaam"
                            controller: root.ready ? root.editor.firstNameInput : null
                        }
                        PosTextFormField {
                            objectName: "klant-achternaam"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "Achternaam"
                            controller: root.ready ? root.editor.lastNameInput : null
                        }
                    }
                    PosTextFormField {
                        objectName: "klant-bedrijfsnaam"
                        Layout.fillWidth: true
                        label: "Bedrijfsnaam"
                        controller: root.ready ? root.editor.companyInput : null
                    }
                    RowLayout {
                        spacing: Theme.spacing
                        PosTextFormField {
                            objectName: "klant-telefoon"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "Telefoon"
                            controller: root.ready ? root.editor.phoneInput : null
                        }
                        PosTextFormField {
                            objectName: "klant-email"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "E-mail"
                            controller: root.ready ? root.editor.emailInput : null
                        }
                    }
                    RowLayout {
                        spacing: Theme.spacing
                        PosTextFormField {
                            objectName: "klant-straat"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 3
                            label: "Straat"
                            controller: root.ready ? root.editor.streetInput : null
                        }
                        PosTextFormField {
                            objectName: "klant-huisnummer"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "Nr"
                            controller: root.ready ? root.editor.houseNumberInput : null
                        }
                    }
                    RowLayout {
                        spacing: Theme.spacing
                        PosTextFormField {
                            objectName: "klant-postcode"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "Postcode"
                            controller: root.ready ? root.editor.postalCodeInput : null
                        }
                        PosTextFormField {
                            objectName: "klant-plaats"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 2
                            label: "Plaats"
                            controller: root.ready ? root.editor.cityInput : null
                        }
                    }
                    PosTextFormField {
                        objectName: "klant-opmerking"
                        Layout.fillWidth: true
                        label: "Opmerking"
                        controller: root.ready ? root.editor.noteInput : null
                    }
                }
            }

            Label {
                objectName: "klant-wijzigen-fout"
                visible: text !== ""
                width: parent.width
                text: root.ready ? root.editor.errorText : ""
                wrapMode: Text.WordWrap
                color: Theme.error
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
            }

            Row {
                anchors.right: parent.right
                spacing: Theme.spacingSmall
                FlatButton {
                    objectName: "klant-wijzigen-annuleren"
                    enabled: root.idle
                    text: "Annuleren"
                    onClicked: root.editor.cancel()
                }
                Button {
                    id: saveButton
                    objectName: "klant-wijzigen-opslaan"
                    enabled: root.idle
                    implicitHeight: Theme.controlHeight
                    onClicked: root.editor.save()
                    contentItem: Row {
                        spacing: 8
                        BusyIndicator {
                            visible: root.ready && root.editor.saving
                            running: visible
                            width: 18
                            height: 18
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Label {
                            visible: !(root.ready && root.editor.saving)
                            anchors.verticalCenter: parent.verticalCenter
                            text: "\u2714"
                            color: Theme.onPrimary
                            font.family: Theme.fontFamily
                            font.pixelSize: 16
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Opslaan"
                            color: Theme.onPrimary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: Font.DemiBold
                        }
                    }
                    background: Rectangle {
                        radius: Theme.radius
                        color: Theme.primary
                        opacity: saveButton.enabled ? (saveButton.down ? 0.85 : 1.0) : 0.45
                    }
                }
            }
        }
    }
}
