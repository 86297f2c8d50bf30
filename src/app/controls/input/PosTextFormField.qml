import QtQuick
import Venquil.Controls

// The form's tap-to-edit text field —
// a tap opens the text dialog (see PosFormFieldFrame).
PosFormFieldFrame {
    kind: "text"
}
