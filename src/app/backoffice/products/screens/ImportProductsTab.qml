import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Backoffice

// The tab "Import": a CSV file in four steps (choose, link the columns, check, import) and the outcome.
// Everything it shows comes from ImportProductsTabModel.
Item {
    id: root
    objectName: "import-products-tab"
    property VenquilBackofficeContext context: null
    readonly property alias model: tab

    ImportProductsTabModel {
        id: tab
        context: root.context
    }

    FileDialog {
        id: fileDialog
        objectName: "import-file-dialog"
        title: "Kies een CSV-bestand"
        fileMode: FileDialog.OpenFile
        nameFilters: ["CSV-bestanden (*.csv)"]
        onAccepted: tab.chooser.answer(selectedFile.toString())
        onRejected: tab.chooser.answer("")
        Component.onCompleted: tab.chooser.dialog = fileDialog
    }
    Connections {
        target: tab.chooser
        function onRequested() {
            // Opens in the folder of the last chosen file.
            if (tab.chooser.folder.toString() !== "")
                fileDialog.currentFolder = tab.chooser.folder
            fileDialog.open()
        }
    }

    Flickable {
        id: flick
        objectName: "import-scroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            width: Math.min(1000, flick.width - 32)
            x: (flick.width - width) / 2
            y: 16
            spacing: 12

            Label {
                objectName: "import-title"
                text: tab.title
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Label {
                Layout.fillWidth: true
                text: tab.hint
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.mutedText
            }
            Label {
                objectName: "import-error"
                Layout.fillWidth: true
                visible: tab.error !== ""
                text: tab.error
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.danger
            }
            BusyIndicator {
                objectName: "import-working"
                visible: tab.working
                running: tab.working
            }

            // Step 1.
            ArticleButton {
                objectName: "import-choose-file"
                visible: tab.step === 1
                enabled: !tab.working
                text: "\u2191  Bestand kiezen (CSV)"
                onClicked: tab.chooseFile()
            }

            // Step 2.
            ColumnLayout {
                objectName: "import-step-2"
                visible: tab.step === 2
                Layout.fillWidth: true
                spacing: 10
                Label {
                    objectName: "import-file-line"
                    Layout.fillWidth: true
                    text: tab.fileLine
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    text: "Koppel elke kolom uit het bestand aan het juiste veld. Velden met * zijn verplicht."
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.mutedText
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: column.width >= 560 ? 2 : 1
                    columnSpacing: 16
                    rowSpacing: 6
                    Repeater {
                        model: tab.fields
                        delegate: ArticleChoice {
                            required property var modelData
                            objectName: "import-mapping-" + modelData.key
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: modelData.label
                            choices: modelData.choices
                            currentIndex: modelData.currentIndex
                            onPicked: value => tab.setMapping(modelData.key, value)
                        }
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    ArticleButton {
                        objectName: "import-other-file"
                        outlined: true
                        text: "Ander bestand"
                        onClicked: tab.restart()
                    }
                    ArticleButton {
                        objectName: "import-next-check"
                        text: "Volgende: controleren"
                        enabled: tab.canCheck
                        onClicked: tab.check()
                    }
                }
            }

            // Step 3.
            ColumnLayout {
                objectName: "import-step-3"
                visible: tab.step === 3
                Layout.fillWidth: true
                spacing: 10
                Flow {
                    Layout.fillWidth: true
                    spacing: 20
                    Repeater {
                        model: tab.counts
                        delegate: Row {
                            required property var modelData
                            required property int index
                            spacing: 0
                            Label {
                                text: modelData.label
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                color: Theme.onSurface
                            }
                            Label {
                                objectName: "import-count-" + modelData.key
                                text: modelData.count
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                font.weight: index === 0 ? Font.Bold : Font.Normal
                                color: Theme.onSurface
                            }
                        }
                    }
                }
                ColumnLayout {
                    visible: tab.showOverwrite
                    Layout.fillWidth: true
                    spacing: 2
                    CheckBox {
                        objectName: "import-overwrite"
                        text: "Bestaande artikelen overschrijven"
                        checked: tab.overwrite
                        enabled: !tab.busy
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        onToggled: tab.overwrite = checked
                    }
                    Label {
                        objectName: "import-overwrite-explanation"
                        Layout.fillWidth: true
                        text: tab.overwriteExplanation
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeCaption
                        color: Theme.mutedText
                    }
                }

                // The check table: a fixed header and the rows scrolling within 420.
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: tableHeader.height + Math.min(420, rowsView.contentHeight) + 2
                    radius: 8
                    color: Theme.surface
                    border.color: Theme.outlineVariant
                    clip: true

                    Row {
                        id: tableHeader
                        x: 1
                        y: 1
                        width: parent.width - 2
                        height: 36
                        Repeater {
                            model: [{label: "Rij", flex: 0.7}, {label: "Naam", flex: 3}, {label: "Omzetgroep", flex: 2},
                                    {label: "BTW", flex: 1.2}, {label: "Prijs", flex: 1.2}, {label: "Status", flex: 3.4}]
                            delegate: Label {
                                required property var modelData
                                width: tableHeader.width * modelData.flex / 11.5
                                height: tableHeader.height
                                leftPadding: 8
                                verticalAlignment: Text.AlignVCenter
                                text: modelData.label
                                // A heading narrower than its word is set smaller, never cut.
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 9
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                                font.weight: Font.DemiBold
                                color: Theme.mutedText
                            }
                        }
                    }
                    ListView {
                        id: rowsView
                        objectName: "import-check-table"
                        x: 1
                        anchors.top: tableHeader.bottom
                        width: parent.width - 2
                        height: Math.min(420, contentHeight)
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: tab.rows
                        ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                        delegate: Rectangle {
                            id: line
                            required property int index
                            required property string rij
                            required property string naam
                            required property string omzetgroep
                            required property string btw
                            required property string prijs
                            required property string status
                            required property string tone
                            objectName: "import-row-" + rij
                            width: rowsView.width
                            // Every cell wraps (a narrow window leaves little room); the tallest sets the height.
                            height: Math.max(34, cells.implicitHeight + 10)
                            color: index % 2 === 0 ? "transparent" : Theme.surfaceContainerLow
                            Row {
                                id: cells
                                width: parent.width
                                anchors.verticalCenter: parent.verticalCenter
                                Repeater {
                                    model: [{text: line.rij, flex: 0.7}, {text: line.naam, flex: 3},
                                            {text: line.omzetgroep, flex: 2}, {text: line.btw, flex: 1.2},
                                            {text: line.prijs, flex: 1.2}]
                                    delegate: Label {
                                        required property var modelData
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: line.width * modelData.flex / 11.5
                                        leftPadding: 8
                                        text: modelData.text
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 4
                                        elide: Text.ElideRight
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontSizeCaption
                                        color: Theme.onSurface
                                    }
                                }
                                Label {
                                    id: statusLabel
                                    objectName: "import-row-status-" + line.rij
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: line.width * 3.4 / 11.5
                                    leftPadding: 8
                                    rightPadding: 4
                                    text: line.status
                                    wrapMode: Text.Wrap
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeCaption
                                    color: line.tone === "error" ? Theme.danger
                                         : line.tone === "amber" ? "#FF8F00" : Theme.onSurface
                                }
                            }
                        }
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    ArticleButton {
                        objectName: "import-restart"
                        outlined: true
                        enabled: !tab.busy
                        text: "Opnieuw beginnen"
                        onClicked: tab.restart()
                    }
                    ArticleButton {
                        id: importButton
                        objectName: "import-run"
                        enabled: tab.importEnabled
                        text: tab.busy ? "" : tab.importLabel
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 28
                            height: 28
                            visible: tab.busy
                            running: tab.busy
                        }
                        onClicked: tab.importRows()
                    }
                    // How far a running import is; it advances after each batch of rows.
                    Column {
                        objectName: "import-progress"
                        visible: tab.busy
                        width: 320
                        spacing: 6
                        Label {
                            objectName: "import-progress-text"
                            width: parent.width
                            text: tab.progressText
                            wrapMode: Text.Wrap
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            color: Theme.onSurface
                        }
                        ProgressBar {
                            objectName: "import-progress-bar"
                            width: parent.width
                            from: 0
                            to: 1
                            value: tab.progressValue
                        }
                    }
                }
            }

            // Step 4.
            ColumnLayout {
                objectName: "import-step-4"
                visible: tab.step === 4
                Layout.fillWidth: true
                spacing: 8
                VenquilAdminEmptyState {
                    objectName: "import-nothing"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 180
                    visible: tab.resultEmpty
                    title: "Niets geïmporteerd"
                    message: "Er waren geen rijen om te importeren."
                }
                Label {
                    objectName: "import-result"
                    Layout.fillWidth: true
                    visible: !tab.resultEmpty
                    text: tab.resultLine
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeSubtitle
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                }
                Label {
                    objectName: "import-failure-header"
                    visible: tab.failureHeader !== ""
                    text: tab.failureHeader
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.danger
                }
                Repeater {
                    model: tab.failureLines
                    delegate: Label {
                        required property string modelData
                        required property int index
                        objectName: "import-failure-" + index
                        Layout.fillWidth: true
                        text: modelData
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeCaption
                        color: Theme.danger
                    }
                }
                ArticleButton {
                    objectName: "import-again"
                    text: "Nog een bestand importeren"
                    onClicked: tab.restart()
                }
            }
        }
    }
}
