#pragma once

// Opens the cash drawer that hangs on a receipt printer's drawer port: the location's drawer printer is
// looked up in the printer routing and sent the drawer pulse over that printer's own connection, through
// the same printer services the print adapters use. A kick never fails the operation that caused it;
// real errors are only logged.

#include "core/runtime/owner_guard.h"
#include "core/use_cases/cash_drawer/cash_drawer_opener.h"
#include "services/printing/print_transport_lanes.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace venquil {

class AppDatabase;
class DesktopSerialPrinterService;
class SunmiInternalPrinterService;
class UsbPrinterService;

namespace platform {
class RawPrinterSpooler;
}

// What the operator is told about a kick that failed with `failure` (as `kick` answers it): "Lade niet
// geopend: " and the reason without its code, and that the drawer opens by key.
QString drawerNotOpenedNotice(const QString& failure);

class CashDrawerKickService : public QObject {
public:
    // ESC p 0 50 50: drawer pin 2, 100 ms on, 100 ms off. The same bytes go over every transport.
    static const QByteArray& kDrawerPulse() {
        static const QByteArray value = QByteArray("\x1B\x70\x00\x32\x32", 5);
        return value;
    }
    // Network drawer printers get one connection attempt within this time, no retry.
    static constexpr std::chrono::milliseconds kConnectTimeout{2000};
    static constexpr int kDefaultBaudRate = 9600;

    // Lives on the event loop's thread; every service must be given.
    CashDrawerKickService(AppDatabase& database, std::shared_ptr<platform::RawPrinterSpooler> spooler,
                          std::shared_ptr<DesktopSerialPrinterService> serial,
                          std::shared_ptr<SunmiInternalPrinterService> builtIn,
                          std::shared_ptr<UsbPrinterService> usb,
                          std::shared_ptr<PrintTransportLanes> lanes = PrintTransportLanes::shared(),
                          QObject* parent = nullptr);
    ~CashDrawerKickService() override;

    // Sends the pulse to the location's drawer printer. Without a drawer printer slot id, routing or
    // matching printer it does nothing; every error ends in the log line "[CashDrawerKickService] kick
    // silently failed: " + the error. Completes normally in every case. The task holds what it needs, so
    // it may outlive the service.
    QCoro::Task<void> kickIfConfigured(QString locationId);
    // The same, answering the failure's text (as logged) so a caller can tell the operator; none when the
    // pulse went out or no drawer printer is configured.
    QCoro::Task<std::optional<QString>> kick(QString locationId);

    // The cash drawer commands' port onto this service: starts a kick on this service's thread and returns
    // at once, from any thread (a command calls it on the database worker after its commit).
    CashDrawerOpener& opener() { return _opener; }

private:
    class Opener final : public CashDrawerOpener {
    public:
        explicit Opener(CashDrawerKickService& service) : _service(service) {}
        void kickIfConfigured(const QString& locationId) override;

    private:
        CashDrawerKickService& _service;
    };

    AppDatabase& _database;
    std::shared_ptr<platform::RawPrinterSpooler> _spooler;
    std::shared_ptr<DesktopSerialPrinterService> _serial;
    std::shared_ptr<SunmiInternalPrinterService> _builtIn;
    std::shared_ptr<UsbPrinterService> _usb;
    std::shared_ptr<PrintTransportLanes> _lanes;
    Opener _opener{*this};

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
