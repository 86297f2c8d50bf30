import QtQuick
import Venquil.Sales

// One button per usable payment method; a tap reports the option's id, provider and payment method id.
Item {
    id: root
    required property PosShellPageState page
    // The options as the checkout's view model gives them (maps with id, label, icon, paymentMethodId,
    // provider).
    property var options: []
    property string selectedPaymentMethodId
    property bool busy: false
    // 0 takes the height from the page's metrics.
    property real buttonHeight: 0
    signal selected(string id, string provider, string paymentMethodId)
}
