/*
 * Computes the keys, colours and measures of an on-screen number pad and offers them to QML. The
 * model's setters store one setting each; those that affect the measures go through refit(), which
 * picks a base size, enlarges it for wide screens and shrinks it to the height available. rows()
 * then joins the key layout with the current measures into plain maps. The pad keeps no typed
 * text: each key only carries a value, such as "7" or "CLEAR".
 */
#include "pos_numeric_keypad.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace venquil {

namespace pos_numeric_keypad_detail {

// Returns the name of a colour role, not a colour. The fill, border and text functions have to
// stay in step per kind, so that a key gets a matching set; a new kind needs a case in each of
// them and in kindName().
QString colourRoleFill(PosNumericKeyKind kind) {
    switch (kind) {
    case PosNumericKeyKind::clear:
        return QStringLiteral("dangerContainer");
    case PosNumericKeyKind::multiply:
        return QStringLiteral("successContainer");
    case PosNumericKeyKind::neutral:
        break;
    }
    return QStringLiteral("surfaceContainerHigh");
}

QString colourRoleBorder(PosNumericKeyKind kind) {
    switch (kind) {
    case PosNumericKeyKind::clear:
        return QStringLiteral("danger");
    case PosNumericKeyKind::multiply:
        return QStringLiteral("success");
    case PosNumericKeyKind::neutral:
        break;
    }
    return QStringLiteral("outlineVariant");
}

QString colourRoleText(PosNumericKeyKind kind) {
    switch (kind) {
    case PosNumericKeyKind::clear:
        return QStringLiteral("onDangerContainer");
    case PosNumericKeyKind::multiply:
        return QStringLiteral("onSuccessContainer");
    case PosNumericKeyKind::neutral:
        break;
    }
    return QStringLiteral("onSurface");
}

QString kindName(PosNumericKeyKind kind) {
    switch (kind) {
    case PosNumericKeyKind::clear:
        return QStringLiteral("clear");
    case PosNumericKeyKind::multiply:
        return QStringLiteral("multiply");
    case PosNumericKeyKind::neutral:
        break;
    }
    return QStringLiteral("neutral");
}

// A digit's label, value and object name suffix are the same text, so 7 gives "7" for all three.
PosNumericKey digitKey(int digit) {
    const QString text = QString::number(digit);
    return {text, text, text, PosNumericKeyKind::neutral};
}

} // namespace pos_numeric_keypad_detail

// Exact names only: an empty, unknown or differently capitalised name gives the regular size.
PosKeypadSize posKeypadSizeFromName(const QString& name) {
    if (name == QLatin1String("compact"))
        return PosKeypadSize::compact;
    if (name == QLatin1String("large"))
        return PosKeypadSize::large;
    return PosKeypadSize::regular;
}

double posMaatSchaal(double screenWidth) {
    // NaN would pass through std::clamp unchanged and spoil every measure, so a width that is not
    // finite counts as no scaling.
    if (!std::isfinite(screenWidth))
        return 1.0;
    // Screens up to 1366 wide keep the base size, 1920 gives about 1.41, and from 2049 on the
    // scale stays at 1.5.
    return std::clamp(screenWidth / 1366.0, 1.0, 1.5);
}

// The numbers are, in order, key height, gap, corner radius, digit font size and label font size,
// the same order that schaal() and fitMaxHeight() fill in.
PosNumericKeypadConfig PosNumericKeypadConfig::base(PosKeypadSize size) {
    switch (size) {
    case PosKeypadSize::compact:
        return {50, 6, 7, 16, 12};
    case PosKeypadSize::large:
        return {78, 10, 8, 30, 18};
    case PosKeypadSize::regular:
        break;
    }
    return {62, 8, 8, 24, 15};
}

PosNumericKeypadConfig PosNumericKeypadConfig::schaal(double scale) const {
    // A difference under one percent is not worth fractional sizes: 1.005 returns the measures
    // untouched.
    if (std::abs(scale - 1.0) < 0.01)
        return *this;
    return {keyHeight * scale, gap * scale, cornerRadius * scale, digitFontSize * scale,
            labelFontSize * scale};
}

PosNumericKeypadConfig PosNumericKeypadConfig::fitMaxHeight(PosKeypadSize size, double maxHeight,
                                                            double scale) {
    const PosNumericKeypadConfig unscaled = base(size);
    const PosNumericKeypadConfig scaled = unscaled.schaal(scale);
    // The enlarged pad is used only if it fits as a whole; otherwise the work goes on from the
    // base size, not from a partly reduced enlargement. A maxHeight of 0, below 0 or NaN fails
    // this comparison and so gives the base size, while infinity gives the enlarged one.
    const PosNumericKeypadConfig chosen = scaled.neededHeight() <= maxHeight ? scaled : unscaled;
    if (!std::isfinite(maxHeight) || maxHeight <= 0)
        // Unbounded (inside a scrolling list) or not laid out yet: nothing to shrink to.
        return chosen;
    const double needed = chosen.neededHeight();
    if (needed <= maxHeight)
        return chosen;
    // If 300 is needed and 240 is available, the factor is 0.8 and a regular key goes from 62 to
    // 49.6 high. The factor stops at 0.45 to keep keys usable, so with very little room the result
    // is still higher than maxHeight.
    const double factor = std::clamp(maxHeight / needed, 0.45, 1.0);
    // Fonts and corners have their own lower limits: at 0.45 the regular digits would be 10.8 but
    // stay at 13, and the labels 6.75 but stay at 10. The inner std::min keeps the lower bound
    // from passing the upper one, which std::clamp does not allow.
    return {
        chosen.keyHeight * factor, chosen.gap * factor, std::clamp(chosen.cornerRadius * factor, 5.0, 10.0),
        std::clamp(chosen.digitFontSize * factor, std::min(13.0, chosen.digitFontSize), chosen.digitFontSize),
        std::clamp(chosen.labelFontSize * factor, std::min(10.0, chosen.labelFontSize),
                   chosen.labelFontSize)};
}

// Decides by the visible label, not by the key's value, so the backspace symbol and a clear label
// such as "C" get the digit size.
double PosNumericKeypadConfig::fontSizeFor(const QString& label) const {
    const QString upper = label.toUpper();
    if (upper == QLatin1String("CLEAR") || upper == QLatin1String("BACKSPACE"))
        return labelFontSize;
    return digitFontSize;
}

std::array<std::array<PosNumericKey, 3>, 4> posNumericKeypadRows(const PosNumericKeypadOptions& options) {
    using pos_numeric_keypad_detail::digitKey;
    // Each row counts up from its first digit: 7, 4, 1 puts 7 8 9 on top as on a calculator, and
    // 1, 4, 7 puts 1 2 3 on top as on a telephone.
    const std::array<int, 3> firstDigits =
        options.telephoneOrder ? std::array<int, 3>{1, 4, 7} : std::array<int, 3>{7, 4, 1};
    std::array<std::array<PosNumericKey, 3>, 4> rows;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            rows[row][column] = digitKey(firstDigits[row] + column);
    }
    rows[3][0] = {options.clearLabel, QStringLiteral("CLEAR"), QStringLiteral("clear"),
                  PosNumericKeyKind::clear};
    rows[3][1] = digitKey(0);
    // The multiply key and backspace share the last place, so a pad with "X" has no backspace key.
    if (options.showMultiplyKey)
        rows[3][2] = {QStringLiteral("X"), QStringLiteral("X"), QStringLiteral("X"),
                      options.neutralMultiplyKey ? PosNumericKeyKind::neutral : PosNumericKeyKind::multiply};
    else
        rows[3][2] = {QStringLiteral("\u232B"), QStringLiteral("BACKSPACE"), QStringLiteral("backspace"),
                      PosNumericKeyKind::neutral};
    return rows;
}

PosNumericKeypadModel::PosNumericKeypadModel(QObject* parent) : QObject(parent) {
    // Fills the measures from the default settings, so rows() has usable sizes before any setter
    // is called.
    refit();
}

// Must run after each change of size, maxHeight or screenWidth, as _config is a stored result of
// those three.
void PosNumericKeypadModel::refit() {
    _config = PosNumericKeypadConfig::fitMaxHeight(posKeypadSizeFromName(_size), _maxHeight,
                                                   posMaatSchaal(_screenWidth));
    Q_EMIT settingsChanged();
}

void PosNumericKeypadModel::setSize(const QString& size) {
    if (size == _size)
        return;
    _size = size;
    refit();
    Q_EMIT naturalHeightChanged();
}

void PosNumericKeypadModel::setClearLabel(const QString& label) {
    if (label == _options.clearLabel)
        return;
    _options.clearLabel = label;
    Q_EMIT settingsChanged();
}

void PosNumericKeypadModel::setKeyPrefix(const QString& prefix) {
    if (prefix == _keyPrefix)
        return;
    _keyPrefix = prefix;
    Q_EMIT settingsChanged();
}

void PosNumericKeypadModel::setShowMultiplyKey(bool on) {
    if (on == _options.showMultiplyKey)
        return;
    _options.showMultiplyKey = on;
    Q_EMIT settingsChanged();
}

void PosNumericKeypadModel::setNeutralMultiplyKey(bool on) {
    if (on == _options.neutralMultiplyKey)
        return;
    _options.neutralMultiplyKey = on;
    Q_EMIT settingsChanged();
}

void PosNumericKeypadModel::setTelephoneOrder(bool on) {
    if (on == _options.telephoneOrder)
        return;
    _options.telephoneOrder = on;
    Q_EMIT settingsChanged();
}

void PosNumericKeypadModel::setMaxHeight(double height) {
    // NaN is not equal to itself, so without the second test each repeated NaN would refit and
    // signal again.
    if (height == _maxHeight || (std::isnan(height) && std::isnan(_maxHeight)))
        return;
    _maxHeight = height;
    // The natural height does not depend on maxHeight, so its signal is left out here; a layout
    // can derive maxHeight from it without setting off a loop.
    refit();
}

void PosNumericKeypadModel::setScreenWidth(double width) {
    if (width == _screenWidth)
        return;
    _screenWidth = width;
    refit();
    Q_EMIT naturalHeightChanged();
}

double PosNumericKeypadModel::minimumHeight() const {
    // A limit of 1.0 is far too small for any size, which forces the smallest factor of 0.45.
    // Passing 0 would not work, because fitMaxHeight() takes that as not laid out yet and does not
    // shrink.
    return PosNumericKeypadConfig::fitMaxHeight(posKeypadSizeFromName(_size), 1.0,
                                                posMaatSchaal(_screenWidth))
        .neededHeight();
}

double PosNumericKeypadModel::naturalHeight() const {
    // An infinite limit lets the enlarged pad fit in every case, so this is the height the pad
    // would take with no limit at all.
    return PosNumericKeypadConfig::fitMaxHeight(posKeypadSizeFromName(_size),
                                                std::numeric_limits<double>::infinity(),
                                                posMaatSchaal(_screenWidth))
        .neededHeight();
}

double PosNumericKeypadModel::clearIconSpacing() const {
    // Follows the key gap within limits: a gap shrunk to 3.6 gives 4, and one enlarged to 15 gives
    // 8.
    return std::clamp(_config.gap, 4.0, 8.0);
}

// Builds the whole list anew on each call from the current options and measures. Object names join
// prefix and suffix, so "price-input" gives "price-input-7" and "price-input-clear".
QVariantList PosNumericKeypadModel::rows() const {
    using namespace pos_numeric_keypad_detail;
    QVariantList result;
    for (const auto& row : posNumericKeypadRows(_options)) {
        QVariantList keys;
        for (const PosNumericKey& key : row) {
            keys.append(QVariantMap{
                {QStringLiteral("label"), key.label},
                {QStringLiteral("value"), key.value},
                {QStringLiteral("objectName"), _keyPrefix + QLatin1Char('-') + key.keySuffix},
                {QStringLiteral("kind"), kindName(key.kind)},
                {QStringLiteral("bold"), key.kind != PosNumericKeyKind::neutral},
                {QStringLiteral("fontSize"), _config.fontSizeFor(key.label)},
                {QStringLiteral("fill"), colourRoleFill(key.kind)},
                {QStringLiteral("border"), colourRoleBorder(key.kind)},
                {QStringLiteral("text"), colourRoleText(key.kind)},
            });
        }
        // The QVariant wrapper keeps the row as one nested element; appending the bare list would
        // add its keys one by one and lose the rows.
        result.append(QVariant(keys));
    }
    return result;
}

} // namespace venquil
