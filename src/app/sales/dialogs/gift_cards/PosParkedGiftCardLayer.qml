import QtQuick
import Venquil.Sales

// Over the sales page: the gift-card issue dialog while the page shows one. A delegate keeps its own model
// until it is gone, so the closing dialog never reads a missing one.
Item {
    id: root
    required property PosShellPageState page

    Repeater {
        model: root.page.giftCardIssueDialog ? [root.page.giftCardIssueDialog] : []
        delegate: Item {
            id: holder
            required property var modelData
            GiftCardIssueDialog {
                model: holder.modelData
            }
        }
    }
}
