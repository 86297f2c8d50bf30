import QtQuick
import Venquil.Controls
import Venquil.Sales
import Venquil.Backoffice

// The dialogs of the first start: the network set-up page, the incomplete download, the restart with the
// coupling to a main register, and the first manager PIN after it. Each follows its model on the page.
Item {
    id: root
    objectName: "pos-coupling-dialogs"
    required property PosShellPageState page

    NetworkSetupWizardPage {
        wizard: root.page.netwerkSetupPagina
    }
    EersteSyncMisluktDialoog {
        viewModel: root.page.eersteSyncMisluktDialoog
    }
    KassaGekoppeldDialoog {
        viewModel: root.page.kassaGekoppeldDialoog
    }
    EerstePincodeDialoog {
        viewModel: root.page.eerstePincodeDialoog
    }
    KassaKoppelenDialoog {
        viewModel: root.page.kassaKoppelenDialoog
    }
}
