import QtQuick
import Venquil.Sales

// Over the sales page: the kiosk's thank-you screen, its staff PIN dialog and its checkout dialog.
Item {
    id: root
    required property PosShellPageState page

    PosKioskLayerModel {
        id: kiosk
        page: root.page
    }

    Loader {
        anchors.fill: parent
        active: kiosk.bedanktZichtbaar
        sourceComponent: KioskBedanktOverlay {
            page: root.page
            model: kiosk
        }
    }

    KioskPersoneelPinDialoog {
        page: root.page
        model: kiosk
    }

    KioskAfrekenDialoog {
        dialogModel: root.page.kioskAfrekenDialoog
        model: kiosk
    }
}
