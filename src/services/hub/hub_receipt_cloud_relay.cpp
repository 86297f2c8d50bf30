/*
 * Moves receipts from the hub database to the register's outbox in three steps: a hub job lists
 * the candidates, a register job queues their events, and a second hub job marks them or records
 * their failures. The timer, the start and outside requests all go through relayNow(), which lets
 * one run work at a time. Marking comes last: if a run ends between queueing and marking, the
 * receipt is still a candidate, and the next run finds its event by the sale id and only marks it.
 */
#include "services/hub/hub_receipt_cloud_relay.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/runtime/clock.h"
#include "services/hub/hub_sale_receipt_ingest_mapper.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QPointer>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace venquil {

namespace hub_receipt_cloud_relay_detail {

// One receipt that waits for the outbox check: its event, or why none could be built.
struct PreparedReceipt {
    QString saleId;
    // Empty when no event could be built; `failure` then holds the reason.
    std::optional<SyncEventOutboxInsert> insert;
    QString failure;
};

struct OutboxOutcome {
    // Sales that now have an event, whether it was found in the outbox or queued just now.
    std::vector<QString> marked;
    std::vector<std::pair<QString, QString>> failures;
};

QString freshUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Prefers a UUID: a receipt location such as "winkel-1" gives way to the register's own location
// when that has UUID form. If neither has it, the receipt's text goes through unchanged,
// untrimmed.
QString chooseLocationId(const QString& receiptLocation, const QString& ownLocation) {
    if (SyncEventOutboxRepository::hasUuidForm(receiptLocation.trimmed()))
        return receiptLocation.trimmed();
    if (SyncEventOutboxRepository::hasUuidForm(ownLocation))
        return ownLocation;
    return receiptLocation;
}

// Decodes and maps one receipt; never throws.
PreparedReceipt prepareReceipt(const HubUnrelayedSaleReceipt& receipt, const QString& saleId,
                               const QString& tenantId, const QString& ownLocation) {
    PreparedReceipt prepared{saleId, std::nullopt, QString()};
    const QString text = receipt.receiptPayloadJson.trimmed();
    // Blank text becomes a null document and so fails the object test below, just like an array or
    // a bare number.
    const Json document = text.isEmpty() ? Json() : parsePeerJson(text);
    if (!document.is_object()) {
        prepared.failure = QStringLiteral("bon_onleesbaar");
        return prepared;
    }
    try {
        const Json payload = HubSaleReceiptIngestMapper::buildSaleFinalizedIngestPayload(
            receipt.createdAt, document, saleId, receipt.sourceDeviceId);
        SyncEventOutboxInsert insert;
        insert.id = freshUuid();
        insert.eventId = freshUuid();
        // The sale id is the key that queueInOutbox() looks for, which ties every later run to the
        // same event; the two fresh ids above differ at each attempt.
        insert.idempotencyKey = saleId;
        insert.tenantId = tenantId;
        insert.locationId = chooseLocationId(receipt.locationId, ownLocation);
        insert.deviceId = receipt.sourceDeviceId;
        insert.eventType = QStringLiteral("sale.finalized");
        insert.eventVersion = 2;
        insert.payloadJson = jsonText(payload);
        insert.occurredAt = receipt.createdAt;
        prepared.insert = std::move(insert);
    } catch (const std::exception& error) {
        prepared.failure = QString::fromUtf8(error.what());
    }
    return prepared;
}

// Inside a register database job: marks what the outbox already has, queues the rest.
OutboxOutcome queueInOutbox(AppDatabase& database, const Clock& clock,
                            const std::vector<PreparedReceipt>& receipts) {
    OutboxOutcome outcome;
    SyncEventOutboxRepository outbox(database, clock);
    for (const auto& receipt : receipts) {
        // Caught per receipt, so one failing insert does not keep the rest of the batch from being
        // queued.
        try {
            // Asked before looking at `insert`: a receipt that cannot be read is still marked, not
            // counted as a failure, when its sale already has an event.
            if (outbox.existsForIdempotencyKey(receipt.saleId)) {
                outcome.marked.push_back(receipt.saleId);
            } else if (!receipt.insert) {
                outcome.failures.emplace_back(receipt.saleId, receipt.failure);
            } else {
                // A duplicate that slipped in meanwhile is ignored by the insert; the sale has its event.
                outbox.insertPending(*receipt.insert);
                outcome.marked.push_back(receipt.saleId);
            }
        } catch (const std::exception& error) {
            outcome.failures.emplace_back(receipt.saleId, QString::fromUtf8(error.what()));
        }
    }
    return outcome;
}

} // namespace hub_receipt_cloud_relay_detail

HubSaleReceiptCloudRelay::HubSaleReceiptCloudRelay(HubDatabase& hubDatabase, HubStateStore& store,
                                                   AppDatabase& registerDatabase, Providers providers,
                                                   const Clock& clock, QObject* parent)
    : QObject(parent), _hubDatabase(hubDatabase), _store(store), _registerDatabase(registerDatabase),
      _providers(std::move(providers)), _clock(clock) {
    _timer.setInterval(kInterval);
    connect(&_timer, &QTimer::timeout, this, [this] { [[maybe_unused]] auto running = relayNow(); });
}

HubSaleReceiptCloudRelay::~HubSaleReceiptCloudRelay() = default;

void HubSaleReceiptCloudRelay::ensureStarted() {
    if (!_timer.isActive())
        _timer.start();
    // Runs on every call, also when the timer was already active; the repair's own flag then makes
    // it go straight on to a relay run.
    [[maybe_unused]] auto starting = startRuns();
}

void HubSaleReceiptCloudRelay::requestRelay() {
    QMetaObject::invokeMethod(
        this, [this] { [[maybe_unused]] auto running = relayNow(); }, Qt::QueuedConnection);
}

void HubSaleReceiptCloudRelay::dispose() {
    // Only the timer ends here. A run under way continues, and requestRelay() can still start
    // another.
    _timer.stop();
}

QCoro::Task<void> HubSaleReceiptCloudRelay::startRuns() {
    // The relay can be destroyed while this coroutine is suspended, so the pointer is tested
    // before members are used again.
    const QPointer<HubSaleReceiptCloudRelay> self(this);
    auto repairing = herstelVastgelopenVerkopen();
    co_await guard(this, repairing);
    if (!self)
        co_return;
    auto running = relayNow();
    co_await running;
}

QCoro::Task<int> HubSaleReceiptCloudRelay::herstelVastgelopenVerkopen() {
    if (_repairDone)
        co_return 0;
    // Set before the first suspension, so a second call during the repair returns 0 at once. It
    // stays set after a failure too.
    _repairDone = true;
    // The providers are called here, on the relay's own thread; the job gets plain copies of their
    // answers.
    const QString locationId = _providers.locationId ? _providers.locationId().trimmed() : QString();
    const QString tenantId = _providers.tenantId ? _providers.tenantId().trimmed() : QString();
    auto repairing = asOutcome<std::exception>([&] {
        return _registerDatabase.run([locationId, tenantId](AppDatabase& database) {
            return SyncEventOutboxRepository(database).herstelVerkopenZonderLocatie(locationId, tenantId);
        });
    });
    const TaskOutcome<int> repaired = co_await guard(this, repairing);
    if (!repaired) {
        vlog(QStringLiteral("[HubSaleReceiptCloudRelay] herstel mislukt: ") + repaired.errorMessage());
        co_return 0;
    }
    co_return repaired.value();
}

QCoro::Task<void> HubSaleReceiptCloudRelay::relayNow() {
    if (_busy)
        co_return;
    // Nothing suspends between the test and this line, so two calls cannot both get past it.
    _busy = true;
    const QPointer<HubSaleReceiptCloudRelay> self(this);
    // An exception from the run becomes an outcome, so the flag below is also cleared after a
    // failed run and the next timer tick can work.
    auto running = asOutcome<std::exception>(runOnce());
    const TaskOutcome<void> ran = co_await guard(this, running);
    if (!self)
        co_return;
    if (!ran)
        vlog(QStringLiteral("[HubSaleReceiptCloudRelay] run ended: ") + ran.errorMessage());
    _busy = false;
}

QCoro::Task<void> HubSaleReceiptCloudRelay::runOnce() {
    using namespace hub_receipt_cloud_relay_detail;
    const QPointer<HubSaleReceiptCloudRelay> self(this);
    const QString tenantId = _providers.tenantId ? _providers.tenantId().trimmed() : QString();
    // Without a tenant no event can be addressed; the receipts stay as they are until a run that
    // has one.
    if (tenantId.isEmpty())
        co_return;
    // The jobs capture this pointer and not `this`, so they do not touch the relay from a database
    // worker.
    HubStateStore* store = &_store;
    auto listing = _hubDatabase.run([store](HubDatabase&) { return store->listCloudRelayCandidates(); });
    const std::vector<HubUnrelayedSaleReceipt> receipts = co_await guard(this, listing);
    if (!self || receipts.empty())
        co_return;

    const QString ownDevice = _providers.ownDeviceId ? _providers.ownDeviceId().trimmed() : QString();
    const QString ownLocation = _providers.locationId ? _providers.locationId().trimmed() : QString();
    // With the clock at 12:10:00 the cutoff is 12:07:00: a receipt made at 12:07:00 is handled
    // now, one made a second later waits for another run.
    const QDateTime cutoff = _clock.nowUtc().addSecs(-kGraceSeconds);
    std::vector<QString> toMark;
    std::vector<PreparedReceipt> prepared;
    for (const auto& receipt : receipts) {
        const QString saleId = receipt.saleId.trimmed();
        if (saleId.isEmpty())
            continue;
        // Tested before the grace period, so own receipts are marked without waiting. An unknown
        // own id matches nothing; otherwise a receipt with a blank source would pass for an own
        // one.
        if (!ownDevice.isEmpty() && ownDevice == receipt.sourceDeviceId.trimmed()) {
            // The main register's own sales reach the cloud through its own outbox.
            toMark.push_back(saleId);
            continue;
        }
        if (receipt.createdAt > cutoff)
            continue;
        prepared.push_back(prepareReceipt(receipt, saleId, tenantId, ownLocation));
    }

    OutboxOutcome outcome;
    // A run with only own receipts skips the register database and goes on to marking.
    if (!prepared.empty()) {
        const Clock* clock = &_clock;
        auto queueing = _registerDatabase.run(
            [clock, prepared](AppDatabase& database) { return queueInOutbox(database, *clock, prepared); });
        outcome = co_await guard(this, queueing);
        if (!self)
            co_return;
    }
    toMark.insert(toMark.end(), outcome.marked.begin(), outcome.marked.end());
    if (toMark.empty() && outcome.failures.empty())
        co_return;

    const QDateTime at = _clock.nowUtc();
    const QString auditSource = ownDevice.isEmpty() ? QStringLiteral("hub") : ownDevice;
    // Marks and failures go in one hub job, which holds copies of the lists and so does not depend
    // on this coroutine's frame.
    auto marking =
        _hubDatabase.run([store, toMark, failures = outcome.failures, auditSource, at](HubDatabase&) {
            store->markCloudRelayed(toMark, at);
            return store->recordCloudRelayFailures(failures, auditSource, at);
        });
    // No test of `self` follows, because the rest uses only local values and a constant.
    const std::vector<QString> setAside = co_await guard(this, marking);
    for (const auto& saleId : setAside)
        vlog(QStringLiteral("[HubSaleReceiptCloudRelay] bon %1 overgeslagen na %2 mislukte pogingen")
                 .arg(saleId)
                 .arg(HubStateStore::kCloudRelayMaxAttempts));
}

} // namespace venquil
