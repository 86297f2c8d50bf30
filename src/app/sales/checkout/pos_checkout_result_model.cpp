/*
 * Turns the cent amounts written from QML into euro texts and visibility flags. An amount's text
 * and flag share one rounding, so they cannot disagree about whether it is zero.
 */
#include "app/sales/checkout/pos_checkout_result_model.h"

#include "app/sales/page/pos_display_formats.h"

#include <cmath>

namespace venquil {

namespace pos_checkout_result_model_detail {
// NaN and infinity become 0, as llround has no usable result for them. 0.4 rounds to 0 and hides
// its line; 0.5 rounds to 1 and shows it.
qint64 wholeCents(double cents) {
    return std::isfinite(cents) ? qint64(std::llround(cents)) : 0;
}
} // namespace pos_checkout_result_model_detail

QString PosCheckoutResultModel::totalText() const {
    return formatEuroNl(pos_checkout_result_model_detail::wholeCents(_totalCents));
}

QString PosCheckoutResultModel::changeText() const {
    return formatEuroNl(pos_checkout_result_model_detail::wholeCents(_changeCents));
}

bool PosCheckoutResultModel::showChange() const {
    return pos_checkout_result_model_detail::wholeCents(_changeCents) > 0;
}

QString PosCheckoutResultModel::tipText() const {
    return formatEuroNl(pos_checkout_result_model_detail::wholeCents(_tipCents));
}

bool PosCheckoutResultModel::showTip() const {
    return pos_checkout_result_model_detail::wholeCents(_tipCents) > 0;
}

} // namespace venquil
