#pragma once

// The process's one kitchen display service. It is made over the dependency holder at the first read (the
// register database, the customer API client when one is configured, the device, location and tenant ids and
// the outbox scheduler) and lives for the whole process; a read over another holder stops the old service
// and makes a new one. The kitchen display page reads it here; it never makes a service of its own.
//
// Event loop only.

#include "services/kds/kds_service.h"

#include <memory>

namespace venquil {

struct PosShellDependencies;

class KdsServiceProvider {
public:
    KdsServiceProvider();
    ~KdsServiceProvider();
    KdsServiceProvider(const KdsServiceProvider&) = delete;
    KdsServiceProvider& operator=(const KdsServiceProvider&) = delete;

    // The options of the services made after this call (tests: the loopback address, port 0, a key store
    // and capture folder of their own).
    void setOptions(KdsServiceOptions options) { _options = std::move(options); }
    const KdsServiceOptions& options() const { return _options; }

    // The service over this holder; made at the first read, made anew (the old one stopped) for another
    // holder.
    KdsService& service(PosShellDependencies& dependencies);
    // The current service, or null when none was made yet.
    KdsService* current() const { return _service.get(); }
    // Stops and drops the current service (the next read makes a new one).
    void reset();

private:
    KdsServiceOptions _options;
    PosShellDependencies* _holder = nullptr;
    std::unique_ptr<KdsService> _service;
};

// The one provider of the process.
KdsServiceProvider& kdsServiceProvider();

} // namespace venquil
