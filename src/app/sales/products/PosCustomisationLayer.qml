import QtQuick
import Venquil.Theme
import Venquil.Sales

// Over the sales page: the product customisation overlay; the product tap's weight and price dialogs open
// over this layer.
Item {
    id: root
    required property PosShellPageState page
    readonly property PosCustomisationOverlayModel overlayModel: page.customisationOverlay

    Component.onCompleted: page._setProductTapDialogHost(root)

    Binding {
        target: root.overlayModel
        property: "screenWidth"
        value: root.width
    }
    Binding {
        target: root.overlayModel
        property: "screenHeight"
        value: root.height
    }
    Binding {
        target: root.overlayModel
        property: "dark"
        value: Theme.dark
    }

    Loader {
        anchors.fill: parent
        active: root.overlayModel.open
        sourceComponent: PosCustomisationOverlay {
            model: root.overlayModel
        }
    }
}
