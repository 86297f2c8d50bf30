import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme

// A row of the invoice detail: a label with an amount at the end.
RowLayout {
    id: row
    property string label: ""
    property string amount: ""
    property bool bold: false
    property color amountColor: Theme.onSurface

    Layout.fillWidth: true
    Label {
        objectName: row.objectName !== "" ? row.objectName + "-label" : ""
        Layout.fillWidth: true
        text: row.label
        elide: Text.ElideRight
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        font.weight: row.bold ? Font.Bold : Font.Normal
        color: Theme.onSurface
    }
    Label {
        objectName: row.objectName !== "" ? row.objectName + "-amount" : ""
        text: row.amount
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        font.weight: row.bold ? Font.Bold : Font.Normal
        color: row.amountColor
    }
}
