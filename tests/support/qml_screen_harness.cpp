/*
 * Drives a QML screen in a QQuickView and lets tests act on it by objectName. The constructor
 * creates the view only when a QGuiApplication exists; without one load() fails, lookups return
 * null and settle() does nothing. After a successful load(), find() searches the visual tree for
 * the target and QTest sends mouse and key events to the window at scene coordinates. Most actions
 * go through settle(), which handles queued events and waits for a frame, so that geometry is
 * current before it is measured and handlers have run before the caller looks. Load errors and
 * engine warnings gather in _errors for as long as the harness lives.
 */
#include "support/qml_screen_harness.h"

#include "app/app_qml_modules.h"
#include "app/support/update_flow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtQuick/QQuickWindow>

#include <algorithm>

namespace venquil::testing {

namespace qml_screen_harness_detail {

// Walks childItems(), the visual tree, and tests an item before its children. With duplicate names
// the outer item wins over one nested in it, and an earlier sibling's whole subtree wins over a
// later sibling.
QQuickItem* findItem(QQuickItem* item, const QString& objectName) {
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

// The nearest Flickable (or ListView, GridView…) around the item that moves it, or null.
QQuickItem* flickableAround(QQuickItem* item) {
    // The search starts at the parent, so passing a Flickable gives the next one around it, which
    // is how swipeIntoView() works outwards. A Flickable with `interactive` false is passed over
    // because a drag would not move it.
    for (QQuickItem* parent = item ? item->parentItem() : nullptr; parent; parent = parent->parentItem())
        if (parent->inherits("QQuickFlickable") && parent->property("interactive").toBool())
            return parent;
    return nullptr;
}

// How far the item sticks out of the view along one axis (negative: before it), 0 when it is inside
// (within half a pixel). A swipe moves at least 10, so a sliver left over still moves the content.
qreal overhang(qreal begin, qreal end, qreal viewEnd) {
    // In a view of 600, an item at 700 to 760 gives min(160, 700) = 160. One longer than the view
    // is held to its begin: 0 to 900 gives min(300, 0) = 0 and counts as in place, since its end
    // can't fit as well.
    qreal out = 0;
    if (begin < -0.5)
        out = begin;
    else if (end > viewEnd + 0.5)
        out = std::min(end - viewEnd, begin);
    if (out == 0)
        return 0;
    return out < 0 ? std::min<qreal>(out, -10) : std::max<qreal>(out, 10);
}

} // namespace qml_screen_harness_detail

// The graphics API has to be chosen before the first QQuickWindow is constructed, so this comes
// ahead of the view. A backend named in the environment is left in charge.
QmlScreenHarness::QmlScreenHarness(QSize size) : _size(size) {
    // The software renderer draws the same pixels on every machine, with or without a GPU.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    registerAppQmlModules();
    // Screens never reach the build's update file server: unless a test points the update check
    // elsewhere, it goes to a closed loopback port.
    static const bool updatesOnLoopback = [] {
        // Runs once per process, at the first harness. A manifest source that a test set before
        // then is kept, and one set later replaces this one.
        if (!updateSources().manifestUrl)
            updateSources().manifestUrl = [] {
                return QStringLiteral("http://127.0.0.1:9/update-manifest.json");
            };
        return true;
    }();
    (void)updatesOnLoopback;
    if (guiAvailable()) {
        _view = std::make_unique<QQuickView>();
        _view->setResizeMode(QQuickView::SizeRootObjectToView);
        _view->resize(_size);
        // The lambda holds `this`, which stays valid because the harness can't be copied or moved.
        // Connecting before any source is set also catches warnings raised while the screen is
        // being created.
        QObject::connect(_view->engine(), &QQmlEngine::warnings, _view.get(),
                         [this](const QList<QQmlError>& warnings) {
                             for (const QQmlError& warning : warnings)
                                 _errors << warning.toString();
                         });
    }
}

// Defined here because the header only forward-declares QTemporaryDir, and unique_ptr needs the
// complete type to delete it.
QmlScreenHarness::~QmlScreenHarness() = default;

bool QmlScreenHarness::guiAvailable() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

bool QmlScreenHarness::load(const QUrl& url, const QVariantMap& initialProperties) {
    if (!_view) {
        _errors << QStringLiteral("no QGuiApplication");
        return false;
    }
    // Initial properties must be set before the source: they are applied while the root object is
    // created, so required properties have values and bindings start from them.
    _view->setInitialProperties(initialProperties);
    _view->setSource(url);
    for (const QQmlError& error : _view->errors())
        _errors << error.toString();
    if (_view->status() != QQuickView::Ready || !_view->rootObject())
        return false;
    _view->show();
    // Until the window is exposed it draws no frames, so settle() would skip its wait. A timeout
    // here returns false without adding anything to _errors.
    if (!QTest::qWaitForWindowExposed(_view.get()))
        return false;
    settle();
    return true;
}

bool QmlScreenHarness::loadInline(const QByteArray& source, const QVariantMap& initialProperties) {
    // Kept as a member so the file outlasts this call. A second loadInline() replaces the
    // directory, which removes the earlier one.
    _inlineDir = std::make_unique<QTemporaryDir>();
    const QString path = _inlineDir->filePath(QStringLiteral("InlineScreen.qml"));
    QFile file(path);
    if (!_inlineDir->isValid() || !file.open(QIODevice::WriteOnly) || file.write(source) != source.size()) {
        _errors << QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    // Closing flushes the buffered bytes, otherwise the engine could read an incomplete file.
    file.close();
    return load(QUrl::fromLocalFile(path), initialProperties);
}

QString QmlScreenHarness::errors() const {
    return _errors.join(QLatin1Char('\n'));
}

// Call only when guiAvailable() was true at construction; otherwise there is no view to refer to.
QQuickView& QmlScreenHarness::view() {
    return *_view;
}

QQuickItem* QmlScreenHarness::root() const {
    return _view ? _view->rootObject() : nullptr;
}

QQuickItem* QmlScreenHarness::find(const QString& objectName) const {
    if (!_view)
        return nullptr;
    return qml_screen_harness_detail::findItem(_view->contentItem(), objectName);
}

// findChild() follows QObject parentage instead of the visual tree, so it also reaches objects
// that are not items, such as popups. An item found by find() takes precedence.
QObject* QmlScreenHarness::findObject(const QString& objectName) const {
    if (QQuickItem* item = find(objectName))
        return item;
    // Dialogs are opened on the window's content item, beside the loaded root, not below it.
    return _view ? _view->contentItem()->findChild<QObject*>(objectName) : nullptr;
}

bool QmlScreenHarness::isShown(const QString& objectName) const {
    const QQuickItem* item = find(objectName);
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

bool QmlScreenHarness::click(const QString& objectName) {
    if (!clickRepeatedly(objectName, 1))
        return false;
    settle();
    return true;
}

bool QmlScreenHarness::clickRepeatedly(const QString& objectName, int times) {
    settle();
    QQuickItem* item = find(objectName);
    if (!item || !item->isVisible() || !item->isEnabled())
        return false;
    // The centre is worked out once, after settling, so every click goes to the same scene point
    // even if the first one moves the item.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    for (int i = 0; i < times; ++i)
        QTest::mouseClick(_view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool QmlScreenHarness::swipeIntoView(const QString& objectName) {
    namespace d = qml_screen_harness_detail;
    settle();
    QQuickItem* item = find(objectName);
    if (!item || !item->isVisible())
        return false;
    // Works from the innermost Flickable outwards, measuring the item against each in turn.
    // Running out of swipes is no failure in itself; the check of the centre at the end decides
    // the result.
    for (QQuickItem* flickable = d::flickableAround(item); flickable;
         flickable = d::flickableAround(flickable)) {
        // A few swipes at most; each one moves the content by at most half the view.
        for (int swipe = 0; swipe < 40; ++swipe) {
            const QRectF at = item->mapRectToItem(flickable, QRectF(0, 0, item->width(), item->height()));
            const qreal dx = d::overhang(at.left(), at.right(), flickable->width());
            const qreal dy = d::overhang(at.top(), at.bottom(), flickable->height());
            if (dx == 0 && dy == 0)
                break;
            // The content has to move against the overhang, hence the minus sign. With a view 600
            // high and dy = 160, step.y is -160: the press is at 300 + 80 = 380 and the swipe goes
            // up to 220, plus 20 of lead.
            const QPointF step(std::clamp(-dx, -flickable->width() / 2, flickable->width() / 2),
                               std::clamp(-dy, -flickable->height() / 2, flickable->height() / 2));
            // Starts at the side the content is pulled from, so the whole swipe stays on the view.
            const QPointF from(flickable->width() / 2 - step.x() / 2, flickable->height() / 2 - step.y() / 2);
            const QPoint start = flickable->mapToScene(from).toPoint();
            QTest::mousePress(_view.get(), Qt::LeftButton, Qt::NoModifier, start);
            // Beyond the drag threshold first, then the swipe itself in small steps.
            const int steps = 10;
            const QPointF lead(step.x() == 0 ? 0 : (step.x() > 0 ? 20 : -20),
                               step.y() == 0 ? 0 : (step.y() > 0 ? 20 : -20));
            for (int i = 1; i <= steps; ++i)
                QTest::mouseMove(_view.get(), start + (lead + step * i / steps).toPoint(), 16);
            // A pause before letting go, so the swipe does not fling on.
            QTest::mouseRelease(_view.get(), Qt::LeftButton, Qt::NoModifier, start + (lead + step).toPoint(),
                                300);
            // The next round measures the item again, so the content must have come to rest first.
            waitFor([&] { return !flickable->property("moving").toBool(); }, 2000);
            settle();
        }
    }
    const QRectF inWindow = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRectF(QPointF(0, 0), QSizeF(_view->size())).contains(inWindow.center());
}

bool QmlScreenHarness::typeText(const QString& objectName, const QString& text) {
    if (!click(objectName))
        return false;
    // Checked before typing because keys go to whatever has the focus, so without it the text
    // could end up in another field.
    QQuickItem* item = find(objectName);
    if (!item || !item->hasActiveFocus())
        return false;
    typeKeys(text);
    return true;
}

void QmlScreenHarness::typeKeys(const QString& text) {
    // Characters below 0x80 are sent as key clicks. Others, such as "é" (0xE9), have no such
    // mapping and travel as the event's text with an unknown key.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(_view.get(), static_cast<char>(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, _view.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    settle();
}

bool QmlScreenHarness::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

bool QmlScreenHarness::waitForProperty(const QString& objectName, const char* name, const QVariant& value,
                                       int timeoutMs) {
    // The object is looked up again at each check, so one that is created during the wait still
    // counts. While it is missing its property is an invalid QVariant, which differs from any
    // valid value.
    return waitFor([&] { return property(objectName, name) == value; }, timeoutMs);
}

QVariant QmlScreenHarness::property(const QString& objectName, const char* name) const {
    const QObject* item = findObject(objectName);
    return item ? item->property(name) : QVariant();
}

void QmlScreenHarness::settle() {
    if (!_view)
        return;
    QCoreApplication::processEvents();
    if (_view->isExposed()) {
        // The spy exists before update() is called, so the frame can't slip by unseen. The wait
        // ends after 500 ms at the latest and its result is ignored: a window that draws nothing
        // delays the test but does not fail it.
        QSignalSpy frames(_view.get(), &QQuickWindow::frameSwapped);
        _view->update();
        frames.wait(500);
    }
    QCoreApplication::processEvents();
}

int QmlScreenHarness::framesDrawnDuring(int ms) {
    if (!_view)
        return 0;
    int frames = 0;
    const QMetaObject::Connection counting =
        QObject::connect(_view.get(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    QTest::qWait(ms);
    // The lambda refers to the local counter, so it must be disconnected before the function
    // returns.
    QObject::disconnect(counting);
    return frames;
}

QString QmlScreenHarness::saveScreenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("VENQUIL_SCREENSHOTS");
    if (folder.isEmpty() || !_view)
        return {};
    // Settling first puts the latest state into the picture. An existing file of the same name is
    // overwritten.
    settle();
    if (!QDir().mkpath(folder)) {
        qWarning("screenshot folder %s cannot be made", qPrintable(folder));
        return {};
    }
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!_view->grabWindow().save(path)) {
        qWarning("screenshot %s cannot be written", qPrintable(path));
        return {};
    }
    return path;
}

} // namespace venquil::testing
