import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls

// Covers the sales screen of an extra register while it joins the main register: the join's steps and the
// way on. Draws nothing outside the join phases, on a main register or with the LAN network off.
Rectangle {
    id: overlay
    objectName: "satellite-startup-checklist"
    // The process's LAN values (VenquilNetworkProviders).
    property QtObject providers: null
    readonly property alias checklistModel: checklist

    signal start()
    signal retry()
    signal continueWithExistingData()

    SatelliteStartupChecklistModel {
        id: checklist
        providers: overlay.providers
        onStartRequested: overlay.start()
        onRetryRequested: overlay.retry()
        onContinueWithExistingDataRequested: overlay.continueWithExistingData()
    }

    visible: checklist.shown
    color: Theme.surface

    // Swallows taps so nothing below reacts.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    component ProgressRing: Item {
        id: ring
        property color color: Theme.primary
        property real size: 22
        implicitWidth: size
        implicitHeight: size
        Canvas {
            id: arc
            anchors.fill: parent
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.lineWidth = Math.max(2, ring.size / 9)
                ctx.strokeStyle = ring.color
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, width / 2 - ctx.lineWidth, 0, Math.PI * 1.5)
                ctx.stroke()
            }
            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
                running: ring.visible
            }
        }
    }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(480, overlay.width - 2 * Theme.spacingLarge)
        spacing: Theme.spacing

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: Theme.spacingSmall
            // A register: screen on a stand.
            Item {
                implicitWidth: 30
                implicitHeight: 30
                Rectangle {
                    x: 2; y: 3; width: 26; height: 17; radius: 3
                    color: "transparent"
                    border.width: 3
                    border.color: Theme.primary
                }
                Rectangle { x: 13; y: 20; width: 4; height: 5; color: Theme.primary }
                Rectangle { x: 6; y: 25; width: 18; height: 3; radius: 1.5; color: Theme.primary }
            }
            Label {
                objectName: "satellite-checklist-title"
                text: checklist.title
                color: Theme.primary
                font.pixelSize: Theme.fontSizeHeadline + 4
                font.bold: true
            }
        }
        Label {
            objectName: "satellite-checklist-subtitle"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: column.width
            text: checklist.subtitle
            color: Theme.mutedText
            font.pixelSize: Theme.fontSizeCaption
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingSmall
            spacing: 12
            Repeater {
                model: checklist.steps
                delegate: RowLayout {
                    id: step
                    required property var modelData
                    objectName: modelData.objectName
                    Layout.fillWidth: true
                    spacing: 12
                    Item {
                        implicitWidth: 22
                        implicitHeight: 22
                        Rectangle {
                            objectName: step.modelData.objectName + "-done"
                            anchors.fill: parent
                            visible: step.modelData.done
                            radius: 11
                            color: Theme.success
                            Label {
                                anchors.centerIn: parent
                                text: "\u2713"
                                color: Theme.onSuccess
                                font.pixelSize: 14
                                font.bold: true
                            }
                        }
                        ProgressRing {
                            objectName: step.modelData.objectName + "-active"
                            anchors.fill: parent
                            visible: !step.modelData.done && step.modelData.active
                        }
                        Rectangle {
                            anchors.fill: parent
                            visible: !step.modelData.done && !step.modelData.active
                            radius: 11
                            color: "transparent"
                            border.width: 2
                            border.color: Theme.outline
                        }
                    }
                    Label {
                        objectName: step.modelData.objectName + "-label"
                        Layout.fillWidth: true
                        text: step.modelData.label
                        font.pixelSize: Theme.fontSizeBody
                        font.weight: step.modelData.done || step.modelData.active ? Font.Medium : Font.Normal
                        color: step.modelData.done || step.modelData.active ? Theme.onSurface : Theme.mutedText
                        elide: Text.ElideRight
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingSmall
            spacing: Theme.spacingSmall

            // Failed.
            Rectangle {
                objectName: "satellite-checklist-failure"
                Layout.fillWidth: true
                visible: checklist.phase === "failed"
                implicitHeight: failureLabel.implicitHeight + 2 * 12
                radius: Theme.radius * 2
                color: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.08)
                border.width: 1
                border.color: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.30)
                Label {
                    id: failureLabel
                    objectName: "satellite-checklist-failure-text"
                    anchors.fill: parent
                    anchors.margins: 12
                    text: checklist.failureText
                    color: Theme.danger
                    font.pixelSize: Theme.fontSizeBody
                    wrapMode: Text.Wrap
                }
            }
            Button {
                id: retryButton
                objectName: "satellite-checklist-retry"
                Layout.fillWidth: true
                visible: checklist.phase === "failed"
                implicitHeight: 48
                text: "Opnieuw proberen"
                onClicked: checklist.retry()
                contentItem: Item {
                    implicitHeight: 24
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Label { text: Theme.iconRefresh; color: Theme.onPrimary; font.pixelSize: 18; anchors.verticalCenter: parent.verticalCenter }
                        Label { text: retryButton.text; color: Theme.onPrimary; font.pixelSize: Theme.fontSizeBody; font.weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
                background: Rectangle {
                    radius: Theme.radius * 2
                    color: Theme.primary
                    opacity: retryButton.down ? 0.85 : 1.0
                }
            }
            Button {
                id: continueButton
                objectName: "satellite-checklist-continue"
                Layout.fillWidth: true
                visible: checklist.phase === "failed"
                implicitHeight: 48
                text: "Doorgaan met bestaande data"
                onClicked: checklist.continueWithExistingData()
                contentItem: Item {
                    implicitHeight: 24
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Label { text: "\u26A0"; color: Theme.primary; font.pixelSize: 18; anchors.verticalCenter: parent.verticalCenter }
                        Label { text: continueButton.text; color: Theme.primary; font.pixelSize: Theme.fontSizeBody; font.weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
                background: Rectangle {
                    radius: Theme.radius * 2
                    color: continueButton.down ? Theme.primaryContainer : "transparent"
                    border.width: 1
                    border.color: Theme.primary
                }
            }

            // Ready.
            Button {
                id: startButton
                objectName: "satellite-checklist-start"
                Layout.fillWidth: true
                visible: checklist.phase === "ready"
                implicitHeight: 48
                text: "Start kassa"
                onClicked: checklist.start()
                contentItem: Item {
                    implicitHeight: 24
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Label { text: "\u25B6"; color: Theme.onSuccess; font.pixelSize: 16; anchors.verticalCenter: parent.verticalCenter }
                        Label { text: startButton.text; color: Theme.onSuccess; font.pixelSize: Theme.fontSizeBody; font.weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
                background: Rectangle {
                    radius: Theme.radius * 2
                    color: Theme.success
                    opacity: startButton.down ? 0.85 : 1.0
                }
            }

            // Busy.
            Label {
                objectName: "satellite-checklist-busy-detail"
                Layout.fillWidth: true
                visible: checklist.phase === "busy" && text.length > 0
                text: checklist.busyDetail
                color: Theme.mutedText
                font.pixelSize: Theme.fontSizeCaption
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Button {
                id: busyButton
                objectName: "satellite-checklist-busy"
                Layout.fillWidth: true
                visible: checklist.phase === "busy"
                enabled: false
                implicitHeight: 48
                text: "Koppeling bezig..."
                contentItem: Item {
                    implicitHeight: 24
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        ProgressRing { size: 18; color: Theme.mutedText; anchors.verticalCenter: parent.verticalCenter }
                        Label { text: busyButton.text; color: Theme.mutedText; font.pixelSize: Theme.fontSizeBody; font.weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
                background: Rectangle {
                    radius: Theme.radius * 2
                    color: Theme.surfaceContainerHighest
                }
            }
        }
    }
}
