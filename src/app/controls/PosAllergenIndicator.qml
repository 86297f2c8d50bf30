import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls

// The allergens of the order's products and, with a customer attached, the customer's own allergens and
// note in a highlighted chip. Takes no space while there is nothing to show.
Item {
    id: indicator
    // The sales session controller.
    property QtObject controller: null
    readonly property alias indicatorModel: indicatorModel

    PosAllergenIndicatorModel {
        id: indicatorModel
        controller: indicator.controller
    }

    visible: indicatorModel.shown
    implicitHeight: indicatorModel.shown ? box.implicitHeight : 0

    Rectangle {
        id: box
        objectName: "pos-allergen-indicator"
        width: parent.width
        implicitHeight: content.implicitHeight + 2 * Theme.spacingSmall
        radius: 8
        color: Theme.surfaceContainerHigh
        visible: indicatorModel.shown

        Flow {
            id: content
            x: Theme.spacingSmall
            y: Theme.spacingSmall
            width: box.width - 2 * Theme.spacingSmall
            spacing: 8

            Rectangle {
                id: customerChip
                objectName: "pos-allergen-indicator-customer"
                visible: indicatorModel.customerChipShown
                width: Math.min(customerRow.implicitWidth + 16, content.width)
                height: customerRow.implicitHeight + 8
                radius: 8
                color: Theme.errorContainer

                Row {
                    id: customerRow
                    x: 8
                    y: 4
                    spacing: 6
                    // A person: head and shoulders.
                    Item {
                        width: 16
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle {
                            width: 8; height: 8; radius: 4
                            x: 4; y: 1
                            color: Theme.onErrorContainer
                        }
                        Rectangle {
                            width: 14; height: 7; radius: 3.5
                            x: 1; y: 10
                            color: Theme.onErrorContainer
                        }
                    }
                    AllergenIconRow {
                        objectName: "pos-allergen-indicator-customer-icons"
                        codes: indicatorModel.customerCodes
                        size: 20
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        objectName: "pos-allergen-indicator-note"
                        visible: text.length > 0
                        text: indicatorModel.customerNote
                        font.pixelSize: Theme.fontSizeCaption
                        font.weight: Font.DemiBold
                        color: Theme.onErrorContainer
                        wrapMode: Text.Wrap
                        width: Math.min(implicitWidth, content.width - 60)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            AllergenIconRow {
                objectName: "pos-allergen-indicator-products"
                codes: indicatorModel.productCodes
                size: 22
            }
        }
    }
}
