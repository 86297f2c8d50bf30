import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// "Kastelling": the counted cash of a Z against the expected cash, split into safe and change. Not
// dismissable by a tap beside it; the rules live in CloseoutCashCount.
Dialog {
    id: dialog
    objectName: "closeout-cash-count-dialog"
    property CloseoutCashCount cashCount: null
    signal confirmed()
    signal skipped()

    parent: T.Overlay.overlay
    // Centred as it opens, then kept in place: the lines that appear while one types grow the dialog
    // downwards instead of moving the fields and buttons under the operator's finger.
    x: parent ? (parent.width - width) / 2 : 0
    onAboutToShow: y = Math.max(topMargin, (parent.height - implicitHeight) / 2)
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 24
    readonly property real windowWidth: parent ? parent.width : 420
    readonly property var inset: VenquilAdmin.venquilAdminDialogInset(windowWidth)
    readonly property real bodyWidth: VenquilAdmin.venquilAdminDialogWidth(windowWidth, 420)
    leftMargin: inset.left
    topMargin: inset.top
    rightMargin: inset.right
    bottomMargin: inset.bottom

    background: Rectangle {
        radius: 16
        color: Theme.card
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    contentItem: ColumnLayout {
        width: dialog.bodyWidth
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: "Kastelling"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Label {
            objectName: "closeout-z-expected"
            Layout.preferredWidth: dialog.bodyWidth
            wrapMode: Text.WordWrap
            text: dialog.cashCount ? dialog.cashCount.expectedLine : ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurface
        }
        PosPriceFormField {
            objectName: "closeout-z-counted"
            Layout.preferredWidth: dialog.bodyWidth
            label: "Geteld in de la"
            controller: dialog.cashCount ? dialog.cashCount.countedController : null
            allowZero: false
            onChanged: dialog.cashCount.countedEdited()
        }
        PosPriceFormField {
            objectName: "closeout-z-safedrop"
            Layout.preferredWidth: dialog.bodyWidth
            label: "Naar de kluis"
            controller: dialog.cashCount ? dialog.cashCount.safeController : null
            allowZero: false
            onChanged: dialog.cashCount.safeEdited()
        }
        PosPriceFormField {
            objectName: "closeout-z-retained"
            Layout.preferredWidth: dialog.bodyWidth
            label: "Blijft als wisselgeld liggen"
            controller: dialog.cashCount ? dialog.cashCount.retainedController : null
            allowZero: false
            onChanged: dialog.cashCount.retainedEdited()
        }
        Label {
            objectName: "closeout-z-variance"
            Layout.preferredWidth: dialog.bodyWidth
            visible: text.length > 0
            wrapMode: Text.WordWrap
            text: dialog.cashCount ? dialog.cashCount.varianceText : ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            font.weight: Font.DemiBold
            color: dialog.cashCount && dialog.cashCount.varianceAlarm ? Theme.error : Theme.mutedText
        }
        Label {
            objectName: "closeout-z-mismatch"
            Layout.preferredWidth: dialog.bodyWidth
            visible: text.length > 0
            wrapMode: Text.WordWrap
            text: dialog.cashCount ? dialog.cashCount.mismatchText : ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.error
        }
        RowLayout {
            Layout.preferredWidth: dialog.bodyWidth
            spacing: 8
            UsersFilledButton {
                objectName: "closeout-z-close-cancel"
                outlined: true
                text: dialog.cashCount ? dialog.cashCount.cancelLabel : ""
                onClicked: {
                    dialog.close()
                    dialog.skipped()
                }
            }
            Item {
                Layout.fillWidth: true
            }
            UsersFilledButton {
                objectName: "closeout-z-close-confirm"
                text: "Afsluiten"
                enabled: dialog.cashCount && dialog.cashCount.confirmEnabled
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}
