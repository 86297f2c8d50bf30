#pragma once

// The portal's copy of this register's printer set-up: after each stored printer save the routing text is
// sent to the customer API (PUT "/customer/v1/device/printer-config" with {"extendedRoutingJson": …}).
// A failed copy is never reported; the register's own store is what counts.

#include "core/runtime/owner_guard.h"
#include <QCoroTask>
#include <QString>

namespace venquil {

class CustomerApiClient;

class PrinterConfigBackupPort {
public:
    virtual ~PrinterConfigBackupPort() = default;
    // Never throws; a failure is logged and swallowed. An empty text sends nothing.
    virtual QCoro::Task<void> pushPrinterConfigBackup(QString extendedRoutingJson) = 0;
};

class CustomerApiPrinterConfigBackup final : public PrinterConfigBackupPort {
public:
    static constexpr const char* kPath = "/customer/v1/device/printer-config";

    // `client` must outlive the port.
    explicit CustomerApiPrinterConfigBackup(CustomerApiClient& client) : _client(client) {}

    QCoro::Task<void> pushPrinterConfigBackup(QString extendedRoutingJson) override;

private:
    CustomerApiClient& _client;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
