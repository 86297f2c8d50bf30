#pragma once

// Drives a real QML screen offscreen for screen tests: loads it in a QQuickView of a fixed size with initial
// properties, finds items by objectName, clicks and types like an operator, waits for properties, and saves
// a screenshot into $VENQUIL_SCREENSHOTS (when set) for review.

#include <QByteArray>
#include <QQuickView>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQuickItem;
class QTemporaryDir;

namespace venquil::testing {

class QmlScreenHarness {
public:
    // The register's window size.
    static constexpr QSize kDefaultSize{1280, 720};

    explicit QmlScreenHarness(QSize size = kDefaultSize);
    ~QmlScreenHarness();
    QmlScreenHarness(const QmlScreenHarness&) = delete;
    QmlScreenHarness& operator=(const QmlScreenHarness&) = delete;

    // Screens need a QGuiApplication; a test binary without one skips its screen tests.
    static bool guiAvailable();

    // Loads the screen and shows it; false when it did not load (see errors()).
    bool load(const QUrl& url, const QVariantMap& initialProperties = {});
    // Loads QML source text (a small test wrapper around a component) from a temporary file.
    bool loadInline(const QByteArray& source, const QVariantMap& initialProperties = {});
    // The QML errors and warnings of the load, one per line.
    QString errors() const;

    QQuickView& view();
    QQuickItem* root() const;

    // The first item (depth first) with this objectName, or null.
    QQuickItem* find(const QString& objectName) const;
    // An item, or any other object in the window (popups, dialogs), by objectName; null when none.
    QObject* findObject(const QString& objectName) const;
    // Whether the item exists and is visible (itself and all its ancestors).
    bool isShown(const QString& objectName) const;

    // A left click in the item's centre; false when it is missing, hidden or disabled.
    bool click(const QString& objectName);
    // Clicks the item `times` times with no events handled in between, and returns before any are: a double
    // press as fast as a hand makes it. True when the first click reached the item.
    bool clickRepeatedly(const QString& objectName, int times);
    // Swipes the Flickables around the item (a sideways tab bar, a list) with the mouse, as an operator
    // does, until the item is inside their view; false when it is missing or its centre stays outside the
    // window.
    bool swipeIntoView(const QString& objectName);
    // Clicks the item to focus it, then types the text key by key.
    bool typeText(const QString& objectName, const QString& text);
    // Types the text key by key on the window's physical keyboard, wherever the focus is.
    void typeKeys(const QString& text);

    // Runs the event loop until the condition holds (at most `timeoutMs`).
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
    // Waits until the item's property equals the value.
    bool waitForProperty(const QString& objectName, const char* property, const QVariant& value,
                         int timeoutMs = 5000);
    // A property of an item by objectName (invalid when the item is missing).
    QVariant property(const QString& objectName, const char* property) const;

    // Lets pending bindings, layouts and a frame complete.
    void settle();
    // The frames the window drew while the event loop ran for `ms` milliseconds (what a screen costs at
    // rest).
    int framesDrawnDuring(int ms);

    // Saves the window as <name>.png in $VENQUIL_SCREENSHOTS; returns the path, or "" when the variable is
    // not set. A failure to write is returned as "" too, with a warning.
    QString saveScreenshot(const QString& name);

private:
    std::unique_ptr<QTemporaryDir> _inlineDir;
    std::unique_ptr<QQuickView> _view;
    QStringList _errors;
    QSize _size;
};

} // namespace venquil::testing
