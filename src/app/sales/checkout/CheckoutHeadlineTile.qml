import QtQuick
import Venquil.Sales

// An amount of the checkout's summary card: a label and its value large, bold and green (the value's element
// is named `key`).
CheckoutTileCard {
    headline: true
}
