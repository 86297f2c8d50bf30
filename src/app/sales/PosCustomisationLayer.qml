import QtQuick
import Venquil.Sales

// Over the sales page: the product customisation overlay and the product tap's prompts.
Item {
    id: root
    required property PosShellPageState page
}
