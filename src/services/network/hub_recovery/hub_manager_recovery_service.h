#pragma once

// The manager's recovery actions on what a broken or vanished register still holds (a table or order lock,
// the register itself, a user's session), with one interface on every register: on the main register they
// go to its hub state store (inside hub database jobs), on an extra register to the main register over the
// LAN. Every action that succeeded is also written to this register's own audit trail.

#include "core/hub/network_operator_messages.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace venquil {

class AppDatabase;
class Clock;
class HubDatabase;
class HubStateStore;
class VenquilHubHttpClient;

// Where the actions are carried out. Results are the main register's; refusals are results, not errors.
class HubManagerRecoveryBackend {
public:
    virtual ~HubManagerRecoveryBackend() = default;
    // `resourceType` is "table" or "order".
    // `managerPin` must be the PIN of `managerUserId`, a manager of the main register's own users.
    virtual QCoro::Task<HubManagerRecoveryResult> forceRelease(QString commandId, QString managerUserId,
                                                               QString managerPin, QString resourceId,
                                                               QString resourceType) = 0;
    virtual QCoro::Task<HubManagerRecoveryResult> takeover(QString commandId, QString managerUserId,
                                                           QString managerPin, QString resourceId,
                                                           QString resourceType) = 0;
    virtual QCoro::Task<HubManagerRecoveryResult>
    markDeviceDefective(QString commandId, QString managerUserId, QString managerPin, QString deviceId) = 0;
    virtual QCoro::Task<HubManagerRecoveryResult> forceLogout(QString commandId, QString managerUserId,
                                                              QString managerPin, QString userId) = 0;
};

// The main register: its own hub state store, reached only in jobs of the hub database, after the PIN was
// checked against `registerDatabase` as the hub checks it for the other registers. `managerDeviceId` is the
// main register's device id; `clock` times the PIN throttle.
std::unique_ptr<HubManagerRecoveryBackend>
makeHubStoreRecoveryBackend(HubDatabase& hubDatabase, HubStateStore& store, AppDatabase& registerDatabase,
                            QString managerDeviceId, const Clock& clock);
// An extra register: its client of the main register (which names this register as the manager device).
std::unique_ptr<HubManagerRecoveryBackend>
makeHubClientRecoveryBackend(std::shared_ptr<VenquilHubHttpClient> client);

struct HubManagerRecoveryIdentity {
    QString tenantId;
    QString locationId;
    QString managerDeviceId; // this register's device id
};

class HubManagerRecoveryService {
public:
    // `registerDatabase` holds the local audit trail; `clock` stamps the audit rows.
    HubManagerRecoveryService(std::unique_ptr<HubManagerRecoveryBackend> backend,
                              AppDatabase& registerDatabase, HubManagerRecoveryIdentity identity,
                              const Clock& clock);
    ~HubManagerRecoveryService();

    const HubManagerRecoveryIdentity& identity() const { return _identity; }

    // Each takes a fresh command id (a UUID v4 made for this one action), the manager's user id and PIN
    // (never logged or audited) and the target, and gives the result unchanged. Only a result with `ok`
    // writes the local audit event (id the command id); a failed audit write throws (the action has then
    // already happened).
    QCoro::Task<HubManagerRecoveryResult> releaseTable(QString commandId, QString managerUserId,
                                                       QString managerPin, QString tableId);
    QCoro::Task<HubManagerRecoveryResult> releaseParkedOrder(QString commandId, QString managerUserId,
                                                             QString managerPin, QString orderId);
    QCoro::Task<HubManagerRecoveryResult> takeoverTable(QString commandId, QString managerUserId,
                                                        QString managerPin, QString tableId);
    QCoro::Task<HubManagerRecoveryResult> takeoverParkedOrder(QString commandId, QString managerUserId,
                                                              QString managerPin, QString orderId);
    QCoro::Task<HubManagerRecoveryResult> markDeviceDefective(QString commandId, QString managerUserId,
                                                              QString managerPin, QString deviceId);
    QCoro::Task<HubManagerRecoveryResult> forceLogoutUser(QString commandId, QString managerUserId,
                                                          QString managerPin, QString userId);

private:
    QCoro::Task<HubManagerRecoveryResult> release(QString commandId, QString managerUserId,
                                                  QString managerPin, QString resourceId,
                                                  QString resourceType);
    QCoro::Task<HubManagerRecoveryResult> takeover(QString commandId, QString managerUserId,
                                                   QString managerPin, QString resourceId,
                                                   QString resourceType);
    // Writes the audit event when `result.ok`, then gives the result.
    QCoro::Task<HubManagerRecoveryResult> audited(HubManagerRecoveryResult result, QString commandId,
                                                  QString managerUserId, QString eventType,
                                                  nlohmann::ordered_json details);

    std::unique_ptr<HubManagerRecoveryBackend> _backend;
    AppDatabase& _registerDatabase;
    HubManagerRecoveryIdentity _identity;
    const Clock& _clock;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
