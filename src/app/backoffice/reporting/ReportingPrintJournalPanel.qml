import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Backoffice

// A print journal of this device as a flat card: title with refresh, subtitle, and one entry card per row
// with its reprint. `kind` "report" shows the report prints, "failed" the failed prints of every kind.
Rectangle {
    id: panel
    property KassaAfsluitingPageModel page: null
    property string kind: "report"
    property bool fillHeight: true
    property real listHeight: 360
    readonly property bool isReport: kind === "report"
    readonly property var journal: page ? (isReport ? page.reportJournal : page.failedJournal)
                                        : ({ loading: false, error: "", rows: [] })
    readonly property string title: isReport ? "Rapport printjournaal" : "Printfouten (alle bonnen)"
    readonly property string subtitle: isReport
        ? "Thermische X-, Z- en POS-rapporten op dit apparaat. Herprint gebruikt de opgeslagen bon — geen herberekening."
        : "Mislukte prints van dit apparaat — bonnen, keukenbonnen en rapporten. Controleer de printer/verbinding en probeer opnieuw."
    readonly property string emptyMessage: isReport
        ? "Nog geen rapportprints. Na een X- of Z-rapport verschijnt de printregel hier."
        : "Geen mislukte prints op dit apparaat."

    radius: Theme.radius
    color: Theme.surfaceContainerHighest
    implicitHeight: header.implicitHeight + 24 + (fillHeight ? 120 : listHeight)

    function refresh() {
        if (!page)
            return
        if (isReport)
            page.refreshReportJournal()
        else
            page.refreshFailedJournal()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 6

        ColumnLayout {
            id: header
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: panel.title
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
                ToolButton {
                    objectName: panel.isReport ? "reporting-print-journal-refresh"
                                               : "reporting-failed-journal-refresh"
                    text: Theme.iconRefresh
                    font.pixelSize: Theme.fontSizeTitle
                    ToolTip.visible: hovered
                    ToolTip.text: "Verversen"
                    onClicked: panel.refresh()
                }
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: panel.subtitle
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.mutedText
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: panel.fillHeight
            Layout.preferredHeight: panel.fillHeight ? -1 : panel.listHeight

            BusyIndicator {
                anchors.centerIn: parent
                visible: panel.journal.loading
                running: visible
            }
            Label {
                objectName: panel.isReport ? "reporting-print-journal-error" : "reporting-failed-journal-error"
                anchors.centerIn: parent
                width: parent.width
                visible: !panel.journal.loading && panel.journal.error.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: panel.journal.error
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.error
            }
            Label {
                objectName: panel.isReport ? "reporting-print-journal-empty" : "reporting-failed-journal-empty"
                anchors.centerIn: parent
                width: parent.width
                visible: !panel.journal.loading && panel.journal.error.length === 0
                         && panel.journal.rows.length === 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: panel.emptyMessage
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.mutedText
            }
            ListView {
                anchors.fill: parent
                visible: !panel.journal.loading && panel.journal.error.length === 0
                clip: true
                spacing: 10
                boundsBehavior: Flickable.StopAtBounds
                model: panel.journal.rows
                ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    readonly property bool busy: panel.page && panel.page.reprintingDocumentId === modelData.documentId
                    width: ListView.view.width
                    implicitHeight: cardColumn.implicitHeight + 16
                    radius: Theme.radius
                    color: Theme.surface
                    ColumnLayout {
                        id: cardColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 8
                        spacing: 6
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            Rectangle {
                                width: kindLabel.implicitWidth + 16
                                height: 24
                                radius: 12
                                color: Theme.surfaceContainerHigh
                                Label {
                                    id: kindLabel
                                    anchors.centerIn: parent
                                    text: card.modelData.kindLabel
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeCaption
                                    font.weight: Font.Bold
                                    color: Theme.onSurface
                                }
                            }
                            Rectangle {
                                readonly property string tone: card.modelData.statusTone
                                width: statusLabel.implicitWidth + 16
                                height: 24
                                radius: 12
                                color: tone === "printed" ? Theme.primaryContainer
                                     : tone === "failed" ? Theme.errorContainer
                                     : tone === "waiting" ? Theme.secondaryContainer : Theme.surfaceContainer
                                Label {
                                    id: statusLabel
                                    objectName: "reporting-status-" + card.modelData.documentId
                                    anchors.centerIn: parent
                                    text: card.modelData.statusLabel
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeCaption
                                    color: parent.tone === "printed" ? Theme.onPrimaryContainer
                                         : parent.tone === "failed" ? Theme.onErrorContainer
                                         : parent.tone === "waiting" ? Theme.onSecondaryContainer : Theme.onSurface
                                }
                            }
                            Label {
                                height: 24
                                verticalAlignment: Text.AlignVCenter
                                text: card.modelData.created
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                                color: Theme.onSurface
                            }
                            Label {
                                height: 24
                                verticalAlignment: Text.AlignVCenter
                                text: card.modelData.attempts
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                                color: Theme.mutedText
                            }
                        }
                        Label {
                            objectName: "reporting-error-" + card.modelData.documentId
                            Layout.fillWidth: true
                            visible: card.modelData.friendlyError.length > 0
                            wrapMode: Text.WordWrap
                            text: card.modelData.friendlyError
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                            color: card.modelData.failed ? Theme.onErrorContainer : Theme.mutedText
                        }
                        UsersFilledButton {
                            objectName: "reporting-reprint-" + card.modelData.documentId
                            Layout.alignment: Qt.AlignRight
                            fill: Theme.secondary
                            text: "Opnieuw printen"
                            busy: card.busy
                            enabled: !card.busy
                            onClicked: panel.page.reprint(card.modelData.documentId)
                        }
                    }
                }
            }
        }
    }
}
