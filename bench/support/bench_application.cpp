#include "support/bench_application.h"

#include <QCoreApplication>

namespace venquil::bench {

void ensureBenchApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "venquil_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

} // namespace venquil::bench
