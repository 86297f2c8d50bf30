import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme

// "Prijs op modifier-toets": catalogue price, a fixed surcharge in cents, or free.
Popup {
    id: dialog
    property var model: null
    readonly property var v: model ? model.view : ({})

    objectName: "pos-grid-price-dialog"
    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: T.Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    padding: 24

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close()
        }
    }
    background: Rectangle {
        radius: 16
        color: Theme.card
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    contentItem: ColumnLayout {
        spacing: 10
        Label {
            Layout.fillWidth: true
            text: "Prijs op modifier-toets"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Repeater {
            model: [{value: "product_price", label: "Catalogusprijs"},
                    {value: "override_price", label: "Vaste meerprijs"},
                    {value: "free", label: "Gratis"}]
            RadioButton {
                objectName: "pos-grid-price-" + modelData.value
                text: modelData.label
                checked: dialog.v.mode === modelData.value
                font.family: Theme.fontFamily
                onClicked: dialog.model.set("mode", modelData.value)
            }
        }
        TextField {
            objectName: "pos-grid-price-cents"
            Layout.fillWidth: true
            visible: dialog.v.showCents === true
            placeholderText: "Meerprijs (centen)"
            text: dialog.v.cents || ""
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onTextEdited: dialog.model.set("cents", text)
        }
        Label {
            objectName: "pos-grid-price-error"
            Layout.fillWidth: true
            visible: (dialog.v.error || "") !== ""
            text: dialog.v.error || ""
            wrapMode: Text.Wrap
            color: Theme.danger
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            ArticleButton {
                objectName: "pos-grid-price-cancel"
                text: "Annuleren"
                outlined: true
                onClicked: dialog.model.cancel()
            }
            ArticleButton {
                objectName: "pos-grid-price-ok"
                text: "OK"
                onClicked: dialog.model.confirm()
            }
        }
    }
}
