import QtQuick
import Venquil.Sales

// An amount of the checkout's summary card: a label and its value (the value's element is named `key`).
Item {
    id: root
    property string label
    property string valueText
    property string key
    property bool dense: false
}
