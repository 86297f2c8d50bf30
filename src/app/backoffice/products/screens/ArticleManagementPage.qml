import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Backoffice

// The back-office page "Artikel beheer": the tabs the user may see, the toolbar of the active tab and its
// body, the error text in place of the body, the master-data notice above it. Everything it shows comes
// from ArticleManagementPageModel.
Item {
    id: root
    objectName: "article-management-page"
    property VenquilBackofficeContext context: null
    // The tab the opener asks for, by key.
    property string initialTab: "artikelen"
    readonly property alias pageModel: page

    ArticleManagementPageModel {
        id: page
        context: root.context
        dialogHost: root
        initialTab: root.initialTab
    }

    BusyIndicator {
        objectName: "article-management-loading"
        anchors.centerIn: parent
        visible: page.loading
        running: page.loading
    }

    VenquilAdminPage {
        anchors.fill: parent
        visible: !page.loading
        title: "Artikel beheer"
        titleKey: "article-management-page-title"
        tabs: Component {
            VenquilAdminTabs {
                objectName: "article-management-tabs"
                items: page.tabs
                selected: page.activeTab
                onTabSelected: value => page.selectTab(value)
            }
        }
        toolbar: page.tabs.length > 0 && page.toolbarShown ? toolbarComponent : null
        body: page.tabs.length > 0 ? bodyComponent : null
    }

    Component {
        id: toolbarComponent
        VenquilAdminToolbar {
            primaryLabel: page.primaryLabel
            primaryEnabled: page.primaryEnabled
            searchQuery: page.searchQuery
            activeFilter: page.activeFilter
            onPrimary: page.primary()
            onSearchChanged: text => page.setSearch(text)
            onActiveFilterChosen: value => page.setFilter(value)
        }
    }

    Component {
        id: bodyComponent
        MasterdataReplicaBanner {
            context: root.context
            Loader {
                anchors.fill: parent
                anchors.topMargin: root.context && root.context.masterdataReplica ? 10 : 0
                sourceComponent: page.errorMessage !== "" ? errorBody
                               : page.bodyKind === "table" ? tableBody
                               : page.bodyKind === "prompts" ? promptsBody
                               : page.bodyKind === "priceLevels" ? priceLevelsBody
                               : page.bodyKind === "screenLinks" ? screenLinksBody
                               : page.bodyKind === "printCategories" ? printCategoriesBody
                               : page.bodyKind === "kiosk" ? kioskBody
                               : page.bodyKind === "import" ? importBody
                               : page.bodyKind === "tables" ? tablesBody : null
            }
        }
    }

    Component {
        id: errorBody
        Item {
            Label {
                objectName: "article-management-error"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.errorMessage
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.danger
            }
        }
    }

    Component {
        id: tableBody
        Item {
            VenquilAdminEmptyState {
                anchors.fill: parent
                visible: page.tableRows.length === 0
                title: page.emptyTitle
                message: page.emptyMessage
            }
            VenquilAdminTable {
                objectName: "article-management-table"
                anchors.fill: parent
                visible: page.tableRows.length > 0
                columns: page.tableColumns
                rows: page.tableRows.map(row => Object.assign({onTap: () => page.openRow(row.id)}, row))
            }
        }
    }

    Component {
        id: promptsBody
        ArticlePromptOptionsTab {
            pageModel: page
        }
    }

    Component {
        id: screenLinksBody
        ScreenLinksTab {
            context: root.context
            pageModel: page
        }
    }

    Component {
        id: priceLevelsBody
        ArticlePriceLevelsTab {
            context: root.context
        }
    }

    Component {
        id: printCategoriesBody
        PrintCategoriesTab {
            context: root.context
            createTrigger: page.printCategoriesCreateTrigger
        }
    }

    Component {
        id: kioskBody
        KioskScreenTab {
            context: root.context
            pageModel: page
        }
    }

    Component {
        id: importBody
        ImportProductsTab {
            context: root.context
        }
    }

    Component {
        id: tablesBody
        TablesManagementTab {
            context: root.context
            createTrigger: page.tablesCreateTrigger
        }
    }
}
