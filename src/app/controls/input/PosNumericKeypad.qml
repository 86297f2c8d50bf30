import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls

// Four rows of three keys; every tap is reported as keyPressed("0"-"9", "CLEAR", "BACKSPACE" or "X"). The
// owner keeps the entered text. The measures fit the height the keypad is given and the window's width.
Item {
    id: keypad
    property string clearLabel: "Wis"
    property string size: "regular"
    property string keyPrefix: ""
    property bool showMultiplyKey: false
    property bool clearWithIcon: false
    property bool neutralMultiplyKey: false
    property bool telephoneOrder: false
    // The width the scale factor is taken from: the window's, unless the owner says otherwise.
    property real screenWidth: Window.window ? Window.window.width : 1366
    readonly property alias measures: measuresModel

    signal keyPressed(string value)

    implicitHeight: measuresModel.naturalHeight
    implicitWidth: 3 * measuresModel.keyHeight * 1.5 + 2 * measuresModel.gap

    PosNumericKeypadModel {
        id: measuresModel
        size: keypad.size
        clearLabel: keypad.clearLabel
        keyPrefix: keypad.keyPrefix
        showMultiplyKey: keypad.showMultiplyKey
        neutralMultiplyKey: keypad.neutralMultiplyKey
        telephoneOrder: keypad.telephoneOrder
        maxHeight: keypad.height
        screenWidth: keypad.screenWidth
    }

    Column {
        id: column
        width: parent.width
        spacing: measuresModel.gap

        Repeater {
            model: measuresModel.rows

            Row {
                id: keyRow
                required property var modelData
                width: column.width
                height: measuresModel.keyHeight
                spacing: measuresModel.gap

                Repeater {
                    model: keyRow.modelData

                    Item {
                        id: key
                        required property var modelData
                        objectName: modelData.objectName
                        width: (keyRow.width - 2 * measuresModel.gap) / 3
                        height: keyRow.height

                        readonly property color textColour: Theme[modelData.text]
                        readonly property bool showIcon: keypad.clearWithIcon && modelData.kind === "clear"

                        Rectangle {
                            // The soft shadow below the key.
                            anchors.fill: parent
                            anchors.topMargin: 1
                            anchors.bottomMargin: -1
                            radius: measuresModel.cornerRadius
                            color: "#14000000"
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: measuresModel.cornerRadius
                            color: Theme[key.modelData.fill]
                            border.width: 1.2
                            border.color: Theme[key.modelData.border]
                        }
                        Rectangle {
                            // The ink of a tap.
                            anchors.fill: parent
                            radius: measuresModel.cornerRadius
                            color: key.textColour
                            opacity: tap.pressed ? 0.12 : 0.0
                            Behavior on opacity {
                                NumberAnimation {
                                    duration: 200
                                }
                            }
                        }
                        Row {
                            anchors.centerIn: parent
                            spacing: key.showIcon ? measuresModel.clearIconSpacing : 0

                            PosKeypadBinIcon {
                                visible: key.showIcon
                                anchors.verticalCenter: parent.verticalCenter
                                size: measuresModel.clearIconSize
                                colour: key.textColour
                            }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: key.modelData.label
                                color: key.textColour
                                font.family: Theme.fontFamily
                                font.pixelSize: key.showIcon ? measuresModel.labelFontSize : key.modelData.fontSize
                                font.weight: key.modelData.bold ? Font.Bold : Font.DemiBold
                                font.letterSpacing: key.showIcon ? 0.2 : 0.1
                            }
                        }
                        MouseArea {
                            id: tap
                            anchors.fill: parent
                            onClicked: keypad.keyPressed(key.modelData.value)
                        }
                    }
                }
            }
        }
    }
}
