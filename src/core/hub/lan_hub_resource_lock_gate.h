#pragma once

// The one gate through which the table and order commands claim and release locks at the main register,
// whatever this register's LAN role: on the main register straight on its hub state store, elsewhere
// through the hub client. A refused claim comes back as a ValidationIssue, never as an exception.

#include "core/use_cases/network/venquil_network_settings.h"
#include "core/use_cases/sales/parked/parked_order_hub_ports.h"
#include "core/use_cases/sales/tables/hub_resource_lock_gate.h"

#include <QString>

#include <optional>

namespace venquil {

class HubLockClient;
class HubLockStore;
class IdSource;

class LanHubResourceLockGate final : public HubResourceLockGate, public HubOrderClaimGate {
public:
    static const QString& kTableInUseText() {
        static const QString value = QStringLiteral("Deze tafel is in gebruik op een andere kassa.");
        return value;
    }
    static const QString& kOrderInUseText() {
        static const QString value = QStringLiteral("Deze bon is in gebruik op een andere kassa.");
        return value;
    }
    static const QString& kHubUnavailableText() {
        static const QString value = QStringLiteral("Hoofdkassa niet bereikbaar");
        return value;
    }

    // `client` and `store` may be null and must outlive the gate; `ids` makes each claim's command id.
    LanHubResourceLockGate(VenquilDeviceRole role, QString deviceId, HubLockClient* client,
                           HubLockStore* store, IdSource& ids);

    std::optional<ValidationIssue> acquireTable(const std::optional<QString>& actorUserId,
                                                const QString& tableId) override;
    std::optional<ValidationIssue> acquireOrder(const std::optional<QString>& actorUserId,
                                                const QString& orderId) override;
    void releaseTable(const QString& tableId) override;
    void releaseOrder(const QString& orderId) override;

    // "heldByOtherDevice" → "network.locked_by_other_device", "hubRejected" → "network.hub_rejected",
    // anything else or none → "network.lock_conflict".
    static QString reasonCodeFor(const std::optional<QString>& conflictReason);

private:
    std::optional<ValidationIssue> acquire(const std::optional<QString>& actorUserId,
                                           const QString& defaultText, const QString& resourceId,
                                           const QString& resourceType);
    bool onMainRegister() const { return _role == VenquilDeviceRole::hub && _store != nullptr; }

    VenquilDeviceRole _role;
    QString _deviceId;
    HubLockClient* _client;
    HubLockStore* _store;
    IdSource& _ids;
};

} // namespace venquil
