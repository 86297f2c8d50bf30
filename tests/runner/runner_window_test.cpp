// The runner's window and the program's end: a window that ends the program when it is closed also ends it
// when its native window goes another way (destroyed from outside), so no process stays behind without a
// window, holding the register's data; a window that does not end the program on close does not on that
// either.

#include "runner/runner_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace runner_window_test {

using namespace venquil;

// Opens a plain runner window, destroys its native window from the event loop and tells what the loop ended
// with: 0 when the window ended the program, 7 when the loop went on to the next event.
int loopEndAfterNativeWindowGoes(bool quitWhenClosed) {
    runner::RunnerWindow window;
    EXPECT_TRUE(window.open(QStringLiteral("Venquil"), QPoint(0, 0), QSize(640, 480), true));
    window.setQuitWhenClosed(quitWhenClosed);
    QTimer::singleShot(0, &window, [&window] {
        window.destroy();
        QTimer::singleShot(0, &window, [] { QCoreApplication::exit(7); });
    });
    return QCoreApplication::exec();
}

TEST(RunnerWindowTest, TheProgramEndsWhenItsMainWindowIsDestroyedFromOutside) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        GTEST_SKIP() << "windows need a QGuiApplication";
    EXPECT_EQ(loopEndAfterNativeWindowGoes(true), 0);
    EXPECT_EQ(loopEndAfterNativeWindowGoes(false), 7);
}

} // namespace runner_window_test
