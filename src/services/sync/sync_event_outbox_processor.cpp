/*
 * Turns stored outbox rows into HTTP posts and writes each answer back to its row. runOnce fixes
 * one moment and one route for the whole run, pages through the due rows and hands each batch to
 * processBatch, which starts processRow for a few rows at a time. processRow filters the row, has
 * vertaalIds rewrite its ids on the hub route, sends it and persists the outcome itself or through
 * bumpTransient or deadLetter. A hub pause set in one run changes the route of later ones. After
 * an await, runOnce and processRow check a lifetime token before they touch members again.
 */
#include "services/sync/sync_event_outbox_processor.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/database/sql/sql_error.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "core/use_cases/fiscal/satellite_id_translation.h"
#include "core/use_cases/gift_cards/kadobon_op_hoofdkassa.h"
#include "core/use_cases/invoices/klant_factuur_naar_hoofdkassa.h"
#include "core/use_cases/stock/voorraad_stand.h"
#include "services/customer_api/customer_api_http.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <exception>
#include <tuple>
#include <vector>

namespace venquil {

namespace sync_event_outbox_processor_detail {

const QRegularExpression& localUuidPattern() {
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-5][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}$"));
    return pattern;
}

// The ellipsis is one character: a 500-character text keeps its first 397 and ends up 398 long,
// while one of exactly 400 stays whole.
QString cutError(const QString& text) {
    if (text.size() <= SyncEventOutboxProcessor::kMaxErrorLength)
        return text;
    return text.left(SyncEventOutboxProcessor::kMaxErrorLength - 3) + QStringLiteral("…");
}

// Lets a path that starts with a slash be appended without doubling it: "host// " becomes "host".
// A text of only slashes or spaces becomes empty, which runOnce reads as no hub address.
QString withoutTrailingSlashes(QString text) {
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// A payload that is unreadable or not an object, such as an array, is sent as an empty object, so
// the event still goes out with its ids and idempotency key.
Json requestBody(const SyncEventOutboxData& row) {
    Json payload = Json::object();
    try {
        Json decoded = parsePeerJsonOrThrow(row.payloadJson);
        if (decoded.is_object())
            payload = std::move(decoded);
    } catch (const std::exception&) {
    }
    Json body = Json::object();
    body["tenantId"] = row.tenantId;
    body["locationId"] = row.locationId;
    body["deviceId"] = row.deviceId;
    body["eventId"] = row.eventId;
    body["idempotencyKey"] = row.idempotencyKey;
    body["eventType"] = row.eventType;
    body["eventVersion"] = row.eventVersion;
    body["occurredAt"] = row.occurredAt.toUTC().toString(Qt::ISODateWithMs);
    body["payload"] = std::move(payload);
    return body;
}

struct SyncAnswer {
    int status = 0;
    QByteArray body;
};

const QString& hubSyncPath() {
    static const QString path = QStringLiteral("/hub/v1/sync/events");
    return path;
}

// The type of a failure for "sync.transport:".
QString transportErrorName(const std::exception_ptr& error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const HubTransportError&) {
        return QStringLiteral("HubTransportError");
    } catch (const CustomerApiTransportError&) {
        return QStringLiteral("CustomerApiTransportError");
    } catch (const sql::SqlError&) {
        return QStringLiteral("SqlError");
    } catch (...) {
    }
    return QStringLiteral("TransportError");
}

// None for a body that is not JSON, is not an object or has no text under errorCode; processRow
// then judges by the status alone.
std::optional<QString> errorCodeOf(const QByteArray& body) {
    try {
        const Json decoded = parsePeerJsonOrThrow(body);
        if (decoded.is_object() && decoded.contains("errorCode") && decoded["errorCode"].is_string())
            return decoded["errorCode"].get<QString>();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace sync_event_outbox_processor_detail

SyncEventOutboxProcessor::SyncEventOutboxProcessor(AppDatabase& database, QNetworkAccessManager& network,
                                                   DiagnosticsReceiver diagnostics,
                                                   std::optional<QString> customerApiBaseUrl,
                                                   const Clock& clock)
    : _database(database), _network(network), _diagnostics(std::move(diagnostics)),
      _customerApiBaseUrl(std::move(customerApiBaseUrl)), _clock(clock) {}

// Doubles as the test for main-register-only events: off the hub route, processRow sends an event
// only when this returns none.
std::optional<QString> SyncEventOutboxProcessor::geenHoofdkassaFout(const QString& eventType) {
    if (isKadobonVoorHoofdkassa(eventType))
        return QStringLiteral("kadobon.geen_hoofdkassa");
    if (isKlantFactuurVoorHoofdkassa(eventType))
        return QStringLiteral("klant_factuur.geen_hoofdkassa");
    if (isVoorraadVoorHoofdkassa(eventType))
        return QStringLiteral("voorraad.geen_hoofdkassa");
    return std::nullopt;
}

bool SyncEventOutboxProcessor::isLocalUuid(const QString& text) {
    return sync_event_outbox_processor_detail::localUuidPattern().match(text.trimmed()).hasMatch();
}

// Coroutine arguments are copied into locals first and every awaited task is named: GCC 12 may destroy
// class-type coroutine parameters and temporaries of an awaited expression twice or early.

bool SyncEventOutboxProcessor::hasDestination() const {
    // A blank address counts as no cloud. For the hub it is enough that the resolver is set, even
    // while it returns no client, so an extra register keeps showing its waiting rows when the
    // main register is away.
    return (_customerApiBaseUrl && !_customerApiBaseUrl->trimmed().isEmpty()) ||
           static_cast<bool>(_hubResolver);
}

SyncOutboxDiagnosticsSnapshot
SyncEventOutboxProcessor::shownDiagnostics(SyncOutboxDiagnosticsSnapshot stored) const {
    // Nothing waits for a cloud that is not there.
    if (!hasDestination()) {
        stored.pendingCount = 0;
        stored.lastErrorSummary.reset();
    }
    return stored;
}

QCoro::Task<void> SyncEventOutboxProcessor::publishDiagnostics() {
    // A local copy of the token stays usable after the processor is gone, when reading a member
    // would not be.
    const std::weak_ptr<const void> alive = _lifetime.watch();
    // Without a destination the count is shown as none, so it is not taken.
    const bool countPending = hasDestination();
    auto reading = _database.run([countPending](AppDatabase& d) {
        return SyncEventOutboxRepository(d).readDiagnostics(countPending);
    });
    const SyncOutboxDiagnosticsSnapshot snapshot = co_await guard(_lifetime, reading);
    if (alive.expired())
        co_return;
    if (_diagnostics)
        _diagnostics(shownDiagnostics(snapshot));
}

QCoro::Task<void> SyncEventOutboxProcessor::runOnce(bool negeerWachttijd) {
    using namespace sync_event_outbox_processor_detail;
    const std::weak_ptr<const void> alive = _lifetime.watch();
    // Every row of the run is judged and stamped with this same moment, however long the requests
    // take.
    const QDateTime moment = _clock.nowUtc().toUTC();
    Route route;
    if (_hubResolver)
        route.hub = _hubResolver();
    const QString hubAddress = route.hub ? withoutTrailingSlashes(route.hub->baseUrl()) : QString();
    // The end moment itself still counts as paused: a pause set at 12:00:00 lasts through
    // 12:10:00, and the hub is tried again after that.
    const bool hubPaused = _hubPausedUntil && !(moment > *_hubPausedUntil);
    route.viaHub = !hubAddress.isEmpty() && !hubPaused;
    if (route.viaHub) {
        route.endpoint = hubAddress + hubSyncPath();
    } else {
        // No hub now, or a paused one: the run falls back to the cloud. Without a cloud address it
        // leaves the rows alone and only refreshes the figures.
        route.hub.reset();
        if (!_customerApiBaseUrl || _customerApiBaseUrl->trimmed().isEmpty()) {
            auto publishing = publishDiagnostics();
            co_await publishing;
            co_return;
        }
        route.endpoint =
            withoutTrailingSlashes(*_customerApiBaseUrl) + QStringLiteral("/customer/v1/sync/events");
    }

    // Rows that cannot go this run (main-register-only events of an extra register while its hub is away)
    // and rows in back-off are left out before the batch limit, so they never hold back the others.
    SyncOutboxDueSelection selection;
    selection.moment = moment;
    selection.ignoreBackoff = negeerWachttijd;
    // Only an extra register skips these events. A register without a resolver still selects them,
    // because processRow has to set them aside.
    selection.withoutMainRegisterOnly = !route.viaHub && static_cast<bool>(_hubResolver);
    // At most 40 batches of 25, so 1000 rows, go in one run; the rest is left for the next.
    for (int batchNumber = 0; batchNumber < kMaxBatches; ++batchNumber) {
        auto listing = _database.run(
            [selection](AppDatabase& d) { return SyncEventOutboxRepository(d).listDueShippable(selection); });
        std::vector<SyncEventOutboxData> batch = co_await guard(_lifetime, listing);
        if (alive.expired())
            co_return;
        if (batch.empty())
            break;
        // Size and cursor are read before the batch is moved away. The cursor takes the last row
        // listed, whether it gets handled or not, so the next listing continues after it instead
        // of starting again at rows that stayed pending.
        const std::size_t batchSize = batch.size();
        selection.afterOccurredAt = batch.back().occurredAt;
        selection.afterId = batch.back().id;
        auto processing = processBatch(std::move(batch), route, moment, negeerWachttijd);
        const int handled = co_await guard(_lifetime, processing);
        if (alive.expired())
            co_return;
        auto publishing = publishDiagnostics();
        co_await guard(_lifetime, publishing);
        if (alive.expired())
            co_return;
        // A full batch with 0 rows handled ends the run, one with 1 handled goes on. A batch of 24
        // ends it in any case, as the listing had no more rows to give.
        if (handled == 0 ||
            batchSize < static_cast<std::size_t>(SyncEventOutboxRepository::kPendingBatchSize))
            break;
    }
    auto publishing = publishDiagnostics();
    co_await publishing;
}

QCoro::Task<int> SyncEventOutboxProcessor::processBatch(std::vector<SyncEventOutboxData> batchArgument,
                                                        Route routeArgument, QDateTime momentArgument,
                                                        bool negeerWachttijd) {
    const std::vector<SyncEventOutboxData> batch = batchArgument;
    const Route route = routeArgument;
    const QDateTime moment = momentArgument;
    int handled = 0;
    // A batch of 25 gives six groups of four and one of a single row; a group starts only after
    // the previous one has settled.
    for (std::size_t start = 0; start < batch.size(); start += kGroupSize) {
        // The rows of a group are in flight together; every one is awaited before an error goes on.
        // A deque: the settled tasks can neither move nor be copied.
        std::deque<SettledTask<AnyException, bool>> group;
        for (std::size_t i = start; i < batch.size() && i < start + kGroupSize; ++i)
            group.emplace_back(processRow(batch[i], route, moment, negeerWachttijd));
        // The first failure in row order is kept and later ones in the group are dropped. It is
        // rethrown once the group is done, so the following groups are not started.
        std::exception_ptr firstError;
        for (auto& row : group) {
            const TaskOutcome<bool> outcome = co_await guard(_lifetime, row);
            if (!outcome) {
                if (!firstError)
                    firstError = outcome.error();
            } else if (outcome.value()) {
                ++handled;
            }
        }
        if (firstError)
            std::rethrow_exception(firstError);
    }
    co_return handled;
}

// The row is a reference into processRow, so the ids and payload changed here are the ones that go
// into its request body.
QCoro::Task<bool> SyncEventOutboxProcessor::vertaalIds(SyncEventOutboxData& row, QDateTime momentArgument) {
    const QDateTime moment = momentArgument;
    // A fiscal entry's ids are part of its hash: it travels as it was booked.
    if (row.eventType == QLatin1String("fiscal.journal.appended"))
        co_return true;
    // One own id is enough to go on; a row that carries neither of them is sent unchanged, even
    // while the business ids are unknown.
    if (row.tenantId != _ownTenantId && row.locationId != _ownLocationId)
        co_return true;
    const TranslatedIds own{_ownTenantId, _ownLocationId};
    const std::optional<TranslatedIds> known =
        _translation->isLoaded() ? _translation->zaakIds() : std::nullopt;
    if (!known) {
        // Not joined yet: the main register would refuse the register's own ids.
        SyncEventOutboxData waiting = row;
        // The retry count is left as it was, so waiting for the ids does not lengthen the delay:
        // with a count of 0 the row is due again after 1 second.
        waiting.lastAttemptAt = moment;
        waiting.lastError = QStringLiteral("sync.satellite_ids_unknown");
        auto writing =
            _database.run([waiting](AppDatabase& d) { SyncEventOutboxRepository(d).persist(waiting); });
        co_await writing;
        co_return false;
    }
    const TranslatedIds business = *known;
    if (business == own)
        co_return true;
    const TranslatedIds translated = _translation->vertaal(row.tenantId, row.locationId);
    row.tenantId = translated.tenantId;
    row.locationId = translated.locationId;
    try {
        Json payload = parsePeerJsonOrThrow(row.payloadJson);
        if (payload.is_object()) {
            bool changed = false;
            // Only top-level fields that hold the register's own id are replaced. With own tenant
            // A and business tenant B, a payload tenantId of A becomes B, while C or a number
            // stays.
            for (const auto& [key, ownId, businessId] :
                 {std::tuple{"tenantId", own.tenantId, business.tenantId},
                  std::tuple{"locationId", own.locationId, business.locationId}}) {
                const auto it = payload.find(key);
                if (it != payload.end() && it->is_string() && it->get<QString>() == ownId) {
                    *it = businessId;
                    changed = true;
                }
            }
            if (changed)
                row.payloadJson = jsonText(payload);
        }
    } catch (const std::exception&) {
        // A payload that is no JSON travels as it is.
    }
    // Stored before the request goes out, so a retry sends the same ids and payload.
    const SyncEventOutboxData rewritten = row;
    auto writing =
        _database.run([rewritten](AppDatabase& d) { SyncEventOutboxRepository(d).persist(rewritten); });
    co_await writing;
    co_return true;
}

QCoro::Task<void> SyncEventOutboxProcessor::bumpTransient(SyncEventOutboxData rowArgument,
                                                          QString errorArgument, QDateTime momentArgument) {
    SyncEventOutboxData row = rowArgument;
    const QString error = errorArgument;
    const QDateTime moment = momentArgument;
    // Set explicitly because the row can arrive here marked synced, when storing that status
    // failed in processRow.
    row.syncStatus = SyncEventOutboxRepository::kPending();
    // Going from 2 to 3 raises the wait from 4 to 8 seconds. From a count of 8 the wait stays at
    // its ceiling of 180 seconds; the count itself stops at 14.
    row.retryCount = std::clamp<qint64>(row.retryCount + 1, 0, 14);
    row.lastAttemptAt = moment;
    row.lastError = sync_event_outbox_processor_detail::cutError(error);
    auto writing = _database.run([row](AppDatabase& d) { SyncEventOutboxRepository(d).persist(row); });
    co_await writing;
}

QCoro::Task<void> SyncEventOutboxProcessor::deadLetter(SyncEventOutboxData rowArgument, QString errorArgument,
                                                       QDateTime momentArgument) {
    SyncEventOutboxData row = rowArgument;
    // The retry count stays as the earlier attempts left it.
    row.syncStatus = SyncEventOutboxRepository::kDeadLetter();
    row.lastAttemptAt = momentArgument;
    row.lastError = errorArgument;
    auto writing = _database.run([row](AppDatabase& d) { SyncEventOutboxRepository(d).persist(row); });
    co_await writing;
}

QCoro::Task<bool> SyncEventOutboxProcessor::processRow(SyncEventOutboxData rowArgument, Route routeArgument,
                                                       QDateTime momentArgument, bool negeerWachttijd) {
    using namespace sync_event_outbox_processor_detail;
    const std::weak_ptr<const void> alive = _lifetime.watch();
    SyncEventOutboxData row = rowArgument;
    const Route route = routeArgument;
    const QDateTime moment = momentArgument;

    // Set aside before any request: a write error here ends the run. The cloud takes only UUID ids; the
    // main register takes a business without a portal, whose ids are its own local ones.
    if (!route.viaHub &&
        (!isLocalUuid(row.tenantId) || !isLocalUuid(row.locationId) || !isLocalUuid(row.deviceId))) {
        auto writing = deadLetter(row, QStringLiteral("sync.invalid_local_uuid_ids"), moment);
        co_await writing;
        // Counts as handled, so a full batch of only such rows does not stop the run.
        co_return true;
    }
    if (const std::optional<QString> noHub = geenHoofdkassaFout(row.eventType); noHub && !route.viaHub) {
        // A register without a hub never gets a main register; an extra register waits for its hub.
        if (_hubResolver)
            co_return false;
        auto writing = deadLetter(row, *noHub, moment);
        co_await writing;
        co_return true;
    }
    // Tests the delay against the run's moment. With a count of 3 and a last attempt at 12:00:00
    // the row is skipped at 12:00:07 and sent from 12:00:08; a row that was never tried goes at
    // once.
    if (!negeerWachttijd && row.lastAttemptAt &&
        moment < row.lastAttemptAt->toUTC().addSecs(backoffDelaySeconds(row.retryCount)))
        co_return false;

    if (route.viaHub && _translation) {
        auto translating = vertaalIds(row, moment);
        const bool translated = co_await guard(_lifetime, translating);
        if (!translated || alive.expired())
            co_return false;
    }

    // Built after the translation; built earlier, it would carry the register's own ids to the
    // main register.
    const QByteArray body = QByteArray::fromStdString(requestBody(row).dump());
    std::optional<SyncAnswer> answer;
    QString transportFailure;
    if (route.viaHub) {
        // The hub client adds this device's identity and pairing secret.
        const std::shared_ptr<VenquilHubHttpClient> hub = route.hub;
        auto posting = asOutcome<std::exception>([&] {
            return hub->send("POST", hubSyncPath(), body, std::chrono::milliseconds(kRequestTimeoutMs));
        });
        const TaskOutcome<HubHttpAnswer> sent = co_await guard(_lifetime, posting);
        if (sent)
            answer = SyncAnswer{sent->status, sent->body};
        else
            transportFailure = transportErrorName(sent.error());
    } else {
        QNetworkRequest request{QUrl(route.endpoint)};
        request.setRawHeader("content-type", "application/json; charset=utf-8");
        request.setRawHeader("x-customer-actor-id", "pos-device");
        request.setRawHeader("x-tenant-id", row.tenantId.toUtf8());
        request.setRawHeader("x-location-id", row.locationId.toUtf8());
        request.setTransferTimeout(kRequestTimeoutMs);
        auto posting =
            asOutcome<std::exception>([&] { return customerApiSend(_network, "POST", request, body); });
        const TaskOutcome<CustomerApiAnswer> sent = co_await guard(_lifetime, posting);
        if (sent)
            answer = SyncAnswer{sent->status, sent->body};
        else
            transportFailure = transportErrorName(sent.error());
    }

    if (alive.expired())
        co_return false;
    // What happens to the row: one write at the end.
    enum class Outcome { synced, retry, deadLetter };
    Outcome outcome = Outcome::retry;
    QString error;
    if (!answer) {
        error = QStringLiteral("sync.transport:") + transportFailure;
    } else {
        // The order of the branches matters: the hub's 404 and 503 are caught before the general
        // rules, so they get their own error texts and only a 404 from the hub starts the pause.
        const int status = answer->status;
        const std::optional<QString> errorCode = errorCodeOf(answer->body);
        const QString httpText = QStringLiteral("sync.http_") + QString::number(status);
        if (status >= 200 && status <= 299) {
            outcome = Outcome::synced;
        } else if (route.viaHub && status == 404) {
            // The current run keeps its route; the pause is read when a later run picks one.
            _hubPausedUntil = moment.addSecs(kHubPauseSeconds);
            error = QStringLiteral("sync.hub_zonder_sync_route");
        } else if (route.viaHub && status == 503) {
            error = QStringLiteral("sync.hub_niet_gereed");
        } else if (status == 409 || errorCode == QStringLiteral("idempotency_conflict")) {
            // This holds for a sale too: the exception for sales further down covers only refusals
            // with status 400.
            outcome = Outcome::deadLetter;
            error = QStringLiteral("sync.idempotency_conflict");
        } else if (status != 400 && status != 404) {
            error = httpText;
        } else if (status == 404 || errorCode == QStringLiteral("customer_device_unknown")) {
            // A 404 from the cloud, and a 400 for an unknown device on either route, stay
            // retryable; the latter is stored as sync.http_400:customer_device_unknown.
            error = errorCode ? httpText + QLatin1Char(':') + *errorCode : httpText;
        } else {
            // What is left here is a 400. Without an error code in the answer it becomes
            // sync.http_400:validation.
            error = httpText + QLatin1Char(':') + errorCode.value_or(QStringLiteral("validation"));
            // A sale is never set aside for a refusal: it stays visible and is retried.
            if (row.eventType != QLatin1String("sale.finalized"))
                outcome = Outcome::deadLetter;
        }
    }

    // From here a failed write is caught as an outcome instead of thrown, so a write error after
    // the request does not end the run for the other rows.
    TaskOutcome<void> written = TaskOutcome<void>::success();
    if (outcome == Outcome::synced) {
        row.syncStatus = SyncEventOutboxRepository::kSynced();
        row.lastAttemptAt = moment;
        row.lastError.reset();
        auto writing = asOutcome<std::exception>(
            _database.run([row](AppDatabase& d) { SyncEventOutboxRepository(d).persist(row); }));
        written = co_await guard(_lifetime, writing);
    } else if (outcome == Outcome::retry) {
        auto writing = asOutcome<std::exception>(bumpTransient(row, error, moment));
        written = co_await guard(_lifetime, writing);
    } else {
        auto writing = asOutcome<std::exception>(deadLetter(row, error, moment));
        written = co_await guard(_lifetime, writing);
    }
    if (alive.expired())
        co_return false;
    // A row that was accepted but could not be stored as synced goes back to pending and is sent
    // again later under the same idempotency key.
    if (!written) {
        // Writing the outcome failed: count it as a transport failure; a failure of that write is left
        // for the next run.
        auto writing = asOutcome<std::exception>(bumpTransient(
            row, QStringLiteral("sync.transport:") + transportErrorName(written.error()), moment));
        co_await writing;
        co_return false;
    }
    // Rows left for a retry do not count as handled, which is how runOnce notices a batch without
    // progress.
    co_return outcome != Outcome::retry;
}

} // namespace venquil
