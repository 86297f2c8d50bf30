import QtQuick

// A scrolling strip that draws no scrollbar and that every pointer kind drags: touch, stylus, mouse and
// trackpad. Set `horizontal` for a strip that scrolls sideways; put the content in it as in a Flickable and
// set contentWidth / contentHeight.
Flickable {
    id: strip
    property bool horizontal: false
    // For the screen-fit check: content beyond the edge is meant to be dragged into view.
    readonly property bool scrollsWithoutBar: true

    flickableDirection: horizontal ? Flickable.HorizontalFlick : Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds
    pressDelay: 0
    clip: true
}
