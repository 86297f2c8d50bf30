#pragma once

// What several benchmarks need of the process: one application object for the event loop, and a printer
// spooler that offers no printers.

#include "platform/raw_printer_spooler.h"

namespace venquil::bench {

// Makes the process's QCoreApplication when there is none yet.
void ensureBenchApplication();

class NoBenchPrinters final : public platform::RawPrinterSpooler {
public:
    void sendRawBytes(const QByteArray&, const QString&) override {}
    QStringList listPrinters() override { return {}; }
};

} // namespace venquil::bench
