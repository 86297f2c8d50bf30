#include "app/app_qml_modules.h"
#include "app/entry/app_entry.h"
#include "app/entry/klantendisplay_channel.h"
#include "platform/documents_folder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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
    const char* _name;
    QByteArray _old;
    bool _had;
};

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
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return bootstrap->property("phase").toString() == "onboarding"; }, 5000));
        // A register of its own: its key store sits in the overridden folder.
        EXPECT_TRUE(QFile::exists(dir.filePath(".venquil_secure_store/venquil_device_install_code_v1")));
    }
    instance.reset();

    QQuickView display;
    auto displayInstance = app::klantendisplayMain(display, {}, channel);
    EXPECT_EQ(display.status(), QQuickView::Ready);
}

} // namespace app_entry_test
