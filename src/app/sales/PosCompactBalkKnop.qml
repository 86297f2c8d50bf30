import QtQuick

// One button of the compact layout's bottom bar.
Item {
    id: root
    property string label
    property bool primary: false
    signal tapped
}
