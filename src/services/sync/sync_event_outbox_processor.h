#pragma once

// Ships the pending rows of the sync outbox, one event per request: on an extra register to its main
// register's hub ("/hub/v1/sync/events", through the hub client with this device's pairing secret),
// otherwise to the cloud customer API ("/customer/v1/sync/events"). Each run takes the rows that are due
// (past their retry wait) and can go where the run ships, oldest first, in batches of 25 with 4 requests in
// flight; each row ends synced, stays pending with a growing retry delay, or is set aside as a dead letter.
// The outbox figures go to the diagnostics receiver after every batch and at the end of each run. Runs on
// the event loop and reaches the database through jobs. Nothing of a failed request is thrown.

#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace venquil {

class AppDatabase;
class Clock;
class SatelliteIdTranslation;
class VenquilHubHttpClient;

class SyncEventOutboxProcessor {
public:
    static constexpr int kMaxBatches = 40;
    static constexpr int kGroupSize = 4;
    static constexpr int kRequestTimeoutMs = 25'000;
    static constexpr qint64 kHubPauseSeconds = 600;
    static constexpr int kMaxErrorLength = 400;

    using DiagnosticsReceiver = std::function<void(const SyncOutboxDiagnosticsSnapshot&)>;
    // The client of the main register (its base address and this device's credentials) while this
    // register is an extra register connected to one; null while there is no client.
    using HubEndpointResolver = std::function<std::shared_ptr<VenquilHubHttpClient>()>;

    // `customerApiBaseUrl` is the configured customer API address (none: the cloud is not reachable).
    SyncEventOutboxProcessor(AppDatabase& database, QNetworkAccessManager& network,
                             DiagnosticsReceiver diagnostics, std::optional<QString> customerApiBaseUrl,
                             const Clock& clock);

    // Set by the LAN runtime on an extra register; an empty resolver means this register has no hub (its
    // main-register-only events are then set aside instead of waiting).
    void setHubEndpointResolver(HubEndpointResolver resolver) { _hubResolver = std::move(resolver); }

    // Whether the outbox has anywhere to go: the cloud (a customer API address) or, on an extra register,
    // the main register. Without either (a register of a business without a portal that is not an extra
    // register) nothing waits: the rows stay as the register's own records of what happened (the main
    // register's return search reads them), and no figure counts them as waiting.
    bool hasDestination() const;
    // The figures as the screens show them: without a destination nothing counts as waiting or failed.
    SyncOutboxDiagnosticsSnapshot shownDiagnostics(SyncOutboxDiagnosticsSnapshot stored) const;

    // The translation of this register's own ids into its business's (must outlive the processor). Set,
    // a row sent to the main register carries the business's ids; while they are unknown such a row waits.
    // None: every row is sent with the ids it was stored with.
    void setIdTranslation(const SatelliteIdTranslation* translation, QString ownTenantId,
                          QString ownLocationId) {
        _translation = translation;
        _ownTenantId = std::move(ownTenantId);
        _ownLocationId = std::move(ownLocationId);
    }

    // One shipping run; `negeerWachttijd` also sends rows whose retry delay has not passed. Errors of the
    // outbox while reading a batch end the run and reach the caller.
    QCoro::Task<void> runOnce(bool negeerWachttijd = false);

    // 2^n seconds for the retry count n clamped to 0..14, at most 180 seconds.
    static qint64 backoffDelaySeconds(qint64 retryCount) {
        return SyncEventOutboxRepository::backoffDelaySeconds(retryCount);
    }
    // The last error a main-register-only event gets where no main register exists; none for other types.
    static std::optional<QString> geenHoofdkassaFout(const QString& eventType);
    // A UUID text of version 1 to 5 with the RFC variant, after trimming.
    static bool isLocalUuid(const QString& text);
    std::optional<QDateTime> hubPausedUntil() const { return _hubPausedUntil; }

private:
    struct Route {
        QString endpoint;
        bool viaHub = false;
        std::shared_ptr<VenquilHubHttpClient> hub;
    };
    // The number of rows handled (synced or set aside).
    QCoro::Task<int> processBatch(std::vector<SyncEventOutboxData> batch, Route route, QDateTime moment,
                                  bool negeerWachttijd);
    QCoro::Task<bool> processRow(SyncEventOutboxData row, Route route, QDateTime moment,
                                 bool negeerWachttijd);
    // False: the row waits for the business ids (marked "sync.satellite_ids_unknown"). Rewrites and stores
    // a row still under this register's own ids.
    QCoro::Task<bool> vertaalIds(SyncEventOutboxData& row, QDateTime moment);
    QCoro::Task<void> bumpTransient(SyncEventOutboxData row, QString error, QDateTime moment);
    QCoro::Task<void> deadLetter(SyncEventOutboxData row, QString error, QDateTime moment);
    QCoro::Task<void> publishDiagnostics();

    AppDatabase& _database;
    QNetworkAccessManager& _network;
    DiagnosticsReceiver _diagnostics;
    std::optional<QString> _customerApiBaseUrl;
    const Clock& _clock;
    HubEndpointResolver _hubResolver;
    const SatelliteIdTranslation* _translation = nullptr;
    QString _ownTenantId;
    QString _ownLocationId;
    std::optional<QDateTime> _hubPausedUntil;
    // Expires with the processor: a run whose awaited job or request ends after that stops there.
    AsyncLifetime _lifetime;
};

} // namespace venquil
