#pragma once

// What several benchmarks need of the process: one application object for the event loop, the objects kept
// from one benchmark to the next ended before the program's end, and a printer spooler that offers no
// printers.

#include "platform/raw_printer_spooler.h"

#include <functional>

namespace venquil::bench {

// Makes the process's application (a GUI one, offscreen) when there is none yet; it lives to the end.
void ensureBenchApplication();

// Runs `end` after the last benchmark, at the end of main (the newest first), while the application and the
// program's own function-local statics still live. A static destroyed by exit() ends after those: a
// register whose end still runs the event loop then crashes the program on its way out.
void endAfterTheBenchmarks(std::function<void()> end);
// Runs what endAfterTheBenchmarks was given; main calls it once the benchmarks ran.
void endKeptObjects();

// An object kept from one benchmark to the next, deleted after the last one (see endAfterTheBenchmarks):
// `static Hub& hub = keptToTheEnd(new Hub());`.
template <typename T> T& keptToTheEnd(T* object) {
    endAfterTheBenchmarks([object] { delete object; });
    return *object;
}

class NoBenchPrinters final : public platform::RawPrinterSpooler {
public:
    platform::RawSpoolerJob sendRawBytes(const QByteArray&, const QString&) override { return {}; }
    QStringList listPrinters() override { return {}; }
};

} // namespace venquil::bench
