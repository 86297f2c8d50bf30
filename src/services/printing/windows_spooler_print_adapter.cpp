#include "services/printing/windows_spooler_print_adapter.h"

#include "core/printing/print_document_types.h"

#include "core/diagnostics/pilot_diag.h"
#include "services/runtime/task_outcome.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <memory>

namespace venquil {

bool WindowsSpoolerPrintAdapter::canSendType(const QString& documentType) const {
    return PrintDocumentTypes::isThermalEscPos(documentType);
}

bool WindowsSpoolerPrintAdapter::canHandleTarget(const PrintTargetConfig& target) const {
    return target.windowsPrinterName && !target.windowsPrinterName->isEmpty();
}

namespace {

QCoro::Task<void> spoolerSendWithoutNote(QCoro::Task<PrintDelivery> deliveringArgument) {
    QCoro::Task<PrintDelivery> delivering = std::move(deliveringArgument);
    co_await delivering; // unguarded: a free coroutine; a failure passes on to the caller
}

} // namespace

QString WindowsSpoolerPrintAdapter::laneOf(const QString& printerName) {
    return QStringLiteral("spooler:") + printerName;
}

QString WindowsSpoolerPrintAdapter::timeoutTextOf(const QString& printerName,
                                                  std::chrono::milliseconds limit) {
    return QStringLiteral("print.spooler_timeout: De printerwachtrij van \"%1\" reageert niet binnen %2 s.")
        .arg(printerName)
        .arg((limit.count() + 999) / 1000);
}

namespace {

QCoro::Task<PrintDelivery> spoolerDeliveryAfter(QCoro::Task<void> sendingArgument,
                                                std::shared_ptr<platform::RawSpoolerJob> job,
                                                QString printerName) {
    QCoro::Task<void> sending = std::move(sendingArgument);
    co_await sending; // unguarded: a free coroutine of values; a failure passes on to the caller
    PrintDelivery delivery;
    if (job->heldInQueue)
        delivery.note =
            QString::fromLatin1(kQueuedInSpoolerCode) +
            QStringLiteral(": De bon staat in de wachtrij van de printer \"%1\" en wordt afgedrukt "
                           "zodra die wachtrij weer loopt.")
                .arg(printerName);
    co_return delivery;
}

} // namespace

QCoro::Task<void> WindowsSpoolerPrintAdapter::send(PrintDocumentEntry document, PrintRenderPayload payload,
                                                   PrintTargetConfig target) {
    return spoolerSendWithoutNote(deliver(std::move(document), std::move(payload), std::move(target)));
}

QCoro::Task<PrintDelivery> WindowsSpoolerPrintAdapter::deliver(PrintDocumentEntry, PrintRenderPayload payload,
                                                               PrintTargetConfig target) {
    // Not a coroutine: the lane's task holds only these values; the job's answer comes back through `job`.
    const QString name = target.windowsPrinterName.value_or(QString());
    auto job = std::make_shared<platform::RawSpoolerJob>();
    auto sending = _lanes->run(
        laneOf(name), _limit,
        [spooler = _spooler, bytes = payload.bytes, name, job](PrintLaneCall& call) {
            const platform::RawSpoolerJob accepted =
                spooler->sendRawBytesUnlessGivenUp(bytes, name, [&call] { return call.givenUp(); });
            if (call.keep()) {
                *job = accepted;
                return;
            }
            // The spooler took the job after its bound: the print already went its way (failed, a retry, a
            // back-up printer), so this late job is withdrawn instead of printing as well.
            const bool withdrawn = accepted.jobId > 0 && spooler->withdrawJob(name, accepted.jobId);
            vlog(QStringLiteral("[Printers] te laat aangenomen opdracht %1 op \"%2\" %3")
                     .arg(accepted.jobId)
                     .arg(name,
                          withdrawn ? QStringLiteral("ingetrokken") : QStringLiteral("niet ingetrokken")));
        },
        timeoutTextOf(name, _limit));
    return spoolerDeliveryAfter(std::move(sending), std::move(job), name);
}

QCoro::Task<SpoolerPrinterList> listSpoolerPrinters(std::shared_ptr<platform::RawPrinterSpooler> spooler,
                                                    std::shared_ptr<PrintTransportLanes> lanes,
                                                    std::chrono::milliseconds limit) {
    // The list is handed over through a value of its own: the lane's job may outlive this coroutine.
    const auto names = std::make_shared<QStringList>();
    auto listing = asOutcome<std::exception>(lanes->run(
        QStringLiteral("spooler-list"), limit, [spooler, names] { *names = spooler->listPrinters(); },
        QStringLiteral("print.spooler_timeout: de printerlijst van het systeem kwam niet binnen de tijd.")));
    const TaskOutcome<void> listed = co_await listing;
    if (!listed) {
        vlog(QStringLiteral("[Printers] printerlijst niet gelezen: ") + listed.errorMessage());
        co_return SpoolerPrinterList{};
    }
    const SpoolerPrinterList result{*names, true};
    co_return result;
}

} // namespace venquil
