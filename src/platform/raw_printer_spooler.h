#pragma once

// Raw print jobs through the operating system's print spooler (CUPS here), and the spooler's printers.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace venquil::platform {

// A spooler failure; what() is the text to record ("print.windows_open_failed: ...").
class RawPrinterSpoolerError : public std::runtime_error {
public:
    explicit RawPrinterSpoolerError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

class RawPrinterSpooler {
public:
    virtual ~RawPrinterSpooler() = default;

    // One raw job "Venquil" with the bytes, for the printer name as stored. Throws RawPrinterSpoolerError.
    virtual void sendRawBytes(const QByteArray& bytes, const QString& printerName) = 0;
    // The spooler's printer names in its order; empty when there are none or the spooler cannot be asked.
    virtual QStringList listPrinters() = 0;
};

// The machine's spooler.
std::shared_ptr<RawPrinterSpooler> createRawPrinterSpooler();

} // namespace venquil::platform
