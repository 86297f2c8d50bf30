import QtQuick
import Venquil.Sales

// Over the sales page: table retrieval, the bill and target-table choosers and the split sheet; the pager
// and name prompts open their input dialogs over it.
Item {
    id: root
    required property PosShellPageState page
    readonly property PosTableChoiceDialogs dialogs: page.tableChoice

    Component.onCompleted: root.dialogs.host = root
    Binding {
        target: root.dialogs
        property: "screenWidth"
        value: root.width
    }

    TafelTerughalenSheet {
        anchors.fill: parent
        dialogs: root.dialogs
        visible: root.dialogs.dialog === "lijst"
    }
    TafelTerughalenVraag {
        anchors.fill: parent
        dialogs: root.dialogs
        visible: root.dialogs.dialog === "melding"
    }
    TafelTerughalenVraag {
        anchors.fill: parent
        dialogs: root.dialogs
        question: true
        visible: root.dialogs.dialog === "vraag"
    }
    BillChooser {
        anchors.fill: parent
        dialogs: root.dialogs
        visible: root.dialogs.dialog === "rekening"
    }
    TargetTableChooser {
        anchors.fill: parent
        dialogs: root.dialogs
        visible: root.dialogs.dialog === "doelTafel"
    }
    SplitBillSheet {
        anchors.fill: parent
        dialogs: root.dialogs
        visible: root.dialogs.dialog === "splitsen"
    }
}
