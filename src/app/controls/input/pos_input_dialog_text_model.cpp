/*
 * Carries the options of one text entry to the dialog and turns the text handed to confirm() into
 * the result. begin() opens the entry, and the first confirm() or cancel() closes it until begin()
 * runs again.
 */
#include "pos_input_dialog_text_model.h"

namespace venquil {

PosTextInputModel::PosTextInputModel(QObject* parent) : QObject(parent) {}

void PosTextInputModel::begin(const QVariantMap& options) {
    _finished = false;
    _title = options.value(QStringLiteral("title")).toString();
    _hint = options.value(QStringLiteral("hint")).toString();
    _initialValue = options.value(QStringLiteral("initialValue")).toString();
    _confirmLabel = options.value(QStringLiteral("confirmLabel"), QStringLiteral("OK")).toString();
    _obscure = options.value(QStringLiteral("obscure"), false).toBool();
    Q_EMIT changed();
}

void PosTextInputModel::setScreenWidth(double width) {
    if (width == _screen.width())
        return;
    _screen.setWidth(width);
    Q_EMIT changed();
}

void PosTextInputModel::setScreenHeight(double height) {
    if (height == _screen.height())
        return;
    _screen.setHeight(height);
    Q_EMIT changed();
}

void PosTextInputModel::setOtherContentHeight(double height) {
    // The size is compared first so that a repeated layout value does not signal all bindings
    // again.
    if (height == _otherContentHeight)
        return;
    _otherContentHeight = height;
    Q_EMIT changed();
}

void PosTextInputModel::confirm(const QString& text) {
    if (_finished)
        return;
    _finished = true;
    // "  Table 4 " goes out as "Table 4"; a text of only spaces gives an invalid QVariant, which a
    // receiver cannot tell from cancel().
    const std::optional<QString> result = posTextInputResult(text);
    Q_EMIT finished(result ? QVariant(*result) : QVariant());
}

void PosTextInputModel::cancel() {
    if (_finished)
        return;
    _finished = true;
    Q_EMIT finished(QVariant());
}

} // namespace venquil
