import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// The product name as the two-coloured logo.
Row {
    id: logo
    property real fontSize: Theme.fontSizeTitle

    Label {
        objectName: "logo-leading"
        text: Theme.logoLeadingText
        color: Theme.logoLeadingColor
        font.family: Theme.fontFamily
        font.pixelSize: logo.fontSize
        font.weight: Theme.logoFontWeight
    }
    Label {
        objectName: "logo-trailing"
        text: Theme.logoTrailingText
        color: Theme.logoTrailingColor
        font.family: Theme.fontFamily
        font.pixelSize: logo.fontSize
        font.weight: Theme.logoFontWeight
    }
}
