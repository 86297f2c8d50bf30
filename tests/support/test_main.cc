#include "core/settings/pin_hash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#ifdef VENQUIL_TEST_GUI
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    // Registers run in this zone; local-time reads and day bounds depend on it.
    setenv("TZ", "Europe/Amsterdam", 1);
    tzset();
    // Screens render offscreen unless a test run asks for another platform (also when listing the tests).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // New PIN and pairing-code hashes at the lowest cost a register accepts: the hashes carry their own
    // parameters, and the tests make thousands of them.
    venquil::PinHash::setProcessCost(1, 8 * 1024, 1000);
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
