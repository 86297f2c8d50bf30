import QtQuick
import Venquil.Controls

// The form's tap-to-edit euro amount field (the controller holds e.g. "12,50") —
// a tap opens the price dialog (see PosFormFieldFrame).
PosFormFieldFrame {
    kind: "price"
}
