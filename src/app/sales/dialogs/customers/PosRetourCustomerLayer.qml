import QtQuick
import Venquil.Sales

// Over the sales page: the return on a receipt and the customer picker and editor, each while the page
// shows it. Empty, the layer takes no input.
Item {
    id: root
    required property PosShellPageState page

    Loader {
        anchors.fill: parent
        active: root.page.linkedRetourSheet !== null
        sourceComponent: Component {
            LinkedRetourSheet {}
        }
        onLoaded: item.sheet = root.page.linkedRetourSheet
    }
    Loader {
        anchors.fill: parent
        active: root.page.customerPicker !== null
        sourceComponent: Component {
            CustomerPickerDialog {}
        }
        onLoaded: item.picker = root.page.customerPicker
    }
    Loader {
        anchors.fill: parent
        active: root.page.customerEditor !== null
        sourceComponent: Component {
            CustomerEditorDialog {}
        }
        onLoaded: item.editor = root.page.customerEditor
    }
}
