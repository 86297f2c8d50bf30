import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales

// "Kadobon uitgeven": free amount or an article's amount, value per card, number of cards. Opens at once
// over the page; a tap beside it does nothing. Everything it shows and decides comes from `model`.
Dialog {
    id: dialog
    objectName: "gift-card-issue-dialog"
    required property PosGiftCardIssueDialogModel model

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: Theme.spacingLarge
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody
    Component.onCompleted: open()

    background: Rectangle {
        radius: Theme.radius * 2
        color: Theme.card
        border.width: 1
        border.color: Theme.divider
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    header: Label {
        objectName: "gift-card-issue-title"
        text: dialog.model.texts.title
        color: Theme.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeTitle
        font.weight: Font.DemiBold
        leftPadding: Theme.spacingLarge
        rightPadding: Theme.spacingLarge
        topPadding: Theme.spacingLarge
    }

    contentItem: ColumnLayout {
        implicitWidth: dialog.model.contentWidth
        spacing: Theme.spacing

        // The two-way choice.
        Row {
            Layout.fillWidth: true
            Repeater {
                model: [{
                        "key": "gift-card-issue-mode-free",
                        "article": false,
                        "icon": dialog.model.texts.euroIcon,
                        "label": dialog.model.texts.freeAmount
                    }, {
                        "key": "gift-card-issue-mode-article",
                        "article": true,
                        "icon": dialog.model.texts.bagIcon,
                        "label": dialog.model.texts.articleSpecific
                    }]
                delegate: Rectangle {
                    id: segment
                    required property var modelData
                    required property int index
                    readonly property bool selected: dialog.model.articleSpecific === modelData.article
                    objectName: modelData.key
                    width: dialog.model.contentWidth / 2
                    height: 44
                    radius: 22
                    color: selected ? Theme.secondaryContainer : "transparent"
                    border.width: 1
                    border.color: Theme.outline
                    opacity: dialog.model.busy ? 0.5 : 1

                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        Label {
                            text: segment.selected ? "\u2713" : segment.modelData.icon
                            color: segment.selected ? Theme.onSecondaryContainer : Theme.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeSubtitle
                            font.weight: Font.Bold
                        }
                        Label {
                            text: segment.modelData.label
                            color: segment.selected ? Theme.onSecondaryContainer : Theme.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: Font.DemiBold
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: !dialog.model.busy
                        onClicked: dialog.model.setArticleSpecific(segment.modelData.article)
                    }
                }
            }
        }

        // The article list, in article mode only.
        ColumnLayout {
            visible: dialog.model.articleSpecific
            Layout.fillWidth: true
            spacing: 2
            Label {
                text: dialog.model.texts.article
                color: dialog.model.productError !== "" ? Theme.danger : Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
            }
            ComboBox {
                id: productBox
                objectName: "gift-card-issue-product"
                Layout.fillWidth: true
                model: dialog.model.products
                textRole: "name"
                valueRole: "id"
                currentIndex: dialog.model.selectedProductIndex
                displayText: currentIndex < 0 ? "" : currentText
                enabled: !dialog.model.busy
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                onActivated: index => dialog.model.chooseProduct(dialog.model.products[index].id)
                delegate: ItemDelegate {
                    required property var modelData
                    required property int index
                    objectName: "gift-card-issue-product-" + modelData.id
                    width: productBox.width
                    contentItem: Label {
                        text: modelData.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                    }
                    highlighted: productBox.highlightedIndex === index
                }
            }
            Label {
                objectName: "gift-card-issue-product-error"
                visible: dialog.model.productError !== ""
                Layout.fillWidth: true
                leftPadding: 12
                text: dialog.model.productError
                color: Theme.danger
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
                wrapMode: Text.Wrap
            }
        }

        PosPriceFormField {
            objectName: "gift-card-issue-value"
            Layout.fillWidth: true
            controller: dialog.model.valueController
            label: dialog.model.texts.value
            enabled: !dialog.model.busy
            allowZero: false
            errorText: dialog.model.amountError
            onChanged: dialog.model.valueEdited()
        }

        // "Aantal:" with minus, the count and plus.
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing
            Label {
                text: dialog.model.texts.countLabel
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
            }
            RoundButton {
                objectName: "gift-card-issue-count-minus"
                implicitWidth: 44
                implicitHeight: 44
                enabled: dialog.model.canDecrement && !dialog.model.busy
                text: dialog.model.texts.minusIcon
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                onClicked: dialog.model.decrement()
            }
            Label {
                objectName: "gift-card-issue-count"
                Layout.minimumWidth: 28
                horizontalAlignment: Text.AlignHCenter
                text: dialog.model.count
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.Bold
            }
            RoundButton {
                objectName: "gift-card-issue-count-plus"
                implicitWidth: 44
                implicitHeight: 44
                enabled: dialog.model.canIncrement && !dialog.model.busy
                text: dialog.model.texts.plusIcon
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                onClicked: dialog.model.increment()
            }
            Item {
                Layout.fillWidth: true
            }
        }

        Label {
            objectName: "gift-card-issue-note"
            Layout.fillWidth: true
            Layout.preferredWidth: dialog.model.contentWidth
            text: dialog.model.texts.note
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            wrapMode: Text.Wrap
        }
    }

    footer: Row {
        layoutDirection: Qt.RightToLeft
        spacing: Theme.spacingSmall
        rightPadding: Theme.spacingLarge
        bottomPadding: Theme.spacing
        PrimaryButton {
            id: addButton
            objectName: "gift-card-issue-add"
            enabled: !dialog.model.busy
            text: dialog.model.addLabel
            onClicked: dialog.model.addToSale()
            contentItem: Row {
                spacing: 8
                Item {
                    width: 18
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    BusyIndicator {
                        objectName: "gift-card-issue-busy"
                        anchors.fill: parent
                        visible: dialog.model.busy
                        running: visible
                    }
                    Label {
                        anchors.centerIn: parent
                        visible: !dialog.model.busy
                        text: dialog.model.texts.addIcon
                        color: Theme.onPrimary
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.weight: Font.Bold
                    }
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: addButton.text
                    font: addButton.font
                    color: Theme.onPrimary
                }
            }
        }
        FlatButton {
            objectName: "gift-card-issue-cancel"
            enabled: !dialog.model.busy
            text: dialog.model.texts.cancel
            onClicked: dialog.model.cancel()
        }
    }
}
