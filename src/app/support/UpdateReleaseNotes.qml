import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// Release notes: the versie (and titel) in semi-bold, each punt in small type under it.
Column {
    id: notes
    property var notesModel: []
    spacing: Theme.spacingSmall
    Repeater {
        model: notes.notesModel
        Column {
            width: notes.width
            Label { width: parent.width; text: modelData.header; font.weight: Font.DemiBold; color: Theme.onSurface; wrapMode: Text.Wrap }
            Repeater {
                model: modelData.points
                Label {
                    x: Theme.spacing
                    width: notes.width - Theme.spacing
                    text: modelData
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.onSurface
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
