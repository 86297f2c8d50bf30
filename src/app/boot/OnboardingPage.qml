import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Boot
import Venquil.Backoffice

// The first-start form: register this device with its business, location and register number, or start as
// a demonstration register, or join a main register as an extra register through the network setup wizard.
// Every text and rule comes from the view model.
Item {
    id: page
    objectName: "onboarding-page"
    required property OnboardingViewModel viewModel

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, form.implicitHeight + 2 * Theme.spacingLarge)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: form
            width: Math.min(Theme.formMaxWidth, page.width - 2 * Theme.spacingLarge)
            anchors.centerIn: parent
            spacing: Theme.spacingSmall

            LogoText {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: Theme.spacingSmall
                fontSize: 40
            }
            Label {
                objectName: "onboarding-titel"
                Layout.fillWidth: true
                text: page.viewModel.title
                color: Theme.onSurface
                font.pixelSize: Theme.fontSizeHeadline
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Label {
                objectName: "onboarding-intro"
                Layout.fillWidth: true
                Layout.bottomMargin: Theme.spacing
                text: page.viewModel.introText
                color: Theme.mutedText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }

            Label {
                Layout.fillWidth: true
                text: page.viewModel.businessNameLabel
                color: Theme.onSurface
                font.weight: Font.DemiBold
            }
            FormTextField {
                objectName: "onboarding-bedrijfsnaam"
                Layout.fillWidth: true
                text: page.viewModel.businessName
                hasError: page.viewModel.businessNameError.length > 0
                enabled: !page.viewModel.busy
                onTextEdited: page.viewModel.businessName = text
                onAccepted: locationField.forceActiveFocus()
            }
            Label {
                objectName: "onboarding-bedrijfsnaam-fout"
                Layout.fillWidth: true
                visible: text.length > 0
                text: page.viewModel.businessNameError
                color: Theme.danger
                font.pixelSize: Theme.fontSizeCaption
                wrapMode: Text.Wrap
            }

            Label {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingSmall
                text: page.viewModel.locationNameLabel
                color: Theme.onSurface
                font.weight: Font.DemiBold
            }
            FormTextField {
                id: locationField
                objectName: "onboarding-locatienaam"
                Layout.fillWidth: true
                text: page.viewModel.locationName
                hasError: page.viewModel.locationNameError.length > 0
                enabled: !page.viewModel.busy
                onTextEdited: page.viewModel.locationName = text
                onAccepted: registerNumberField.forceActiveFocus()
            }
            Label {
                objectName: "onboarding-locatienaam-fout"
                Layout.fillWidth: true
                visible: text.length > 0
                text: page.viewModel.locationNameError
                color: Theme.danger
                font.pixelSize: Theme.fontSizeCaption
                wrapMode: Text.Wrap
            }

            Label {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingSmall
                text: page.viewModel.registerNumberLabel
                color: Theme.onSurface
                font.weight: Font.DemiBold
            }
            FormTextField {
                id: registerNumberField
                objectName: "onboarding-kassanummer"
                Layout.fillWidth: true
                text: page.viewModel.registerNumber
                hasError: page.viewModel.registerNumberError.length > 0
                enabled: !page.viewModel.busy
                inputMethodHints: Qt.ImhDigitsOnly
                onTextEdited: page.viewModel.registerNumber = text
                onAccepted: page.viewModel.registerDevice()
            }
            Label {
                objectName: "onboarding-kassanummer-fout"
                Layout.fillWidth: true
                visible: text.length > 0
                text: page.viewModel.registerNumberError
                color: Theme.danger
                font.pixelSize: Theme.fontSizeCaption
                wrapMode: Text.Wrap
            }

            Rectangle {
                objectName: "onboarding-fout"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingSmall
                visible: page.viewModel.errorText.length > 0
                implicitHeight: errorLabel.implicitHeight + 2 * 12
                radius: Theme.radius
                color: Theme.dangerContainer

                Label {
                    id: errorLabel
                    objectName: "onboarding-fout-tekst"
                    anchors.fill: parent
                    anchors.margins: 12
                    text: page.viewModel.errorText
                    color: Theme.onDangerContainer
                    wrapMode: Text.Wrap
                }
            }

            PrimaryButton {
                objectName: "onboarding-registreren"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing
                text: page.viewModel.registerButtonText
                enabled: !page.viewModel.busy
                onClicked: page.viewModel.registerDevice()
            }

            RowLayout {
                objectName: "onboarding-bezig"
                Layout.alignment: Qt.AlignHCenter
                visible: page.viewModel.busy
                spacing: Theme.spacingSmall

                BusyIndicator {
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    running: page.viewModel.busy
                    palette.dark: Theme.primary
                }
                Label {
                    text: page.viewModel.busyText
                    color: Theme.mutedText
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing
                Layout.bottomMargin: Theme.spacingSmall
                implicitHeight: 1
                color: Theme.divider
            }
            Label {
                objectName: "onboarding-demo-uitleg"
                Layout.fillWidth: true
                text: page.viewModel.demonstrationText
                color: Theme.mutedText
                font.pixelSize: Theme.fontSizeCaption
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            SecondaryButton {
                objectName: "onboarding-demo"
                Layout.fillWidth: true
                text: page.viewModel.demonstrationButtonText
                enabled: !page.viewModel.busy
                onClicked: page.viewModel.startDemonstration()
            }

            Label {
                objectName: "onboarding-koppelen-uitleg"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing
                visible: page.viewModel.joinAvailable
                text: page.viewModel.joinText
                color: Theme.mutedText
                font.pixelSize: Theme.fontSizeCaption
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            SecondaryButton {
                objectName: "onboarding-koppelen"
                Layout.fillWidth: true
                visible: page.viewModel.joinAvailable
                text: page.viewModel.joinButtonText
                enabled: !page.viewModel.busy
                onClicked: page.viewModel.joinMainRegister()
            }
        }
    }

    Loader {
        active: page.viewModel.wizard !== null
        sourceComponent: NetworkSetupWizardPage {
            wizard: page.viewModel.wizard
        }
    }
}
