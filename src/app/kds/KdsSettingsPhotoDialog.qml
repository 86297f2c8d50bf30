import QtQuick
import QtQuick.Dialogs

// The platform's file dialog for the idle photo: one image file. The chosen file's URL goes to `answer`
// before closed(); a cancel gives nothing.
Item {
    id: picker
    objectName: "kds-settings-photo-dialog"
    property string title: ""
    property string filterLabel: ""
    property QtObject answer: null
    signal closed()

    function open() {
        fileDialog.open()
    }

    FileDialog {
        id: fileDialog
        title: picker.title
        fileMode: FileDialog.OpenFile
        nameFilters: [picker.filterLabel + " (*.png *.jpg *.jpeg *.bmp *.webp)"]
        onAccepted: {
            if (picker.answer)
                picker.answer.give(selectedFile)
            picker.closed()
        }
        onRejected: picker.closed()
    }
}
