import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Backoffice

// The "Klantendisplay" panel: the hold time of the paid screen, the portal's advertising switch and what the
// menu boards leave out for lack of time.
Flickable {
    id: root
    objectName: "settings-klantendisplay-panel"
    property alias context: panel.context
    readonly property alias model: panel

    contentWidth: width
    contentHeight: column.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

    SettingsCustomerDisplayPanelModel {
        id: panel
    }

    Column {
        id: column
        x: 24
        y: 24
        width: Math.min(680, root.width - 48)
        spacing: 32

        SettingsSection {
            title: "Betaald-scherm vasthouden"
            help: "Hoe lang het klantendisplay na het afrekenen laat zien wát, of én hoe er betaald is. Zonder dit verdween contant meteen uit beeld, terwijl pin door de terminal-wachttijd vanzelf bleef staan. \"Direct weg\" (0) is het oude gedrag."
            SettingsStepper {
                key: "settings-klantendisplay"
                valueWidth: 130
                text: panel.holdText
                minusEnabled: panel.minusEnabled
                plusEnabled: panel.plusEnabled
                onMinus: panel.minus()
                onPlus: panel.plus()
            }
            SettingsNote {
                text: "Het scherm valt eerder terug zodra de bediening alweer iets aanslaat voor de volgende klant."
                font.pixelSize: Theme.fontSizeCaption
            }
        }

        SettingsSection {
            title: "Reclame"
            help: "Afbeeldingen die het klantendisplay toont zolang er geen bon openstaat. Welke afbeeldingen en hoe lang elk blijft staan, stel je in de portal in bij Klantdisplay reclame; hier zet je ze aan of uit. Geldt voor alle kassa's op deze locatie."
            SettingsSwitch {
                objectName: "settings-klantendisplay-reclame"
                text: "Reclame tonen"
                subtitle: panel.reclameSubtitle
                checked: panel.reclameAan
                onToggled: on => panel.setReclameAan(on)
            }
        }

        SettingsSection {
            title: "Menuborden"
            help: "Wat de schermen in de winkel van een dia weglaten omdat de tijd te kort is, zoals de schermen het nu melden, en de artikelen boven het maximum van een dia. Het ontwerp maak je in de portal."
            Repeater {
                model: panel.signageCuts
                SettingsNote {
                    required property string modelData
                    required property int index
                    objectName: "settings-signage-cut-" + index
                    text: modelData
                    heading: true
                }
            }
            SettingsNote {
                objectName: "settings-signage-status"
                text: panel.signageStatus
            }
        }
    }
}
