#pragma once

// What several benchmarks need of the process: one application object for the event loop, and a printer
// spooler that offers no printers.

#include "platform/raw_printer_spooler.h"

namespace venquil::bench {

// Makes the process's application (a GUI one, offscreen) when there is none yet; it lives to the end.
void ensureBenchApplication();

class NoBenchPrinters final : public platform::RawPrinterSpooler {
public:
    platform::RawSpoolerJob sendRawBytes(const QByteArray&, const QString&) override { return {}; }
    QStringList listPrinters() override { return {}; }
};

} // namespace venquil::bench
