/*
 * Runs the entry functions in-process and checks three things: which documents folder they use,
 * whether app::main and app::klantendisplayMain each bring a QQuickView to Ready, and whether Qt's
 * own dialog texts are Dutch. ScopedEnv points the folder at a QTemporaryDir, so the key store
 * that the boot writes goes with the test. The tests that need a window skip when the process has
 * no QGuiApplication.
 */
#include "app/app_qml_modules.h"
#include "app/entry/app_entry.h"
#include "app/entry/klantendisplay_channel.h"
#include "app/entry/qt_translations.h"
#include "platform/documents_folder.h"
#include "support/qml_screen_harness.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace venquil;

namespace app_entry_test {

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : _name(name), _old(qgetenv(name)), _had(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (_had)
            qputenv(_name, _old);
        else
            qunsetenv(_name);
    }

private:
    // The pointer is kept, not the text, so the name must outlive the scope; the tests pass string
    // literals.
    const char* _name;
    QByteArray _old;
    // qgetenv gives an empty QByteArray both for an unset variable and for an empty one. This flag
    // tells them apart, so a variable that was unset is removed again and not left behind as
    // empty.
    bool _had;
};

// The cast gives null without an application object as well as with a plain QCoreApplication, so
// both count as having no GUI.
bool guiAvailable() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

TEST(AppEntryTest, DocumentsFolderCanBeOverridden) {
    QTemporaryDir dir;
    {
        ScopedEnv env("VENQUIL_DOCUMENTS_DIR", dir.path().toUtf8());
        EXPECT_EQ(platform::applicationDocumentsFolder(), dir.path());
    }
    {
        // Two spaces: a variable that is set but blank counts as no override, and the standard
        // Documents location is used.
        ScopedEnv env("VENQUIL_DOCUMENTS_DIR", "  ");
        EXPECT_EQ(platform::applicationDocumentsFolder(),
                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    }
}

TEST(AppEntryTest, MainShowsTheBootViewOverItsOwnFolder) {
    if (!guiAvailable())
        GTEST_SKIP() << "the entry points need a QGuiApplication";
    registerAppQmlModules();
    QTemporaryDir dir;
    ScopedEnv env("VENQUIL_DOCUMENTS_DIR", dir.path().toUtf8());
    KlantendisplayChannel channel;
    std::unique_ptr<app::AppInstance> instance; // outlives the view
    {
        QQuickView view;
        instance = app::main(view, {}, channel);
        ASSERT_EQ(view.status(), QQuickView::Ready);
        auto* bootstrap = view.rootObject()->property("bootstrap").value<QObject*>();
        ASSERT_NE(bootstrap, nullptr);
        // The view can be Ready before the boot has reached its phase. qWaitFor keeps the event
        // loop running meanwhile, for at most 5000 ms.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return bootstrap->property("phase").toString() == "onboarding"; }, 5000));
        // A register of its own: its key store sits in the overridden folder.
        EXPECT_TRUE(QFile::exists(dir.filePath(".venquil_secure_store/venquil_device_install_code_v1")));
        // Qt's own dialog texts are Dutch from here on.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuleren"));
    }
    // The view is gone by now, so the instance can go too. Without this reset it would live on
    // beside the second entry point, which uses the same channel.
    instance.reset();

    QQuickView display;
    auto displayInstance = app::klantendisplayMain(display, {}, channel);
    EXPECT_EQ(display.status(), QQuickView::Ready);
}

namespace {

// The texts of every button on the window, the dialogs' popups included.
void collectButtonTexts(const QQuickItem* item, QStringList& texts) {
    if (!item)
        return;
    // The check goes by class name and also matches derived button types. isVisible() is false
    // under a hidden parent too, so buttons of a closed popup are left out.
    if (item->inherits("QQuickAbstractButton") && item->isVisible())
        texts.append(item->property("text").toString());
    for (const QQuickItem* child : item->childItems())
        collectButtonTexts(child, texts);
}

} // namespace

TEST(AppEntryTest, QtsOwnFileDialogSpeaksDutch) {
    if (!venquil::testing::QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "the file dialog needs a QGuiApplication";
    ASSERT_TRUE(app::installQtDutchTranslations());
    const QByteArray source = R"qml(import QtQuick
import QtQuick.Dialogs
Item {
    FileDialog {
        objectName: "bestandskeuze"
        title: "Kies een CSV-bestand"
        fileMode: FileDialog.OpenFile
        nameFilters: ["CSV-bestanden (*.csv)"]
    }
})qml";
    venquil::testing::QmlScreenHarness screen;
    ASSERT_TRUE(screen.loadInline(source)) << screen.errors().toStdString();
    QObject* dialog = screen.findObject(QStringLiteral("bestandskeuze"));
    ASSERT_NE(dialog, nullptr);
    // The inline item joins the window after it is complete, so the dialog is told its window.
    dialog->setProperty("parentWindow", QVariant::fromValue<QWindow*>(&screen.view()));
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "open"));
    QStringList texts;
    ASSERT_TRUE(screen.waitFor([&] {
        // The condition runs again and again until it holds. Clearing first means the checks below
        // see the buttons of the last pass only.
        texts.clear();
        collectButtonTexts(screen.view().contentItem(), texts);
        return texts.contains(QStringLiteral("Annuleren"));
    })) << texts.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Openen"))) << texts.join(QStringLiteral(", ")).toStdString();
    // contains() on a QStringList compares whole entries, so "Openen" does not count as "Open"
    // here.
    EXPECT_FALSE(texts.contains(QStringLiteral("Open")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Cancel")));
    screen.saveScreenshot(QStringLiteral("qt-bestandsdialoog"));
}

} // namespace app_entry_test
