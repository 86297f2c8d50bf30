import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Backoffice

// The back-office page "Kassa-afsluiting (X/Z)": the open period of this register with its figures, the X
// and Z reports, and the report print journal and failed prints. Rules and texts live in
// KassaAfsluitingPageModel.
Rectangle {
    id: root
    objectName: "closeout-page"
    property VenquilBackofficeContext context: null
    property alias model: closeout
    readonly property bool wide: width >= 960
    color: Theme.surface

    KassaAfsluitingPageModel {
        id: closeout
        context: root.context
        onCashCountRequested: cashDialog.open()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Label {
            objectName: "closeout-page-title"
            Layout.fillWidth: true
            text: "Kassa-afsluiting (X/Z)"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeHeadline
            font.weight: Font.Bold
            color: Theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: "Een X-rapport toont de tussenstand van de open periode zonder af te sluiten. Een Z-rapport sluit de periode af: de telling begint daarna opnieuw. Omzet en bonnen blijven bewaard (zie Rapportage)."
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.mutedText
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: periodLabel.implicitHeight + 16
            radius: Theme.radius
            color: Theme.secondaryContainer
            Label {
                id: periodLabel
                objectName: "closeout-period-label"
                anchors.fill: parent
                anchors.margins: 8
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                text: closeout.periodLabel
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSecondaryContainer
            }
        }
        // This register or all registers of the location (only with a portal connection).
        Row {
            objectName: "closeout-bereik"
            visible: closeout.scopeAvailable
            spacing: 0
            Repeater {
                model: [{ key: "dezeKassa", label: "\u25A4  Deze kassa" }, { key: "alleKassas", label: "\u2302  Alle kassa’s" }]
                delegate: Button {
                    required property var modelData
                    objectName: "closeout-bereik-" + modelData.key
                    readonly property bool selected: (modelData.key === "alleKassas") === closeout.allRegisters
                    text: (selected ? "\u2713 " : "") + modelData.label
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    padding: 10
                    background: Rectangle {
                        color: parent.selected ? Theme.secondaryContainer : "transparent"
                        border.width: 1
                        border.color: Theme.outline
                    }
                    contentItem: Label {
                        text: parent.text
                        font: parent.font
                        color: parent.selected ? Theme.onSecondaryContainer : Theme.onSurface
                    }
                    onClicked: closeout.chooseScope(modelData.key)
                }
            }
        }
        Flow {
            visible: closeout.allRegisters
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: [{ key: "today", label: "Vandaag" }, { key: "yesterday", label: "Gisteren" },
                        { key: "thisWeek", label: "Deze week" }, { key: "thisMonth", label: "Deze maand" }]
                delegate: Button {
                    required property var modelData
                    objectName: "filiaal-periode-" + modelData.key
                    readonly property bool selected: closeout.filiaalPreset === modelData.key
                    text: (selected ? "\u2713 " : "") + modelData.label
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    padding: 10
                    background: Rectangle {
                        radius: 16
                        color: parent.selected ? Theme.secondaryContainer : "transparent"
                        border.width: 1
                        border.color: parent.selected ? Theme.secondaryContainer : Theme.outline
                    }
                    contentItem: Label {
                        text: parent.text
                        font: parent.font
                        color: parent.selected ? Theme.onSecondaryContainer : Theme.onSurface
                    }
                    onClicked: closeout.chooseFiliaalPreset(modelData.key)
                }
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            UsersFilledButton {
                objectName: "closeout-locatie-print-button"
                visible: closeout.allRegisters
                text: "Overzicht afdrukken"
                busy: closeout.busy
                enabled: closeout.canRunX && !closeout.busy
                onClicked: closeout.printLocationOverview()
            }
            UsersFilledButton {
                objectName: "closeout-x-button"
                visible: !closeout.allRegisters
                outlined: true
                text: "X-rapport afdrukken"
                enabled: closeout.canRunX && !closeout.busy
                onClicked: closeout.runReport(false)
            }
            UsersFilledButton {
                objectName: "closeout-z-button"
                visible: !closeout.allRegisters
                text: "Z-rapport (afsluiten)"
                busy: closeout.busy
                enabled: closeout.canRunZ && !closeout.busy
                onClicked: closeout.runReport(true)
            }
        }

        LocatieZAfsluiting {
            visible: closeout.allRegisters
            Layout.fillWidth: true
            model: closeout
        }

        // Wide: figures left, the two journals right, each half of the column. Narrow: one scrolling
        // column with fixed list heights. Only one of the two exists at a time.
        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.wide ? wideLayout : narrowLayout
        }
    }

    Component {
        id: wideLayout
        RowLayout {
            objectName: "closeout-wide-layout"
            spacing: 16
            Flickable {
                Layout.fillHeight: true
                Layout.preferredWidth: 3
                Layout.fillWidth: true
                contentWidth: width
                contentHeight: wideFigures.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                CloseoutOpenPeriod {
                    id: wideFigures
                    width: parent.width
                    model: closeout
                }
            }
            ColumnLayout {
                Layout.fillHeight: true
                Layout.preferredWidth: 2
                Layout.fillWidth: true
                spacing: 12
                ReportingPrintJournalPanel {
                    objectName: "closeout-report-journal"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredHeight: 1
                    fillHeight: true
                    kind: "report"
                    page: closeout
                }
                ReportingPrintJournalPanel {
                    objectName: "closeout-failed-journal"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredHeight: 1
                    fillHeight: true
                    kind: "failed"
                    page: closeout
                }
            }
        }
    }

    Component {
        id: narrowLayout
        Flickable {
            id: narrowFlick
            objectName: "closeout-narrow-layout"
            ScrollBar.vertical: ScrollBar {
                id: narrowBar
                policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
            contentWidth: width
            contentHeight: narrowColumn.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: narrowColumn
                // Clear of the scroll bar, so no amount at the right edge runs under it.
                width: narrowFlick.width - narrowBar.width - 4
                spacing: 12
                CloseoutOpenPeriod {
                    width: parent.width
                    model: closeout
                }
                ReportingPrintJournalPanel {
                    width: parent.width
                    fillHeight: false
                    listHeight: 360
                    kind: "report"
                    page: closeout
                }
                ReportingPrintJournalPanel {
                    width: parent.width
                    fillHeight: false
                    listHeight: 280
                    kind: "failed"
                    page: closeout
                }
            }
        }
    }

    CloseoutCashCountDialog {
        id: cashDialog
        cashCount: closeout.cashCount
        onConfirmed: closeout.confirmCashCount()
        onSkipped: closeout.skipCashCount()
    }
}
