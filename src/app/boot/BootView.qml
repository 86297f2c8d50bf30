import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Boot

// The register's root view: loading, the failure screen, the first-start form or the shell page, as the
// bootstrap says. A failure text wins over the phase.
Item {
    id: root
    objectName: "boot-view"
    required property VenquilBootstrap bootstrap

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
    Component {
        id: shellComponent
        ShellPlaceholderPage {
            viewModel: root.bootstrap.shellPage
        }
    }
}
