#include "support/bench_application.h"

#include <QGuiApplication>

#include <utility>
#include <vector>

namespace venquil::bench {

namespace {

std::vector<std::function<void()>>& endings() {
    // Never destroyed: endKeptObjects empties it before the program's end.
    static auto* const ends = new std::vector<std::function<void()>>();
    return *ends;
}

} // namespace

void ensureBenchApplication() {
    if (QCoreApplication::instance())
        return;
    // Offscreen unless chosen otherwise; a GUI application serves the benchmarks without a window too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "venquil_bench";
    static char* argv[] = {name, nullptr};
    // Left alive at exit on purpose: what the benchmarks keep ends before it (endKeptObjects).
    new QGuiApplication(argc, argv);
}

void endAfterTheBenchmarks(std::function<void()> end) {
    endings().push_back(std::move(end));
}

void endKeptObjects() {
    // An ending may keep something new (a register that asks for a shared file): run until none is left.
    while (!endings().empty()) {
        std::function<void()> end = std::move(endings().back());
        endings().pop_back();
        end();
    }
}

} // namespace venquil::bench
