import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Window
import Venquil.Kds
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales
import Venquil.Support

// The sales page: on a kitchen display device the kitchen screen alone; otherwise the top bar, the body
// (the LAN banner above the stack of the main content and its layers), the compact bottom bar, the side
// drawer, the coupling dialogs and the floating notice. What is present comes from PosPageFrame.
Item {
    id: root
    objectName: "pos-shell-page"
    required property PosShellPageState page

    readonly property alias frameModel: shell
    // The bottom safe inset of the screen (none on a register's screen).
    property real safeInset: 0

    PosPageFrame {
        id: shell
        page: root.page
        screenWidth: root.Window.window ? root.Window.window.width : root.width
        devicePixelRatio: Screen.devicePixelRatio
    }

    // The start-up work runs once, after the window's first shell.
    property bool firstFrameSeen: false
    Connections {
        target: root.Window.window
        enabled: !root.firstFrameSeen
        function onFrameSwapped() {
            if (root.firstFrameSeen)
                return
            root.firstFrameSeen = true
            Qt.callLater(root.page.onFirstFrame)
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: shell.isKds ? kdsPage : framePage
    }

    Component {
        id: kdsPage
        KdsShellPage {
            session: root.page.session
        }
    }

    Component {
        id: framePage
        Item {
            id: pageFrame
            objectName: "pos-page-frame"

            // While the screensaver is shown, a press, a wheel turn or a pinch anywhere on the page (the top
            // bar and the bars beside the body too) only closes it: nothing under it acts on it.
            MouseArea {
                objectName: "screensaver-dismiss-layer"
                anchors.fill: parent
                z: 100
                visible: shell.screensaverShown
                onPressed: shell.pointerActivity()
                onWheel: shell.pointerActivity()
                PinchHandler {
                    target: null
                    onActiveChanged: if (active) shell.pointerActivity()
                }
            }

            // Escape closes the drawer or the sheet on top.
            PosPageEscapeKey {
                item: pageFrame
                page: root.page
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                PosTopBar {
                    id: topBar
                    visible: !shell.isKiosk
                    Layout.fillWidth: true
                    Layout.preferredHeight: shell.isKiosk ? 0 : shell.topBarHeight
                    page: root.page
                }

                // The LAN status banner; left out while the satellite checklist is there.
                Rectangle {
                    objectName: "hub-network-status-banner"
                    visible: shell.bannerShown
                    Layout.fillWidth: true
                    Layout.preferredHeight: visible ? bannerRow.implicitHeight + 16 : 0
                    color: shell.bannerBackground
                    RowLayout {
                        id: bannerRow
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 8
                        spacing: 10
                        BusyIndicator {
                            visible: shell.bannerShowsSpinner
                            running: visible
                            Layout.preferredWidth: 20
                            Layout.preferredHeight: 20
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "hub-network-status-banner-text"
                                Layout.fillWidth: true
                                text: shell.bannerLabel.length > 0
                                      ? "<b>" + shell.bannerLabel + "</b> " + shell.bannerText : shell.bannerText
                                textFormat: Text.StyledText
                                color: shell.bannerForeground
                                font.pixelSize: 13
                                wrapMode: Text.WordWrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            Repeater {
                                model: shell.bannerHints
                                Label {
                                    required property string modelData
                                    Layout.fillWidth: true
                                    text: modelData
                                    color: shell.bannerForeground
                                    opacity: 0.7
                                    font.pixelSize: 12
                                    wrapMode: Text.WordWrap
                                }
                            }
                        }
                        Button {
                            objectName: "hub-network-status-banner-button"
                            visible: shell.bannerButtonText.length > 0
                            flat: true
                            text: shell.bannerButtonText
                            onClicked: shell.bannerButtonTapped()
                        }
                    }
                }

                // The body: the main content and its layers.
                Item {
                    id: body
                    objectName: "pos-shell-body"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true

                    // Main content.
                    BusyIndicator {
                        objectName: "pos-shell-loading"
                        anchors.centerIn: parent
                        visible: shell.isLoading
                        running: visible
                    }
                    Item {
                        id: mainContent
                        objectName: "pos-shell-main-content"
                        anchors.fill: parent
                        visible: !shell.isLoading

                        // The layout mode follows the body's own size.
                        function syncLayout() {
                            if (width > 0 && height > 0)
                                root.page._syncLayoutMode(PosLayout.resolve(width, height))
                        }
                        onWidthChanged: Qt.callLater(syncLayout)
                        onHeightChanged: Qt.callLater(syncLayout)
                        Component.onCompleted: Qt.callLater(syncLayout)

                        Loader {
                            anchors.fill: parent
                            active: !shell.isLoading
                            // A kiosk shows its ordering page on the till; staff reach the back office
                            // through the drawer as on any register.
                            sourceComponent: !shell.salesTarget ? backofficeContent
                                             : shell.isKiosk ? kioskContent : salesContent
                        }
                    }

                    // Sign-in gate: takes no pointer input while an operator is present.
                    PosLoginGateOverlay {
                        anchors.fill: parent
                        viewModel: shell.loginGate
                        enabled: !shell.operatorPresent
                        onExitRequested: shell.loginGateExit()
                    }

                    // Search results under the top bar.
                    PosSearchResultsDropdown {
                        visible: shell.searchResultsVisible
                        x: shell.searchDropdownLeft
                        y: 0
                        dropdownWidth: shell.dropdownWidth
                        page: root.page
                    }

                    // User menu: a tap outside closes it without any other effect.
                    MouseArea {
                        objectName: "user-menu-dismiss-layer"
                        anchors.fill: parent
                        visible: root.page.userMenuOpen
                        onClicked: shell.closeUserMenu()
                    }
                    PosUserMenuOverlay {
                        visible: root.page.userMenuOpen
                        x: shell.userMenuLeft
                        y: 4
                        viewModel: shell.userMenu
                    }

                    Loader {
                        anchors.fill: parent
                        active: root.page.toonSatellietChecklist
                        sourceComponent: SatelliteStartupChecklistOverlay {
                            providers: shell.networkProviders
                            onStart: root.page._closeSatellietChecklist()
                            onContinueWithExistingData: root.page._closeSatellietChecklist()
                            onRetry: root.page._retrySatellietChecklist()
                        }
                    }

                    Loader {
                        anchors.fill: parent
                        active: shell.screensaverShown
                        sourceComponent: KioskScreensaverOverlay {
                            configJson: root.page.screensaverConfigJson
                            hintText: shell.screensaverHint
                            onDismiss: root.page._dismissScreensaver()
                        }
                    }

                    ProgressBar {
                        objectName: "command-loading"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        height: 4
                        visible: shell.commandLoadingVisible
                        indeterminate: true
                        padding: 0
                        background: Rectangle {
                            implicitHeight: 4
                            color: Theme.primaryContainer
                        }
                    }

                    // While the screensaver applies, every press anywhere on the body counts as activity;
                    // the press still reaches the items below.
                    Item {
                        anchors.fill: parent
                        z: 50
                        PointHandler {
                            enabled: shell.screensaverApplies
                            onActiveChanged: if (active) shell.pointerActivity()
                        }
                    }
                }

                // The compact bottom bar.
                Rectangle {
                    objectName: "compact-bottom-bar"
                    visible: shell.showsBottomBar
                    Layout.fillWidth: true
                    Layout.preferredHeight: visible ? shell.bottomBarHeight + root.safeInset : 0
                    color: Theme.surface
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        height: 1
                        color: Theme.divider
                    }
                    RowLayout {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        height: shell.bottomBarHeight
                        spacing: shell.bottomBarSpacing
                        PosCompactBalkKnop {
                            objectName: "bottom-journal-button"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignVCenter
                            label: "Journaal"
                            glyph: shell.journalIcon
                            enabled: shell.journalEnabled
                            onTapped: shell.journalTapped()
                        }
                        PosCompactBalkKnop {
                            objectName: "bottom-tables-button"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignVCenter
                            label: "Tafels"
                            glyph: shell.tablesIcon
                            enabled: shell.tablesEnabled
                            onTapped: shell.tablesTapped()
                        }
                        PosCompactBalkKnop {
                            objectName: "bottom-actions-button"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignVCenter
                            label: "Acties"
                            glyph: shell.actionsIcon
                            enabled: shell.actionsEnabled
                            onTapped: shell.actionsTapped()
                        }
                        PosCompactBalkKnop {
                            objectName: "bottom-checkout-button"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignVCenter
                            label: "Afrekenen"
                            glyph: shell.checkoutIcon
                            primary: true
                            enabled: shell.checkoutEnabled
                            onTapped: shell.checkoutTapped()
                        }
                    }
                }
            }

            // The side drawer over the whole page; closing it locks the support tools again.
            VenquilAppDrawer {
                anchors.fill: parent
                page: root.page
            }
            // What the drawer's maintenance tools show over the page.
            DrawerMaintenanceLayer {
                anchors.fill: parent
                page: root.page
            }

            // The sheets, dialogs and overlays the page opens, each area in its own layer.
            PosTablesLayer {
                anchors.fill: parent
                page: root.page
            }
            PosTableChoiceLayer {
                anchors.fill: parent
                page: root.page
            }
            PosCustomisationLayer {
                anchors.fill: parent
                page: root.page
            }
            PosCheckoutLayer {
                anchors.fill: parent
                page: root.page
            }
            PosCheckoutPartsLayer {
                anchors.fill: parent
                page: root.page
            }
            PosKioskLayer {
                anchors.fill: parent
                page: root.page
            }
            PosDialogsLayer {
                anchors.fill: parent
                page: root.page
            }
            // Once per release, 4 s after the page opened: the start-up update prompt.
            StartupUpdatePromptView {
                context: root.page ? root.page.backoffice : null
            }
            PosParkedGiftCardLayer {
                anchors.fill: parent
                page: root.page
            }
            PosCashJournalLayer {
                anchors.fill: parent
                page: root.page
            }
            PosRetourCustomerLayer {
                anchors.fill: parent
                page: root.page
            }
            PosOnlineOrdersLayer {
                anchors.fill: parent
                page: root.page
            }

            // Over everything: the coupling dialogs, the exit question and the floating notice.
            PosCouplingDialogs {
                anchors.fill: parent
                page: root.page
            }
            PosExitDialog {
                page: root.page
                frame: shell
            }
            PosPageNotice {
                page: root.page
                frame: shell
                safeInset: root.safeInset
            }
        }
    }

    Component {
        id: salesContent
        PosSalesLayout {
            page: root.page
        }
    }
    Component {
        id: kioskContent
        PosKioskPage {
            page: root.page
            frame: shell
        }
    }
    Component {
        id: backofficeContent
        RowLayout {
            spacing: 0
            PosBackofficeRail {
                Layout.fillHeight: true
                page: root.page
                bodyWidth: parent ? parent.width : 0
            }
            PosBackofficePage {
                Layout.fillWidth: true
                Layout.fillHeight: true
                page: root.page
            }
        }
    }

}
