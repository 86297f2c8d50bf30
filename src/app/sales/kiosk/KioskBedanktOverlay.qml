import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The thank-you screen after a paid kiosk order: an opaque screen with a green check, the thanks, the order
// number once it is known, and "Nieuwe bestelling". A tap anywhere is the done action.
Rectangle {
    id: overlay
    objectName: "kiosk-bedankt-overlay"
    required property PosShellPageState page
    required property PosKioskLayerModel model
    readonly property var maten: model.bedanktMaten(width)

    color: Theme.background

    MouseArea {
        anchors.fill: parent
        onClicked: overlay.page._kioskBedanktAangeraakt()
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(overlay.width - 2 * Theme.spacingLarge, 900)
        spacing: Theme.spacingLarge

        Rectangle {
            objectName: "kiosk-bedankt-cirkel"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: overlay.maten.cirkel
            Layout.preferredHeight: overlay.maten.cirkel
            radius: width / 2
            color: overlay.model.accent

            Canvas {
                id: vinkje
                anchors.centerIn: parent
                width: overlay.maten.vinkje
                height: overlay.maten.vinkje
                onWidthChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.lineWidth = Math.max(4, width / 9)
                    ctx.lineCap = "round"
                    ctx.lineJoin = "round"
                    ctx.strokeStyle = overlay.model.opAccent
                    ctx.beginPath()
                    ctx.moveTo(width * 0.18, height * 0.52)
                    ctx.lineTo(width * 0.42, height * 0.74)
                    ctx.lineTo(width * 0.84, height * 0.28)
                    ctx.stroke()
                }
            }
        }

        Label {
            objectName: "kiosk-bedankt-titel"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: overlay.model.bedanktTekst
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: overlay.maten.breed ? 44 : 32
            font.weight: Font.Black
        }

        ColumnLayout {
            visible: overlay.model.heeftBonnummer
            Layout.fillWidth: true
            spacing: 4
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: overlay.model.bestelnummerLabel
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: overlay.maten.breed ? 26 : 20
            }
            Label {
                objectName: "kiosk-bedankt-bonnummer"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: overlay.model.bonnummer
                color: overlay.model.accent
                font.family: Theme.fontFamily
                font.pixelSize: overlay.maten.breed ? 96 : 64
                font.weight: Font.Black
            }
        }

        Label {
            objectName: "kiosk-bedankt-doorgegeven"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: overlay.model.doorgegevenTekst
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: overlay.maten.breed ? 24 : 18
        }

        Button {
            id: nieuw
            objectName: "kiosk-bedankt-nieuwe-bestelling"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacing
            Layout.preferredWidth: overlay.maten.knopBreedte
            Layout.preferredHeight: overlay.maten.knopHoogte
            text: overlay.model.nieuweBestellingTekst
            font.family: Theme.fontFamily
            font.pixelSize: overlay.maten.breed ? 26 : 20
            font.weight: Font.Bold
            onClicked: overlay.page._kioskBedanktAangeraakt()
            contentItem: Label {
                text: nieuw.text
                font: nieuw.font
                color: overlay.model.opAccent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: height / 2
                color: overlay.model.accent
                opacity: nieuw.down ? 0.85 : 1
            }
        }
    }
}
