import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A single-line text field; `hasError` draws its frame in the danger colour.
TextField {
    id: control
    property bool hasError: false

    implicitHeight: Theme.controlHeight
    leftPadding: 12
    rightPadding: 12
    color: Theme.onSurface
    placeholderTextColor: Theme.mutedText
    selectionColor: Theme.primaryContainer
    selectedTextColor: Theme.onPrimaryContainer
    selectByMouse: true

    background: Rectangle {
        radius: Theme.radius
        color: Theme.surface
        border.width: control.activeFocus || control.hasError ? 2 : 1
        border.color: control.hasError ? Theme.danger : (control.activeFocus ? Theme.primary : Theme.outline)
    }
}
