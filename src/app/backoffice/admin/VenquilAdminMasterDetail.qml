import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Backoffice

// A list with the detail of its selected entry. From 700 wide: master at `masterWidth`, a divider, the
// detail in the rest. Below: the master alone, or (with `showDetail`) a back button over the detail; the
// detail is not built while it is not shown.
Item {
    id: root
    property Component master: null
    property Component detail: null
    property bool showDetail: false
    property real masterWidth: 280
    property string backLabel: "Terug naar de lijst"
    property string backKey: "admin-detail-terug"
    // The back button of the narrow layout; the page clears its selection.
    signal back()

    readonly property bool wide: VenquilAdmin.isWide(width)
    readonly property bool masterShown: wide || !showDetail
    readonly property bool detailShown: wide || showDetail

    Loader {
        id: masterArea
        objectName: "admin-master-area"
        active: root.masterShown
        visible: active
        width: root.wide ? root.masterWidth : root.width
        height: root.height
        sourceComponent: root.master
    }
    Rectangle {
        visible: root.wide
        x: root.masterWidth
        width: 1
        height: root.height
        color: Theme.divider
    }
    Button {
        id: backButton
        objectName: root.backKey
        visible: !root.wide && root.showDetail
        flat: true
        focusPolicy: Qt.NoFocus
        text: "\u2190  " + root.backLabel
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        height: visible ? 44 : 0
        onClicked: root.back()
        background: Item {}
        contentItem: Label {
            text: backButton.text
            font: backButton.font
            color: Theme.primary
            verticalAlignment: Text.AlignVCenter
        }
    }
    Loader {
        id: detailArea
        objectName: "admin-detail-area"
        active: root.detailShown
        visible: active
        x: root.wide ? root.masterWidth + 1 : 0
        y: root.wide ? 0 : backButton.height
        width: root.wide ? root.width - root.masterWidth - 1 : root.width
        height: root.height - y
        sourceComponent: root.detail
    }
}
