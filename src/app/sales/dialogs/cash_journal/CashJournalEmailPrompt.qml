import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales

// "Bon per e-mail": the address field the on-screen keyboard edits, the reason a typed address was
// refused, "Annuleren" and "Versturen". A tap beside it cancels.
Popup {
    id: prompt
    objectName: "cash-journal-email-dialog"
    required property PosCashJournalModel journal

    parent: T.Overlay.overlay
    modal: true
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    width: journal.emailDialogWidth
    padding: 0

    Component.onCompleted: open()
    onOpened: field.forceActiveFocus()
    onClosed: journal.cancelEmail()

    background: Rectangle {
        radius: Theme.radius * 3
        color: Theme.surface
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    contentItem: Column {
        id: body
        Column {
            x: 20
            width: body.width - 40
            topPadding: 20
            spacing: 6
            Label {
                objectName: "cash-journal-email-title"
                width: parent.width
                bottomPadding: 6
                text: prompt.journal.texts.emailTitel
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
            }
            Label {
                text: prompt.journal.texts.emailLabel
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
            }
            TextField {
                id: field
                objectName: "cash-journal-email-field"
                width: parent.width
                placeholderText: prompt.journal.texts.emailHint
                readOnly: true
                cursorVisible: activeFocus
                // The physical keyboard types through the same edits as the keys below.
                Keys.onPressed: event => event.accepted = emailKeyboard.hardwareKey(event)
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                leftPadding: 12
                rightPadding: 12
                topPadding: 12
                bottomPadding: 12
                color: Theme.onSurface
                placeholderTextColor: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                onTextChanged: prompt.journal.emailAddress = text
                background: Rectangle {
                    radius: 4
                    color: Theme.surface
                    border.width: field.activeFocus ? 2 : 1
                    border.color: prompt.journal.emailError !== "" ? Theme.danger
                                                                   : (field.activeFocus ? Theme.primary : Theme.outline)
                }
            }
            Label {
                objectName: "cash-journal-email-error"
                width: parent.width
                visible: prompt.journal.emailError !== ""
                text: prompt.journal.emailError
                wrapMode: Text.Wrap
                color: Theme.danger
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
            }
        }
        Item {
            width: 1
            height: 12
        }
        OnscreenKeyboard {
            id: emailKeyboard
            objectName: "cash-journal-email-keyboard"
            x: 20
            width: body.width - 40
            height: prompt.journal.emailKeyboardHeight
            target: field
            mode: "text"
            extraKey: "@"
            onEnter: prompt.journal.sendEmail()
            onCloseRequested: prompt.close()
        }
        RowLayout {
            x: 16
            width: body.width - 32
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            FlatButton {
                objectName: "cash-journal-email-cancel"
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                text: prompt.journal.texts.annuleren
                onClicked: prompt.close()
            }
            PrimaryButton {
                objectName: "cash-journal-email-send"
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                enabled: !prompt.journal.busy
                text: prompt.journal.texts.versturen
                onClicked: prompt.journal.sendEmail()
            }
        }
    }
}
