#pragma once

// The kitchen display service of each dependency holder in the process. It is made over the holder at the
// first read (the register database, the customer API client when one is configured, the device, location
// and tenant ids and the outbox scheduler) and lives until its holder goes, which releases it; two holders
// (two registers in one process) never see each other's service, and a holder made later at the address of
// a gone one gets a service of its own. The kitchen display page reads it here; it never makes one itself.
//
// Event loop only.

#include "services/kds/kds_service.h"

#include <map>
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

    // The service over this holder; made at its first read.
    KdsService& service(PosShellDependencies& dependencies);
    // The service read last, or null when none is there.
    KdsService* current() const { return _current; }
    // Stops and drops the holder's service; the holder calls it when it goes.
    void release(const PosShellDependencies& dependencies);
    // Stops and drops every service (the next read makes a new one).
    void reset();

private:
    struct Entry {
        std::weak_ptr<const void> holderAlive;
        std::unique_ptr<KdsService> service;
    };
    void stopAndDrop(std::map<const PosShellDependencies*, Entry>::iterator entry);

    KdsServiceOptions _options;
    std::map<const PosShellDependencies*, Entry> _services;
    KdsService* _current = nullptr;
};

// The one provider of the process.
KdsServiceProvider& kdsServiceProvider();

} // namespace venquil
