/*
 * Maps a screen profile to its starting columns and rows; a value outside the four enumerators
 * passes the switch and gets 6 by 4.
 */
#include "core/domain/catalogue/pos_product_grid_entry.h"

namespace venquil {

PosGridSize defaultPosGridSize(PosProductGridViewportProfile profile) {
    switch (profile) {
    case PosProductGridViewportProfile::phone:
        return {3, 7};
    case PosProductGridViewportProfile::tablet:
        return {4, 6};
    case PosProductGridViewportProfile::standard_4_3:
        return {6, 4};
    case PosProductGridViewportProfile::wide_16_9:
        return {8, 4};
    }
    return {6, 4};
}

} // namespace venquil
