#include "support/bench_application.h"

#include <QGuiApplication>

namespace venquil::bench {

void ensureBenchApplication() {
    if (QCoreApplication::instance())
        return;
    // Offscreen unless chosen otherwise; a GUI application serves the benchmarks without a window too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "venquil_bench";
    static char* argv[] = {name, nullptr};
    // Left alive at exit on purpose: registers kept in statics still need it while they end.
    new QGuiApplication(argc, argv);
}

} // namespace venquil::bench
