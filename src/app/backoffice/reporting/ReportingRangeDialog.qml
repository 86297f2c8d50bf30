import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Venquil.Theme

// Picks a range of whole days in a month grid: the first tap sets the first day, the second the last.
// Dates outside firstDate..lastDate cannot be chosen. Closing without "Kiezen" changes nothing.
Dialog {
    id: dialog
    objectName: "reporting-range-dialog"
    property date firstDate
    property date lastDate
    property date rangeStart
    property date rangeEnd
    property bool pickingEnd: false
    property int shownYear: 2020
    property int shownMonth: 0
    signal rangeChosen(date first, date last)

    modal: true
    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    title: "Kies een periode"
    width: Math.min(360, (parent ? parent.width : 360) - 32)

    function openFor(today) {
        rangeStart = today
        rangeEnd = today
        pickingEnd = false
        shownYear = today.getFullYear()
        shownMonth = today.getMonth()
        open()
    }
    function dayValue(d) { return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime() }
    function selectable(d) { return dayValue(d) >= dayValue(firstDate) && dayValue(d) <= dayValue(lastDate) }
    function inRange(d) { return dayValue(d) >= dayValue(rangeStart) && dayValue(d) <= dayValue(rangeEnd) }
    function pick(d) {
        if (!selectable(d))
            return
        if (!pickingEnd || dayValue(d) < dayValue(rangeStart)) {
            rangeStart = d
            rangeEnd = d
            pickingEnd = true
        } else {
            rangeEnd = d
            pickingEnd = false
        }
    }
    function stepMonth(delta) {
        let m = shownMonth + delta
        let y = shownYear
        if (m < 0) { m = 11; y -= 1 }
        if (m > 11) { m = 0; y += 1 }
        shownMonth = m
        shownYear = y
    }

    contentItem: Column {
        spacing: 8
        Row {
            width: parent.width
            Button { objectName: "reporting-range-previous"; width: 48; text: "‹"; onClicked: dialog.stepMonth(-1) }
            Label {
                width: parent.width - 96
                horizontalAlignment: Text.AlignHCenter
                anchors.verticalCenter: parent.verticalCenter
                text: grid.title
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                font.weight: Font.DemiBold
            }
            Button { objectName: "reporting-range-next"; width: 48; text: "›"; onClicked: dialog.stepMonth(1) }
        }
        DayOfWeekRow {
            width: parent.width
            locale: grid.locale
        }
        MonthGrid {
            id: grid
            objectName: "reporting-range-grid"
            width: parent.width
            height: 6 * 40
            month: dialog.shownMonth
            year: dialog.shownYear
            locale: Qt.locale("nl_NL")
            delegate: Rectangle {
                required property var model
                objectName: "reporting-range-day-" + model.year + "-" + (model.month + 1) + "-" + model.day
                implicitWidth: 36
                implicitHeight: 36
                radius: 18
                color: dialog.inRange(model.date) && model.month === grid.month ? Theme.secondaryContainer : "transparent"
                opacity: dialog.selectable(model.date) ? (model.month === grid.month ? 1 : 0.4) : 0.25
                Label {
                    anchors.centerIn: parent
                    text: model.day
                    font.family: Theme.fontFamily
                    color: Theme.onSurface
                }
            }
            onClicked: date => dialog.pick(date)
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "reporting-range-cancel"
            text: "Annuleren"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "reporting-range-choose"
            text: "Kiezen"
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: dialog.rangeChosen(rangeStart, rangeEnd)
}
