import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls

// Entry of a gift-card code: the field and the on-screen keyboard below it. The owner reads and sets
// `text`, and checks the code on `bevestig` (Enter on the keyboard, a physical keyboard or a scanner).
Column {
    id: veldKolom
    objectName: "kadobon-code-kolom"

    property alias text: codeVeld.text
    property string foutmelding: ""
    property bool bezig: false
    property string hint: ""

    signal bevestig()

    spacing: veldModel.afstand

    KadobonCodeVeldModel {
        id: veldModel
        veld: codeVeld
        schermBreedte: veldKolom.Window.width
        schermHoogte: veldKolom.Window.height
        onBevestig: veldKolom.bevestig()
    }

    Column {
        width: parent.width
        spacing: 4

        Label {
            text: veldModel.label
            color: veldKolom.foutmelding !== "" ? Theme.danger : Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
        }
        FormTextField {
            id: codeVeld
            objectName: "kadobon-code-veld"
            width: parent.width
            // Only the on-screen keyboard and the physical-key handling change the text; a tap moves the caret.
            readOnly: true
            selectByMouse: false
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            placeholderText: veldKolom.hint
            hasError: veldKolom.foutmelding !== ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeSubtitle
            rightPadding: veldKolom.bezig ? 12 + veldModel.spinnerGrootte + 8 : 12

            // A read-only field hides its own caret: this one always shows where the keyboard writes.
            Rectangle {
                objectName: "kadobon-code-caret"
                x: codeVeld.cursorRectangle.x
                y: codeVeld.cursorRectangle.y
                width: 2
                height: codeVeld.cursorRectangle.height
                color: Theme.onSurface
            }
            // A small turning arc while the owner checks the code.
            Canvas {
                objectName: "kadobon-code-bezig"
                visible: veldKolom.bezig
                width: veldModel.spinnerGrootte
                height: veldModel.spinnerGrootte
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.lineWidth = 2
                    ctx.strokeStyle = Theme.primary
                    ctx.beginPath()
                    ctx.arc(width / 2, height / 2, width / 2 - 1.5, 0, Math.PI * 1.5)
                    ctx.stroke()
                }
                RotationAnimator on rotation {
                    running: veldKolom.bezig
                    from: 0
                    to: 360
                    duration: 900
                    loops: Animation.Infinite
                }
            }
        }
        Label {
            objectName: "kadobon-code-fout"
            visible: veldKolom.foutmelding !== ""
            width: parent.width
            text: veldKolom.foutmelding
            wrapMode: Text.Wrap
            color: Theme.danger
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
        }
    }

    OnscreenKeyboard {
        objectName: "kadobon-toetsenbord"
        width: parent.width
        height: veldModel.toetsenbordHoogte
        target: codeVeld
        mode: "text"
        extraKey: ","
        onEnter: veldKolom.bevestig()
    }
}
