#pragma once

// The composition root of a register: builds every long-lived repository, service, query and background job
// of the sales session over the one database, wires them, starts the jobs that run for the whole process
// (print subscriber, print retry pump, portal sync with a customer API address; the card terminal's
// start-up recovery runs once) and returns them in one PosShellDependencies. Call once per process, on the
// UI thread, after the device registration is known: a second call would start a second subscriber, pump
// and portal sync over the same tables. It waits for no query and no request.

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "platform/raw_printer_spooler.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace venquil {

class AppDatabase;
class PrintEventPublisher;

// What the build environment and the machine give the root; tests replace them.
struct PosShellRootOptions {
    // The customer API base address. Unset: the build-time configuration. A value that is blank after
    // trimming counts as none configured.
    std::optional<QString> customerApiBaseUrl;
    // The application documents folder (receipt logos live under it). Empty: the platform's folder.
    QString documentsFolder;
    // The retry pump's period.
    std::chrono::milliseconds printRetryInterval{20'000};
    // The portal sync's period.
    std::chrono::milliseconds portalSyncInterval{30'000};
    // The system's print spooler. Unset: the machine's own.
    std::shared_ptr<platform::RawPrinterSpooler> printerSpooler;

    // The build environment's values.
    static PosShellRootOptions fromEnvironment();
};

std::unique_ptr<PosShellDependencies>
createPosShellDependencies(AppDatabase& database, const QString& deviceId,
                           const std::optional<QString>& deviceLabel, const QString& locationId,
                           const QString& tenantId, PrintEventPublisher& printEvents);

std::unique_ptr<PosShellDependencies>
createPosShellDependencies(AppDatabase& database, const QString& deviceId,
                           const std::optional<QString>& deviceLabel, const QString& locationId,
                           const QString& tenantId, PrintEventPublisher& printEvents,
                           const PosShellRootOptions& options);

} // namespace venquil
