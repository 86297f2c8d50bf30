import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Venquil.Theme
import Venquil.Boot
import Venquil.Sales

// The register's root view: loading, the failure screen, the first-start form or the shell page, as the
// bootstrap says. A failure text wins over the phase.
Item {
    id: root
    objectName: "boot-view"
    required property VenquilBootstrap bootstrap
    // The sales page's "Afsluiten": the window closes and the process ends with exit code 0. Tests switch
    // the ending off and watch exitRequested.
    property bool endProcessOnExit: true
    signal exitRequested()

    onExitRequested: {
        if (!root.endProcessOnExit)
            return
        if (root.Window.window)
            root.Window.window.close()
        Qt.exit(0)
    }

    implicitWidth: 1280
    implicitHeight: 720

    Binding {
        target: Theme
        property: "dark"
        value: root.bootstrap.darkTheme
    }

    // Carries the one font to every control below it.
    Page {
        anchors.fill: parent
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        background: Rectangle {
            color: Theme.background
        }

        Loader {
            id: pageLoader
            anchors.fill: parent
            sourceComponent: root.bootstrap.failureText.length > 0 ? failureComponent
                                                                   : root.bootstrap.phase === "onboarding" ? onboardingComponent
                                                                   : root.bootstrap.phase === "shell" && root.bootstrap.salesSession ? salesComponent
                                                                   : root.bootstrap.phase === "shell" && root.bootstrap.shellPage ? shellComponent
                                                                   : loadingComponent
        }
    }

    Component {
        id: loadingComponent
        BootLoadingPage {}
    }
    Component {
        id: failureComponent
        BootFailurePage {
            message: root.bootstrap.failureMessage
            failureText: root.bootstrap.failureText
        }
    }
    Component {
        id: onboardingComponent
        OnboardingPage {
            viewModel: root.bootstrap.onboarding
        }
    }
    // The sales page is loaded by its address, so a fault in it cannot take the loading, failure and
    // first-start screens with it.
    Component {
        id: salesComponent
        Loader {
            id: salesLoader
            PosShellPageState {
                id: salesPageState
                session: root.bootstrap.salesSession
                onExitRequested: root.exitRequested()
            }
            Component.onCompleted: salesLoader.setSource("qrc:/qt/qml/Venquil/Sales/PosShellPage.qml",
                                                         {"page": salesPageState})
        }
    }
    Component {
        id: shellComponent
        ShellPlaceholderPage {
            viewModel: root.bootstrap.shellPage
        }
    }
}
