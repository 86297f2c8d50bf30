import QtQuick
import QtQuick.Window
import Venquil.Theme
import Venquil.Sales

// One button per usable payment method, two per row; a tap reports the option's id, provider and payment
// method id. Zero size without options.
Item {
    id: root
    required property PosShellPageState page
    // The options as the checkout's view model gives them (maps with id, label, icon, glyph, paymentMethodId,
    // provider).
    property var options: []
    property string selectedPaymentMethodId
    property bool busy: false
    // 0 takes the height from the page's metrics.
    property real buttonHeight: 0
    // The page's metrics (PosLayout.uiMetrics); none: the metrics of this window.
    property var metrics: null
    signal selected(string id, string provider, string paymentMethodId)

    readonly property var m: metrics ? metrics : PosLayout.uiMetrics(Window.width > 0 ? Window.width : 1280, Screen.devicePixelRatio)

    implicitWidth: panelModel.empty ? 0 : 320
    implicitHeight: panelModel.gridHeight

    PosPaymentMethodPanelModel {
        id: panelModel
        options: root.options
        selectedPaymentMethodId: root.selectedPaymentMethodId
        busy: root.busy
        buttonHeight: root.buttonHeight
        metricsButtonHeight: root.m.methodButtonHeight
        gap: root.m.methodButtonGap
        onSelected: (id, provider, paymentMethodId) => root.selected(id, provider, paymentMethodId)
    }

    Column {
        width: parent.width
        spacing: panelModel.gap
        visible: !panelModel.empty

        Repeater {
            model: panelModel.rows
            delegate: Row {
                id: methodRow
                required property var modelData
                readonly property real half: (root.width - panelModel.gap) / 2
                spacing: panelModel.gap

                CheckoutMethodButton {
                    width: methodRow.half
                    height: panelModel.resolvedButtonHeight
                    option: methodRow.modelData.left
                    busy: panelModel.busy
                    green: panelModel.checkoutGreen
                    onTapped: panelModel.tap(methodRow.modelData.left)
                }
                CheckoutMethodButton {
                    width: methodRow.half
                    height: panelModel.resolvedButtonHeight
                    visible: methodRow.modelData.right !== undefined
                    option: methodRow.modelData.right !== undefined ? methodRow.modelData.right : ({})
                    busy: panelModel.busy
                    green: panelModel.checkoutGreen
                    onTapped: panelModel.tap(methodRow.modelData.right)
                }
            }
        }
    }
}
