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

QString WindowsSpoolerPrintAdapter::laneOf(const QString& printerName) {
    return QStringLiteral("spooler:") + printerName;
}

QString WindowsSpoolerPrintAdapter::timeoutTextOf(const QString& printerName,
                                                  std::chrono::milliseconds limit) {
    return QStringLiteral("print.spooler_timeout: De printerwachtrij van \"%1\" reageert niet binnen %2 s.")
        .arg(printerName)
        .arg((limit.count() + 999) / 1000);
}

QCoro::Task<void> WindowsSpoolerPrintAdapter::send(PrintDocumentEntry, PrintRenderPayload payload,
                                                   PrintTargetConfig target) {
    // Not a coroutine: the lane's task holds only these values.
    const QString name = target.windowsPrinterName.value_or(QString());
    return _lanes->run(
        laneOf(name), _limit,
        [spooler = _spooler, bytes = payload.bytes, name] { spooler->sendRawBytes(bytes, name); },
        timeoutTextOf(name, _limit));
}

QCoro::Task<QStringList> listSpoolerPrinters(std::shared_ptr<platform::RawPrinterSpooler> spooler,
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
        co_return QStringList();
    }
    const QStringList result = *names;
    co_return result;
}

} // namespace venquil
