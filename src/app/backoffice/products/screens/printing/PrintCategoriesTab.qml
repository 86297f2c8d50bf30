import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The tab "Printcategorieën": one editable block per print category, in list order. Everything it shows
// and does goes through PrintCategoriesTabModel.
Item {
    id: root
    objectName: "print-categories-tab"
    property VenquilBackofficeContext context: null
    property int createTrigger: 0
    readonly property alias model: tab

    PrintCategoriesTabModel {
        id: tab
        context: root.context
        dialogHost: root
        createTrigger: root.createTrigger
    }

    BusyIndicator {
        objectName: "print-categories-loading"
        anchors.centerIn: parent
        visible: tab.loading
        running: tab.loading
    }
    Label {
        objectName: "print-categories-error"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        visible: !tab.loading && tab.errorText !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: tab.errorText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        color: Theme.danger
    }
    VenquilAdminEmptyState {
        objectName: "print-categories-empty"
        anchors.fill: parent
        visible: !tab.loading && tab.errorText === "" && tab.rows.length === 0
        title: tab.emptyTitle
        message: tab.emptyMessage
    }

    Flickable {
        id: scroller
        objectName: "print-categories-list"
        anchors.fill: parent
        visible: !tab.loading && tab.errorText === "" && tab.rows.length > 0
        clip: true
        contentWidth: width
        contentHeight: list.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        Column {
            id: list
            width: scroller.width
            spacing: 10
            Repeater {
                model: tab.rows
                delegate: Rectangle {
                    id: block
                    required property var modelData
                    readonly property string rowId: modelData.id
                    readonly property bool wide: width >= tab.oneRowMinWidth
                    objectName: "print-category-row-" + rowId
                    width: list.width
                    height: blockColumn.implicitHeight + 24
                    radius: 12
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.outlineVariant

                    ColumnLayout {
                        id: blockColumn
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 8

                        GridLayout {
                            Layout.fillWidth: true
                            columns: block.wide ? 5 : 2
                            columnSpacing: 12
                            rowSpacing: 8
                            Label {
                                objectName: "print-category-number-" + block.rowId
                                text: block.modelData.number
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                font.weight: Font.DemiBold
                                color: Theme.mutedText
                                Layout.alignment: Qt.AlignVCenter
                            }
                            PosTextFormField {
                                objectName: "print-category-name-" + block.rowId
                                Layout.fillWidth: true
                                Layout.minimumWidth: tab.nameMinWidth
                                label: "Naam"
                                controller: PosTextController {
                                    text: block.modelData.name
                                }
                                onChanged: text => tab.setName(block.rowId, text)
                            }
                            ArticleChoice {
                                objectName: "print-category-sort-" + block.rowId
                                Layout.preferredWidth: 200
                                Layout.fillWidth: !block.wide
                                Layout.columnSpan: block.wide ? 1 : 2
                                label: "Sortering"
                                choices: tab.sortChoices
                                currentIndex: block.modelData.sort === "article_number" ? 1 : 0
                                onPicked: value => tab.setSort(block.rowId, value)
                            }
                            ArticleSwitch {
                                objectName: "print-category-werkbon-" + block.rowId
                                Layout.preferredWidth: 150
                                Layout.fillWidth: !block.wide
                                Layout.columnSpan: block.wide ? 1 : 2
                                title: "Werkbon"
                                checked: block.modelData.printEnabled
                                onToggledTo: on => tab.setPrintEnabled(block.rowId, on)
                                HoverHandler {
                                    id: werkbonHover
                                }
                                ToolTip.visible: werkbonHover.hovered
                                ToolTip.text: "Werkbon afdrukken"
                            }
                            RowLayout {
                                Layout.columnSpan: block.wide ? 1 : 2
                                spacing: 6
                                ArticleButton {
                                    objectName: "print-category-up-" + block.rowId
                                    text: "\u2191 Omhoog"
                                    outlined: true
                                    enabled: block.modelData.canUp
                                    onClicked: tab.moveUp(block.modelData.index)
                                }
                                ArticleButton {
                                    objectName: "print-category-down-" + block.rowId
                                    text: "\u2193 Omlaag"
                                    outlined: true
                                    enabled: block.modelData.canDown
                                    onClicked: tab.moveDown(block.modelData.index)
                                }
                                ArticleButton {
                                    objectName: "print-category-delete-" + block.rowId
                                    text: "Verwijderen"
                                    plain: true
                                    fill: Theme.danger
                                    onClicked: tab.remove(block.rowId)
                                }
                            }
                        }
                        PrinterRolePicker {
                            objectName: "print-category-roles-" + block.rowId
                            Layout.fillWidth: true
                            Layout.topMargin: 0
                            visible: tab.perGroep
                            labels: tab.roleLabels
                            chosen: block.modelData.roleKeys
                            onPicked: keys => tab.setRoles(block.rowId, keys)
                        }
                        KdsSchermPicker {
                            objectName: "print-category-screens-" + block.rowId
                            Layout.fillWidth: true
                            Layout.topMargin: 0
                            visible: tab.showScreens
                            labels: tab.screenLabels
                            chosen: block.modelData.screenKeys
                            onPicked: keys => tab.setScreens(block.rowId, keys)
                        }
                        ArticleButton {
                            objectName: "print-category-save-" + block.rowId
                            Layout.alignment: Qt.AlignRight
                            text: "Opslaan"
                            enabled: block.modelData.canSave
                            onClicked: tab.save(block.rowId)
                        }
                    }
                }
            }
        }
    }
}
