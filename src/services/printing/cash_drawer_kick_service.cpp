#include "services/printing/cash_drawer_kick_service.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/print_targets.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/use_cases/cash_drawer/cash_drawer_open_decision.h"
#include "platform/raw_printer_spooler.h"
#include "services/printing/internal_printer_print_adapter.h"
#include "services/printing/local_tcp_print_adapter.h"
#include "services/printing/print_transport_lanes.h"
#include "services/printing/serial_print_adapter.h"
#include "services/printing/windows_spooler_print_adapter.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QMetaObject>
#include <QRegularExpression>

#include <exception>
#include <optional>
#include <stdexcept>

namespace venquil {

namespace {

const QString& kLogPrefix() {
    static const QString value = QStringLiteral("[CashDrawerKickService] kick silently failed: ");
    return value;
}

class DrawerKickError : public std::runtime_error {
public:
    explicit DrawerKickError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// What a running kick holds on to, so it does not depend on the service staying alive.
struct KickTransports {
    std::shared_ptr<platform::RawPrinterSpooler> spooler;
    std::shared_ptr<DesktopSerialPrinterService> serial;
    std::shared_ptr<SunmiInternalPrinterService> builtIn;
    std::shared_ptr<UsbPrinterService> usb;
    std::shared_ptr<PrintTransportLanes> lanes;
};

// Inside a database job: the location's drawer printer, or none when no drawer is configured.
std::optional<NetworkPrinterSlotV1> drawerPrinterOf(AppDatabase& database, const QString& locationId) {
    const auto prefs = LocalPosPresentationPrefsRepository(database).loadForLocation(locationId);
    const QString slotId = prefs.cashDrawerPrinterSlotId.value_or(QString()).trimmed();
    if (slotId.isEmpty())
        return std::nullopt;
    const auto settings = PrintRoutingSettingsRepository(database).load();
    if (!settings)
        return std::nullopt;
    const auto routing = NetworkPrinterRoutingConfigV2::decodeAny(settings->extendedRoutingJson);
    if (!routing)
        return std::nullopt;
    for (const auto& printer : routing->printers) {
        if (printer.id == slotId)
            return printer;
    }
    return std::nullopt;
}

int usbIdPart(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw DrawerKickError(QStringLiteral("drawer.usb_id_invalid: \"%1\" is geen getal.").arg(text));
    return value;
}

QCoro::Task<void> sendKick(KickTransports transports, NetworkPrinterSlotV1 printer) {
    const QByteArray& pulse = CashDrawerKickService::kDrawerPulse();
    switch (kickTransportSoortVan(printer)) {
    case PrinterTransportSoort::netwerk: {
        PrintTargetConfig target;
        target.host = printer.host;
        target.port = printer.port;
        target.timeout = CashDrawerKickService::kConnectTimeout;
        auto sending = LocalTcpEscPosPrintAdapter::sendOnceWithoutRetry(target, pulse);
        co_await sending;
        co_return;
    }
    case PrinterTransportSoort::windows: {
        // On the printer's lane, after the prints ahead of it (within their own bounds), with its bound from
        // its turn: a pulse that has not gone out within that bound never goes.
        const QString name = printer.windowsPrinterName.value_or(QString()).trimmed();
        const auto limit = WindowsSpoolerPrintAdapter::kSpoolerLimit;
        // A pulse the queue holds (a paused queue) would open the drawer whenever the queue comes back: it is
        // taken out of the queue at once and reported instead.
        auto sending = transports.lanes->run(
            WindowsSpoolerPrintAdapter::laneOf(name), limit,
            [spooler = transports.spooler, pulse, name](PrintLaneCall& call) {
                const platform::RawSpoolerJob job =
                    spooler->sendRawBytesUnlessGivenUp(pulse, name, [&call] { return call.givenUp(); });
                if (!call.keep()) {
                    // Taken after the bound, when the operator was already told: it never opens the drawer.
                    if (job.jobId > 0)
                        spooler->withdrawJob(name, job.jobId);
                    return;
                }
                if (!job.heldInQueue)
                    return;
                const bool withdrawn = spooler->withdrawJob(name, job.jobId);
                throw DrawerKickError(
                    QStringLiteral("drawer.not_opened: Lade niet geopend: de wachtrij van printer "
                                   "\"%1\" houdt de opdracht vast (%2).")
                        .arg(name, withdrawn ? QStringLiteral("ingetrokken")
                                             : QStringLiteral("intrekken mislukt")));
            },
            WindowsSpoolerPrintAdapter::timeoutTextOf(name, limit), PrintLaneBound::fromTurn);
        co_await sending;
        co_return;
    }
    case PrinterTransportSoort::serieel: {
        const QString port = printer.comPort.value_or(QString()).trimmed();
        if (port.isEmpty())
            throw DrawerKickError(QStringLiteral("drawer.serial_port_missing: geen COM-poort ingesteld."));
        // A baud rate below 1 cannot drive a port; it counts as not set, as on the print path.
        const qint64 baud = printer.baudRate.value_or(0);
        const int baudRate = baud >= 1 ? int(baud) : CashDrawerKickService::kDefaultBaudRate;
        const auto limit = SerialEscPosPrintAdapter::limitFor(pulse.size(), baudRate);
        // Behind a receipt still going out at 9600 baud it waits for the receipt's end, as above.
        auto sending = transports.lanes->run(
            SerialEscPosPrintAdapter::laneOf(port), limit,
            [serial = transports.serial, port, baudRate, pulse] {
                serial->sendRawBytes(port, baudRate, pulse);
            },
            SerialEscPosPrintAdapter::timeoutTextOf(port, limit), PrintLaneBound::fromTurn);
        co_await sending;
        co_return;
    }
    case PrinterTransportSoort::usb: {
        const QStringList parts = printer.usbIdentifier.value_or(QString()).trimmed().split(QLatin1Char(':'));
        if (parts.size() != 2)
            throw DrawerKickError(QStringLiteral("drawer.usb_id_missing: geen USB-printer gekozen."));
        const int vendorId = usbIdPart(parts[0]);
        const int productId = usbIdPart(parts[1]);
        auto sending = transports.usb->sendRawBytes(vendorId, productId, pulse);
        co_await sending;
        co_return;
    }
    case PrinterTransportSoort::sunmiIntern: {
        auto sending = transports.builtIn->sendRawBytes(pulse);
        co_await sending;
        co_return;
    }
    case PrinterTransportSoort::hoofdkassa:
        throw DrawerKickError(QStringLiteral("drawer.hub_not_supported: een lade aan de hoofdkassa kan vanaf "
                                             "dit apparaat niet geopend worden."));
    }
}

// The failure's text (also logged), or none when the pulse went out or nothing is configured.
QCoro::Task<std::optional<QString>> runKick(AppDatabase& database, KickTransports transports,
                                            QString locationId) {
    const auto logFailure = [](const auto& failed) {
        const QString text =
            failed.template holds<std::exception>() ? failed.errorMessage() : QStringLiteral("unknown error");
        vlog(kLogPrefix() + text);
        return text;
    };
    auto loading =
        asOutcome(database.run([locationId](AppDatabase& d) { return drawerPrinterOf(d, locationId); }));
    const TaskOutcome<std::optional<NetworkPrinterSlotV1>> printer = co_await loading;
    if (!printer)
        co_return logFailure(printer);
    if (!printer.value())
        co_return std::nullopt;
    auto sending = asOutcome([&] { return sendKick(std::move(transports), *printer.value()); });
    const TaskOutcome<void> sent = co_await sending;
    if (!sent)
        co_return logFailure(sent);
    co_return std::nullopt;
}

QCoro::Task<void> runKickQuietly(AppDatabase& database, KickTransports transports, QString locationId) {
    auto kicking = runKick(database, std::move(transports), std::move(locationId));
    co_await kicking;
}

} // namespace

QString drawerNotOpenedNotice(const QString& failure) {
    const QString notOpened = QStringLiteral("drawer.not_opened: ");
    const qsizetype at = failure.indexOf(notOpened);
    QString text;
    if (at >= 0) {
        text = failure.mid(at + notOpened.size()).trimmed();
    } else {
        // "serial.open_failed: kan poort … niet openen." and the like: the reason without its code.
        static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9_]+(\\.[A-Za-z0-9_]+)+:\\s*"));
        QString reason = failure.trimmed().remove(code).trimmed();
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        text = QStringLiteral("Lade niet geopend: ") +
               (reason.isEmpty() ? QStringLiteral("onbekende fout") : reason) + QLatin1Char('.');
    }
    return text + QStringLiteral(" Open de lade met de sleutel.");
}

CashDrawerKickService::CashDrawerKickService(AppDatabase& database,
                                             std::shared_ptr<platform::RawPrinterSpooler> spooler,
                                             std::shared_ptr<DesktopSerialPrinterService> serial,
                                             std::shared_ptr<SunmiInternalPrinterService> builtIn,
                                             std::shared_ptr<UsbPrinterService> usb,
                                             std::shared_ptr<PrintTransportLanes> lanes, QObject* parent)
    : QObject(parent), _database(database), _spooler(std::move(spooler)), _serial(std::move(serial)),
      _builtIn(std::move(builtIn)), _usb(std::move(usb)), _lanes(std::move(lanes)) {}

CashDrawerKickService::~CashDrawerKickService() = default;

QCoro::Task<void> CashDrawerKickService::kickIfConfigured(QString locationId) {
    return runKickQuietly(_database, KickTransports{_spooler, _serial, _builtIn, _usb, _lanes},
                          std::move(locationId));
}

QCoro::Task<std::optional<QString>> CashDrawerKickService::kick(QString locationId) {
    return runKick(_database, KickTransports{_spooler, _serial, _builtIn, _usb, _lanes},
                   std::move(locationId));
}

void CashDrawerKickService::Opener::kickIfConfigured(const QString& locationId) {
    // Queued even on the service's own thread, so the caller never waits for the kick.
    CashDrawerKickService* service = &_service;
    QMetaObject::invokeMethod(
        service,
        [service, locationId] {
            // Runs on by itself; the coroutine frees itself when done.
            [[maybe_unused]] auto task = service->kickIfConfigured(locationId);
        },
        Qt::QueuedConnection);
}

} // namespace venquil
