/*
 * Forwards each measure to checkoutTileMeasures, chosen by the dense flag, on every read. The
 * numbers come from that function alone, so a size changed there reaches QML without an edit here.
 */
#include "app/sales/checkout/pos_checkout_tile_metrics.h"

#include "app/sales/checkout/pos_checkout_blocks.h"

namespace venquil {

int PosCheckoutTileMetrics::inset() const {
    return checkoutTileMeasures(_dense).inset;
}
int PosCheckoutTileMetrics::labelGap() const {
    return checkoutTileMeasures(_dense).labelGap;
}
int PosCheckoutTileMetrics::labelFontSize() const {
    return checkoutTileMeasures(_dense).labelFontSize;
}
int PosCheckoutTileMetrics::headlineFontSize() const {
    return checkoutTileMeasures(_dense).headlineFontSize;
}
int PosCheckoutTileMetrics::valueFontSize() const {
    return checkoutTileMeasures(_dense).valueFontSize;
}
int PosCheckoutTileMetrics::rowFontSize() const {
    return checkoutTileMeasures(_dense).rowFontSize;
}

} // namespace venquil
