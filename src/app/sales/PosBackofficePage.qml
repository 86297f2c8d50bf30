import QtQuick
import Venquil.Sales

// The body of a back-office target.
Item {
    id: root
    objectName: "pos-backoffice-page"
    required property PosShellPageState page
}
