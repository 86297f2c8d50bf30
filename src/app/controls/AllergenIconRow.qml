import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls

// A wrapped row of allergen icons in catalogue order, each with its Dutch name as tooltip; nothing for an
// empty list.
Flow {
    id: row
    property var codes: []
    property real size: 20
    readonly property var shownCodes: AllergenViews.rowCodes(codes)

    spacing: 4
    visible: shownCodes.length > 0

    Repeater {
        model: row.shownCodes
        delegate: AllergenIcon {
            id: rowIcon
            required property string modelData
            objectName: "allergen-icon-" + modelData
            code: modelData
            size: row.size

            HoverHandler {
                id: hover
            }
            ToolTip.visible: hover.hovered
            ToolTip.text: AllergenViews.label(rowIcon.code)
        }
    }
}
