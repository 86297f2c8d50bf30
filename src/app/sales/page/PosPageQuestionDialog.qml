import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Sales

// The page's one question at a time: the cancel-sale confirmation, the stock gate's dialogs and emptying the
// print buffer. Its texts and keys come from the dialogs object; closing it any other way answers "no".
Dialog {
    id: dialog
    objectName: dialogs && dialogs.questionKey !== "" ? dialogs.questionKey : "pos-page-question"
    required property PosPageDialogs dialogs

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(440, (parent ? parent.width : 440) - 48)
    padding: 24
    font.family: Theme.fontFamily

    function follow() {
        if (dialogs && dialogs.questionOpen && !visible)
            open()
        else if ((!dialogs || !dialogs.questionOpen) && visible)
            close()
    }
    Component.onCompleted: follow()
    Connections {
        target: dialog.dialogs
        function onQuestionChanged() {
            dialog.follow()
        }
    }
    onClosed: {
        if (dialogs && dialogs.questionOpen)
            dialogs.answerQuestion(false)
    }

    background: Rectangle {
        radius: 16
        color: Theme.card
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    contentItem: ColumnLayout {
        // The dialog's key on its visible body too, so a screen test can see the dialog shown.
        objectName: dialog.objectName
        spacing: 16
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Label {
                visible: text !== ""
                text: dialog.dialogs ? dialog.dialogs.questionIcon : ""
                color: Theme.error
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
            }
            Label {
                objectName: "pos-page-question-title"
                Layout.fillWidth: true
                text: dialog.dialogs ? dialog.dialogs.questionTitle : ""
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }
        }
        Label {
            objectName: "pos-page-question-text"
            Layout.fillWidth: true
            text: dialog.dialogs ? dialog.dialogs.questionText : ""
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            wrapMode: Text.WordWrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            FlatButton {
                objectName: dialog.dialogs ? dialog.dialogs.questionCancelKey : ""
                visible: text !== ""
                text: dialog.dialogs ? dialog.dialogs.questionCancelLabel : ""
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                onClicked: dialog.dialogs.answerQuestion(false)
            }
            Button {
                id: confirmButton
                objectName: dialog.dialogs ? dialog.dialogs.questionConfirmKey : ""
                readonly property bool danger: dialog.dialogs !== null && dialog.dialogs.questionDanger
                text: dialog.dialogs ? dialog.dialogs.questionConfirmLabel : ""
                implicitHeight: Theme.controlHeight
                leftPadding: Theme.spacingLarge
                rightPadding: Theme.spacingLarge
                contentItem: Label {
                    text: confirmButton.text
                    color: confirmButton.danger ? Theme.onDanger : Theme.onPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: Theme.radius
                    color: confirmButton.danger ? Theme.danger : Theme.primary
                    opacity: confirmButton.down ? 0.85 : 1.0
                }
                onClicked: dialog.dialogs.answerQuestion(true)
            }
        }
    }
}
