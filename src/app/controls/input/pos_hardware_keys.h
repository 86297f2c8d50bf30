#pragma once

// Keys of a physical keyboard, or of a barcode scanner that types, for the register's entries. One rule says
// which key events count and what they mean; every text field, number entry and PIN entry reads keys through
// it. Digit entries (PIN dialogs, the numeric, price and weight dialogs) listen on their window through
// PosKeypadKeys, so the keys reach them wherever the focus is while no dialog lies over them.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include <QQuickItem>
class QQuickWindow;

namespace venquil {

enum class PosKeyAction {
    none,      // a key without meaning for an entry: passed on to the screen
    character, // typed text
    backspace,
    deleteForward, // the Delete key
    paste,         // the platform's paste shortcut (Ctrl+V, Shift+Insert)
    enter,         // Enter and the numeric keypad's Enter
    escape
};

struct PosKey {
    PosKeyAction action = PosKeyAction::none;
    QString text; // what a `character` key typed

    bool operator==(const PosKey&) const = default;
};

// What one key event means. Only presses count, auto-repeats included; key-ups mean nothing. Typed text is a
// character when every character of it is printable and the key is no shortcut (Ctrl or Meta without Alt;
// Ctrl+Alt is AltGr on Windows keyboards, which types "€" and "@").
PosKey posKeyOf(QEvent::Type type, int key, const QString& text, Qt::KeyboardModifiers modifiers);

// The keypad key a physical key stands for on a digit entry: a decimal digit "0".."9" or "BACKSPACE"; none
// for every other key (letters never reach a PIN).
std::optional<QString> posKeypadValueOf(const PosKey& key);

// The popup (dialog, sheet, menu) drawn on top of all others in the window, or null when none is shown.
QQuickItem* posTopMostPopupItem(QQuickWindow* window);

// Whether an entry of this window takes the physical keys now: a digit entry or code field listening there is
// shown and not covered, or the focus is in a shown text field. Listeners of the whole screen (the barcode
// wedge of the sales screen) leave the keys alone then, so a PIN never lands anywhere else.
bool posEntryTakesKeys(QObject* window);

// Takes the keys of the window that shows `item`, wherever the focus is, while the item is shown and no popup
// lies over it. The handler gets each key that means something and answers whether it used it; a used key
// goes no further, the others reach the focused item as usual. Key events are never logged.
class PosWindowKeyListener : public QObject {
public:
    using Handler = std::function<bool(const PosKey&)>;

    explicit PosWindowKeyListener(Handler handler, QObject* parent = nullptr);
    ~PosWindowKeyListener() override;

    QQuickItem* item() const { return _item.data(); }
    void setItem(QQuickItem* item);
    // The item is shown and its popup, if any, is the top-most one.
    bool active() const;
    // Puts this listener before every other one on its window (the one installed last is asked first).
    void raise();
    // Whether it stands for an entry that takes typed keys (so the barcode wedge leaves them alone); a
    // listener for Escape alone does not.
    bool takesTypedKeys() const { return _takesTypedKeys; }
    void setTakesTypedKeys(bool takes) { _takesTypedKeys = takes; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followWindow();

    Handler _handler;
    QPointer<QQuickItem> _item;
    QPointer<QObject> _window;
    bool _takesTypedKeys = true;
};

// The physical keys of a digit entry: digits and Backspace become keypad keys, Enter submits (only while
// `enterEnabled`, as the confirm button is; taken either way), Escape cancels (when `escapeCancels`), every
// other key is passed on. `item` is what must be shown for the keys to count
// (the entry's dialog content or its keypad).
class PosKeypadKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool enterEnabled READ enterEnabled WRITE setEnterEnabled NOTIFY enterEnabledChanged)
    Q_PROPERTY(bool escapeCancels READ escapeCancels WRITE setEscapeCancels NOTIFY escapeCancelsChanged)

public:
    explicit PosKeypadKeys(QObject* parent = nullptr);

    QObject* item() const;
    void setItem(QObject* item);
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);
    bool enterEnabled() const { return _enterEnabled; }
    void setEnterEnabled(bool enterEnabled);
    bool escapeCancels() const { return _escapeCancels; }
    void setEscapeCancels(bool escapeCancels);

    // One key as the entry takes it; answers whether it was used.
    bool take(const PosKey& key);

Q_SIGNALS:
    void itemChanged();
    void enabledChanged();
    void enterEnabledChanged();
    void escapeCancelsChanged();
    // "0".."9" or "BACKSPACE", as the on-screen keypad reports them.
    void keypadKey(const QString& value);
    void enter();
    void escape();

private:
    PosWindowKeyListener* _listener;
    bool _enabled = true;
    bool _enterEnabled = true;
    bool _escapeCancels = true;
};

} // namespace venquil
