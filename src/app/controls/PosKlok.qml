import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls

// Hours and minutes of the local time, in bold (the theme's font has figures of one width).
Label {
    id: klok
    objectName: "pos-klok"
    property real fontSize: 15

    PosKlokModel {
        id: model
    }

    text: model.tekst
    color: Theme.mutedText
    font.pointSize: klok.fontSize
    font.bold: true
}
