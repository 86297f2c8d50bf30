import QtQuick
import Venquil.Sales

// An amount of the checkout's summary card: a label and its value in bold in the default colour (the value's
// element is named `key`).
CheckoutTileCard {
    headline: false
}
