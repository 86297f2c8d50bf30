import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Kds

// The whole screen of a kitchen display device: header bar above the ticket grid, the empty state, the
// spinner or the start error.
Rectangle {
    id: root
    objectName: "kds-shell-page"
    // The register's session (PosShellSession).
    required property QObject session
    color: Theme.background

    KdsShellPageState {
        id: pageState
        session: root.session
    }

    KdsOrderGrid {
        anchors.fill: parent
        grid: pageState.grid
    }
}
