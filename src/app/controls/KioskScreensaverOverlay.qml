import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls

// The full-screen attract screen: the configured slides (or the branding screen) with a pulsing hint. Any
// press or wheel turn ends it through `dismiss`.
Item {
    id: overlay
    objectName: "kiosk-screensaver"
    // The stored screensaver configuration (JSON text).
    property string configJson: ""
    property string hintText: ""
    readonly property alias screensaverModel: saver

    signal dismiss()

    KioskScreensaverModel {
        id: saver
        configJson: overlay.configJson
        onScreen: overlay.visible
        onDismissRequested: overlay.dismiss()
    }

    // An opaque ground under the slides: what the sales page would show through a cross-fade is never drawn.
    Rectangle {
        anchors.fill: parent
        color: "#FF13213A"
    }

    component BrandingScreen: Rectangle {
        id: branding
        color: "#FF13213A"
        readonly property real phase: saver.brandingPhase
        Item {
            id: brandBox
            anchors.centerIn: parent
            width: parent.width * 0.70
            height: parent.height * 0.55
            scale: 1.0 + 0.025 * branding.phase
            // The picture softens as it grows: the sharp picture fades into a copy drawn once at a fifth of
            // its resolution. Only opacities and the scale change, so neither copy is drawn anew.
            Item {
                anchors.fill: parent
                opacity: 1 - branding.phase
                Item {
                    id: brandContent
                    anchors.fill: parent
                    Image {
                        objectName: "kiosk-branding-image"
                        anchors.fill: parent
                        source: saver.brandingSource
                        fillMode: Image.PreserveAspectFit
                        visible: source.toString().length > 0 && status !== Image.Error
                    }
                    // Without the branding picture: the product name, light on the dark background.
                    Row {
                        anchors.centerIn: parent
                        visible: saver.brandingSource.toString().length === 0
                        Label {
                            text: Theme.logoLeadingText
                            color: "white"
                            font.pixelSize: Math.min(brandBox.height * 0.3, brandBox.width * 0.12)
                            font.weight: Theme.logoFontWeight
                        }
                        Label {
                            text: Theme.logoTrailingText
                            color: Theme.logoTrailingColor
                            font.pixelSize: Math.min(brandBox.height * 0.3, brandBox.width * 0.12)
                            font.weight: Theme.logoFontWeight
                        }
                    }
                }
            }
            ShaderEffectSource {
                objectName: "kiosk-branding-soft"
                anchors.fill: parent
                sourceItem: brandContent
                textureSize: Qt.size(Math.max(1, Math.round(brandBox.width / 5.5)),
                                     Math.max(1, Math.round(brandBox.height / 5.5)))
                smooth: true
                opacity: branding.phase
            }
        }
    }

    BrandingScreen {
        objectName: "kiosk-branding"
        anchors.fill: parent
        visible: saver.brandingOnly
    }

    Repeater {
        model: saver.itemCount
        delegate: Item {
            id: slide
            required property int index
            objectName: "kiosk-slide-" + index
            anchors.fill: parent
            readonly property bool current: index === saver.index
            readonly property bool ready: saver.imagesRevision >= 0 && saver.slideReady(index)
            opacity: current ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: saver.crossFadeMs } }

            BrandingScreen {
                anchors.fill: parent
                visible: !slide.ready
            }
            KioskSlideImage {
                objectName: "kiosk-slide-image-" + slide.index
                anchors.fill: parent
                model: saver
                slideIndex: slide.index
                visible: slide.ready
            }
        }
    }

    Item {
        id: hint
        objectName: "kiosk-screensaver-hint-pulse"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        height: hintLabel.implicitHeight
        opacity: saver.hintOpacity

        // A soft shadow: the text a few times in 54 % black around its place.
        Repeater {
            model: [[0, 2], [1, 2], [-1, 2], [0, 3], [2, 1], [-2, 1]]
            delegate: Label {
                required property var modelData
                x: (hint.width - width) / 2 + modelData[0]
                y: modelData[1]
                text: overlay.hintText
                color: Qt.rgba(0, 0, 0, 0.54 / 3)
                font.pointSize: 22
                font.weight: Font.DemiBold
            }
        }
        Label {
            id: hintLabel
            objectName: "kiosk-screensaver-hint"
            anchors.horizontalCenter: parent.horizontalCenter
            text: overlay.hintText
            color: "white"
            font.pointSize: 22
            font.weight: Font.DemiBold
        }
    }

    // A press or a wheel turn ends it; neither reaches what lies under it.
    MouseArea {
        objectName: "kiosk-screensaver-tap"
        anchors.fill: parent
        onPressed: saver.dismiss()
        onWheel: saver.dismiss()
    }
}
