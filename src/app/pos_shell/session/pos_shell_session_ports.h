#pragma once

// What the session start needs of collaborators that are built elsewhere: pushing a sale receipt report to
// the main register, and backfilling the master-data changelog with the portal's changes so a main register
// can broadcast them to its satellites. The LAN runtime and the portal sync install the real ones.

#include "services/backoffice/masterdata_change_ports.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace venquil {

class AppDatabase;

// This register's link to its main register for sale receipt reports.
class HubSaleReceiptPusher {
public:
    virtual ~HubSaleReceiptPusher() = default;
    // Sends one report (a JSON object); true only when the main register accepted it. May throw.
    virtual QCoro::Task<bool> pushSaleReceipt(Json report) = 0;
};

// Where the hub receipt outbox is flushed to. Unset readers: not the main register, no client.
struct PosHubReceiptPorts {
    // True on the main register, which keeps the reports itself and never flushes.
    std::function<bool()> isMainRegister;
    // The current client of the main register, or null while not connected.
    std::function<std::shared_ptr<HubSaleReceiptPusher>()> client;
};

// The distribution service as a rebroadcast sees it: recording changes, and whether a hub runs here.
class MasterdataHubDistribution : public MasterdataDistributionService {
public:
    // True when this register runs the hub its satellites connect to.
    virtual bool heeftHub() const = 0;
};

// Backfills the master-data changelog with the changes that came from the portal and broadcasts them.
class MasterdataChangelogBackfill {
public:
    virtual ~MasterdataChangelogBackfill() = default;
    // The number of changelog rows written. May throw.
    virtual QCoro::Task<qint64> rebroadcastCloudChanges(MasterdataDistributionService& distribution) = 0;
};

struct MasterdataChangelogBackfillContext {
    QString deviceId;
    QString locationId;
    QString tenantId;
    // Receives the backfill's timing lines.
    std::function<void(const QString&)> diagnostic;
};

// Builds a backfill over the register database.
using MasterdataChangelogBackfillFactory = std::function<std::unique_ptr<MasterdataChangelogBackfill>(
    AppDatabase& database, const MasterdataChangelogBackfillContext& context)>;

} // namespace venquil
