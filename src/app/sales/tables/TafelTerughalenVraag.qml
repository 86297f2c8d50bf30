import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// A message of table retrieval with one button "Sluiten", or the refund question with its buttons (kind
// "vraag").
TableChoiceDialogFrame {
    id: root
    property bool question: false
    objectName: question ? "tafel-terughalen-vraag" : "tafel-terughalen-melding"
    title: dialogs.title
    titleObjectName: objectName + "-titel"
    contentHeight: message.implicitHeight

    Label {
        id: message
        objectName: root.objectName + "-tekst"
        width: parent.width
        text: root.dialogs.text
        wrapMode: Text.WordWrap
        color: Theme.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
    }

    actions: [
        FlatButton {
            visible: !root.question
            objectName: "tafel-terughalen-sluiten"
            text: root.dialogs.texts.sluiten
            onClicked: root.dialogs.dismiss()
        },
        Repeater {
            model: root.question ? root.dialogs.buttons : []
            delegate: Loader {
                id: slot
                required property var modelData
                sourceComponent: modelData.filled ? filledButton : (modelData.outlined ? outlinedButton
                                                                                        : flatButton)
                Component {
                    id: flatButton
                    FlatButton {
                        objectName: slot.modelData.key || "tafel-terughalen-annuleren"
                        text: slot.modelData.label
                        onClicked: root.dialogs.dismiss()
                    }
                }
                Component {
                    id: outlinedButton
                    SecondaryButton {
                        objectName: slot.modelData.key
                        text: slot.modelData.label
                        onClicked: root.dialogs.answer(slot.modelData.answer)
                    }
                }
                Component {
                    id: filledButton
                    PrimaryButton {
                        objectName: slot.modelData.key
                        text: slot.modelData.label
                        onClicked: root.dialogs.answer(slot.modelData.answer)
                    }
                }
            }
        }
    ]
}
