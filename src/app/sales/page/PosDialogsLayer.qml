import QtQuick
import Venquil.Sales

// Over the sales page: print management, the side dialogs opened from the page and the stock gate.
Item {
    id: root
    required property PosShellPageState page
    readonly property PosPageDialogs dialogs: page ? page.pageDialogs : null

    PosPageQuestionDialog {
        dialogs: root.dialogs
    }

    Loader {
        active: root.dialogs !== null && root.dialogs.printManagementOpen
        sourceComponent: PrintManagementSheet {
            page: root.page
            dialogs: root.dialogs
        }
    }

    Loader {
        active: root.dialogs !== null && root.dialogs.lijstOpen
        sourceComponent: VoorraadLijstSheet {
            dialogs: root.dialogs
        }
    }

    Loader {
        active: root.dialogs !== null && root.dialogs.meldOpen
        sourceComponent: VoorraadMeldSheet {
            dialogs: root.dialogs
        }
    }
}
