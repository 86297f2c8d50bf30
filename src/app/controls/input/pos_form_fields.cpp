/*
 * Keeps the settings of a tap-to-edit field and derives what it shows from the controller's text,
 * which is read on demand and never copied here. A tap enters through open(), which picks the
 * dialog by kind; the answer comes back through applyResult() and setText() into the controller,
 * then goes out as changed() and edited(). The derived values share the one changed() signal, so
 * anything that alters an input of theirs has to emit it.
 */
#include "pos_form_fields.h"

#include "pos_input_dialogs.h"

#include "core/domain/decimal_text.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QQuickItem>
#include <QVariantMap>

namespace venquil {

QString posCentsToEuroText(qint64 cents) {
    // Zero and negative amounts become an empty text, which posEuroTextToCents() reads back as 0.
    if (cents < 1)
        return {};
    // The cents are padded to two digits: 1205 gives "12,05" and 5 gives "0,05".
    return QStringLiteral("%1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

qint64 posEuroTextToCents(const QString& text) {
    return centsFromDecimalText(text).value_or(0);
}

PosFormFieldModel::PosFormFieldModel(QObject* parent) : QObject(parent) {}

QString PosFormFieldModel::kind() const {
    switch (_kind) {
    case PosFormFieldKind::price:
        return QStringLiteral("price");
    case PosFormFieldKind::integer:
        return QStringLiteral("int");
    case PosFormFieldKind::text:
        break;
    }
    return QStringLiteral("text");
}

void PosFormFieldModel::setKind(const QString& kind) {
    // A name other than "price" and "int" selects the text kind, so kind() may read back
    // differently from what was set.
    const PosFormFieldKind next = kind == QLatin1String("price") ? PosFormFieldKind::price
                                  : kind == QLatin1String("int") ? PosFormFieldKind::integer
                                                                 : PosFormFieldKind::text;
    if (next == _kind)
        return;
    _kind = next;
    Q_EMIT changed();
}

void PosFormFieldModel::setController(QObject* controller) {
    if (controller == _controller)
        return;
    // Drops both connections to the old controller; otherwise its later changes would still
    // refresh this field.
    if (_controller)
        disconnect(_controller, nullptr, this, nullptr);
    _controller = controller;
    if (controller) {
        const QMetaObject* meta = controller->metaObject();
        const int index = meta->indexOfProperty("text");
        // The property is found by name at run time. Without a notify signal the text can still be
        // read and written, but changes made elsewhere do not refresh the field.
        if (index >= 0 && meta->property(index).hasNotifySignal()) {
            // A signal known only as a QMetaMethod needs its slot in the same form. The lookup is
            // by signature text, so renaming the slot or moving it out of the slots section breaks
            // the connection without a compile error.
            const QMetaMethod slot =
                metaObject()->method(metaObject()->indexOfSlot("controllerTextChanged()"));
            connect(controller, meta->property(index).notifySignal(), this, slot);
        }
        // The QPointer is already null when destroyed() is emitted, so bindings that read again
        // now get an empty text.
        connect(controller, &QObject::destroyed, this, &PosFormFieldModel::changed);
    }
    Q_EMIT changed();
}

void PosFormFieldModel::controllerTextChanged() {
    Q_EMIT changed();
}

void PosFormFieldModel::setEnabled(bool on) {
    if (on == _enabled)
        return;
    _enabled = on;
    Q_EMIT changed();
}

void PosFormFieldModel::setReadOnly(bool on) {
    if (on == _readOnly)
        return;
    _readOnly = on;
    Q_EMIT changed();
}

void PosFormFieldModel::setObscure(bool on) {
    if (on == _obscure)
        return;
    _obscure = on;
    Q_EMIT changed();
}

void PosFormFieldModel::setAllowZero(bool on) {
    if (on == _allowZero)
        return;
    _allowZero = on;
    Q_EMIT changed();
}

void PosFormFieldModel::setClearable(bool on) {
    if (on == _clearable)
        return;
    _clearable = on;
    Q_EMIT changed();
}

void PosFormFieldModel::setSuffix(const QString& suffix) {
    if (suffix == _suffix)
        return;
    _suffix = suffix;
    Q_EMIT changed();
}

void PosFormFieldModel::setMaxLength(int length) {
    if (length == _maxLength)
        return;
    _maxLength = length;
    Q_EMIT changed();
}

QString PosFormFieldModel::text() const {
    return _controller ? _controller->property("text").toString() : QString();
}

bool PosFormFieldModel::interactive() const {
    // Read-only counts for the integer kind alone; text and price fields depend only on the
    // enabled flag here.
    return _enabled && !(_kind == PosFormFieldKind::integer && _readOnly);
}

QString PosFormFieldModel::prefixText() const {
    return _kind == PosFormFieldKind::price && !text().isEmpty() ? QStringLiteral("€ ") : QString();
}

QString PosFormFieldModel::displayText() const {
    const QString value = text();
    if (_kind == PosFormFieldKind::integer && _obscure)
        return QString(value.size(), QChar(0x2022));
    return value;
}

QString PosFormFieldModel::suffixText() const {
    if (_kind != PosFormFieldKind::integer || _suffix.isEmpty() || text().isEmpty())
        return {};
    return QLatin1Char(' ') + _suffix;
}

QString PosFormFieldModel::icon() const {
    if (!interactive())
        return {};
    return _kind == PosFormFieldKind::text ? QStringLiteral("keyboard") : QStringLiteral("dialpad");
}

bool PosFormFieldModel::showClear() const {
    return _clearable && interactive() && !text().isEmpty();
}

void PosFormFieldModel::setText(const QString& text) {
    if (!_controller)
        return;
    _controller->setProperty("text", text);
    // Emitted here as well because the controller's text may have no notify signal; with one,
    // bindings simply refresh twice.
    Q_EMIT changed();
    Q_EMIT edited(text);
}

void PosFormFieldModel::open(QObject* contextObject) {
    QQuickItem* context = qobject_cast<QQuickItem*>(contextObject);
    if (!interactive() || !_controller)
        return;
    // The dialog can outlive the field, for instance when its page closes first; the guarded
    // pointer then turns the late answer into a no-op.
    QPointer<PosFormFieldModel> self(this);
    const PosInputDialogs::Done done = [self](const QVariant& value) {
        if (self)
            self->applyResult(value);
    };
    switch (_kind) {
    case PosFormFieldKind::text:
        PosInputDialogs::show(PosInputDialogs::Kind::text, context,
                              {{QStringLiteral("initialValue"), text()}}, done);
        return;
    case PosFormFieldKind::price:
        PosInputDialogs::show(PosInputDialogs::Kind::price, context,
                              {{QStringLiteral("initialCents"), posEuroTextToCents(text())},
                               {QStringLiteral("allowZero"), _allowZero}},
                              done);
        return;
    case PosFormFieldKind::integer:
        break;
    }
    QVariantMap options{{QStringLiteral("initialValue"), text()}, {QStringLiteral("suffix"), _suffix}};
    // A positive length wins, so 4 on an obscured field stays 4. When the result is 0 the option
    // is left out and the dialog applies its own limit.
    const int maxLength = _maxLength > 0 ? _maxLength : (_obscure ? 12 : 0);
    if (maxLength > 0)
        options.insert(QStringLiteral("maxLength"), maxLength);
    PosInputDialogs::show(PosInputDialogs::Kind::numeric, context, options, done);
}

void PosFormFieldModel::applyResult(const QVariant& value) {
    if (!value.isValid())
        return; // cancelled, or a blank text: the field keeps its value
    // The price dialog answers in cents, so 1250 is stored as "12,50"; the other dialogs' answers
    // are stored as their text.
    if (_kind == PosFormFieldKind::price)
        setText(posCentsToEuroText(value.toLongLong()));
    else
        setText(value.toString());
}

void PosFormFieldModel::clear() {
    // Calls on a field that shows no clear button, an empty one included, end here without an
    // edited() signal.
    if (!showClear())
        return;
    setText(QString());
}

} // namespace venquil
