/*
 * Holds the entry and layout rules of the input dialogs and the code that opens them. The rules
 * are plain functions without state, which the two entry models call for each key, display text
 * and measure. To open a dialog, show() picks the QML file and model, openDialog() creates the
 * dialog, fills its entry and connects the result before opening it. When the entry finishes,
 * finishDialog() closes the dialog and passes the value to the callback, which scriptCallback()
 * wraps for QML callers.
 */
#include "pos_input_dialogs.h"

#include "core/domain/money/euro_bedragen.h"
#include "pos_input_dialog_keypad_model.h"
#include "pos_input_dialog_text_model.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace venquil {

// The match is exact and case-sensitive, so "Price" also falls through to numeric.
PosKeypadEntryKind posKeypadEntryKindFromName(const QString& name) {
    if (name == QLatin1String("price"))
        return PosKeypadEntryKind::price;
    if (name == QLatin1String("weight"))
        return PosKeypadEntryKind::weight;
    return PosKeypadEntryKind::numeric;
}

qsizetype posKeypadEntryMaxLength(PosKeypadEntryKind kind) {
    return kind == PosKeypadEntryKind::price ? 7 : 6;
}

QString posKeypadEntryAfterKey(const QString& text, const QString& key, qsizetype maxLength) {
    if (key == QLatin1String("CLEAR"))
        return {};
    // The lower bound of 0 matters for an empty text, because QString::left() with a negative
    // count returns the whole string instead of cutting it.
    if (key == QLatin1String("BACKSPACE"))
        return text.left(std::max<qsizetype>(0, text.size() - 1));
    // At the limit a digit is dropped without a sign: "123456" with a maxLength of 6 stays the
    // same when 7 is pressed. A longer prefilled text is not cut, it just takes no more digits.
    if (key.size() == 1 && key[0] >= QLatin1Char('0') && key[0] <= QLatin1Char('9') &&
        text.size() < maxLength)
        return text + key;
    return text;
}

qint64 posParseCentInput(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        // Only the digits count, so "12,50" reads as 1250. A minus sign is dropped too, which
        // means the result is never negative.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // toLongLong() reports failure for an empty string and for a number beyond the qint64 range;
    // both end up as 0.
    return ok ? value : 0;
}

QString posFormatEuroCents(qint64 cents) {
    if (cents < 1)
        return QStringLiteral("€ 0,00");
    return formatteerEuroUitCenten(cents);
}

QString posFormatGrams(qint64 grams) {
    if (grams < 1)
        return QStringLiteral("0 g");
    if (grams <= 999)
        return QStringLiteral("%1 g").arg(grams);
    // Whole-number division avoids rounding, and the padding to three digits keeps the decimals
    // right: 1005 grams gives 1 and "005", so "1,005 kg" and not "1,5 kg".
    return QStringLiteral("%1,%2 kg").arg(grams / 1000).arg(grams % 1000, 3, 10, QLatin1Char('0'));
}

bool posInputIsCompactScreen(QSizeF screen) {
    // An 800 by 1280 screen is compact because it is in portrait and under 900; 800 by 600 is not,
    // as it is wider than high and at least 700.
    return screen.width() < 700 || (screen.width() < screen.height() && screen.width() < 900);
}

namespace pos_input_dialogs_detail {

// Shared by both dialog types, which differ only in their wide width and pad heights. For the
// keypad dialog a 1280 by 720 screen leaves 1200 between the insets and keeps the width of 320; a
// screen 600 wide is compact and the dialog takes all of the remaining 576.
PosInputDialogLayout layoutFor(QSizeF screen, double wideWidth, double widePad, double compactPad) {
    PosInputDialogLayout layout;
    layout.compact = posInputIsCompactScreen(screen);
    layout.insetHorizontal = layout.compact ? 12 : 40;
    layout.insetVertical = layout.compact ? 16 : 24;
    layout.padHeight = layout.compact ? compactPad : widePad;
    const double room = std::max(0.0, screen.width() - 2 * layout.insetHorizontal);
    layout.width = layout.compact ? room : std::min(wideWidth, room);
    return layout;
}

} // namespace pos_input_dialogs_detail

PosInputDialogLayout posKeypadDialogLayout(QSizeF screen) {
    return pos_input_dialogs_detail::layoutFor(screen, 320, 290, 340);
}

// On a landscape screen 720 wide, the wished width is 656, but the insets of 40 on both sides
// leave 640 and that is what the dialog gets.
PosInputDialogLayout posTextDialogLayout(QSizeF screen) {
    // 720, or the screen width minus 64 when that is smaller (the insets may make it smaller still).
    return pos_input_dialogs_detail::layoutFor(screen, std::min(720.0, screen.width() - 64), 300, 360);
}

double posInputDialogPadHeight(const PosInputDialogLayout& layout, QSizeF screen, double otherContentHeight) {
    // With a keypad layout on a screen 720 high, the insets leave 672: other content of 400
    // shrinks the pad from 290 to 272, and content of 700 would give -28, which becomes 0. The
    // layout's padHeight must not be negative, since std::clamp needs its lower bound to be at
    // most the upper.
    const double room = screen.height() - 2 * layout.insetVertical - otherContentHeight;
    return std::clamp(room, 0.0, layout.padHeight);
}

std::optional<QString> posTextInputResult(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

PosInputDialogs::PosInputDialogs(QObject* parent) : QObject(parent) {}

namespace pos_input_dialogs_detail {

// Makes the dialog from its QML file over `context`'s window, or null with a warning.
QObject* createDialog(QQuickItem* context, const QString& file, bool onRootLayer) {
    if (!context) {
        qWarning("input dialog %s: no item to open it from", qPrintable(file));
        return nullptr;
    }
    QQmlEngine* engine = qmlEngine(context);
    QQuickWindow* window = context->window();
    if (!engine || !window) {
        qWarning("input dialog %s: the item is not on a screen", qPrintable(file));
        return nullptr;
    }
    // The host decides how long the dialog can live, because it becomes its parent below: the
    // window's root item, or the caller's own item.
    QQuickItem* host = onRootLayer ? window->contentItem() : context;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Venquil/Controls/") + file));
    // The visual parent is passed as an initial property so that it is already set while the
    // dialog's bindings are first evaluated.
    QObject* dialog = component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue(host)}}, qmlContext(context));
    if (!dialog) {
        qWarning("input dialog %s cannot be made: %s", qPrintable(file), qPrintable(component.errorString()));
        return nullptr;
    }
    // The QObject parent destroys the dialog together with its host, and C++ ownership keeps the
    // QML garbage collector from deleting it while it is still open.
    dialog->setParent(host);
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    return dialog;
}

// Closes and releases the dialog, then hands the value on.
void finishDialog(QObject* dialog, const PosInputDialogs::Done& done, const QVariant& value) {
    // Called from inside the entry's finished() signal, so the dialog may only be deleted later,
    // once that call has returned. Closing comes before the callback, which may itself open the
    // next dialog.
    QMetaObject::invokeMethod(dialog, "close");
    dialog->deleteLater();
    if (done)
        done(value);
}

// The callback of a QML caller: the value as a script value, undefined without one.
PosInputDialogs::Done scriptCallback(QQuickItem* context, const QJSValue& callback) {
    // The callback can be held longer than the engine exists; the QPointer then turns null and the
    // call is skipped. A caller may also leave out the function, as a value that is not callable
    // is ignored.
    QPointer<QQmlEngine> engine = context ? qmlEngine(context) : nullptr;
    return [engine, callback](const QVariant& value) {
        if (!engine || !callback.isCallable())
            return;
        const QJSValue argument =
            value.isValid() ? engine->toScriptValue(value) : QJSValue(QJSValue::UndefinedValue);
        const QJSValue outcome = QJSValue(callback).call({argument});
        // An exception in the script comes back as an error value, so it has to be logged here or
        // it would go unnoticed.
        if (outcome.isError())
            qWarning("input dialog callback failed: %s", qPrintable(outcome.toString()));
    };
}

// Model needs a finished(QVariant) signal and must be the type the QML file exposes as its "entry"
// property. A null return means that nothing was opened and that done will not be called.
template <typename Model>
QObject* openDialog(QQuickItem* context, const QString& file, bool onRootLayer,
                    const std::function<void(Model&)>& begin, const PosInputDialogs::Done& done) {
    QObject* dialog = createDialog(context, file, onRootLayer);
    if (!dialog)
        return nullptr;
    auto* entry = qobject_cast<Model*>(dialog->property("entry").value<QObject*>());
    if (!entry) {
        qWarning("input dialog %s has no entry", qPrintable(file));
        dialog->deleteLater();
        return nullptr;
    }
    // Filled before "open" is invoked, so the dialog appears with its title and starting value
    // already in place.
    begin(*entry);
    // The dialog is the context object of the connection, so the connection ends with it and the
    // lambda cannot run on a deleted dialog. If the host goes away before the entry finishes, done
    // is not called.
    QObject::connect(entry, &Model::finished, dialog,
                     [dialog, done](const QVariant& value) { finishDialog(dialog, done, value); });
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

} // namespace pos_input_dialogs_detail

// The lambdas may capture options by reference because openDialog() runs them before it returns.
// Only the numeric kind reads useRootNavigator; the others open on the window's root item.
QObject* PosInputDialogs::show(Kind kind, QQuickItem* context, const QVariantMap& options, Done done) {
    using namespace pos_input_dialogs_detail;
    const QString keypadFile = QStringLiteral("PosKeypadInputDialog.qml");
    switch (kind) {
    case Kind::text:
        return openDialog<PosTextInputModel>(
            context, QStringLiteral("PosTextInputDialog.qml"), true,
            [&options](PosTextInputModel& entry) { entry.begin(options); }, done);
    case Kind::numeric:
        return openDialog<PosKeypadInputModel>(
            context, keypadFile, options.value(QStringLiteral("useRootNavigator"), true).toBool(),
            [&options](PosKeypadInputModel& entry) { entry.begin(PosKeypadEntryKind::numeric, options); },
            done);
    case Kind::price:
        return openDialog<PosKeypadInputModel>(
            context, keypadFile, true,
            [&options](PosKeypadInputModel& entry) { entry.begin(PosKeypadEntryKind::price, options); },
            done);
    case Kind::weight:
        break;
    }
    return openDialog<PosKeypadInputModel>(
        context, keypadFile, true,
        [](PosKeypadInputModel& entry) { entry.begin(PosKeypadEntryKind::weight, {}); }, done);
}

// A null object or one that is not a QQuickItem casts to null; createDialog() then logs a warning
// and the caller gets null back, without a call to done.
QObject* PosInputDialogs::showPosTextInput(QObject* contextObject, const QVariantMap& options,
                                           const QJSValue& done) {
    QQuickItem* context = qobject_cast<QQuickItem*>(contextObject);
    return show(Kind::text, context, options, pos_input_dialogs_detail::scriptCallback(context, done));
}

QObject* PosInputDialogs::showPosNumericInput(QObject* contextObject, const QVariantMap& options,
                                              const QJSValue& done) {
    QQuickItem* context = qobject_cast<QQuickItem*>(contextObject);
    return show(Kind::numeric, context, options, pos_input_dialogs_detail::scriptCallback(context, done));
}

QObject* PosInputDialogs::showPosPriceInput(QObject* contextObject, const QVariantMap& options,
                                            const QJSValue& done) {
    QQuickItem* context = qobject_cast<QQuickItem*>(contextObject);
    return show(Kind::price, context, options, pos_input_dialogs_detail::scriptCallback(context, done));
}

QObject* PosInputDialogs::showPosWeightInput(QObject* contextObject, const QJSValue& done) {
    QQuickItem* context = qobject_cast<QQuickItem*>(contextObject);
    return show(Kind::weight, context, {}, pos_input_dialogs_detail::scriptCallback(context, done));
}

} // namespace venquil
