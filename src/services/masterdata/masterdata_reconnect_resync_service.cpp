/*
 * Brings this register's master data level with the main register's change feed. resync() keeps
 * one run going at a time; runOnce picks the starting moment, has fetchFeed collect the pages and
 * applies the entries one by one through the distribution service. When the feed names another
 * epoch than the one followed here, followWhole reads everything again and follows it in one
 * transaction. replaceFromHub serves a join: it fetches and checks the whole feed before a single
 * transaction replaces local data. All these routes turn entries into events with resyncEnvelope,
 * and _running with _generation tells which run is current.
 */
#include "services/masterdata/masterdata_reconnect_resync_service.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_state_records.h"
#include "core/masterdata/masterdata_change_event_codec.h"
#include "core/masterdata/masterdata_hub_follow.h"
#include "core/masterdata/masterdata_incoming_apply.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/runtime/task_future.h"
#include "services/runtime/task_outcome.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace venquil {

namespace masterdata_resync_detail {

// Reconnect runs and joins log under the same channel.
const QString kChannel = QStringLiteral("join");

using Tally = std::map<QString, qint64>;

// A key seen for the first time starts at zero. The map keeps its keys sorted, so the summaries of
// two runs list them in the same order.
void count(Tally& tally, const QString& key) {
    ++tally[key];
}

// {a: 1, b: 2}
QString tallyText(const Tally& tally) {
    QStringList parts;
    for (const auto& [key, value] : tally)
        parts << QStringLiteral("%1: %2").arg(key).arg(value);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// Starting here means the whole feed: fetchFeed recognises a moment at or before 0 ms and then
// drops its page bound.
QDateTime epoch() {
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

// A present, non-null member that is not a text ends the run: the envelope cannot be built.
std::optional<QString> textMember(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw MasterdataEventFormatError(
            QStringLiteral("resync entry field \"%1\" is no text").arg(QString::fromLatin1(key)));
    return it->get<QString>();
}

// Keeps the value in whatever type it has; a missing member becomes an explicit null, so the key
// is present in the payload.
Json memberOrNull(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    return it == entry.end() ? Json(nullptr) : *it;
}

// Does not throw, so it can label an entry before its shape is checked. A missing or non-text type
// gives "<unknown>", and so does an entry that is no object, because find() then returns end().
QString entryType(const Json& entry) {
    const auto it = entry.find("entityType");
    return it != entry.end() && it->is_string() ? it->get<QString>() : QStringLiteral("<unknown>");
}

// Text for logs and for comparing ids: a numeric id 12 becomes "12", and a missing or null one
// becomes "null".
QString entryId(const Json& entry) {
    const auto it = entry.find("entityId");
    if (it == entry.end())
        return QStringLiteral("null");
    return it->is_string() ? it->get<QString>() : QString::fromStdString(it->dump());
}

// The envelope of one feed entry, as a live event of type "masterdata.<type>.resync" would arrive.
HubEventEnvelope resyncEnvelope(const Json& entry) {
    if (!entry.is_object())
        throw MasterdataEventFormatError(QStringLiteral("resync entry is no JSON object"));
    const QString type = entryType(entry);
    // Called for its exception alone: a type that is present but no text must fail here, since
    // entryType has already turned it into "<unknown>". A missing type passes.
    textMember(entry, "entityType");
    HubEventEnvelope envelope;
    envelope.eventId = textMember(entry, "eventId").value_or(QString());
    envelope.protocolVersion = QString::fromLatin1(RuntimeMasterdataDistributionService::kProtocolVersion);
    envelope.sourceDeviceId = textMember(entry, "sourceDeviceId").value_or(QString());
    envelope.eventType = MasterdataEventTypes::resync(type);
    const std::optional<QString> changedAt = textMember(entry, "changedAt");
    try {
        // A missing moment counts as the epoch. One that cannot be parsed is rethrown as a format
        // error of the event, so callers see the same error type as for the other malformed
        // members.
        envelope.occurredAt = changedAt ? MasterdataSnapshotCodec::parseIso8601(*changedAt) : epoch();
    } catch (const MasterdataSnapshotFormatError& error) {
        throw MasterdataEventFormatError(error.message());
    }
    Json payload = Json::object();
    payload["entityType"] = memberOrNull(entry, "entityType");
    payload["entityId"] = memberOrNull(entry, "entityId");
    payload["version"] = memberOrNull(entry, "version");
    payload["changedAt"] = memberOrNull(entry, "changedAt");
    payload["sourceDeviceId"] = memberOrNull(entry, "sourceDeviceId");
    // Copied only when the entry has them, so the payload still shows the difference between a
    // missing member and a null one. The members above are written in either case.
    for (const char* key : {"changedBy", "previous", "tenantId", "locationId"}) {
        if (entry.contains(key))
            payload[key] = entry.at(key);
    }
    // A missing source reads as "hub"; a source that is present, even null, is passed on as it is.
    payload["source"] = entry.contains("source") ? entry.at("source") : Json("hub");
    payload["snapshot"] = memberOrNull(entry, "snapshot");
    envelope.payload = std::move(payload);
    return envelope;
}

// Names the type that was actually thrown, as typeid looks through the reference to the dynamic
// type. If demangling fails, the raw name is used.
QString exceptionTypeName(const std::exception& error) {
    const char* raw = typeid(error).name();
    QString name = QString::fromLatin1(raw);
#if defined(__GNUG__)
    int status = 0;
    // __cxa_demangle hands out memory from malloc, so it has to be released with free and not with
    // delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status),
                                                     std::free);
    if (status == 0 && demangled)
        name = QString::fromLatin1(demangled.get());
#endif
    // Cuts the 9 characters of the prefix; a type from another namespace, such as std, keeps its
    // full name.
    if (name.startsWith(QLatin1String("venquil::")))
        name = name.mid(9);
    return name;
}

// "exception:<type>:<first line of the text>"
QString exceptionReason(const std::exception_ptr& error) {
    // An exception_ptr gives no access to its content, so the exception is thrown again to reach
    // its type and text.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        const QString text = QString::fromUtf8(caught.what());
        // The reason serves as a tally key: leaving out the further lines keeps the summary on one
        // line and counts errors together that differ only there.
        return QStringLiteral("exception:") + exceptionTypeName(caught) + QLatin1Char(':') +
               text.section(QLatin1Char('\n'), 0, 0);
    } catch (...) {
        return QStringLiteral("exception:unknown:");
    }
}

// Whether the compound cursor (moment, id) moved forward; without an id only a later moment counts.
bool cursorAdvances(const QDateTime& previousSince, const std::optional<QString>& previousAfterId,
                    const QDateTime& nextSince, const std::optional<QString>& nextAfterId) {
    // From (10:00:00, "b") the cursor advances to (10:00:00, "c") and to (10:00:01, no id), but
    // not to (10:00:00, "b") or (10:00:00, no id).
    if (nextSince > previousSince)
        return true;
    if (nextSince < previousSince || !nextAfterId)
        return false;
    // Ids compare as text, so "10" lies before "9". When the previous cursor had no id, any id at
    // the same moment is a step forward.
    return !previousAfterId || *nextAfterId > *previousAfterId;
}

// Per-type counts of one run's application, and its summary lines.
struct ApplyTally {
    Tally fetchedPerType;
    Tally appliedPerType;
    Tally skippedPerType;
    Tally skipReasons;
    qint64 applied = 0;
    qint64 skipped = 0;

    // An entry goes through either add or failed, once, so for each type the fetched count equals
    // applied plus skipped.
    void add(const QString& type, const MasterdataApplyResult& result) {
        count(fetchedPerType, type);
        if (result.applied) {
            ++applied;
            count(appliedPerType, type);
            return;
        }
        skip(type, result.reason.value_or(QStringLiteral("unknown")));
    }
    // For an entry whose application threw: there is no result to read a reason from, so the
    // caller supplies one.
    void failed(const QString& type, const QString& reason) {
        count(fetchedPerType, type);
        skip(type, reason);
    }
    void skip(const QString& type, const QString& reason) {
        ++skipped;
        count(skippedPerType, type);
        count(skipReasons, reason);
    }
    void log(qint64 fetched) const {
        PilotDiag::log(
            kChannel,
            QStringLiteral("resync.summary fetched=%1 applied=%2 skipped=%3 perType.fetched=%4 "
                           "perType.applied=%5 perType.skipped=%6")
                .arg(fetched)
                .arg(applied)
                .arg(skipped)
                .arg(tallyText(fetchedPerType), tallyText(appliedPerType), tallyText(skippedPerType)));
        // The reasons get a line of their own, and none when nothing was skipped.
        if (!skipReasons.empty())
            PilotDiag::log(kChannel, QStringLiteral("resync.skipReasons=") + tallyText(skipReasons));
        PilotDiag::debug(
            QStringLiteral("resync applied=%1 skipped=%2 fetched=%3 perType.applied=%4 perType.skipped=%5")
                .arg(applied)
                .arg(skipped)
                .arg(fetched)
                .arg(tallyText(appliedPerType), tallyText(skippedPerType)));
    }
};

} // namespace masterdata_resync_detail

// The coroutines copy their by-value arguments into locals first: GCC 12 may destroy class-type coroutine
// parameters twice.
QCoro::Task<qint64> MasterdataReconnectResyncService::resync(VenquilHubHttpClient& client,
                                                             std::optional<QString> tenantIdArgument,
                                                             int limit,
                                                             std::optional<QDateTime> overrideSinceArgument) {
    const std::optional<QString> tenantId = tenantIdArgument;
    const std::optional<QDateTime> overrideSince = overrideSinceArgument;
    // A second caller joins the run in progress and gets its count or its error; its own tenant,
    // limit and starting moment are not used.
    if (_running && !_running->isFinished()) {
        PilotDiag::log(masterdata_resync_detail::kChannel,
                       QStringLiteral("resync: er loopt er al een -- die afwachten"));
        auto waiting = asOutcome(*_running);
        TaskOutcome<qint64> outcome = co_await guard(_lifetime, waiting);
        outcome.rethrow();
        co_return outcome.value();
    }
    // Marks this run as the current one. If run 1 has finished but its waiter has not resumed yet,
    // a new call starts run 2; the first waiter then sees 1 against 2 and leaves _running alone.
    const quint64 generation = ++_generation;
    // The run holds a bare pointer to the client, so the client must live until the run has ended,
    // even if this call stops waiting earlier.
    QFuture<qint64> running = futureFromTask(runOnce(&client, tenantId, limit, overrideSince));
    _running = running;
    // Taken as an outcome, so that _running is cleared after a failure as well, before the error
    // goes to the caller.
    auto waiting = asOutcome(running);
    TaskOutcome<qint64> outcome = co_await guard(_lifetime, waiting);
    if (_generation == generation)
        _running.reset();
    outcome.rethrow();
    co_return outcome.value();
}

// Reads page after page and returns the entries together, so a failure halfway gives the caller
// nothing to apply. The limit must be at least 1; the callers clamp it.
QCoro::Task<MasterdataReconnectResyncService::Feed>
MasterdataReconnectResyncService::fetchFeed(VenquilHubHttpClient* client,
                                            std::optional<QString> tenantIdArgument, int limit,
                                            QDateTime sinceArgument) {
    const std::optional<QString> tenantId = tenantIdArgument;
    const QDateTime since = sinceArgument;
    namespace d = masterdata_resync_detail;
    // A read from the epoch has no page bound, because replaceFromHub and followWhole take its
    // result for the complete feed and mark the epoch as followed. A read of later changes may
    // stop early and leave the rest to a next run.
    const bool fromEpoch = since.toMSecsSinceEpoch() <= 0;

    std::vector<Json> entries;
    std::optional<QString> epoch;
    QDateTime cursorSince = since;
    std::optional<QString> cursorAfterId;
    int pages = 0;
    bool cutByPageBound = false;
    while (true) {
        // Tested before the request, so no more than kMaxReconnectPages pages are asked for.
        if (!fromEpoch && pages >= kMaxReconnectPages) {
            cutByPageBound = true;
            break;
        }
        auto fetching = asOutcome(client->fetchMasterdataChanges(limit, cursorSince, cursorAfterId));
        TaskOutcome<HubMasterdataChangesPage> fetched = co_await guard(_lifetime, fetching);
        if (!fetched) {
            PilotDiag::log(d::kChannel,
                           QStringLiteral("resync: wijzigingen ophalen mislukt na %1 pagina's: %2")
                               .arg(pages)
                               .arg(fetched.errorMessage()));
            fetched.rethrow();
        }
        ++pages;
        HubMasterdataChangesPage page = std::move(fetched).value();
        // Taken before the test for an empty page, so a feed without changes can still tell of a
        // new epoch. A page that names none leaves the earlier one in place.
        if (page.epoch)
            epoch = page.epoch;
        if (page.events.empty())
            break;
        // A page that is not full is the last one. With limit 100, a page of 99 ends the read,
        // while a page of exactly 100 costs another request.
        const bool shortPage = page.events.size() < static_cast<std::size_t>(limit);
        std::optional<QDateTime> nextSince = page.cursorSince;
        std::optional<QString> nextAfterId = page.cursorAfterId;
        if (!nextSince) {
            // A hub without the compound cursor: continue after the last entry's moment.
            const Json& last = page.events.back();
            // An entry without a readable moment gives no cursor. That is not an error: the page
            // is kept and the read ends after it.
            auto parsing = outcomeOf([&] {
                const auto it = last.find("changedAt");
                return it != last.end() && it->is_string()
                           ? std::optional<QDateTime>(
                                 MasterdataSnapshotCodec::parseIso8601(it->get<QString>()))
                           : std::optional<QDateTime>();
            });
            nextSince = parsing ? parsing.value() : std::nullopt;
            nextAfterId = std::nullopt;
        }
        // Moved out only after the fallback above has read the last entry, which is a reference
        // into this page.
        for (Json& entry : page.events)
            entries.push_back(std::move(entry));
        if (shortPage || !nextSince)
            break;
        // A cursor that stands still would bring the same page again and again, and a read from
        // the epoch has no page bound to stop it. The entries of this page are already kept.
        if (!d::cursorAdvances(cursorSince, cursorAfterId, nextSince->toUTC(), nextAfterId)) {
            PilotDiag::log(d::kChannel,
                           QStringLiteral("resync: cursor van de hoofdkassa staat stil -- lezen gestopt"));
            break;
        }
        cursorSince = nextSince->toUTC();
        cursorAfterId = nextAfterId;
    }
    if (cutByPageBound)
        PilotDiag::log(d::kChannel, QStringLiteral("resync: paginagrens %1 bereikt -- de rest volgt bij de "
                                                   "volgende resync")
                                        .arg(kMaxReconnectPages));

    // Entries of another tenant stay out.
    const QString expectedTenant = tenantId.value_or(QString()).trimmed();
    // Without a tenant nothing is filtered.
    if (!expectedTenant.isEmpty()) {
        const auto before = entries.size();
        // An entry stays if its tenant is missing, null or exactly the expected text; another text
        // or a value that is no text, such as 7, is dropped. An entry that is no object stays as
        // well, so that building its envelope reports it instead of it vanishing here.
        std::erase_if(entries, [&](const Json& entry) {
            if (!entry.is_object())
                return false;
            const auto it = entry.find("tenantId");
            return it != entry.end() && !it->is_null() &&
                   !(it->is_string() && it->get<QString>() == expectedTenant);
        });
        if (const auto dropped = before - entries.size(); dropped > 0)
            PilotDiag::log(d::kChannel, QStringLiteral("resync.vreemde-klant geweerd=%1 verwacht=%2")
                                            .arg(dropped)
                                            .arg(expectedTenant));
    }

    PilotDiag::log(d::kChannel, QStringLiteral("resync.fetched events=%1 since=%2 limit=%3")
                                    .arg(entries.size())
                                    .arg(jsonUtcTime(since))
                                    .arg(limit));
    co_return Feed{std::move(entries), epoch};
}

QCoro::Task<qint64>
MasterdataReconnectResyncService::runOnce(VenquilHubHttpClient* client,
                                          std::optional<QString> tenantIdArgument, int limitArgument,
                                          std::optional<QDateTime> overrideSinceArgument) {
    const std::optional<QString> tenantId = tenantIdArgument;
    const std::optional<QDateTime> overrideSince = overrideSinceArgument;
    namespace d = masterdata_resync_detail;
    // A limit of 0 or less becomes 1, and one above kMaxLimit becomes kMaxLimit. fetchFeed needs
    // this to recognise a page that is not full.
    const int limit = std::clamp(limitArgument, 1, kMaxLimit);

    // 1. Where to start.
    QDateTime since;
    // A given moment is used as it is, without a look at the changelog or the step back of one
    // second.
    if (overrideSince) {
        since = overrideSince->toUTC();
    } else {
        auto reading = asOutcome(_database.run([](AppDatabase& database) {
            // The list has to start with the newest entry, as its front decides where the feed is
            // read from.
            return MasterdataChangelogRepository(database).listLatestPerEntity();
        }));
        TaskOutcome<std::vector<schema::MasterdataChangelogData>> newest = co_await guard(_lifetime, reading);
        // With a newest moment of 10:00:05 the feed is read after 10:00:04, so entries that are
        // already here can arrive again. An empty changelog starts at the epoch.
        newest.rethrow();
        // The changelog keeps whole seconds and the feed gives what lies after the moment: starting one
        // second earlier brings the rest of the newest second, which a dropped connection may have cut.
        since = newest->empty() ? d::epoch() : newest->front().changedAt.toUTC().addSecs(-1);
    }

    // 2. The feed, page by page.
    auto fetching = fetchFeed(client, tenantId, limit, since);
    const Feed feed = co_await guard(_lifetime, fetching);
    const std::vector<Json>& entries = feed.entries;
    // A main register that went back to a backup since this register last followed it whole: its whole
    // feed instead of the changes after the newest one here.
    if (feed.epoch && _joinApply.registry) {
        // Depends on the apply registry, which followWhole needs; without one, the run goes on
        // with the changes it fetched.
        auto reading = asOutcome(
            _database.run([](AppDatabase& database) { return MasterdataEpoch::followed(database); }));
        const TaskOutcome<std::optional<QString>> known = co_await guard(_lifetime, reading);
        known.rethrow();
        // A register that has not followed any epoch yet has no value here, which differs from the
        // feed's and leads to the whole feed too.
        if (known.value() != feed.epoch) {
            // The entries fetched so far are dropped, as followWhole reads its own from the start.
            auto following = followWhole(client, tenantId, limit, *feed.epoch);
            const qint64 followed = co_await guard(_lifetime, following);
            co_return followed;
        }
    }
    // Comes after the epoch check: a main register that went back to a backup may have nothing
    // newer than the moment here, and would otherwise go unnoticed.
    if (entries.empty()) {
        PilotDiag::log(d::kChannel, QStringLiteral("resync.summary applied=0 skipped=0 fetched=0"));
        PilotDiag::debug(QStringLiteral("resync applied=0 skipped=0 fetched=0"));
        co_return 0;
    }

    // 3. One after the other through the normal apply path.
    d::ApplyTally tally;
    // In the order of the feed, with the next entry waiting until the previous one is done.
    for (const Json& entry : entries) {
        const QString type = d::entryType(entry);
        auto building = outcomeOf([&entry] { return d::resyncEnvelope(entry); });
        // A malformed entry ends the run, whereas one that fails while being applied is skipped
        // below. What was applied before it stays, since there is no transaction around the loop.
        building.rethrow();
        auto applying = asOutcome(_distribution.applyIncomingEvent(std::move(building).value()));
        TaskOutcome<MasterdataApplyResult> result = co_await guard(_lifetime, applying);
        // Counted and logged, after which the loop goes on: one bad change does not hold up the
        // ones behind it.
        if (!result) {
            tally.failed(type, d::exceptionReason(result.error()));
            PilotDiag::log(d::kChannel, QStringLiteral("resync: %1 id=%2 overgeslagen na fout: %3")
                                            .arg(type, d::entryId(entry), result.errorMessage()));
        } else {
            tally.add(type, result.value());
        }
    }
    tally.log(static_cast<qint64>(entries.size()));
    co_return tally.applied;
}

// Replaces local master data with the whole feed, after a wipe if asked. A failure while fetching
// or building leaves the register untouched, as the database job starts only after both.
QCoro::Task<MasterdataJoinReplaceResult>
MasterdataReconnectResyncService::replaceFromHub(VenquilHubHttpClient& client,
                                                 std::optional<QString> tenantIdArgument, int limitArgument,
                                                 bool wipeFirst) {
    const std::optional<QString> tenantId = tenantIdArgument;
    namespace d = masterdata_resync_detail;
    // A wiring mistake and not a runtime condition, so it is reported before any request is made.
    if (!_joinApply.registry)
        throw std::logic_error("MasterdataReconnectResyncService: no apply registry for joining");
    const int limit = std::clamp(limitArgument, 1, kMaxLimit);

    // A reconnect resync still running would apply between the fetch and the replacement.
    if (_running && !_running->isFinished()) {
        auto waiting = asOutcome(*_running);
        // The outcome is ignored: a resync that failed is no reason to refuse the join, which
        // fetches everything itself.
        co_await guard(_lifetime, waiting);
    }

    // 1. Everything, before anything local changes.
    auto fetching = fetchFeed(&client, tenantId, limit, d::epoch());
    const Feed feed = co_await guard(_lifetime, fetching);
    const std::vector<Json>& entries = feed.entries;
    const std::optional<QString> hubEpoch = feed.epoch;
    // All envelopes are built before the job starts, so a malformed entry fails the join while the
    // old data is still in place.
    auto building = outcomeOf([&entries] {
        std::vector<std::pair<QString, HubEventEnvelope>> envelopes;
        envelopes.reserve(entries.size());
        for (const Json& entry : entries)
            envelopes.emplace_back(d::entryType(entry), d::resyncEnvelope(entry));
        return envelopes;
    });
    building.rethrow();

    // 2. Wipe and apply in one job and one transaction: the register never shows half of either.
    struct Replaced {
        MasterdataJoinReplaceResult result;
        // Filled on the database worker and logged after the job has succeeded, so a transaction
        // that fails leaves no summary of changes that are not there.
        d::ApplyTally tally;
    };
    const MasterdataApplyRegistry* registry = _joinApply.registry;
    // Resolved before the job, so the lambda carries plain pointers and does not reach into this
    // object from the database worker.
    const Clock* clock = _joinApply.clock ? _joinApply.clock : &SystemClock::instance();
    IdSource* ids = _joinApply.ids ? _joinApply.ids : &UuidIdSource::instance();
    auto replacing = asOutcome(_database.run([envelopes = std::move(building).value(), registry, clock, ids,
                                              wipeFirst, hubEpoch](AppDatabase& database) {
        Replaced replaced;
        replaced.result.fetched = static_cast<qint64>(envelopes.size());
        // The wipe, the users, the changes and the followed epoch stand or fall together: an
        // exception that leaves this block takes them all back.
        database.connection().transaction([&] {
            if (wipeFirst) {
                PilotDiag::log(d::kChannel, QStringLiteral("wipe masterdata start"));
                // A failed wipe rolls back its own savepoint; the changes then go on top.
                auto wiping = outcomeOf([&database] { database.wipeMasterdataForSatelliteJoin(); });
                // The result tells the caller whether the wipe took place and, if not, why; the
                // join itself goes on.
                if (wiping)
                    replaced.result.wiped = true;
                else
                    replaced.result.wipeError = wiping.errorMessage();
            }
            // After a join the register's users are exactly the main register's: operators this register
            // made itself (its first start's "Manager" and "Kassier") go before the main register's arrive,
            // so none of them keeps a login code one of those needs. Their sales stay. The device's own
            // kiosk user ("kiosk-" + device id) is no operator and stays. A feed without users changes
            // nothing here.
            std::set<QString> hubUsers;
            for (const auto& [type, envelope] : envelopes)
                if (type == QLatin1String("user"))
                    hubUsers.insert(d::entryId(envelope.payload));
            // With an empty set there would be nobody to keep, and the delete would take the
            // operators with it.
            if (!hubUsers.empty()) {
                // The returned ids are needed twice: for removing the matching changelog rows and
                // for the log line.
                const QStringList gone =
                    LocalUserRepository(database).deleteAllExcept(hubUsers, QStringLiteral("kiosk-"));
                // Their changelog rows go with them (those of an earlier join): the parity check counts
                // the users the changelog names, and these will never come back from this main register.
                MasterdataChangelogRepository(database).forgetEntities(QStringLiteral("user"), gone);
                if (!gone.isEmpty())
                    PilotDiag::log(d::kChannel,
                                   QStringLiteral("join: %1 eigen gebruiker(s) vervangen door die "
                                                  "van de hoofdkassa: %2")
                                       .arg(gone.size())
                                       .arg(gone.join(QStringLiteral(", "))));
            }
            MasterdataIncomingApply apply(database, *registry, *clock, *ids);
            for (const auto& [type, envelope] : envelopes) {
                // One change that fails rolls back only its own savepoint and is skipped.
                auto applying = outcomeOf([&apply, &envelope = envelope] { return apply.apply(envelope); });
                if (applying) {
                    // A result that says "not applied" is counted as skipped with its reason, just
                    // as an exception is, but without a log line of its own.
                    replaced.tally.add(type, applying.value());
                    continue;
                }
                replaced.tally.failed(type, d::exceptionReason(applying.error()));
                PilotDiag::log(d::kChannel,
                               QStringLiteral("resync: %1 id=%2 overgeslagen na fout: %3")
                                   .arg(type, d::entryId(envelope.payload), applying.errorMessage()));
            }
            // The whole feed of this epoch is here: a reconnect follows only a later one.
            if (hubEpoch)
                MasterdataEpoch::setFollowed(database, *hubEpoch);
        });
        return replaced;
    }));
    TaskOutcome<Replaced> replaced = co_await guard(_lifetime, replacing);
    replaced.rethrow();
    Replaced done = std::move(replaced).value();
    done.tally.log(done.result.fetched);
    // fetched was set in the job and counts the entries left after the tenant filter; applied
    // comes from the tally, so the two differ by what was skipped.
    done.result.applied = done.tally.applied;
    co_return done.result;
}

// Called by runOnce when the epochs differ, with the limit already clamped and the registry known
// to be present. It runs inside the resync in progress, so its count becomes the result of that
// resync.
QCoro::Task<qint64> MasterdataReconnectResyncService::followWhole(VenquilHubHttpClient* client,
                                                                  std::optional<QString> tenantIdArgument,
                                                                  int limit, QString epochArgument) {
    const std::optional<QString> tenantId = tenantIdArgument;
    const QString epoch = epochArgument;
    namespace d = masterdata_resync_detail;
    PilotDiag::log(d::kChannel, QStringLiteral("resync: hoofdkassa heeft een nieuwe stamgegevensepoche %1 -- "
                                               "alle stamgegevens volgen")
                                    .arg(epoch));
    // A fresh read from the start: what runOnce fetched covers only the changes after its own
    // starting moment.
    auto fetching = fetchFeed(client, tenantId, limit, d::epoch());
    const Feed feed = co_await guard(_lifetime, fetching);
    // As in a join, one malformed entry stops everything before the database is touched.
    auto building = outcomeOf([&feed] {
        std::vector<HubEventEnvelope> envelopes;
        envelopes.reserve(feed.entries.size());
        for (const Json& entry : feed.entries)
            envelopes.push_back(d::resyncEnvelope(entry));
        return envelopes;
    });
    building.rethrow();
    const MasterdataApplyRegistry* registry = _joinApply.registry;
    const Clock* clock = _joinApply.clock ? _joinApply.clock : &SystemClock::instance();
    IdSource* ids = _joinApply.ids ? _joinApply.ids : &UuidIdSource::instance();
    // Following and noting the epoch share one transaction. If following fails, the old epoch
    // stays on record and the next resync meets the same difference and tries again.
    auto following = asOutcome(_database.run(
        [envelopes = std::move(building).value(), registry, clock, ids, epoch](AppDatabase& database) {
            return database.connection().transaction([&] {
                const MasterdataFollowResult result =
                    MasterdataHubFollow(database, *registry, *clock, *ids).follow(envelopes);
                // Notes the epoch that runOnce saw, not the one of the second read. Should the
                // main register have changed epoch in between, the next resync finds a difference
                // and follows once more.
                MasterdataEpoch::setFollowed(database, epoch);
                return result;
            });
        }));
    const TaskOutcome<MasterdataFollowResult> followed = co_await guard(_lifetime, following);
    followed.rethrow();
    // Removals count as changes too: 40 applied and 3 removed give 43.
    co_return followed->applied + followed->removed;
}

} // namespace venquil
