import QtQuick
import Venquil.Sales

// Over the sales page: the cash journal, the detail of a sale or order opened from it and the e-mail
// prompt of a receipt, each shown while its model says so (the later one over the earlier).
Item {
    id: root
    required property PosShellPageState page
    readonly property PosCashJournalModel journal: page ? page.cashJournal : null

    Loader {
        active: root.journal !== null
        sourceComponent: CashJournalDialog {
            journal: root.journal
        }
    }
    Loader {
        active: root.journal !== null && root.journal.detailOpen
        sourceComponent: CashJournalDetailDialog {
            journal: root.journal
        }
    }
    Loader {
        active: root.journal !== null && root.journal.emailOpen
        sourceComponent: CashJournalEmailPrompt {
            journal: root.journal
        }
    }
}
