#pragma once

// The four touch dialogs that ask the operator for one value: a text (on-screen keyboard), a digit text, a
// euro amount in cents and a weight in grams (numeric keypad). Each opens over the current window and hands
// its value, or nothing on cancel, to a callback once it closes. The rules of the entry and the measures of
// the dialogs are the functions below; PosInputDialogs opens the dialogs from QML or C++.

#include <QJSValue>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQuickItem;

namespace venquil {

enum class PosKeypadEntryKind { numeric, price, weight };

// "numeric", "price", "weight"; anything else reads as numeric.
PosKeypadEntryKind posKeypadEntryKindFromName(const QString& name);
// The most characters the operator can type: 6 for the numeric and weight dialogs, 7 for the price dialog.
qsizetype posKeypadEntryMaxLength(PosKeypadEntryKind kind);

// The typed text after a keypad key: "CLEAR" empties it, "BACKSPACE" drops the last character, a digit is
// appended while the text is shorter than `maxLength`; anything else changes nothing.
QString posKeypadEntryAfterKey(const QString& text, const QString& key, qsizetype maxLength);

// The typed text read as a whole number of cents or grams: everything but 0-9 is dropped; empty or too large
// for a number gives 0.
qint64 posParseCentInput(const QString& text);
// "€ 0,00" below 1 cent, else "€ 1234,56" (no thousands separator).
QString posFormatEuroCents(qint64 cents);
// "0 g" below 1, "999 g", "1,250 kg" from 1000 grams on.
QString posFormatGrams(qint64 grams);

// Whether the sales screen lays a screen of this size out compactly: narrower than 700, or in portrait and
// narrower than 900.
bool posInputIsCompactScreen(QSizeF screen);

// Where a dialog sits on the screen and how large its keypad or keyboard is.
struct PosInputDialogLayout {
    bool compact = false;
    double width = 0;
    double insetHorizontal = 0; // between dialog and screen edge
    double insetVertical = 0;
    double padHeight = 0; // the keypad's (or the keyboard's) height

    bool operator==(const PosInputDialogLayout&) const = default;
};
// The numeric, price and weight dialogs: 320 wide with a 290-high keypad, on a compact screen the screen
// width minus 24 with a 340-high keypad. Never wider than the screen within its insets.
PosInputDialogLayout posKeypadDialogLayout(QSizeF screen);
// The text dialog: 720 wide (at most the screen width minus 64) with a 300-high keyboard, on a compact screen
// the screen width minus 24 with a 360-high keyboard.
PosInputDialogLayout posTextDialogLayout(QSizeF screen);
// The keypad or keyboard height that lets the dialog fit on the screen: the layout's height, made smaller
// (never below 0) when the dialog's other content leaves less room.
double posInputDialogPadHeight(const PosInputDialogLayout& layout, QSizeF screen, double otherContentHeight);

// The text dialog's result: the text without surrounding white space; nothing when that is empty.
std::optional<QString> posTextInputResult(const QString& text);

// Opens the dialogs. From QML: `PosInputDialogs.showPosPriceInput(item, {initialCents: 250}, cents => ...)`;
// the callback receives the value, or undefined when the operator cancelled. Every call returns the dialog
// (already open), or null when it could not be made. `item` is any item on the screen.
//   showPosTextInput:    title, hint, initialValue (""), confirmLabel ("OK")                -> text
//   showPosNumericInput: title, helperText, initialValue (""), suffix, confirmLabel ("OK"),
//                        telephoneOrder (false), useRootNavigator (true), maxLength (6)        -> digit text
//   showPosPriceInput:   initialCents (0), allowZero (false), confirmLabel ("OK")              -> cents
//   showPosWeightInput:  no options                                                            -> grams
// The dialog opens over the whole window; with useRootNavigator false it belongs to `context` and goes away
// with it.
class PosInputDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class Kind { text, numeric, price, weight };
    // Receives the value, or an invalid QVariant when the operator cancelled.
    using Done = std::function<void(const QVariant& value)>;

    explicit PosInputDialogs(QObject* parent = nullptr);

    // The same dialogs for C++ callers (the form fields).
    static QObject* show(Kind kind, QQuickItem* context, const QVariantMap& options, Done done);

    Q_INVOKABLE QObject* showPosTextInput(QObject* context, const QVariantMap& options, const QJSValue& done);
    Q_INVOKABLE QObject* showPosNumericInput(QObject* context, const QVariantMap& options,
                                             const QJSValue& done);
    Q_INVOKABLE QObject* showPosPriceInput(QObject* context, const QVariantMap& options,
                                           const QJSValue& done);
    Q_INVOKABLE QObject* showPosWeightInput(QObject* context, const QJSValue& done);
};

} // namespace venquil
