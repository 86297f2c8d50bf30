#pragma once

// Raw print jobs through the operating system's print spooler (CUPS here), and the spooler's printers.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace venquil::platform {

// A spooler failure; what() is the text to record ("print.spooler_open_failed: ...").
class RawPrinterSpoolerError : public std::runtime_error {
public:
    explicit RawPrinterSpoolerError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// What the spooler did with an accepted job.
struct RawSpoolerJob {
    int jobId = 0;
    // The queue holds the job instead of printing it now (the queue is stopped, or the job held).
    bool heldInQueue = false;
};

class RawPrinterSpooler {
public:
    virtual ~RawPrinterSpooler() = default;

    // One raw job "Venquil" with the bytes, for the printer name as stored. Throws RawPrinterSpoolerError.
    // Blocks on the spooler: call it on a print lane, never on the event loop.
    virtual RawSpoolerJob sendRawBytes(const QByteArray& bytes, const QString& printerName) = 0;
    // The same; `givenUp` is asked before the job is handed on to print: when it says the caller gave up,
    // the job is cancelled instead and the call throws ("print.spooler_withdrawn: …").
    virtual RawSpoolerJob sendRawBytesUnlessGivenUp(const QByteArray& bytes, const QString& printerName,
                                                    const std::function<bool()>& givenUp) {
        (void)givenUp;
        return sendRawBytes(bytes, printerName);
    }
    // Takes a job that the queue holds back out of it (it never prints); false when that failed.
    virtual bool withdrawJob(const QString& printerName, int jobId) {
        (void)printerName;
        (void)jobId;
        return false;
    }
    // The spooler's printer names in its order; empty when it has none. Throws RawPrinterSpoolerError when
    // the spooler cannot be asked or gives no answer (a stopped or hung daemon): that is no empty list.
    virtual QStringList listPrinters() = 0;
};

// The machine's spooler; every wait on it gives up after `waitLimit`, so a hung spooler lets the calling
// thread go again.
std::shared_ptr<RawPrinterSpooler>
createRawPrinterSpooler(std::chrono::milliseconds waitLimit = std::chrono::seconds(20));

} // namespace venquil::platform
