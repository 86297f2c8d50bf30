import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import QtQuick.Window
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales

// The top bar of the sales page: the wide bar from 700 wide, else the compact bar. Measures, texts and
// colours come from PosTopBarModel. The user chip, the price pill and the business names are one line each
// and end in an ellipsis when too long (`mayElide`).
Rectangle {
    id: root
    objectName: "pos-top-bar"
    required property PosShellPageState page

    readonly property alias model: bar
    implicitHeight: bar.barHeight
    color: Theme.appBarBackground

    PosTopBarModel {
        id: bar
        page: root.page
        barWidth: root.width
        screenWidth: root.Window.window ? root.Window.window.width : root.width
        devicePixelRatio: Screen.devicePixelRatio
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.divider
    }

    // The page asks whatever has focus to let go (the user menu opens, a result was chosen).
    Connections {
        target: root.page
        function onFocusReleaseRequested() {
            root.forceActiveFocus()
        }
    }

    component IconButton: ToolButton {
        id: iconButton
        property string glyph
        property string tip
        property color glyphColor: Theme.onSurface
        property real glyphSize: 20
        implicitWidth: 44
        implicitHeight: 44
        focusPolicy: Qt.NoFocus
        contentItem: Label {
            text: iconButton.glyph
            color: iconButton.glyphColor
            opacity: iconButton.enabled ? 1 : 0.45
            font.pixelSize: iconButton.glyphSize
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        // Under the bar, not over it: the bar stays readable while the tip shows.
        ToolTip {
            objectName: iconButton.objectName + "-tooltip"
            visible: iconButton.hovered && iconButton.tip.length > 0
            text: iconButton.tip
            delay: 600
            y: visible ? root.height - iconButton.mapToItem(root, 0, 0).y + 4 : 0
        }
    }

    component SearchField: TextField {
        id: field
        objectName: "product-search-field"
        property bool compact: false
        implicitHeight: bar.searchFieldHeight
        placeholderText: bar.searchHint
        readOnly: !bar.operatorPresent
        leftPadding: 34
        rightPadding: bar.searchQuery.length > 0 ? 36 : 10
        font.pixelSize: compact ? 13 : 14
        color: Theme.onSurface
        placeholderTextColor: Theme.mutedText
        selectByMouse: false
        background: Rectangle {
            radius: field.height / 2
            color: Theme.surfaceContainerHigh
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? Theme.primary : Theme.outlineVariant
        }
        Component.onCompleted: text = bar.searchQuery
        onTextEdited: bar.searchEdited(text)
        onActiveFocusChanged: root.page.searchHasFocus = activeFocus
        onPressed: bar.openSearchKeyboard()

        // The field follows the session's query, with the cursor at its end; a typed space stays.
        Connections {
            target: bar
            function onChanged() {
                const shown = bar.searchFieldText(field.text)
                if (field.text !== shown) {
                    field.text = shown
                    field.cursorPosition = field.text.length
                }
            }
        }

        Label {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: bar.searchIcon
            color: Theme.mutedText
            font.pixelSize: 16
        }
        ToolButton {
            objectName: "product-search-clear"
            visible: bar.searchQuery.length > 0
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 30
            implicitHeight: 30
            focusPolicy: Qt.NoFocus
            contentItem: Label {
                text: bar.clearIcon
                color: Theme.mutedText
                font.pixelSize: 18
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: bar.clearSearch()
        }
    }

    component PrinterButton: IconButton {
        id: printerButton
        objectName: "open-print-management-button"
        visible: bar.printerVisible
        glyphColor: bar.printerFault ? Theme.danger : Theme.onSurface
        tip: bar.printerTooltip
        enabled: bar.operatorPresent
        onClicked: bar.printTapped()
        contentItem: Item {
            Canvas {
                id: printerIcon
                objectName: "printer-state-icon"
                anchors.centerIn: parent
                width: 22
                height: 22
                opacity: printerButton.enabled ? 1 : 0.45
                property color fill: printerButton.glyphColor
                onFillChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.scale(width / 24, height / 24)
                    ctx.path = bar.printIconPath
                    ctx.fillStyle = fill
                    ctx.fill()
                }
            }
        }
    }

    // The product icon; no picture of it ships yet, so the point-of-sale sign in the primary colour.
    component BrandIcon: Item {
        id: brandIcon
        property real size: 36
        implicitWidth: size
        implicitHeight: size
        Label {
            anchors.centerIn: parent
            text: bar.posIcon
            color: Theme.primary
            font.pixelSize: brandIcon.size * 0.8
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: bar.wide ? wideBar : compactBar
    }

    Component {
        id: wideBar
        Item {
            Row {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8

                RowLayout {
                    id: leftHalf
                    width: bar.halfWidth - 8
                    height: parent.height
                    spacing: 0

                    IconButton {
                        objectName: "topbar-menu-button"
                        glyph: bar.menuIcon
                        tip: bar.menuTooltip
                        onClicked: bar.menuTapped()
                    }
                    Item {
                        implicitWidth: 6
                    }
                    Rectangle {
                        objectName: "topbar-user-chip"
                        Layout.preferredWidth: bar.userChipWidth
                        Layout.preferredHeight: 48
                        radius: 12
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.outlineVariant
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            anchors.rightMargin: 6
                            spacing: 8
                            Rectangle {
                                Layout.preferredWidth: 28
                                Layout.preferredHeight: 28
                                radius: 14
                                color: Theme.primaryContainer
                                Label {
                                    anchors.centerIn: parent
                                    text: bar.userBadgeLetter
                                    color: Theme.onPrimaryContainer
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label {
                                    objectName: "topbar-user-name"
                                    Layout.fillWidth: true
                                    text: bar.displayName
                                    color: Theme.onSurface
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    elide: Text.ElideRight
                                    property bool mayElide: true
                                    maximumLineCount: 1
                                }
                                Label {
                                    objectName: "topbar-user-context"
                                    Layout.fillWidth: true
                                    text: bar.roleLabel
                                    color: Theme.mutedText
                                    font.pixelSize: 11
                                    elide: Text.ElideRight
                                    property bool mayElide: true
                                    maximumLineCount: 1
                                }
                            }
                            Label {
                                text: bar.expandIcon
                                color: Theme.mutedText
                                font.pixelSize: 14
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: bar.userTapped()
                        }
                    }
                    Item {
                        implicitWidth: 8
                    }
                    Rectangle {
                        objectName: "topbar-price-pill"
                        visible: bar.showsPricePill
                        Layout.preferredWidth: Math.min(bar.pricePillMaxWidth, pillText.implicitWidth + 20)
                        Layout.preferredHeight: 30
                        radius: 15
                        color: bar.pricePillBackground
                        border.width: 1
                        border.color: bar.pricePillBorder
                        Label {
                            id: pillText
                            objectName: "topbar-price-pill-text"
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            text: bar.pricePillText
                            color: Theme.onSurface
                            font.pixelSize: 12
                            font.weight: bar.pricePillDefault ? Font.Medium : Font.Bold
                            elide: Text.ElideRight
                            property bool mayElide: true
                            maximumLineCount: 1
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                    Item {
                        visible: bar.showsPricePill
                        implicitWidth: 10
                    }
                    Item {
                        id: searchSlot
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        SearchField {
                            id: searchField
                            anchors.verticalCenter: parent.verticalCenter
                            width: bar.searchFieldWidth(searchSlot.width)
                        }
                    }
                }

                Item {
                    width: bar.centreGap
                    height: parent.height
                }

                Item {
                    id: rightHalf
                    width: bar.halfWidth - 8
                    height: parent.height
                    Row {
                        id: rightRow
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        // Scaled down as a whole when it does not fit.
                        scale: implicitWidth > rightHalf.width && implicitWidth > 0
                               ? rightHalf.width / implicitWidth : 1
                        transformOrigin: Item.Right

                        PosKlok {
                            anchors.verticalCenter: parent.verticalCenter
                            fontSize: 15
                        }
                        Rectangle {
                            objectName: "topbar-status-chip"
                            anchors.verticalCenter: parent.verticalCenter
                            width: statusRow.implicitWidth + 20
                            height: 32
                            radius: 16
                            color: bar.statusChipColor
                            Row {
                                id: statusRow
                                anchors.centerIn: parent
                                spacing: 6
                                Label {
                                    objectName: "topbar-status-icon"
                                    text: bar.statusIcon
                                    color: Theme.onSurface
                                    font.pixelSize: 14
                                }
                                Label {
                                    objectName: "topbar-status-label"
                                    visible: bar.showsStatusLabel
                                    text: bar.statusLabel
                                    color: Theme.onSurface
                                    font.pixelSize: 12
                                    font.weight: Font.Medium
                                }
                            }
                            ToolTip.visible: statusHover.hovered
                            ToolTip.text: bar.statusLabel
                            HoverHandler {
                                id: statusHover
                            }
                        }
                        Item {
                            width: 4
                            height: 1
                            visible: bar.printerVisible
                        }
                        PrinterButton {
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }

            // The product logo over the middle; it takes no pointer input.
            Row {
                objectName: "topbar-brand-logo"
                anchors.centerIn: parent
                spacing: 10
                enabled: false
                BrandIcon {
                    objectName: "topbar-brand-icon"
                    anchors.verticalCenter: parent.verticalCenter
                    size: 36
                }
                LogoText {
                    anchors.verticalCenter: parent.verticalCenter
                    fontSize: 20
                }
                Rectangle {
                    visible: bar.showsLocationBlock
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: 32
                    color: Theme.divider
                }
                Column {
                    visible: bar.showsLocationBlock
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(160, Math.max(companyLabel.implicitWidth, locationLabel.implicitWidth))
                    Label {
                        id: companyLabel
                        objectName: "topbar-company-name"
                        width: parent.width
                        text: bar.companyName
                        visible: text.length > 0
                        color: Theme.onSurface
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        property bool mayElide: true
                        maximumLineCount: 1
                    }
                    Label {
                        id: locationLabel
                        objectName: "topbar-location-name"
                        width: parent.width
                        text: bar.locationName
                        visible: text.length > 0
                        color: Theme.mutedText
                        font.pixelSize: 11
                        elide: Text.ElideRight
                        property bool mayElide: true
                        maximumLineCount: 1
                    }
                }
            }
        }
    }

    Component {
        id: compactBar
        Item {
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 4
                spacing: 0

                IconButton {
                    objectName: "topbar-menu-button"
                    implicitWidth: 40
                    glyph: bar.menuIcon
                    tip: bar.menuTooltip
                    onClicked: bar.menuTapped()
                }
                Row {
                    objectName: "topbar-brand-logo-compact"
                    spacing: 4
                    enabled: false
                    BrandIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 22
                    }
                    LogoText {
                        anchors.verticalCenter: parent.verticalCenter
                        fontSize: 13
                    }
                }
                Item {
                    implicitWidth: 6
                }
                SearchField {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    Layout.minimumWidth: 48
                    compact: true
                    implicitHeight: 34
                }
                IconButton {
                    id: compactUser
                    objectName: "topbar-user-button-compact"
                    implicitWidth: compactUserName.visible
                                   ? 40 + Math.min(bar.compactUserNameMaxWidth, compactUserName.implicitWidth)
                                   : 40
                    glyph: bar.personIcon
                    tip: bar.displayName
                    onClicked: bar.userTapped()
                    contentItem: Row {
                        leftPadding: 4
                        spacing: 4
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: compactUser.glyph
                            color: compactUser.glyphColor
                            font.pixelSize: compactUser.glyphSize
                        }
                        Label {
                            id: compactUserName
                            objectName: "topbar-user-name-compact"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: bar.compactUserNameMaxWidth > 0 && text.length > 0
                            width: Math.min(bar.compactUserNameMaxWidth, implicitWidth)
                            text: bar.displayName
                            color: Theme.onSurface
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                            property bool mayElide: true
                            maximumLineCount: 1
                        }
                    }
                }
                PosKlok {
                    fontSize: 13
                }
                Label {
                    objectName: "topbar-status-chip-compact"
                    Layout.leftMargin: 6
                    text: bar.statusIcon
                    color: bar.statusChipColor
                    font.pixelSize: 18
                }
                PrinterButton {
                    implicitWidth: 40
                }
            }
        }
    }

    // The on-screen keyboard of the search field, over the bottom of the window.
    Popup {
        id: keyboardLayer
        objectName: "topbar-search-keyboard"
        parent: T.Overlay.overlay
        visible: bar.keyboardOpen
        x: 0
        y: parent ? parent.height - height : 0
        width: parent ? parent.width : 0
        height: 300
        padding: 0
        modal: false
        focus: false
        closePolicy: Popup.NoAutoClose
        background: Rectangle {
            color: Theme.surfaceContainerHigh
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 1
                color: Theme.divider
            }
        }
        OnscreenKeyboard {
            anchors.fill: parent
            mode: "text"
            target: bar.keyboardOpen ? root.findSearchField() : null
            onEnter: bar.closeSearchKeyboard()
            onCloseRequested: bar.closeSearchKeyboard()
            onEdited: text => bar.searchEdited(text)
        }
    }

    function findSearchField() {
        return findByName(root, "product-search-field")
    }
    function findByName(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findByName(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
}
