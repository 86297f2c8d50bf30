/*
 * Holds one keypad entry as a digit string and derives from it the shown amount, the result and
 * whether confirming is allowed. begin() starts each entry: it sets the kind and clears the
 * finished flag. press() then edits the text by the rules of posKeypadEntryAfterKey(), until
 * confirm() or cancel() sets the flag and later keys are ignored. The screen and content sizes
 * feed the layout getters and are kept from one entry to the next.
 */
#include "pos_input_dialog_keypad_model.h"

namespace venquil {

PosKeypadInputModel::PosKeypadInputModel(QObject* parent) : QObject(parent) {}

void PosKeypadInputModel::begin(PosKeypadEntryKind kind, const QVariantMap& options) {
    _kind = kind;
    // These resets keep a second begin() on the same model from showing the title, suffix or flags
    // of the entry before, since a kind sets only its own options below.
    _finished = false;
    _replaceOnDigit = false;
    _title = QString();
    _helperText = QString();
    _suffix = QString();
    _telephoneOrder = false;
    _allowZero = false;
    _maxLength = posKeypadEntryMaxLength(kind);
    _confirmLabel = options.value(QStringLiteral("confirmLabel"), QStringLiteral("OK")).toString();
    switch (kind) {
    case PosKeypadEntryKind::numeric: {
        _title = options.value(QStringLiteral("title")).toString();
        _helperText = options.value(QStringLiteral("helperText")).toString();
        _suffix = options.value(QStringLiteral("suffix")).toString();
        _telephoneOrder = options.value(QStringLiteral("telephoneOrder"), false).toBool();
        // A caller may allow longer digit texts (PIN fields take up to 12 digits).
        const qsizetype maxLength = options.value(QStringLiteral("maxLength"), 0).toLongLong();
        if (maxLength > 0)
            _maxLength = maxLength;
        _text = options.value(QStringLiteral("initialValue")).toString();
        // A prefilled value (a port, a count) is a proposal too: the first digit replaces it.
        _replaceOnDigit = !_text.isEmpty();
        break;
    }
    case PosKeypadEntryKind::price: {
        _allowZero = options.value(QStringLiteral("allowZero"), false).toBool();
        const qint64 initialCents = options.value(QStringLiteral("initialCents"), 0).toLongLong();
        // Zero or negative cents open with an empty text, which still displays as zero euros; 250
        // becomes "250".
        _text = initialCents >= 1 ? QString::number(initialCents) : QString();
        // A shown amount is a proposal: the first digit starts a new amount instead of joining its cents.
        _replaceOnDigit = !_text.isEmpty();
        break;
    }
    case PosKeypadEntryKind::weight:
        _confirmLabel = QStringLiteral("OK");
        _text = QString();
        break;
    }
    Q_EMIT changed();
}

QString PosKeypadInputModel::kind() const {
    switch (_kind) {
    case PosKeypadEntryKind::price:
        return QStringLiteral("price");
    case PosKeypadEntryKind::weight:
        return QStringLiteral("weight");
    case PosKeypadEntryKind::numeric:
        break;
    }
    return QStringLiteral("numeric");
}

QString PosKeypadInputModel::keyPrefix() const {
    switch (_kind) {
    case PosKeypadEntryKind::price:
        return QStringLiteral("price-input");
    case PosKeypadEntryKind::weight:
        return QStringLiteral("weight-input");
    case PosKeypadEntryKind::numeric:
        break;
    }
    return QStringLiteral("num-input");
}

QString PosKeypadInputModel::displayText() const {
    switch (_kind) {
    case PosKeypadEntryKind::price:
        // The typed digits fill up from the right: "1250" is 1250 cents here and 1,250 kg for a
        // weight.
        return posFormatEuroCents(value());
    case PosKeypadEntryKind::weight:
        return posFormatGrams(value());
    case PosKeypadEntryKind::numeric:
        break;
    }
    if (_text.isEmpty())
        return QStringLiteral("\u2013");
    return _suffix.isEmpty() ? _text : _text + QLatin1Char(' ') + _suffix;
}

bool PosKeypadInputModel::confirmEnabled() const {
    switch (_kind) {
    case PosKeypadEntryKind::price:
        // An empty text has the value 0, so with allowZero an untouched dialog can be confirmed
        // and yields 0 cents.
        return _allowZero || value() >= 1;
    case PosKeypadEntryKind::weight:
        return value() >= 1;
    case PosKeypadEntryKind::numeric:
        break;
    }
    return !_text.isEmpty();
}

void PosKeypadInputModel::setScreenWidth(double width) {
    // Every property shares the one changed() signal, so writing an unchanged size would make all
    // bindings evaluate again for nothing.
    if (width == _screen.width())
        return;
    _screen.setWidth(width);
    Q_EMIT changed();
}

void PosKeypadInputModel::setScreenHeight(double height) {
    if (height == _screen.height())
        return;
    _screen.setHeight(height);
    Q_EMIT changed();
}

void PosKeypadInputModel::setOtherContentHeight(double height) {
    if (height == _otherContentHeight)
        return;
    _otherContentHeight = height;
    Q_EMIT changed();
}

void PosKeypadInputModel::press(const QString& key) {
    if (_finished)
        return;
    const bool digit = key.size() == 1 && key.front().isDigit();
    // With "250" prefilled, the keys 7 and 5 give "7" and then "75"; BACKSPACE first gives "25",
    // and a 7 after it joins as "257".
    const QString current = _replaceOnDigit && digit ? QString() : _text;
    // Cleared even if the text ends up the same: 5 typed over a prefilled "5" sends no signal, yet
    // the next digit has to append.
    _replaceOnDigit = false;
    const QString next = posKeypadEntryAfterKey(current, key, _maxLength);
    if (next == _text)
        return;
    _text = next;
    Q_EMIT changed();
}

void PosKeypadInputModel::confirm() {
    if (_finished || !confirmEnabled())
        return;
    // Set before the signal, so a slot that calls confirm() or cancel() again finds the entry
    // already ended.
    _finished = true;
    // The numeric result stays a text so that leading zeros survive: "0042" goes out as "0042",
    // while price and weight send a qint64.
    if (_kind == PosKeypadEntryKind::numeric)
        Q_EMIT finished(_text);
    else
        Q_EMIT finished(QVariant::fromValue(value()));
}

void PosKeypadInputModel::cancel() {
    if (_finished)
        return;
    _finished = true;
    Q_EMIT finished(QVariant());
}

} // namespace venquil
