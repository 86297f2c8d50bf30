#pragma once

// On the main register: prints the rendered jobs that extra registers send for one of its printer roles
// ("p1".."p8", its printer slots in routing order) on the printer that holds that role here, through the
// same transports as its own prints. Nothing is journalled or retried here; retries are the sender's.

#include "core/runtime/owner_guard.h"
#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <vector>

namespace venquil {

class AppDatabase;
class PrintAdapter;

class HubPrintRelayService {
public:
    static constexpr int kTargetTimeoutMs = 5000;

    // The adapters in the print pipeline's order; the list is copied.
    HubPrintRelayService(AppDatabase& database, std::vector<std::shared_ptr<PrintAdapter>> adapters)
        : _database(database), _adapters(std::move(adapters)) {}

    // Throws PrintStateError "hub_print.invalid_role", "hub_print.no_printers",
    // "hub_print.role_not_configured", "hub_print.target_missing", "hub_print.loop" or
    // "hub_print.no_adapter" with a Dutch message; a failure of the adapter is passed on unchanged.
    QCoro::Task<void> printOpRol(QByteArray bytes, QString documentType, QString rolKey);

private:
    AppDatabase& _database;
    std::vector<std::shared_ptr<PrintAdapter>> _adapters;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
