import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// The figures of a period: warning, tiles, registers, payment methods, channels, VAT, deposits, gift cards,
// the caller's extra sections and the generated-at line. Every text comes from the model's panel map.
Column {
    id: figures
    property var panel: ({})
    property var extras: []
    property real tileWidth: width
    spacing: 10

    component Kop: Label {
        width: figures.width
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeSubtitle
        font.weight: Font.DemiBold
        color: Theme.onSurface
        topPadding: 4
    }
    component Regel: Item {
        id: regel
        property string name: ""
        property string amount: ""
        property bool bold: false
        width: figures.width
        implicitHeight: Math.max(nameLabel.implicitHeight, amountLabel.implicitHeight)
        Label {
            id: nameLabel
            anchors.left: parent.left
            anchors.right: amountLabel.left
            anchors.rightMargin: 8
            wrapMode: Text.WordWrap
            text: regel.name
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            font.weight: regel.bold ? Font.Bold : Font.Normal
            color: Theme.onSurface
        }
        Label {
            id: amountLabel
            objectName: regel.objectName.length > 0 ? regel.objectName + "-amount" : ""
            anchors.right: parent.right
            text: regel.amount
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            font.weight: regel.bold ? Font.Bold : Font.DemiBold
            color: Theme.onSurface
        }
    }

    Rectangle {
        objectName: "closeout-waarschuwing"
        visible: (figures.panel.warning || "").length > 0
        width: figures.width
        height: visible ? warningText.implicitHeight + 20 : 0
        radius: Theme.radius
        color: Theme.warningContainer
        Label {
            id: warningText
            anchors.fill: parent
            anchors.margins: 10
            wrapMode: Text.WordWrap
            text: "\u2139  " + (figures.panel.warning || "")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onWarningContainer
        }
    }

    Flow {
        width: figures.width
        spacing: 8
        Repeater {
            model: figures.panel.tiles || []
            delegate: Rectangle {
                required property var modelData
                required property int index
                objectName: "closeout-tile-" + index
                width: figures.tileWidth
                height: 72
                radius: Theme.radius
                color: Theme.surfaceContainerHighest
                Column {
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 4
                    Label {
                        width: parent.width
                        elide: Text.ElideRight
                        text: modelData.label
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeCaption
                        color: Theme.mutedText
                    }
                    Label {
                        width: parent.width
                        elide: Text.ElideRight
                        text: modelData.value
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeTitle
                        font.weight: Font.Bold
                        color: Theme.onSurface
                    }
                }
            }
        }
    }

    Kop {
        text: "Per kassa"
    }
    Repeater {
        model: figures.panel.devices || []
        delegate: Item {
            required property var modelData
            required property int index
            objectName: "closeout-kassa-" + index
            width: figures.width
            implicitHeight: kassaColumn.implicitHeight
            Column {
                id: kassaColumn
                anchors.left: parent.left
                anchors.right: kassaAmount.left
                anchors.rightMargin: 8
                Label {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: modelData.label
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: modelData.bold ? Font.Bold : Font.Normal
                    color: Theme.onSurface
                }
                Label {
                    objectName: "closeout-kassa-status-" + index
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: modelData.status
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                    color: modelData.alarm ? Theme.error : Theme.mutedText
                }
            }
            Label {
                id: kassaAmount
                anchors.right: parent.right
                text: modelData.amount
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
        }
    }

    Kop {
        visible: (figures.panel.paymentMethods || []).length > 0
        text: "Betaalwijzen"
    }
    Repeater {
        model: figures.panel.paymentMethods || []
        delegate: Regel {
            required property var modelData
            name: modelData.name
            amount: modelData.amount
        }
    }
    Regel {
        objectName: "closeout-wisselgeld"
        visible: (figures.panel.changeLine || "").length > 0
        name: "Gegeven wisselgeld"
        amount: figures.panel.changeLine || ""
    }

    Kop {
        visible: (figures.panel.channels || []).length > 0
        text: "Per kanaal"
    }
    Repeater {
        model: figures.panel.channels || []
        delegate: Column {
            id: channel
            required property var modelData
            property bool open: false
            objectName: "closeout-kanaal-" + modelData.channel
            width: figures.width
            spacing: 4
            Item {
                width: parent.width
                implicitHeight: 32
                Label {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: (channel.open ? "\u25BE " : "\u25B8 ") + channel.modelData.title
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurface
                }
                Label {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: channel.modelData.amount
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: channel.open = !channel.open
                }
            }
            Repeater {
                model: channel.open ? channel.modelData.payments : []
                delegate: Regel {
                    required property var modelData
                    name: "    " + modelData.name
                    amount: modelData.amount
                }
            }
            Item {
                visible: channel.open && channel.modelData.articles.length > 0
                width: 1
                height: 6
            }
            Repeater {
                model: channel.open ? channel.modelData.articles : []
                delegate: Regel {
                    required property var modelData
                    name: "    " + modelData.name
                    amount: modelData.amount
                }
            }
        }
    }

    Kop {
        visible: (figures.panel.taxes || []).length > 0
        text: "BTW"
    }
    Repeater {
        model: figures.panel.taxes || []
        delegate: Regel {
            required property var modelData
            name: modelData.name
            amount: modelData.amount
        }
    }

    Kop {
        visible: (figures.panel.statiegeld || "").length > 0
        text: "Statiegeld"
    }
    Regel {
        objectName: "closeout-statiegeld"
        visible: (figures.panel.statiegeld || "").length > 0
        name: "Op de bonnen (geen omzet)"
        amount: figures.panel.statiegeld || ""
    }
    Kop {
        visible: (figures.panel.kadobonnen || "").length > 0
        text: "Kadobonnen"
    }
    Regel {
        objectName: "closeout-kadobonnen"
        visible: (figures.panel.kadobonnen || "").length > 0
        name: "Verkocht (geen omzet)"
        amount: figures.panel.kadobonnen || ""
    }

    Repeater {
        model: figures.extras
        delegate: Column {
            required property var modelData
            objectName: modelData.key
            width: figures.width
            spacing: 6
            Kop {
                text: modelData.title
            }
            Repeater {
                model: modelData.rows
                delegate: Regel {
                    required property var modelData
                    name: modelData.name
                    amount: modelData.amount
                    bold: modelData.bold
                }
            }
        }
    }

    Label {
        visible: (figures.panel.generatedLine || "").length > 0
        width: figures.width
        text: figures.panel.generatedLine || ""
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeCaption
        color: Theme.mutedText
    }
}
