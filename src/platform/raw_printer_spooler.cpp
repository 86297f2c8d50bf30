#include "platform/raw_printer_spooler.h"

#include <cups/cups.h>

#include <functional>

#include <sys/socket.h>

namespace venquil::platform {

namespace {

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The spooler's own words for its last refusal ("not accepting jobs"), or empty.
QString spoolerReason() {
    const char* text = cupsLastErrorString();
    return text && *text ? QString::fromUtf8(text) : QString();
}

QString withReason(const QString& text) {
    const QString reason = spoolerReason();
    return reason.isEmpty() ? text + QLatin1Char('.')
                            : text + QStringLiteral(": ") + reason + QLatin1Char('.');
}

// Ends every wait that passed its time-out instead of waiting on (CUPS asks again while this says 1).
int stopWaiting(http_t*, void*) {
    return 0;
}

// A connection of its own to the spooler for one call, closed on every path.
class SpoolerConnection {
public:
    explicit SpoolerConnection(std::chrono::milliseconds limit)
        : _http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             int(limit.count()), nullptr)) {
        if (_http)
            httpSetTimeout(_http, double(limit.count()) / 1000.0, stopWaiting, nullptr);
    }
    ~SpoolerConnection() {
        if (_http)
            httpClose(_http);
    }
    SpoolerConnection(const SpoolerConnection&) = delete;
    SpoolerConnection& operator=(const SpoolerConnection&) = delete;

    http_t* get() const { return _http; }

private:
    http_t* _http;
};

QByteArray printerUri(const QString& printerName) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0, "/printers/%s",
                     printerName.toUtf8().constData());
    return QByteArray(uri);
}

// Whether the spooler says it has no such queue (its reason stays the last error).
bool queueIsMissing(http_t* http, const QString& printerName) {
    const QByteArray uri = printerUri(printerName);
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-state");
    if (ipp_t* answer = cupsDoRequest(http, request, "/"))
        ippDelete(answer);
    return cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
}

// Whether the queue holds the job now: the queue is stopped, or the job held or stopped.
bool heldInQueue(http_t* http, const QString& printerName, int jobId) {
    const QByteArray uri = printerUri(printerName);
    ipp_t* printerRequest = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(printerRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddString(printerRequest, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-state");
    bool held = false;
    if (ipp_t* answer = cupsDoRequest(http, printerRequest, "/")) {
        if (ipp_attribute_t* state = ippFindAttribute(answer, "printer-state", IPP_TAG_ENUM))
            held = ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
        ippDelete(answer);
    }
    if (held)
        return true;
    ipp_t* jobRequest = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(jobRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddInteger(jobRequest, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(jobRequest, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "job-state");
    if (ipp_t* answer = cupsDoRequest(http, jobRequest, "/")) {
        if (ipp_attribute_t* state = ippFindAttribute(answer, "job-state", IPP_TAG_ENUM)) {
            const int value = ippGetInteger(state, 0);
            held = value == IPP_JSTATE_HELD || value == IPP_JSTATE_STOPPED;
        }
        ippDelete(answer);
    }
    return held;
}

class CupsRawPrinterSpooler : public RawPrinterSpooler {
public:
    explicit CupsRawPrinterSpooler(std::chrono::milliseconds waitLimit) : _waitLimit(waitLimit) {}

    RawSpoolerJob sendRawBytes(const QByteArray& bytes, const QString& printerName) override {
        return sendRawBytesUnlessGivenUp(bytes, printerName, {});
    }

    RawSpoolerJob sendRawBytesUnlessGivenUp(const QByteArray& bytes, const QString& printerName,
                                            const std::function<bool()>& givenUp) override {
        const SpoolerConnection connection(_waitLimit);
        http_t* http = connection.get();
        if (!http)
            throw RawPrinterSpoolerError(withReason(
                QStringLiteral("print.spooler_unreachable: De printerwachtrij van het systeem (CUPS) "
                               "is niet bereikbaar voor printer ") +
                quoted(printerName)));
        const QByteArray name = printerName.toUtf8();
        // The job is made at once: the spooler itself answers for a queue it does not know.
        const int jobId = cupsCreateJob(http, name.constData(), "Venquil", 0, nullptr);
        if (jobId == 0) {
            const QString refused = withReason(
                QStringLiteral("print.spooler_refused: De printerwachtrij weigert de opdracht voor ") +
                quoted(printerName));
            if (queueIsMissing(http, printerName))
                throw RawPrinterSpoolerError(withReason(
                    QStringLiteral("print.spooler_open_failed: Kan printer ") + quoted(printerName) +
                    QStringLiteral(" niet openen. Controleer of de printer in het systeem "
                                   "geïnstalleerd is en online is")));
            throw RawPrinterSpoolerError(refused);
        }
        if (cupsStartDocument(http, name.constData(), jobId, "Venquil", CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE) {
            const QString text = withReason(
                QStringLiteral("print.spooler_refused: De printerwachtrij weigert de opdracht voor ") +
                quoted(printerName));
            cupsCancelJob2(http, name.constData(), jobId, 0);
            throw RawPrinterSpoolerError(text);
        }
        const bool written =
            cupsWriteRequestData(http, bytes.constData(), size_t(bytes.size())) == HTTP_STATUS_CONTINUE;
        // The caller gave up meanwhile: the job, still without its last document, never prints. It is
        // cancelled over a connection of its own (this one is in the middle of the document).
        if (givenUp && givenUp()) {
            const SpoolerConnection cancelling(_waitLimit);
            const bool cancelled = cancelling.get() && cupsCancelJob2(cancelling.get(), name.constData(),
                                                                      jobId, 1) == IPP_STATUS_OK;
            cupsFinishDocument(http, name.constData());
            throw RawPrinterSpoolerError(QStringLiteral("print.spooler_withdrawn: De opdracht voor ") +
                                         quoted(printerName) +
                                         (cancelled ? QStringLiteral(" kwam te laat en is ingetrokken.")
                                                    : QStringLiteral(" kwam te laat; intrekken mislukt.")));
        }
        // The document is always ended, also after a failed write.
        const bool finished = cupsFinishDocument(http, name.constData()) == IPP_STATUS_OK;
        if (!written || !finished)
            throw RawPrinterSpoolerError(
                withReason(QStringLiteral("print.spooler_write_failed: De bon kwam niet aan bij de "
                                          "printerwachtrij van ") +
                           quoted(printerName)));
        return RawSpoolerJob{jobId, heldInQueue(http, printerName, jobId)};
    }

    bool withdrawJob(const QString& printerName, int jobId) override {
        const SpoolerConnection connection(_waitLimit);
        return connection.get() &&
               cupsCancelJob2(connection.get(), printerName.toUtf8().constData(), jobId, 1) == IPP_STATUS_OK;
    }

    QStringList listPrinters() override {
        QStringList names;
        const SpoolerConnection connection(_waitLimit);
        if (!connection.get())
            throw RawPrinterSpoolerError(withReason(
                QStringLiteral("print.spooler_unreachable: Het printsysteem (CUPS) is niet bereikbaar")));
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(connection.get(), &dests);
        // "Not found" is the spooler's answer when it has no printers; any other failure is no answer.
        const ipp_status_t status = cupsLastError();
        if (count == 0 && status >= IPP_STATUS_REDIRECTION_OTHER_SITE &&
            status != IPP_STATUS_ERROR_NOT_FOUND) {
            cupsFreeDests(count, dests);
            throw RawPrinterSpoolerError(withReason(
                QStringLiteral("print.spooler_no_answer: Het printsysteem (CUPS) gaf geen printerlijst")));
        }
        for (int i = 0; i < count; ++i) {
            if (dests[i].name && *dests[i].name && !dests[i].instance)
                names << QString::fromUtf8(dests[i].name);
        }
        cupsFreeDests(count, dests);
        return names;
    }

private:
    std::chrono::milliseconds _waitLimit;
};

} // namespace

std::shared_ptr<RawPrinterSpooler> createRawPrinterSpooler(std::chrono::milliseconds waitLimit) {
    return std::make_shared<CupsRawPrinterSpooler>(waitLimit);
}

} // namespace venquil::platform
