import QtQuick
import Venquil.Sales

// The product search results under the top bar.
Item {
    id: root
    objectName: "pos-search-results"
    required property PosShellPageState page
}
