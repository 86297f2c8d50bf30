#pragma once

// Parking, resuming and cancelling a direct sale. A parked order leaves the screen, loses its edit lock and
// is published to the main register so that any register of the location can resume it; resuming takes it
// back (importing it when this register has no copy), hands it to the resuming user, takes the edit lock and
// reopens it; cancelling ends an open or parked order without a sale and leaves a fiscal journal event.
// Table orders have flows of their own and are refused here.

#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_executor.h"
#include "core/json/qt_json.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/sales/parked/parked_order_hub_ports.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class FiscalJournalService;

struct ParkOrderCommand {
    CommandMetadata metadata;
    QString orderId;
    QString lockDeviceId; // this device
    QString lockUserId;   // the signed-in user
    TableOrderOperationContext coordination;
    bool isSessionTransfer = false; // the order passes to the next user of this register
};

struct ResumeOrderCommand {
    CommandMetadata metadata;
    QString orderId;
    QString lockDeviceId;
    QString lockUserId;
    TableOrderOperationContext coordination;
};

struct CancelOrderCommand {
    CommandMetadata metadata;
    QString orderId;
    QString lockDeviceId;
    QString lockUserId;
};

// Callbacks into this register's own hub state (on the main register); elsewhere they find nothing.
using HandOffParkedOrder = std::function<void(const QString& orderId, const Json& payload)>;
using LookupParkedPayload = std::function<std::optional<Json>(const QString& orderId)>;
using RemoveParkedPayload = std::function<void(const QString& orderId)>;
using IsClaimedElsewhere = std::function<bool(const QString& orderId)>;

// The order with a new status: version + 1, updatedAt = at, every other field unchanged.
OrderFoundationEntry orderWithStatus(const OrderFoundationEntry& order, const QString& status,
                                     const QDateTime& at);

class ParkOrderCommandExecutor : public RuntimeCommandExecutor<ParkOrderCommand, QString>,
                                 public RuntimeCommandPostCommitHook<ParkOrderCommand, QString> {
public:
    // hubClient on a satellite, handOff on the main register; claimGate when orders are claimed at the main
    // register. Any of them may be absent.
    ParkOrderCommandExecutor(AppDatabase& database, ParkedOrderHubClient* hubClient,
                             HubOrderClaimGate* claimGate, HandOffParkedOrder handOffParkedOrder,
                             IdSource& ids = UuidIdSource::instance(),
                             const Clock& clock = SystemClock::instance());

    CommandResult<QString> execute(const ParkOrderCommand& command) override;
    // Publishes the parked order to the main register; its failures never reach the command.
    void onCommitted(const ParkOrderCommand& command, const CommandResult<QString>& result) override;

    // Print documents to publish after the commit: parking prints nothing, so always empty.
    const std::vector<QString>& printDocumentIds() const { return _printDocumentIds; }

private:
    AppDatabase& _database;
    OrderFoundationRepository _orders;
    OrderLockRepository _locks;
    AuditRepository _audit;
    ParkedOrderHubClient* _hubClient;
    HubOrderClaimGate* _claimGate;
    HandOffParkedOrder _handOffParkedOrder;
    IdSource& _ids;
    const Clock& _clock;
    std::vector<QString> _printDocumentIds;
};

class ResumeOrderCommandExecutor : public RuntimeCommandExecutor<ResumeOrderCommand, QString> {
public:
    ResumeOrderCommandExecutor(AppDatabase& database, HubOrderClaimGate* claimGate,
                               ParkedOrderHubClient* hubClient, LookupParkedPayload lookupParkedPayload,
                               RemoveParkedPayload removeParkedPayload, IsClaimedElsewhere isClaimedElsewhere,
                               IdSource& ids = UuidIdSource::instance(),
                               const Clock& clock = SystemClock::instance());

    CommandResult<QString> execute(const ResumeOrderCommand& command) override;

private:
    // Stores a received payload and reloads the order; a failing import leaves nothing and gives none.
    std::optional<OrderFoundationEntry> importAndReload(const Json& payload, const QString& orderId);

    AppDatabase& _database;
    OrderFoundationRepository _orders;
    OrderLockRepository _locks;
    AuditRepository _audit;
    OrderLineRepository _lines;
    HubOrderClaimGate* _claimGate;
    ParkedOrderHubClient* _hubClient;
    LookupParkedPayload _lookupParkedPayload;
    RemoveParkedPayload _removeParkedPayload;
    IsClaimedElsewhere _isClaimedElsewhere;
    IdSource& _ids;
    const Clock& _clock;
};

class CancelOrderCommandExecutor : public RuntimeCommandExecutor<CancelOrderCommand, QString> {
public:
    CancelOrderCommandExecutor(AppDatabase& database, FiscalJournalService& fiscalJournal,
                               IdSource& ids = UuidIdSource::instance(),
                               const Clock& clock = SystemClock::instance());

    CommandResult<QString> execute(const CancelOrderCommand& command) override;

private:
    OrderFoundationRepository _orders;
    OrderLockRepository _locks;
    AuditRepository _audit;
    FiscalJournalService& _fiscalJournal;
    IdSource& _ids;
};

} // namespace venquil
