/*
 * Filters the key events of a window and turns them into actions for the entry shown there. An
 * event runs from eventFilter() through posKeyOf() to the handler, provided the item is visible
 * and no popup covers it; PosKeypadKeys supplies take() as its handler and reports the outcome as
 * signals. Listeners join a shared list when constructed and leave it when destroyed, and
 * posEntryTakesKeys() walks that list without a lock, so all of them must live on one thread.
 */
#include "pos_hardware_keys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <vector>

namespace venquil {

namespace pos_hardware_keys_detail {

// Every listener alive, on the UI thread.
std::vector<const PosWindowKeyListener*>& liveListeners() {
    static std::vector<const PosWindowKeyListener*> listeners;
    return listeners;
}

} // namespace pos_hardware_keys_detail

PosKey posKeyOf(QEvent::Type type, int key, const QString& text, Qt::KeyboardModifiers modifiers) {
    if (type != QEvent::KeyPress)
        return {};
    // These keys are matched by code before the text is looked at: Enter and Backspace usually
    // carry control characters, which the printable check below would reject.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {PosKeyAction::enter, {}};
    case Qt::Key_Backspace:
        return {PosKeyAction::backspace, {}};
    case Qt::Key_Escape:
        return {PosKeyAction::escape, {}};
    case Qt::Key_Delete:
        return {PosKeyAction::deleteForward, {}};
    default:
        break;
    }
    // The keypad flag is removed so that Shift+Insert also matches when Insert is pressed on the
    // numeric keypad. Paste has to be tested before the shortcut rule, which would discard Ctrl+V.
    const QKeySequence pressed(QKeyCombination(modifiers & ~Qt::KeypadModifier, Qt::Key(key)));
    if (QKeySequence::keyBindings(QKeySequence::Paste).contains(pressed))
        return {PosKeyAction::paste, {}};
    const bool altGr = modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::AltModifier);
    const bool shortcut =
        !altGr && (modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier));
    if (text.isEmpty() || shortcut)
        return {};
    // One unprintable character rejects the whole text, so Tab, which types "\t", means nothing
    // here.
    if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); }))
        return {};
    return {PosKeyAction::character, text};
}

std::optional<QString> posKeypadValueOf(const PosKey& key) {
    if (key.action == PosKeyAction::backspace)
        return QStringLiteral("BACKSPACE");
    // The explicit range admits only ASCII digits; digits of other scripts and texts of several
    // characters give no keypad value.
    if (key.action == PosKeyAction::character && key.text.size() == 1 &&
        key.text.front() >= QLatin1Char('0') && key.text.front() <= QLatin1Char('9'))
        return key.text;
    return std::nullopt;
}

QQuickItem* posTopMostPopupItem(QQuickWindow* window) {
    QQuickItem* content = window ? window->contentItem() : nullptr;
    if (!content)
        return nullptr;
    QQuickItem* top = nullptr;
    const QList<QQuickItem*> layers = content->childItems();
    for (QQuickItem* layer : layers) {
        // The overlay and popup types are matched by class name because they are not public C++
        // classes. Should the names stop matching, no popup is found and every shown item counts
        // as uncovered.
        if (!layer->inherits("QQuickOverlay"))
            continue;
        QList<QQuickItem*> popups = layer->childItems();
        // Later children with the same z are drawn over earlier ones.
        std::stable_sort(popups.begin(), popups.end(),
                         [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
        // The last visible popup in drawing order wins: with z values 0, 1 and 1 that is the
        // third, or the second while the third is hidden.
        for (QQuickItem* popup : popups) {
            if (popup->inherits("QQuickPopupItem") && popup->isVisible())
                top = popup;
        }
    }
    return top;
}

bool posEntryTakesKeys(QObject* window) {
    for (const PosWindowKeyListener* listener : pos_hardware_keys_detail::liveListeners()) {
        if (listener->takesTypedKeys() && listener->item() && listener->item()->window() == window &&
            listener->active())
            return true;
    }
    const QObject* focus = QGuiApplication::focusObject();
    const auto* focusItem = qobject_cast<const QQuickItem*>(focus);
    return focusItem && focusItem->window() == window && focusItem->isVisible() &&
           (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"));
}

PosWindowKeyListener::PosWindowKeyListener(Handler handler, QObject* parent)
    : QObject(parent), _handler(std::move(handler)) {
    pos_hardware_keys_detail::liveListeners().push_back(this);
}

PosWindowKeyListener::~PosWindowKeyListener() {
    auto& listeners = pos_hardware_keys_detail::liveListeners();
    // The list holds plain pointers, so an entry left behind would be dereferenced by the next
    // posEntryTakesKeys() call.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
    if (_window)
        _window->removeEventFilter(this);
}

void PosWindowKeyListener::setItem(QQuickItem* item) {
    if (_item == item)
        return;
    if (_item)
        disconnect(_item, nullptr, this, nullptr);
    _item = item;
    if (_item)
        connect(_item, &QQuickItem::windowChanged, this, &PosWindowKeyListener::followWindow);
    followWindow();
}

// Key events reach the window before its focus item: listening there takes them wherever the focus is.
void PosWindowKeyListener::followWindow() {
    // An item that is in no window yet yields null: the old filter is removed, and windowChanged
    // brings the call back here once the item is placed.
    QObject* window = _item ? _item->window() : nullptr;
    if (_window == window)
        return;
    if (_window)
        _window->removeEventFilter(this);
    _window = window;
    if (_window)
        _window->installEventFilter(this);
}

void PosWindowKeyListener::raise() {
    // Qt moves a filter that is already installed to the front instead of adding it twice, so the
    // handler still sees each key once.
    if (_window)
        _window->installEventFilter(this);
}

bool PosWindowKeyListener::active() const {
    if (!_item || !_item->isVisible() || !_item->window())
        return false;
    QQuickItem* top = posTopMostPopupItem(_item->window());
    // With a popup on top, only items inside it stay active: a keypad in the dialog gets the keys
    // while one on the page below is silent.
    return !top || top->isAncestorOf(_item);
}

bool PosWindowKeyListener::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _window || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QObject::eventFilter(watched, event);
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const PosKey key = posKeyOf(event->type(), keyEvent->key(), keyEvent->text(), keyEvent->modifiers());
    // Visibility and popups can change between two keys without notice to the listener, so
    // active() is asked again for each key with a meaning.
    if (key.action == PosKeyAction::none || !_handler || !active())
        return QObject::eventFilter(watched, event);
    return _handler(key) || QObject::eventFilter(watched, event);
}

// The listener is a child of this object and dies with it, so the captured pointer stays valid for
// as long as keys can arrive.
PosKeypadKeys::PosKeypadKeys(QObject* parent)
    : QObject(parent),
      _listener(new PosWindowKeyListener([this](const PosKey& key) { return take(key); }, this)) {}

QObject* PosKeypadKeys::item() const {
    return _listener->item();
}

void PosKeypadKeys::setItem(QObject* item) {
    // An object that is not a QQuickItem becomes null here, which detaches the listener from its
    // window.
    QQuickItem* quickItem = qobject_cast<QQuickItem*>(item);
    if (_listener->item() == quickItem)
        return;
    _listener->setItem(quickItem);
    Q_EMIT itemChanged();
}

void PosKeypadKeys::setEnabled(bool enabled) {
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    Q_EMIT enabledChanged();
}

void PosKeypadKeys::setEnterEnabled(bool enterEnabled) {
    if (_enterEnabled == enterEnabled)
        return;
    _enterEnabled = enterEnabled;
    Q_EMIT enterEnabledChanged();
}

void PosKeypadKeys::setEscapeCancels(bool escapeCancels) {
    if (_escapeCancels == escapeCancels)
        return;
    _escapeCancels = escapeCancels;
    Q_EMIT escapeCancelsChanged();
}

bool PosKeypadKeys::take(const PosKey& key) {
    if (!_enabled)
        return false;
    if (const std::optional<QString> value = posKeypadValueOf(key)) {
        Q_EMIT keypadKey(*value);
        return true;
    }
    if (key.action == PosKeyAction::enter) {
        // Enter counts as used even while submitting is disabled; passed on, it could trigger
        // whichever item has the focus.
        if (_enterEnabled)
            Q_EMIT enter();
        return true;
    }
    if (key.action == PosKeyAction::escape && _escapeCancels) {
        Q_EMIT escape();
        return true;
    }
    // Letters, paste, Delete and an Escape that does not cancel end here and go on to the focused
    // item.
    return false;
}

} // namespace venquil
