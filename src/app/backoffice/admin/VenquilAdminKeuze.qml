import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Backoffice

// A few mutually exclusive options: one segmented button when the width reaches 70 per option (150 with
// `wideOptions`), else a column of option rows. Options [{value, label, icon, enabled}]; a disabled option
// is drawn but ignores taps. A segment reports only a change; a row reports every tap. With `keyPrefix` each
// option's objectName is the prefix followed by its value, else "admin-keuze-optie-" and its index.
Item {
    id: root
    property var options: []
    property var selected
    property bool wideOptions: false
    property string keyPrefix: ""
    signal chosen(var value)

    readonly property bool segmentsShown: VenquilAdmin.keuzeUsesSegments(width, options.length, wideOptions)

    implicitHeight: segmentsShown ? Math.max(40, segments.tallestLabel + 12) : rows.implicitHeight

    function _enabled(option) {
        return option.enabled === undefined || option.enabled === true
    }

    Row {
        id: segments
        objectName: "admin-keuze-segments"
        visible: root.segmentsShown
        width: root.width
        // The height of the tallest label: every segment is as high as the one that needs most lines.
        readonly property real tallestLabel: {
            let tallest = 0
            for (let i = 0; i < segmentRepeater.count; ++i) {
                const segment = segmentRepeater.itemAt(i)
                if (segment)
                    tallest = Math.max(tallest, segment.contentItem.implicitHeight)
            }
            return tallest
        }
        Repeater {
            id: segmentRepeater
            model: root.segmentsShown ? root.options : []
            delegate: Button {
                id: segment
                required property var modelData
                required property int index
                readonly property bool isSelected: modelData.value === root.selected
                objectName: root.keyPrefix !== "" ? root.keyPrefix + modelData.value : "admin-keuze-optie-" + index
                width: segments.width / Math.max(1, root.options.length)
                // Long labels take a second and third line rather than being cut.
                height: Math.max(40, segments.tallestLabel + 12)
                enabled: root._enabled(modelData)
                focusPolicy: Qt.NoFocus
                text: (modelData.icon ? modelData.icon + "  " : "") + modelData.label
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: isSelected ? Font.DemiBold : Font.Normal
                onClicked: {
                    if (!isSelected)
                        root.chosen(modelData.value)
                }
                background: Rectangle {
                    radius: 8
                    color: segment.isSelected ? Theme.secondaryContainer : Theme.surface
                    border.width: 1
                    border.color: Theme.outline
                }
                contentItem: Label {
                    text: segment.text
                    font: segment.font
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    opacity: segment.enabled ? 1 : 0.45
                    color: segment.isSelected ? Theme.onSecondaryContainer : Theme.onSurface
                }
            }
        }
    }

    Column {
        id: rows
        visible: !root.segmentsShown
        width: root.width
        spacing: 6
        Repeater {
            model: root.segmentsShown ? [] : root.options
            delegate: Rectangle {
                id: optionRow
                required property var modelData
                required property int index
                readonly property bool isSelected: modelData.value === root.selected
                objectName: root.keyPrefix !== "" ? root.keyPrefix + modelData.value : "admin-keuze-optie-" + index
                width: rows.width
                height: Math.max(48, label.implicitHeight + 20)
                radius: 10
                enabled: root._enabled(modelData)
                opacity: enabled ? 1 : 0.45
                color: isSelected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
                                  : Theme.surfaceContainerLow
                Behavior on color {
                    ColorAnimation {
                        duration: 200
                    }
                }
                Rectangle {
                    id: mark
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    radius: 10
                    color: optionRow.isSelected ? Theme.primary : "transparent"
                    border.width: optionRow.isSelected ? 0 : 2
                    border.color: Theme.outline
                    Label {
                        anchors.centerIn: parent
                        visible: optionRow.isSelected
                        text: "\u2713"
                        font.pixelSize: 13
                        font.weight: Font.Bold
                        color: Theme.onPrimary
                    }
                }
                Label {
                    id: icon
                    anchors.left: mark.right
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: optionRow.modelData.icon ? 18 : 0
                    text: optionRow.modelData.icon || ""
                    font.family: Theme.fontFamily
                    font.pixelSize: 18
                    color: Theme.mutedText
                }
                Label {
                    id: label
                    anchors.left: icon.right
                    anchors.leftMargin: optionRow.modelData.icon ? 8 : 0
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: optionRow.modelData.label
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: optionRow.isSelected ? Font.DemiBold : Font.Normal
                    color: optionRow.isSelected ? Theme.primary : Theme.onSurface
                }
                TapHandler {
                    onTapped: root.chosen(optionRow.modelData.value)
                }
            }
        }
    }
}
