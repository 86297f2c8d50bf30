import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Backoffice

// The open period of this register: a spinner while it loads, the failure text, or the figures panel
// with this register's extra sections below it.
Column {
    id: period
    property KassaAfsluitingPageModel model: null
    spacing: 12

    readonly property bool all: period.model && period.model.allRegisters

    // All registers: the location overview with its loading and failure states.
    BusyIndicator {
        objectName: "locatie-overzicht-loading"
        visible: period.all && period.model.locationLoading
        running: visible
        anchors.horizontalCenter: parent.horizontalCenter
    }
    Rectangle {
        objectName: "locatie-overzicht-fout"
        visible: period.all && !period.model.locationLoading && period.model.locationErrorTitle.length > 0
        width: parent.width
        height: visible ? failColumn.implicitHeight + 24 : 0
        radius: Theme.radius
        color: Theme.errorContainer
        Column {
            id: failColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 8
            Label {
                width: parent.width
                wrapMode: Text.WordWrap
                text: period.model ? period.model.locationErrorTitle : ""
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                font.weight: Font.Bold
                color: Theme.onErrorContainer
            }
            Label {
                width: parent.width
                wrapMode: Text.WordWrap
                text: period.model ? period.model.locationErrorText : ""
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.onErrorContainer
            }
            UsersFilledButton {
                objectName: "locatie-overzicht-opnieuw"
                fill: Theme.error
                text: Theme.iconRefresh + "  Opnieuw proberen"
                onClicked: period.model.retryLocationOverview()
            }
        }
    }
    // Made only for all registers, so its keys never shadow this register's figures.
    Loader {
        active: period.all
        visible: active && !period.model.locationLoading && period.model.locationErrorTitle.length === 0
        width: parent.width
        sourceComponent: CloseoutFiguresPanel {
            objectName: "locatie-overzicht"
            width: period.width
            panel: period.model ? period.model.locationPanel : ({})
            extras: []
            tileWidth: period.model ? period.model.tileWidth(width) : width
        }
    }

    BusyIndicator {
        objectName: "closeout-loading"
        visible: !period.all && period.model && period.model.loading
        running: visible
        anchors.horizontalCenter: parent.horizontalCenter
    }
    Label {
        objectName: "closeout-error"
        visible: !period.all && period.model && !period.model.loading && period.model.errorText.length > 0
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: period.model ? period.model.errorText : ""
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        color: Theme.error
    }
    CloseoutFiguresPanel {
        objectName: "closeout-figures"
        visible: !period.all && period.model && !period.model.loading && period.model.errorText.length === 0
        width: parent.width
        panel: period.model ? period.model.panel : ({})
        extras: period.model ? period.model.extras : []
        tileWidth: period.model ? period.model.tileWidth(width) : width
    }
}
