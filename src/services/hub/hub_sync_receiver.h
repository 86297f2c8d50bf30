#pragma once

// The main register's receiver of other registers' sync-outbox events, and the catch-up that asks the
// portal for a register number (slot) for every registered register.
//
// The receiver checks each event, applies the kinds only the main register handles (stock, gift-card
// issues, customers and invoices) through the operations it is given, and queues every other event in the
// main register's own outbox under the sending register's identity. A fiscal journal entry is verified
// against its hash chain fields and copied into the main register's journal.

#include "core/json/qt_json.h"
#include "core/runtime/id_source.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace venquil {

class AppDatabase;
class HubRouteContext;

// The main register's operations for the event kinds it applies itself. Each runs inside the receiver's
// register-database job and transaction; an unset operation makes its events wait (503) instead of being
// refused.
struct SatelliteSyncOperations {
    // Applies a stock event once per idempotency key; true also for a key seen before.
    std::function<bool(const QString& eventType, const QString& locationId, const Json& payload,
                       const QString& idempotencyKey, const QString& tenantId)>
        applyStock;
    // Takes over a gift card issued on a register unless the card exists; false when the payload yields
    // no gift card.
    std::function<bool(const Json& payload, const QString& locationId, const QString& tenantId)>
        takeOverGiftCardIssue;
    // Applies a customer or invoice event of the register.
    std::function<bool(const QString& deviceId, const QString& eventType, const Json& payload)>
        applyCustomerInvoice;
    // Runs the follow-up work the customer and invoice operation queued, after its transaction.
    std::function<void()> customerInvoiceFollowUp;
    // Drops the follow-up work queued inside a transaction that failed.
    std::function<void()> customerInvoiceDiscard;
};

class SatellietSyncOntvanger {
public:
    static constexpr int kAccepted = 200;
    static constexpr int kRefused = 400;
    static constexpr int kNotReady = 503;

    struct Hooks {
        // After an accepted event other than stock (the outbox shipping runs at once).
        std::function<void()> onAccepted;
        // A "sale.finalized" event with a sale id reached the outbox (also a repeat).
        std::function<void(const QString& saleId)> onSaleForwarded;
    };

    // The providers are read for every event. The database and the id source must outlive the receiver.
    SatellietSyncOntvanger(AppDatabase& database, std::function<QString()> tenantId,
                           std::function<QString()> locationId, SatelliteSyncOperations operations,
                           Hooks hooks, IdSource& ids = UuidIdSource::instance());

    // 200 accepted (also a repeat), 400 refused (nothing changed), 503 when the operation for the event's
    // kind is not set up. Database errors reach the caller; the transaction is rolled back.
    QCoro::Task<int> ontvang(Json event);

private:
    AppDatabase& _database;
    std::function<QString()> _tenantId;
    std::function<QString()> _locationId;
    SatelliteSyncOperations _operations;
    Hooks _hooks;
    IdSource& _ids;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

// What the portal answered for one register.
struct SatelliteSlotAnswer {
    std::optional<int> slotNumber;
    std::optional<QString> registerName;
};

class SatellietSlotInhaalslag {
public:
    // Asks the portal for a slot for a device id and display name; a failed request answers no number.
    using SlotRequest =
        std::function<QCoro::Task<SatelliteSlotAnswer>(QString deviceId, QString displayName)>;

    explicit SatellietSlotInhaalslag(SlotRequest vraagAan, IdSource& eventIds = UuidIdSource::instance());

    // Asks, one after another, for every registered device other than the main register, stores a name the
    // portal gives and announces "device.slot_assigned"; gives device id -> number of this run.
    QCoro::Task<std::map<QString, int>> draai(HubRouteContext& context);

private:
    SlotRequest _vraagAan;
    IdSource& _eventIds;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
