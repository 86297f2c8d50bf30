import QtQuick
import Venquil.Sales

// Over the sales page: table retrieval, the bill and target-table choosers, the pager-number and name prompts.
Item {
    id: root
    required property PosShellPageState page
}
