import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The general settings panel "Algemeen": thirteen sections in one scrolling column of at most 680 wide.
// Every control saves at once through SettingsGeneralPanelModel, which holds every rule and text but the
// fixed help texts.
Flickable {
    id: root
    objectName: "settings-algemeen-panel"
    property alias context: panel.context
    readonly property alias model: panel

    contentWidth: width
    contentHeight: column.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

    SettingsGeneralPanelModel {
        id: panel
    }

    Column {
        id: column
        x: 24
        y: 24
        width: Math.min(680, root.width - 48)
        spacing: 32

        SettingsSection {
            key: "settings-section-aanmelden"
            title: "POS aanmelden"
            help: "Bepaalt of kassiers eerst een naam-tegel kiezen of direct een code invoeren. Manager en admin vragen altijd om een PIN."
            VenquilAdminKeuze {
                objectName: "settings-login-mode"
                width: parent.width
                keyPrefix: "settings-login-mode-"
                options: panel.loginOptions
                selected: panel.loginMode
                onChosen: value => panel.chooseLoginMode(value)
            }
        }

        SettingsSection {
            key: "settings-section-schermindeling"
            title: "Schermindeling (kassa)"
            help: "\"Op basis van groepen (automatisch)\": categorie-tabs volgen je omzetgroepen (artikelen via Artikel beheer → Groepen). \"Handmatig indelen per schermformaat\": eigen schermcategorieën, koppelingen en vaste rasters per categorie onder Artikel beheer → Schermkoppeling; elk schermformaat deel je los in. \"Overnemen naar alle formaten\": je deelt alleen breedbeeld in, telefoon en 3:4 nemen dezelfde artikelen, volgorde en kleuren automatisch over. Laatste optie: omzetgroepen als basis met vaste tegelrasters per omzetgroep (zelf volgorde/positie; alleen artikelen uit de gekozen omzetgroep); die rasters beheer je daar apart, zonder schermcategorieënlijst."
            VenquilAdminKeuze {
                width: parent.width
                wideOptions: true
                keyPrefix: "settings-schermindeling-"
                options: panel.categoryOptions
                selected: panel.categoryMode
                onChosen: value => panel.chooseCategoryMode(value)
            }
        }

        SettingsSection {
            key: "settings-section-producttegels"
            title: "Producttegels (kassa)"
            help: "Bepaalt of tegels vooral kleur, vooral foto, of beide tonen. Foto’s volgen ook de UI-instelling “productafbeeldingen”."
            VenquilAdminKeuze {
                width: parent.width
                wideOptions: true
                keyPrefix: "settings-tegels-"
                options: panel.tileOptions
                selected: panel.tileMode
                onChosen: value => panel.chooseTileMode(value)
            }
            SettingsNote {
                objectName: "settings-tegels-waarschuwing"
                visible: panel.tileWarningShown
                text: "Let op: kleur én foto kan onduidelijk worden op kleine tegels."
                color: Theme.warning
            }
        }

        SettingsSection {
            key: "settings-section-tafeloverzicht"
            title: "Tafeloverzicht (horeca)"
            help: "Tegels zetten de tafels op nummer in een raster. Een plattegrond zet ze op de plek waar ze in de zaak staan; tafels die nog geen plek hebben, komen op nummer in een raster te staan."
            VenquilAdminKeuze {
                width: parent.width
                keyPrefix: "settings-tafelweergave-"
                options: panel.tableViewOptions
                selected: panel.tableViewMode
                onChosen: value => panel.chooseTableViewMode(value)
            }
            SettingsNote {
                heading: true
                text: "Informatie op de tafel"
            }
            SettingsNote {
                text: "Er is maar plek voor 3 regels naast het tafelnummer. Staan er meer aan, dan worden de bovenste gebruikt; een veld dat niets oplevert schuift door."
            }
            Repeater {
                model: panel.tableFields
                delegate: SettingsSwitch {
                    required property var modelData
                    objectName: "tafelveld-" + modelData.value
                    text: modelData.label
                    subtitle: modelData.subtitle
                    checked: modelData.on
                    onToggled: on => panel.toggleTableField(modelData.value, on)
                }
            }
        }

        SettingsSection {
            key: "settings-section-buzzer"
            title: "Buzzer / pager"
            help: "Wanneer ingeschakeld vraagt de kassa bij iedere bestelling om een buzzer- of pagernummer voordat de bon wordt afgedrukt. Invoer is optioneel: annuleren of leeg laten mag."
            SettingsSwitch {
                objectName: "settings-buzzer"
                text: "Buzzer / pager inschakelen"
                checked: panel.buzzerOn
                onToggled: on => panel.setBuzzerOn(on)
            }
            Column {
                width: parent.width
                spacing: 8
                visible: panel.buzzerOn
                SettingsNote {
                    heading: true
                    text: "Wanneer vragen"
                }
                VenquilAdminKeuze {
                    width: parent.width
                    wideOptions: true
                    keyPrefix: "settings-buzzer-wanneer-"
                    options: panel.buzzerModeOptions
                    selected: panel.buzzerMode
                    onChosen: value => panel.chooseBuzzerMode(value)
                }
                SettingsNote {
                    heading: true
                    text: "Invoer"
                }
                VenquilAdminKeuze {
                    width: parent.width
                    wideOptions: true
                    keyPrefix: "settings-buzzer-invoer-"
                    options: panel.buzzerInputOptions
                    selected: panel.buzzerInputMode
                    onChosen: value => panel.chooseBuzzerInputMode(value)
                }
                SettingsNote {
                    heading: true
                    text: "Alleen vragen bij"
                }
                SettingsNote {
                    text: "Vink aan welke printers een pagernummer nodig hebben. Staat er niets aan, dan wordt er bij elke bon gevraagd. Zet je bijvoorbeeld alleen de keuken aan, dan vraagt de kassa wel om een pager bij een snack en niet bij twee bier."
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: panel.pagerChips
                        delegate: SettingsChip {
                            required property var modelData
                            objectName: "pager-rol-" + modelData.key
                            text: modelData.label
                            selected: modelData.selected
                            onToggled: selected => panel.togglePagerRole(modelData.key, selected)
                        }
                    }
                }
                SettingsNote {
                    objectName: "pager-rol-geen"
                    visible: panel.pagerNoteShown
                    text: "Niets aangevinkt: er wordt bij elke bon om een pager gevraagd."
                }
            }
        }

        SettingsSection {
            key: "settings-section-tafels"
            title: "Tafels"
            help: "Bij het openen van een lege tafel meteen om een naam vragen. Handig op een terras met losse stoelen of bij afhalen: op de werkbon en het keukenscherm staat dan meer dan alleen een tafelnummer. Overslaan mag altijd — de bon gaat gewoon door."
            SettingsSwitch {
                objectName: "settings-tafelnaam"
                text: "Naam vragen bij het openen van een tafel"
                checked: panel.tafelNaamVragen
                onToggled: on => panel.setTafelNaamVragen(on)
            }
        }

        SettingsSection {
            key: "settings-section-bestelwijze"
            title: "Bestelwijze"
            help: "Toont bij een bestelling de keuze Hier eten / Afhalen / Bezorgen boven het bontotaal. Een tafel is altijd \"hier eten\"; online bestellingen brengen hun bestelwijze zelf mee. De keuze is groot zichtbaar op het keukenscherm. Vink aan welke je gebruikt. Geldt voor alle kassa's en telefoons op deze locatie; je zet hem op de hoofdkassa of in de portal onder POS Instellingen."
            SettingsSwitch {
                objectName: "instelling-bestelwijze"
                text: "Bestelwijzen op de kassa (Afhalen / Bezorgen / Hier eten)"
                subtitle: panel.extraRegister ? "Ingesteld op de hoofdkassa" : ""
                enabled: !panel.extraRegister
                checked: panel.serviceModeOn
                onToggled: on => panel.setServiceModeOn(on)
            }
            Flow {
                width: parent.width
                spacing: 8
                visible: panel.serviceModeOn
                Repeater {
                    model: panel.serviceModeChips
                    delegate: SettingsChip {
                        required property var modelData
                        objectName: "instelling-bestelwijze-" + modelData.mode
                        text: modelData.label
                        selected: modelData.selected
                        enabled: modelData.enabled
                        onToggled: selected => panel.toggleServiceMode(modelData.mode, selected)
                    }
                }
            }
        }

        SettingsSection {
            key: "settings-section-kassabon"
            title: "Kassabon (klantbon)"
            help: "Automatisch een kassabon printen na elke geslaagde betaling. Heeft geen invloed op orderbonnen of rapporten."
            SettingsSwitch {
                objectName: "settings-auto-kassabon"
                text: "Automatisch kassabon printen"
                checked: panel.autoReceipt
                onToggled: on => panel.setAutoReceipt(on)
            }
        }

        SettingsSection {
            key: "settings-section-kasbeheer"
            title: "Kas & lade"
            help: "Houdt bij wat er contant in de la hoort te zitten: openingsgeld, bijname, uitname en afroom naar de kluis. De kassa weet wel wat er contant is verkocht, maar niet dat je 's ochtends wisselgeld in de la legde. Staat dit uit, dan is het menu Kas & lade leeg en vraagt het Z-rapport niet om een telling."
            VenquilAdminKeuze {
                width: parent.width
                wideOptions: true
                keyPrefix: "settings-kasbeheer-"
                options: panel.kasbeheerOptions
                selected: panel.kasbeheerModus
                onChosen: value => panel.chooseKasbeheerModus(value)
            }
            SettingsNote {
                objectName: "settings-kasbeheer-uitleg"
                text: panel.kasbeheerUitleg
                color: Theme.onSurface
            }
            SettingsNote {
                objectName: "settings-kasbeheer-bereik"
                text: panel.kasbeheerBereik
            }
            SettingsNote {
                objectName: "settings-kasbeheer-kassas-kop"
                visible: panel.kasbeheerKassasShown
                heading: true
                text: panel.kasbeheerKassasKop
            }
            Repeater {
                model: panel.kasbeheerKassas
                delegate: Rectangle {
                    id: kassaRij
                    required property var modelData
                    objectName: "settings-kasbeheer-kassa-" + modelData.deviceId
                    width: parent ? parent.width : 0
                    height: kassaTekst.implicitHeight + 20
                    radius: 8
                    color: Theme.surfaceContainerLow
                    border.color: Theme.outlineVariant
                    Label {
                        id: kassaTeken
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: kassaRij.modelData.teltLade ? "\u2713" : "\u2715"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        font.weight: Font.Bold
                        color: kassaRij.modelData.teltLade ? Theme.success : Theme.mutedText
                    }
                    Column {
                        id: kassaTekst
                        x: kassaTeken.x + 28
                        width: parent.width - x - 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Label {
                            objectName: kassaRij.objectName + "-naam"
                            width: parent.width
                            text: kassaRij.modelData.naam
                            wrapMode: Text.Wrap
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: Font.DemiBold
                            color: Theme.onSurface
                        }
                        Label {
                            objectName: kassaRij.objectName + "-tekst"
                            width: parent.width
                            text: kassaRij.modelData.tekst
                            wrapMode: Text.Wrap
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeDetail
                            color: Theme.mutedText
                        }
                    }
                }
            }
        }

        SettingsSection {
            key: "settings-section-orderbon"
            title: "Orderbon routing"
            help: "\"Per printcategorie\": elk artikel in een bestelling wordt afgedrukt bij de printer die hoort bij de printcategorie van de omzetgroep. \"Per artikel\": per artikel afzonderlijk instellen bij welke printer de orderbon verschijnt."
            VenquilAdminKeuze {
                width: parent.width
                wideOptions: true
                keyPrefix: "settings-routing-"
                options: panel.routingOptions
                selected: panel.routingMode
                onChosen: value => panel.chooseRoutingMode(value)
            }
            SettingsNote {
                text: "Kopmarge keukenbon: regels witruimte bovenaan (voor een knikkerrail). 0 = huidig, compact gedrag."
            }
            SettingsStepper {
                key: "settings-kp-top-margin"
                text: panel.topMargin
                minusEnabled: panel.topMargin > 0
                plusEnabled: panel.topMargin < 10
                onMinus: panel.topMarginMinus()
                onPlus: panel.topMarginPlus()
            }
            SettingsNote {
                heading: true
                text: "Lettertype artikelregel"
            }
            VenquilAdminKeuze {
                width: parent.width
                wideOptions: true
                keyPrefix: "settings-artikelstijl-"
                options: panel.articleOptions
                selected: panel.articleStyle
                onChosen: value => panel.chooseArticleStyle(value)
            }
            SettingsNote {
                heading: true
                text: "Uitlichting toevoegingen & meldingen"
            }
            SettingsNote {
                text: "\"Rood\" vereist tweekleurig thermisch papier."
            }
            VenquilAdminKeuze {
                width: parent.width
                wideOptions: true
                keyPrefix: "settings-uitlichting-"
                options: panel.highlightOptions
                selected: panel.highlightStyle
                onChosen: value => panel.chooseHighlightStyle(value)
            }
            SettingsSwitch {
                objectName: "settings-werkbon-prijzen"
                text: "Prijzen op de werkbon"
                subtitle: "Toont per regel de prijs op de werkbon (order-ticket). Ook per locatie in te stellen in de portal."
                checked: panel.werkbonPrijzen
                onToggled: on => panel.setWerkbonPrijzen(on)
            }
        }

        SettingsSection {
            key: "settings-section-kds"
            title: "Keukenscherm (KDS)"
            help: "Stuurt elke keukenbon (werkbon) ook naar een Venquil-keukenscherm op het netwerk. Vul het adres in dat op het keukenscherm rechtsboven staat. Meerdere schermen kan: geef elk scherm een naam en kies bij de printcategorie waar het heen moet — zo gaat de bar naar de printer en de keuken naar het scherm."
            SettingsSwitch {
                objectName: "settings-kds-forward"
                text: "Keukenbonnen naar keukenscherm sturen"
                checked: panel.kdsForwardEnabled
                onToggled: on => panel.setKdsForwardEnabled(on)
            }
            Repeater {
                model: panel.kdsForwardEnabled ? panel.kdsRows : []
                delegate: SettingsKdsRow {
                    required property var modelData
                    required property int index
                    width: parent.width
                    row: modelData
                    position: index
                    deleteEnabled: panel.kdsRows.length > 1
                    onEdited: panel.kdsRowEdited()
                    onViaHubToggled: on => panel.setKdsRowViaHub(index, on)
                    onTestPressed: panel.sendKdsTest(index)
                    onDeletePressed: panel.deleteKdsRow(index)
                }
            }
            Flow {
                width: parent.width
                spacing: 12
                visible: panel.kdsForwardEnabled
                Button {
                    objectName: "settings-kds-toevoegen"
                    text: "+  Scherm toevoegen"
                    enabled: panel.kdsAddEnabled
                    focusPolicy: Qt.NoFocus
                    font.family: Theme.fontFamily
                    onClicked: panel.addKdsRow()
                }
                SettingsNote {
                    objectName: "settings-kds-test-status"
                    width: Math.min(implicitWidth, column.width)
                    visible: panel.kdsTestStatus !== ""
                    text: panel.kdsTestStatus
                    color: panel.kdsTestStatus.startsWith("Gelukt") ? Theme.primary : Theme.error
                }
            }
        }

        SettingsSection {
            key: "settings-section-apparaattype"
            title: "Apparaattype"
            help: "Bepaalt hoe dit apparaat werkt: als kassa, als zelfbedieningskiosk of als keukenscherm (KDS)."
            VenquilAdminKeuze {
                width: parent.width
                wideOptions: true
                keyPrefix: "settings-apparaattype-"
                options: panel.deviceTypeOptions
                selected: panel.deviceType
                onChosen: value => panel.chooseDeviceType(value)
            }
            SettingsNote {
                objectName: "settings-apparaattype-status"
                text: panel.deviceTypeStatus
                color: panel.deviceType === "kiosk" || panel.deviceType === "kds" ? Theme.primary : Theme.mutedText
            }
        }

        SettingsSection {
            key: "settings-section-schermbeveiliging"
            title: "Schermbeveiliging"
            help: "Toont na een tijd zonder gebruik het Venquil-logo, tot iemand het scherm aanraakt."
            SettingsSwitch {
                objectName: "settings-schermbeveiliging"
                text: "Schermbeveiliging aan"
                checked: panel.screensaverEnabled
                onToggled: on => panel.setScreensaverEnabled(on)
            }
            Column {
                width: parent.width
                spacing: 8
                visible: panel.screensaverEnabled
                SettingsNote {
                    heading: true
                    text: "Verschijnt na (minuten)"
                }
                VenquilAdminKeuze {
                    width: parent.width
                    keyPrefix: "settings-schermbeveiliging-minuten-"
                    options: [{value: 1, label: "1"}, {value: 5, label: "5"}, {value: 15, label: "15"},
                              {value: 30, label: "30"}, {value: 60, label: "60"}]
                    selected: panel.screensaverMinutes
                    onChosen: value => panel.chooseScreensaverMinutes(value)
                }
                SettingsNote {
                    heading: true
                    visible: panel.deviceType === "kiosk"
                    text: "Tijd na bestelling (seconden)"
                }
                VenquilAdminKeuze {
                    width: parent.width
                    visible: panel.deviceType === "kiosk"
                    keyPrefix: "settings-schermbeveiliging-na-bestelling-"
                    options: [{value: 5, label: "5"}, {value: 10, label: "10"}, {value: 30, label: "30"},
                              {value: 60, label: "60"}]
                    selected: panel.screensaverAfterOrder
                    onChosen: value => panel.chooseScreensaverAfterOrder(value)
                }
                SettingsNote {
                    heading: true
                    visible: panel.deviceType === "kiosk"
                    text: "Diaduur (seconden)"
                }
                VenquilAdminKeuze {
                    width: parent.width
                    visible: panel.deviceType === "kiosk"
                    keyPrefix: "settings-schermbeveiliging-dia-"
                    options: [{value: 3, label: "3"}, {value: 5, label: "5"}, {value: 10, label: "10"}]
                    selected: panel.screensaverSlide
                    onChosen: value => panel.chooseScreensaverSlide(value)
                }
            }
        }
    }
}
