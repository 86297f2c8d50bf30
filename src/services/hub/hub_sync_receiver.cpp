/*
 * Takes events posted by other registers into the main register's database, and requests slot
 * numbers for registered devices. ontvang() checks the envelope against the current tenant and
 * location, then runs receiveInJob() as one database job. That job either hands the event to the
 * operation for its kind or writes it to the outbox, and returns a Received that tells ontvang()
 * which hooks to call once the job is done. The slot catch-up is separate: it lists devices in one
 * store job, asks for a number per device and announces each granted number in a further store
 * job.
 */
#include "services/hub/hub_sync_receiver.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/domain/journal_entries.h"
#include "core/repositories/journals/fiscal_journal_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/use_cases/fiscal/fiscal_chain.h"
#include "core/use_cases/gift_cards/kadobon_op_hoofdkassa.h"
#include "core/use_cases/invoices/klant_factuur_naar_hoofdkassa.h"
#include "core/use_cases/stock/voorraad_stand.h"
#include "services/hub/hub_route_context.h"
#include "services/runtime/task_outcome.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace venquil {

namespace hub_sync_receiver_detail {

// A checked posted event.
struct PostedEvent {
    QString eventId;
    QString idempotencyKey;
    QString eventType;
    QString tenantId;
    QString locationId;
    QString deviceId;
    qint64 eventVersion = 0;
    Json payload;
    QDateTime occurredAt;
};

// A missing key and a value of another type both give no value, but an empty string is returned as
// it is.
std::optional<QString> textField(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// A non-blank text, trimmed.
std::optional<QString> filledText(const Json& json, const char* key) {
    std::optional<QString> text = textField(json, key);
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

std::optional<QDateTime> isoDateTime(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

std::optional<qint64> integerField(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_number_integer())
        return std::nullopt;
    // An unsigned value above 9223372036854775807 would turn negative in the conversion to qint64,
    // so it is refused.
    if (it->is_number_unsigned() && it->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return it->get<qint64>();
}

// Gives no event if a field is missing, blank or of the wrong type. The event's tenant and
// location must equal the receiver's own, which the caller passes in trimmed because the event's
// fields are trimmed too.
std::optional<PostedEvent> readPostedEvent(const Json& body, const QString& tenantId,
                                           const QString& locationId) {
    if (!body.is_object())
        return std::nullopt;
    PostedEvent event;
    auto eventId = filledText(body, "eventId");
    auto key = filledText(body, "idempotencyKey");
    auto type = filledText(body, "eventType");
    auto tenant = filledText(body, "tenantId");
    auto location = filledText(body, "locationId");
    auto device = filledText(body, "deviceId");
    auto version = integerField(body, "eventVersion");
    auto occurred = isoDateTime(filledText(body, "occurredAt"));
    auto payload = body.find("payload");
    if (!eventId || !key || !type || !tenant || !location || !device || !version || !occurred ||
        payload == body.end() || !payload->is_object())
        return std::nullopt;
    if (*tenant != tenantId || *location != locationId)
        return std::nullopt;
    event.eventId = *eventId;
    event.idempotencyKey = *key;
    event.eventType = *type;
    event.tenantId = *tenant;
    event.locationId = *location;
    event.deviceId = *device;
    event.eventVersion = *version;
    event.payload = *payload;
    // Kept in UTC, so an event stamped 14:00+02:00 is stored as 12:00.
    event.occurredAt = occurred->toUTC();
    return event;
}

// The journal entry of a "fiscal.journal.appended" event, when every field holds and both hashes match.
std::optional<FiscalJournalEntry> verifiedJournalEntry(const PostedEvent& event) {
    // The texts are taken untrimmed, unlike the envelope's, because trimming would change the text
    // the hashes are computed over.
    const Json& payload = event.payload;
    auto entryId = textField(payload, "entryId");
    auto chainId = textField(payload, "chainId");
    auto sequenceNo = integerField(payload, "sequenceNo");
    auto entryType = textField(payload, "entryType");
    auto referenceId = textField(payload, "referenceId");
    auto payloadRaw = textField(payload, "payloadRaw");
    auto payloadHash = textField(payload, "payloadHash");
    auto entryHash = textField(payload, "entryHash");
    auto createdAt = isoDateTime(textField(payload, "createdAt"));
    auto previous = payload.find("previousHash");
    // The previous hash may be absent or null, as for an entry without a predecessor; a number or
    // object in its place refuses the event.
    const bool previousOk = previous == payload.end() || previous->is_null() || previous->is_string();
    if (!entryId || !chainId || !sequenceNo || !entryType || !referenceId || !payloadRaw || !payloadHash ||
        !entryHash || !createdAt || !previousOk)
        return std::nullopt;
    std::optional<QString> previousHash;
    if (previous != payload.end() && previous->is_string())
        previousHash = QString::fromStdString(previous->get<std::string>());
    // Ties payloadRaw to payloadHash first; the entry hash below covers the payload through that
    // hash alone.
    if (berekenFiscalPayloadHash(*payloadRaw) != *payloadHash)
        return std::nullopt;
    // The same normalised time goes into the hash and into the entry, so the entry carries the
    // time its hash was checked with.
    const QDateTime normalised = normaliseerFiscalTijdstip(*createdAt);
    // Device, location and tenant come from the envelope, so an entry hashed for another device
    // does not match here.
    const QString expected =
        berekenFiscalEntryHash(normalised, event.deviceId, event.locationId, *payloadHash, previousHash,
                               *referenceId, *sequenceNo, event.tenantId);
    if (expected != *entryHash)
        return std::nullopt;
    FiscalJournalEntry entry;
    entry.entryId = *entryId;
    entry.tenantId = event.tenantId;
    entry.locationId = event.locationId;
    entry.deviceId = event.deviceId;
    entry.chainId = *chainId;
    entry.sequenceNo = *sequenceNo;
    entry.referenceId = *referenceId;
    entry.entryType = *entryType;
    entry.payloadRaw = *payloadRaw;
    entry.previousHash = previousHash;
    entry.payloadHash = *payloadHash;
    entry.entryHash = *entryHash;
    entry.createdAt = normalised;
    return entry;
}

// What a receiving job decided; the hooks run after it, on the event loop.
struct Received {
    // Refusal is the default, so a path that returns early without setting a status answers 400.
    int status = SatellietSyncOntvanger::kRefused;
    bool accepted = false;
    bool followUp = false;
    std::optional<QString> forwardedSaleId;
};

// Runs inside the database job, so it reports its decision instead of calling the hooks itself.
// Stock, gift card and customer invoice kinds each return from their own branch and do not reach
// the outbox code below; what is left is queued there, and a fiscal entry is also copied to the
// journal.
Received receiveInJob(AppDatabase& database, const PostedEvent& event,
                      const SatelliteSyncOperations& operations, const QString& rowId) {
    Received received;
    sql::Connection& connection = database.connection();
    if (isVoorraadVoorHoofdkassa(event.eventType)) {
        // Checked before a transaction opens: a missing operation answers 503 with the database
        // untouched, so the sender can offer the event again.
        if (!operations.applyStock)
            return Received{SatellietSyncOntvanger::kNotReady};
        const bool applied = connection.transaction([&] {
            return operations.applyStock(event.eventType, event.locationId, event.payload,
                                         event.idempotencyKey, event.tenantId);
        });
        // accepted stays false for stock, so onAccepted is not called.
        received.status = applied ? SatellietSyncOntvanger::kAccepted : SatellietSyncOntvanger::kRefused;
        return received;
    }
    if (isKadobonVoorHoofdkassa(event.eventType)) {
        if (!operations.takeOverGiftCardIssue)
            return Received{SatellietSyncOntvanger::kNotReady};
        const bool taken = connection.transaction([&] {
            return operations.takeOverGiftCardIssue(event.payload, event.locationId, event.tenantId);
        });
        received.status = taken ? SatellietSyncOntvanger::kAccepted : SatellietSyncOntvanger::kRefused;
        received.accepted = taken;
        return received;
    }
    if (isKlantFactuurVoorHoofdkassa(event.eventType)) {
        if (!operations.applyCustomerInvoice)
            return Received{SatellietSyncOntvanger::kNotReady};
        const bool applied = connection.transaction(
            [&] { return operations.applyCustomerInvoice(event.deviceId, event.eventType, event.payload); });
        received.status = applied ? SatellietSyncOntvanger::kAccepted : SatellietSyncOntvanger::kRefused;
        received.accepted = applied;
        received.followUp = applied;
        return received;
    }

    std::optional<FiscalJournalEntry> entry;
    if (event.eventType == QLatin1String("fiscal.journal.appended")) {
        // Hashes are checked before the transaction opens, so an entry that fails them changes
        // nothing and returns the default refusal.
        entry = verifiedJournalEntry(event);
        if (!entry)
            return received;
    }
    // Journal entry and outbox row share one transaction, so a failure in the second write also
    // undoes the first.
    connection.transaction([&] {
        SyncEventOutboxRepository outbox(database);
        // A known key leaves only the lambda. The journal append is skipped along with the insert,
        // and the code below still reports 200, so a sender that missed the first answer can
        // repeat the event without a second copy.
        if (outbox.existsForIdempotencyKey(event.idempotencyKey))
            return;
        if (entry)
            FiscalJournalRepository(database).appendOntvangen(*entry);
        SyncEventOutboxInsert insert;
        // The row gets an id of its own, while eventId and idempotencyKey stay those of the
        // sender.
        insert.id = rowId;
        insert.eventId = event.eventId;
        insert.idempotencyKey = event.idempotencyKey;
        insert.tenantId = event.tenantId;
        insert.locationId = event.locationId;
        insert.deviceId = event.deviceId;
        insert.eventType = event.eventType;
        insert.eventVersion = event.eventVersion;
        insert.payloadJson = QString::fromStdString(event.payload.dump());
        insert.occurredAt = event.occurredAt;
        outbox.insertPending(insert);
    });
    received.status = SatellietSyncOntvanger::kAccepted;
    received.accepted = true;
    if (event.eventType == QLatin1String("sale.finalized")) {
        // A missing or blank saleId leaves the event accepted and merely skips onSaleForwarded.
        std::optional<QString> saleId = filledText(event.payload, "saleId");
        if (saleId)
            received.forwardedSaleId = saleId;
    }
    return received;
}

} // namespace hub_sync_receiver_detail

SatellietSyncOntvanger::SatellietSyncOntvanger(AppDatabase& database, std::function<QString()> tenantId,
                                               std::function<QString()> locationId,
                                               SatelliteSyncOperations operations, Hooks hooks, IdSource& ids)
    : _database(database), _tenantId(std::move(tenantId)), _locationId(std::move(locationId)),
      _operations(std::move(operations)), _hooks(std::move(hooks)), _ids(ids) {}

QCoro::Task<int> SatellietSyncOntvanger::ontvang(Json eventArgument) {
    using namespace hub_sync_receiver_detail;
    const Json body = eventArgument;
    const QString tenantId = _tenantId ? _tenantId() : QString();
    const QString locationId = _locationId ? _locationId() : QString();
    const std::optional<PostedEvent> event = readPostedEvent(body, tenantId.trimmed(), locationId.trimmed());
    // While the register has no tenant or location of its own, every event is refused.
    if (!event || tenantId.trimmed().isEmpty() || locationId.trimmed().isEmpty())
        co_return kRefused;
    const QString rowId = _ids.newId();
    const PostedEvent posted = *event;
    // The job gets copies of the event, the row id and the operations, so it does not read members
    // of this object or the coroutine frame while it runs.
    auto receiving =
        asOutcome(_database.run([posted, rowId, operations = _operations](AppDatabase& database) {
            return receiveInJob(database, posted, operations, rowId);
        }));
    auto outcome = co_await guard(_lifetime, receiving);
    // A failed transaction takes the follow-up work it queued with it.
    if (!outcome && _operations.customerInvoiceDiscard)
        _operations.customerInvoiceDiscard();
    // Must follow the discard: after a failed job this throws, and none of the hooks below run.
    outcome.rethrow();
    const Received received = outcome.value();
    if (received.followUp && _operations.customerInvoiceFollowUp)
        _operations.customerInvoiceFollowUp();
    if (received.accepted && _hooks.onAccepted)
        _hooks.onAccepted();
    if (received.forwardedSaleId && _hooks.onSaleForwarded)
        _hooks.onSaleForwarded(*received.forwardedSaleId);
    co_return received.status;
}

SatellietSlotInhaalslag::SatellietSlotInhaalslag(SlotRequest vraagAan, IdSource& eventIds)
    : _vraagAan(std::move(vraagAan)), _eventIds(eventIds) {}

// Copies the candidates out of the store first, so no store job stays open while the requests run
// one by one. A failed listing or announcement ends the run with its exception, and the devices
// after it are not asked.
QCoro::Task<std::map<QString, int>> SatellietSlotInhaalslag::draai(HubRouteContext& context) {
    struct Candidate {
        QString deviceId;
        QString displayName;
    };
    const QString hubDeviceId = context.identity().hubDeviceId;
    auto listing = asOutcome(context.withStore([hubDeviceId](HubStateStore& store) {
        std::vector<Candidate> candidates;
        // The stored hub id can differ from the one in the context, so devices matching either are
        // left out, as are those flagged isHub.
        const QString hubId = store.hubDeviceId.value_or(hubDeviceId);
        for (const auto& device : store.listRegisteredDevices(QDateTime::currentDateTimeUtc())) {
            if (device.isHub || device.deviceId == hubId || device.deviceId == hubDeviceId)
                continue;
            candidates.push_back({device.deviceId, device.displayName});
        }
        return candidates;
    }));
    auto listed = co_await guard(_lifetime, listing);
    listed.rethrow();
    const std::vector<Candidate> candidates = listed.value();

    std::map<QString, int> granted;
    for (const Candidate& candidate : candidates) {
        if (!_vraagAan)
            break;
        auto asking = _vraagAan(candidate.deviceId, candidate.displayName);
        const SatelliteSlotAnswer answer = co_await guard(_lifetime, asking);
        // No number means no entry in the result and no announcement; the next device is still
        // asked.
        if (!answer.slotNumber)
            continue;
        granted[candidate.deviceId] = *answer.slotNumber;
        const QString eventId = _eventIds.newId();
        const QString deviceId = candidate.deviceId;
        const int slotNumber = *answer.slotNumber;
        std::optional<QString> name = answer.registerName;
        // A blank name counts as none, so it neither replaces a stored name nor appears as
        // deviceLabel.
        if (name && name->trimmed().isEmpty())
            name.reset();
        auto announcing = asOutcome(
            context.withStore([eventId, deviceId, slotNumber, name, hubDeviceId](HubStateStore& store) {
                // The name is stored before the broadcast and in the same job, so whoever reacts
                // to the event by reading the store finds it there.
                if (name)
                    store.werkKassanaamBij(deviceId, *name);
                HubEventEnvelope envelope;
                envelope.eventId = eventId;
                envelope.sourceDeviceId = store.hubDeviceId.value_or(hubDeviceId);
                envelope.eventType = QStringLiteral("device.slot_assigned");
                envelope.occurredAt = QDateTime::currentDateTimeUtc();
                envelope.payload = Json{{"deviceId", deviceId}, {"slotNumber", slotNumber}};
                if (name)
                    envelope.payload["deviceLabel"] = *name;
                store.broadcastEvent(envelope);
            }));
        const TaskOutcome<void> announced = co_await guard(_lifetime, announcing);
        announced.rethrow();
    }
    co_return granted;
}

} // namespace venquil
