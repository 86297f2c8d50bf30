/*
 * Money is split into euros and cents with integers; quantities come as doubles and are rounded
 * once, at their last decimal. The Invoer card joins both directions: it reads typed digits as
 * cents and writes them back through formatEuroNl.
 */
#include "app/sales/page/pos_display_formats.h"

#include "app/pos_shell/pos_shell_state.h"

#include <cmath>
#include <limits>

namespace venquil {

QString formatEuroNl(qint64 cents) {
    const bool negative = cents < 0;
    // Through unsigned so the smallest value has a magnitude too.
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    const QString whole = QString::number(magnitude / 100);
    // Padded to two digits: -5 cents gives whole "0" and fraction "05", so "€ -0,05".
    const QString fraction = QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return QStringLiteral("€ ") + (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char(',') +
           fraction;
}

namespace pos_display_formats_detail {

// `value` with exactly `decimals` decimals, half away from zero, with a decimal comma.
QString fixedWithComma(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::round(std::abs(value) * scale); // std::round is half away from zero
    // Beyond about 9e15 a double stops holding every whole number, and casting infinity or NaN is
    // undefined, so Qt formats these.
    if (!std::isfinite(scaled) || scaled > 9.0e15)
        return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
    const auto units = static_cast<qint64>(scaled);
    const qint64 divisor = static_cast<qint64>(scale);
    // -0.001 at two decimals rounds to 0 units and is written "0,00", without a sign.
    const bool negative = value < 0 && units != 0;
    return (negative ? QStringLiteral("-") : QString()) + QString::number(units / divisor) +
           QLatin1Char(',') + QStringLiteral("%1").arg(units % divisor, decimals, 10, QLatin1Char('0'));
}

} // namespace pos_display_formats_detail

QString formatAantalNl(double quantity) {
    if (std::isfinite(quantity) && std::fmod(quantity, 1.0) == 0.0)
        return QString::number(quantity, 'f', 0);
    return pos_display_formats_detail::fixedWithComma(quantity, 2);
}

QString formatAantalMetEenheid(bool weighed, double quantity) {
    if (!weighed)
        return formatAantalNl(quantity);
    return pos_display_formats_detail::fixedWithComma(quantity, 3) + QStringLiteral(" kg");
}

qint64 parseCentInput(const QString& text) {
    qint64 cents = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        const int digit = c.unicode() - '0';
        // Checked before multiplying, since signed overflow is undefined; too many digits make the
        // whole input 0, not a clipped amount.
        if (cents > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0;
        cents = cents * 10 + digit;
    }
    return cents;
}

QString orderPanelInvoerDisplay(const PosShellState& state) {
    const QString& typed = state.pendingQuantity();
    if (typed.isEmpty())
        return formatEuroNl(0);
    if (!state.isMultiplyMode())
        return formatEuroNl(parseCentInput(typed));
    bool ok = false;
    const qint64 multiplier = typed.trimmed().toLongLong(&ok);
    // A multiplier that is no whole number or does not fit shows as "× 0".
    return QStringLiteral("× ") + QString::number(ok ? multiplier : 0);
}

} // namespace venquil
