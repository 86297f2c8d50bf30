import QtQuick
import Venquil.Sales

// Over the sales page: table retrieval, the bill and target-table choosers, the split sheet and the card
// refund notice; the pager and name prompts open their input dialogs over it.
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
    // Last: a refund notice after a retrieval shows over whatever is left of it.
    PinTeruggestortMelding {
        anchors.fill: parent
        notice: root.page.cardRefundNotice
        visible: notice.open
    }
}
