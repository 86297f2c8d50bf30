import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The tab "Prijsniveaus": one name field per price list, "Opslaan" on the master-data authority only.
Item {
    id: root
    property VenquilBackofficeContext context: null

    ArticlePriceLevelsTabModel {
        id: tab
        context: root.context
    }

    ColumnLayout {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(520, parent.width)
        spacing: 12
        Label {
            text: "Prijsniveaus"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Label {
            objectName: "price-levels-intro"
            Layout.fillWidth: true
            text: tab.intro
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.mutedText
        }
        Repeater {
            model: tab.fields
            delegate: PosTextFormField {
                id: field
                required property var modelData
                objectName: "price-level-name-" + modelData.key
                Layout.fillWidth: true
                label: "Naam prijsniveau"
                controller: PosTextController {
                    text: field.modelData.text
                }
                enabled: tab.editable && !tab.saving
                onChanged: text => tab.setName(field.modelData.key, text)
            }
        }
        ArticleButton {
            objectName: "price-levels-save"
            visible: tab.editable
            text: tab.saving ? "Bezig\u2026" : "Opslaan"
            enabled: !tab.saving
            onClicked: tab.save()
        }
    }
}
