#include "platform/raw_printer_spooler.h"

#include <cups/cups.h>

namespace venquil::platform {

namespace {

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

class CupsRawPrinterSpooler : public RawPrinterSpooler {
public:
    void sendRawBytes(const QByteArray& bytes, const QString& printerName) override {
        const QByteArray name = printerName.toUtf8();
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
        if (!dest)
            throw RawPrinterSpoolerError(
                QStringLiteral("print.windows_open_failed: Kan printer ") + quoted(printerName) +
                QStringLiteral(" niet openen. Controleer of de printer geïnstalleerd is en "
                               "online is."));
        cupsFreeDests(1, dest);

        const int jobId = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), "Venquil", 0, nullptr);
        if (jobId == 0)
            throw RawPrinterSpoolerError(
                QStringLiteral("print.windows_start_doc_failed: StartDocPrinter mislukt voor ") +
                quoted(printerName) + QStringLiteral("."));
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), jobId, "Venquil", CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE) {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), jobId, 0);
            throw RawPrinterSpoolerError(
                QStringLiteral("print.windows_start_doc_failed: StartDocPrinter mislukt voor ") +
                quoted(printerName) + QStringLiteral("."));
        }
        const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(),
                                                  size_t(bytes.size())) == HTTP_STATUS_CONTINUE;
        // The document is always ended, also after a failed write.
        const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) == IPP_STATUS_OK;
        if (!written || !finished)
            throw RawPrinterSpoolerError(
                QStringLiteral("print.windows_write_failed: WritePrinter mislukt voor ") +
                quoted(printerName) + QStringLiteral("."));
    }

    QStringList listPrinters() override {
        QStringList names;
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        for (int i = 0; i < count; ++i) {
            if (dests[i].name && *dests[i].name)
                names << QString::fromUtf8(dests[i].name);
        }
        cupsFreeDests(count, dests);
        return names;
    }
};

} // namespace

std::shared_ptr<RawPrinterSpooler> createRawPrinterSpooler() {
    return std::make_shared<CupsRawPrinterSpooler>();
}

} // namespace venquil::platform
