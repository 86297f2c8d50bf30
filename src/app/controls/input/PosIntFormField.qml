import QtQuick
import Venquil.Controls

// The form's tap-to-edit whole-number field (digits; `obscure` shows dots, `readOnly` takes no taps) —
// a tap opens the numeric dialog (see PosFormFieldFrame).
PosFormFieldFrame {
    kind: "int"
}
