import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Support

// The result of a fiscal chain check: heading, count line, findings, outbox box and declared breaks.
Rectangle {
    id: card
    objectName: "support-chain-card"
    property var result: ({})
    readonly property var outbox: result.outbox || ({})
    SupportRoleColors { id: roles }
    radius: Theme.radius
    color: Theme.surface
    border.width: 2
    border.color: roles.accent(result.frameRole)
    implicitHeight: content.implicitHeight + 2 * Theme.spacing

    Column {
        id: content
        x: Theme.spacing
        y: Theme.spacing
        width: card.width - 2 * Theme.spacing
        spacing: Theme.spacingSmall
        Label {
            objectName: "support-chain-heading"
            width: parent.width
            text: (card.result.icon === "leeg" ? "\u2610 " : card.result.icon === "zegel" ? "\u2714 " : "\u26A0 ") + (card.result.heading || "")
            font.bold: true
            color: Theme.onSurface
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "support-chain-count"
            visible: text !== ""
            width: parent.width
            text: card.result.countLine || ""
            color: Theme.onSurface
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "support-chain-unchanged"
            visible: text !== ""
            width: parent.width
            text: card.result.unchangedLine || ""
            font.bold: true
            color: Theme.onSurface
            wrapMode: Text.Wrap
        }
        Repeater {
            model: card.result.findings || []
            Label {
                objectName: "support-chain-finding-" + index
                width: content.width
                text: modelData
                color: Theme.danger
                wrapMode: Text.Wrap
            }
        }
        Rectangle {
            objectName: "support-chain-outbox"
            visible: card.outbox.shown === true
            width: parent.width
            radius: Theme.radius
            color: roles.container(card.outbox.role)
            implicitHeight: outboxColumn.implicitHeight + 2 * Theme.spacingSmall
            Column {
                id: outboxColumn
                x: Theme.spacingSmall
                y: Theme.spacingSmall
                width: parent.width - 2 * Theme.spacingSmall
                Label {
                    width: parent.width
                    text: card.outbox.bold || ""
                    font.bold: true
                    color: roles.onContainer(card.outbox.role)
                    wrapMode: Text.Wrap
                }
                Label {
                    visible: text !== ""
                    width: parent.width
                    text: card.outbox.text || ""
                    color: roles.onContainer(card.outbox.role)
                    wrapMode: Text.Wrap
                }
            }
        }
        Label {
            visible: text !== ""
            text: card.result.breaksHeading || ""
            font.bold: true
            color: Theme.onSurface
        }
        Repeater {
            model: card.result.breaks || []
            Label {
                width: content.width
                text: modelData
                color: Theme.onSurface
                wrapMode: Text.Wrap
            }
        }
    }
}
