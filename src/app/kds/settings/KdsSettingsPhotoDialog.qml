import QtQuick
import QtQuick.Dialogs

// The platform's file dialog for the idle photo: one image file. The chosen file's URL is `answer` at
// closed(); a cancel leaves it empty.
Item {
    id: picker
    objectName: "kds-settings-photo-dialog"
    property string title: ""
    property string filterLabel: ""
    property url answer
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
            picker.answer = selectedFile
            picker.closed()
        }
        onRejected: picker.closed()
    }
}
