import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Backoffice

// The back-office page "Rapportage": this device's sales figures for a chosen period, as tiles and tables.
// Rules, texts and measures live in ReportingPageModel.
Rectangle {
    id: root
    objectName: "reporting-page"
    property VenquilBackofficeContext context: null
    property alias model: reporting
    color: Theme.surface

    ReportingPageModel {
        id: reporting
        context: root.context
    }

    Flickable {
        id: scroll
        objectName: "reporting-scroll"
        ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
        anchors.fill: parent
        anchors.margins: 16
        contentWidth: width
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: scroll.width
            spacing: 12

            Label {
                objectName: "reporting-page-title"
                text: "Rapportage"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeHeadline
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Label {
                objectName: "reporting-intro"
                width: parent.width
                wrapMode: Text.WordWrap
                text: reporting.introText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.mutedText
            }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: reporting.chips
                    delegate: Button {
                        required property var modelData
                        objectName: "reporting-chip-" + modelData.key
                        readonly property bool selected: reporting.preset === modelData.key
                        checkable: false
                        text: modelData.label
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
                            text: (parent.selected ? "✓ " : "") + parent.text
                            font: parent.font
                            color: parent.selected ? Theme.onSecondaryContainer : Theme.onSurface
                        }
                        onClicked: {
                            if (selected)
                                return
                            if (modelData.key === "custom")
                                rangeDialog.openFor(reporting.today)
                            else
                                reporting.choosePreset(modelData.key)
                        }
                    }
                }
            }
            Label {
                objectName: "reporting-period-boundary-label"
                visible: text.length > 0
                text: reporting.boundaryText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
                font.weight: reporting.boundaryShifted ? Font.DemiBold : Font.Normal
                color: reporting.boundaryShifted ? Theme.primary : Theme.mutedText
            }

            BusyIndicator {
                objectName: "reporting-loading"
                visible: reporting.loading
                running: visible
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Label {
                objectName: "reporting-error"
                visible: !reporting.loading && reporting.errorText.length > 0
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: reporting.errorText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.error
            }

            Column {
                id: body
                objectName: "reporting-body"
                visible: !reporting.loading && reporting.errorText.length === 0
                width: parent.width
                spacing: 12

                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: reporting.tiles
                        delegate: Rectangle {
                            required property var modelData
                            required property int index
                            objectName: "reporting-tile-" + index
                            width: reporting.tileWidth(body.width)
                            height: 72
                            radius: Theme.radius
                            color: Theme.surfaceContainerHighest
                            Column {
                                anchors.fill: parent
                                anchors.margins: 10
                                spacing: 4
                                Label {
                                    width: parent.width
                                    elide: Text.ElideRight
                                    text: modelData.label
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeCaption
                                    color: Theme.mutedText
                                }
                                Label {
                                    width: parent.width
                                    elide: Text.ElideRight
                                    text: modelData.value
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeTitle
                                    font.weight: Font.Bold
                                    color: Theme.onSurface
                                }
                            }
                        }
                    }
                }

                Repeater {
                    model: reporting.sections
                    delegate: Column {
                        required property var modelData
                        objectName: "reporting-section-" + modelData.key
                        width: body.width
                        spacing: 6
                        Label {
                            text: modelData.title
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeSubtitle
                            font.weight: Font.DemiBold
                            color: Theme.onSurface
                        }
                        VenquilAdminTable {
                            width: parent.width
                            height: modelData.height
                            columns: modelData.columns
                            rows: modelData.rows
                        }
                    }
                }
            }
        }
    }

    ReportingRangeDialog {
        id: rangeDialog
        firstDate: reporting.firstSelectableDate
        lastDate: reporting.lastSelectableDate
        onRangeChosen: (first, last) => reporting.chooseCustomRange(first, last)
    }
}
