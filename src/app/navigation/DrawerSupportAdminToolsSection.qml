import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The end of the support details: "Admin toegang" while locked; once the support code unlocked it, the
// notice and the maintenance actions. The role admin and the owner login also set the support code here.
Column {
    id: section
    required property VenquilAppDrawerModel drawer
    required property DrawerSupportAdminCodeSheetModel codeSheet
    required property PosShellPageState page
    spacing: 2
    topPadding: 6

    component ToolTile: ItemDelegate {
        id: tile
        property string glyph
        property string title
        property string subtitle
        property bool danger: false
        width: section.width
        // Room for a two-line subtitle, so the next title never touches it.
        height: Math.max(52, implicitContentHeight + 12)
        leftPadding: 0
        focusPolicy: Qt.NoFocus
        background: Rectangle {
            radius: 8
            color: tile.down ? Theme.surfaceContainerHighest : "transparent"
        }
        contentItem: RowLayout {
            spacing: 12
            Label {
                Layout.preferredWidth: 24
                horizontalAlignment: Text.AlignHCenter
                text: tile.glyph
                font.pixelSize: 18
                color: tile.danger ? Theme.danger : Theme.onSurface
            }
            Column {
                Layout.fillWidth: true
                spacing: 1
                Label {
                    width: parent.width
                    text: tile.title
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption + 1
                    font.weight: Font.Bold
                    color: tile.danger ? Theme.danger : Theme.onSurface
                }
                Label {
                    width: parent.width
                    text: tile.subtitle
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption - 1
                    color: Theme.mutedText
                }
            }
        }
    }

    Rectangle {
        width: section.width
        height: 1
        color: Theme.divider
    }

    ToolTile {
        objectName: "drawer-admin-access-button"
        visible: !section.drawer.toolsUnlocked
        glyph: section.drawer.texts.adminGlyph
        title: section.drawer.texts.adminTitle
        subtitle: section.drawer.texts.adminSubtitle
        onClicked: section.codeSheet.openUnlock()
    }

    Row {
        objectName: "drawer-admin-unlocked-notice"
        visible: section.drawer.toolsUnlocked
        spacing: 8
        topPadding: 6
        bottomPadding: 4
        Label {
            text: section.drawer.texts.unlockedGlyph
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.primary
        }
        Label {
            text: section.drawer.texts.unlockedNotice
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.primary
        }
    }

    Repeater {
        model: section.drawer.toolsUnlocked ? section.drawer.toolEntries : []
        delegate: Column {
            id: entry
            required property var modelData
            width: section.width
            Rectangle {
                visible: entry.modelData.dividerBefore
                width: parent.width
                height: 1
                color: Theme.divider
            }
            ToolTile {
                objectName: entry.modelData.objectName
                glyph: entry.modelData.icon
                title: entry.modelData.title
                subtitle: entry.modelData.subtitle
                danger: entry.modelData.danger
                onClicked: section.drawer.runTool(entry.modelData.id)
            }
        }
    }

    ToolTile {
        objectName: "drawer-support-code-set-button"
        visible: section.drawer.mayChangeSupportCode
        glyph: section.drawer.texts.codeChangeGlyph
        title: section.drawer.texts.codeChangeTitle
        subtitle: section.drawer.texts.codeChangeSubtitle
        onClicked: section.codeSheet.openChange()
    }
}
