// Settings changed on the register, reported to the portal: the presentation push, the five
// location-settings updates and the print category of a revenue group. What the portal has not accepted
// waits in the key-value table and is sent again at the start of every cycle.

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/runtime/owner_guard.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/portal_sync/portal_sync_settings_reporter.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace venquil {

namespace portal_sync_settings_push_detail {

// The keys of the presentation push, in the order they are sent.
const std::vector<const char*>& presentationKeys() {
    // Built once and returned by reference, since the static lives as long as the process. The
    // order of this list matters only to orderedPresentationBody; presentationBody repeats the
    // same sequence by hand, so a new key belongs in both. A key missing here would still be sent
    // from the waiting set, but behind the listed ones.
    static const std::vector<const char*> keys = {"posScreenCategoryMode",
                                                  "posTileVisualMode",
                                                  "posTableViewMode",
                                                  "posTableTileFields",
                                                  "buzzerMode",
                                                  "buzzerInputMode",
                                                  "buzzerRoleKeys",
                                                  "printerRoutingMode",
                                                  "kasbeheerModus",
                                                  "bestelwijzen",
                                                  "klantdisplayReclameAan"};
    return keys;
}

// A value that is none leaves its key out of the object instead of sending a null, so an object
// with only buzzerMode set has exactly one key. When every value is none the object stays empty,
// which pushPosPresentationSettings takes as nothing to report.
Json presentationBody(const PosPresentationPush& values) {
    Json body = Json::object();
    const auto put = [&body](const char* key, const std::optional<QString>& value) {
        // Tests presence, not content: an empty text that is set is sent as an empty text.
        if (value)
            body[key] = *value;
    };
    put("posScreenCategoryMode", values.posScreenCategoryMode);
    put("posTileVisualMode", values.posTileVisualMode);
    put("posTableViewMode", values.posTableViewMode);
    put("posTableTileFields", values.posTableTileFields);
    put("buzzerMode", values.buzzerMode);
    put("buzzerInputMode", values.buzzerInputMode);
    put("buzzerRoleKeys", values.buzzerRoleKeys);
    put("printerRoutingMode", values.printerRoutingMode);
    put("kasbeheerModus", values.kasbeheerModus);
    put("bestelwijzen", values.bestelwijzen);
    // Handled apart because the helper above accepts only optional texts. The test is for
    // presence, so a value that is set to false is still reported.
    if (values.klantdisplayReclameAan)
        body["klantdisplayReclameAan"] = *values.klantdisplayReclameAan;
    return body;
}

// Waiting presentation values in the order of the push.
Json orderedPresentationBody(const Json& waiting) {
    // Rebuilds the waiting object with the listed keys first and all others after them. Waiting
    // keys bestelwijzen, buzzerMode and an unlisted x come out as buzzerMode, bestelwijzen, x.
    Json body = Json::object();
    for (const char* key : presentationKeys()) {
        // The check has to come first: reading an absent key from a const JSON object with the
        // index operator is undefined.
        if (waiting.contains(key))
            body[key] = waiting[key];
    }
    // Keys the list does not know are kept too. The caller settles exactly what this object holds,
    // so a key dropped here would never be sent and would wait forever.
    for (const auto& [key, value] : waiting.items()) {
        if (!body.contains(key))
            body[key] = value;
    }
    return body;
}

// The presentation POST names its location in this header because its body holds setting values
// only. The location-settings PUT carries the location inside the body instead.
CustomerApiHeaders locationHeader(const QString& locationId) {
    CustomerApiHeaders headers;
    headers.insert(QByteArrayLiteral("x-location-id"), locationId.toUtf8());
    return headers;
}

// Lets the plain methods of the settings' port start a coroutine nobody waits for. A QCoro task
// starts at once, so the call runs in the caller's context up to its first real wait and continues
// from the event loop afterwards.
QCoro::Task<void> fireAndForget(QPointer<PortalSyncService> portal,
                                std::function<QCoro::Task<void>(PortalSyncService&)> call) {
    // The QPointer is null once the service has been destroyed; the report is then dropped without
    // a log line.
    if (!portal)
        co_return;
    const std::function<QCoro::Task<void>(PortalSyncService&)> work = call;
    PortalSyncService* service = portal.data();
    // The lambda may refer to the local function object because this coroutine waits for the
    // outcome below, which keeps its frame, and so that object with its captured arguments, alive
    // until the work has ended.
    auto running = asOutcome([service, &work] { return work(*service); });
    const TaskOutcome<void> done = co_await running;
    // Nobody holds the task, so an error would vanish unseen without this log line. A refusal by
    // the portal does not show up here: the pushes treat it as a normal result and leave the value
    // waiting.
    if (!done)
        vlog(QStringLiteral("portal_sync.settings_push failed: ") + done.errorMessage());
}

} // namespace portal_sync_settings_push_detail

// ==== Pending revenue-group print categories ====

QCoro::Task<void> PortalSyncService::_laadPendingGroupPrintCategory() {
    // Every method that changes or sends the map loads it first, so after the first time this is
    // the usual way out.
    if (_pendingGroupPrintCategoryLoaded)
        co_return;
    const QPointer<PortalSyncService> self(this);
    // One read per process; callers that come while it runs wait for the same read.
    if (!_pendingGroupPrintCategoryLoad)
        _pendingGroupPrintCategoryLoad = _database.run([](AppDatabase& database) {
            return PosLocalKvRepository(database).getString(
                QString::fromLatin1(kPendingGroupPrintCategoryKey));
        });
    // Waits on a copy of the future; the member stays in place for other callers that arrive
    // during the read.
    QFuture<std::optional<QString>> loading = *_pendingGroupPrintCategoryLoad;
    auto waiting = asOutcome(std::move(loading));
    const TaskOutcome<std::optional<QString>> stored = co_await guard(this, waiting);
    // Of several callers waiting for the same read, the first to resume merges and the others
    // leave here. A second merge of the same old text could bring back an entry that was settled
    // in between.
    if (!self || _pendingGroupPrintCategoryLoaded)
        co_return;
    // Set before looking at the outcome, so a failed read counts as loaded too: the process goes
    // on with the map in memory and does not read again.
    _pendingGroupPrintCategoryLoaded = true;
    if (stored)
        mergeStoredGroupPrintCategories(_pendingGroupPrintCategory,
                                        parsePendingGroupPrintCategories(stored.value()));
}

QCoro::Task<void> PortalSyncService::_bewaarPendingGroupPrintCategory() {
    // Encoded before the job is queued, so the job works on its own text and never touches the
    // map, which may change while the job waits its turn.
    const std::optional<QString> text = encodePendingGroupPrintCategories(_pendingGroupPrintCategory);
    // Jobs run in order, so the last one written holds the newest map. A failure is ignored: the map in
    // memory still works for this process.
    auto writing = asOutcome(_database.run([text](AppDatabase& database) {
        PosLocalKvRepository(database).setString(QString::fromLatin1(kPendingGroupPrintCategoryKey), text);
    }));
    co_await writing;
}

QCoro::Task<bool>
PortalSyncService::_patchGroupPrintCategory(QString revenueGroupIdArgument,
                                            std::optional<QString> printCategoryIdArgument) {
    const QString revenueGroupId = revenueGroupIdArgument;
    const std::optional<QString> printCategoryId = printCategoryIdArgument;
    // The id is percent-encoded to remain one path segment: an id "a/b" becomes "a%2Fb" and cannot
    // shift the rest of the path.
    const QString path = QString::fromLatin1(kRevenueGroupsPath) +
                         QString::fromLatin1(QUrl::toPercentEncoding(revenueGroupId)) +
                         QStringLiteral("/print-category");
    Json body = Json::object();
    // The key is always present; without a category it carries null, which is how a cleared
    // category is told to the portal.
    body["printCategoryId"] = jsonOrNull(printCategoryId);
    auto patching = _client->patch(path, std::move(body));
    co_return co_await patching;
}

QCoro::Task<void>
PortalSyncService::updateRevenueGroupPrintCategory(QString revenueGroupIdArgument,
                                                   std::optional<QString> printCategoryIdArgument) {
    const QString revenueGroupId = revenueGroupIdArgument;
    const std::optional<QString> printCategoryId = printCategoryIdArgument;
    const QPointer<PortalSyncService> self(this);
    // Loading comes before the change, so the stored map is merged only once and cannot arrive on
    // top of the new value later.
    auto loading = _laadPendingGroupPrintCategory();
    co_await guard(this, loading);
    if (!self)
        co_return;
    // The change is recorded and stored before the request goes out. If the process stops or the
    // request fails from here on, the next cycle still finds the value and sends it.
    setPendingGroupPrintCategory(_pendingGroupPrintCategory, revenueGroupId, printCategoryId);
    auto storing = _bewaarPendingGroupPrintCategory();
    co_await guard(this, storing);
    if (!self)
        co_return;
    auto patching = _patchGroupPrintCategory(revenueGroupId, printCategoryId);
    const bool accepted = co_await guard(this, patching);
    // On a refusal the entry simply stays in the map; _retryPendingGroupPrintCategoryUpdates sends
    // it again in a later cycle.
    if (!self || !accepted)
        co_return;
    // A newer value set during the request stays pending.
    if (settlePendingGroupPrintCategory(_pendingGroupPrintCategory, revenueGroupId, printCategoryId)) {
        auto restoring = _bewaarPendingGroupPrintCategory();
        co_await guard(this, restoring);
    }
}

QCoro::Task<void> PortalSyncService::_retryPendingGroupPrintCategoryUpdates() {
    const QPointer<PortalSyncService> self(this);
    auto loading = _laadPendingGroupPrintCategory();
    co_await guard(this, loading);
    if (!self)
        co_return;
    // The loop runs over a copy because every wait inside it lets updateRevenueGroupPrintCategory
    // change the member map, which could invalidate an iterator into it.
    const PendingGroupPrintCategories copy = _pendingGroupPrintCategory;
    bool removed = false;
    for (const auto& [group, category] : copy) {
        auto patching = _patchGroupPrintCategory(group, category);
        const bool accepted = co_await guard(this, patching);
        if (!self)
            co_return;
        // The settle call stands left of the || on purpose. With two accepted groups, removed is
        // already true at the second one, and the reverse order would skip its settle call and
        // leave it pending.
        if (accepted)
            removed = settlePendingGroupPrintCategory(_pendingGroupPrintCategory, group, category) || removed;
    }
    // One write after the loop covers all settled groups. If the service goes away during the
    // loop, the stored map still lists the accepted ones and they are sent once more.
    if (removed) {
        auto storing = _bewaarPendingGroupPrintCategory();
        co_await guard(this, storing);
        if (!self)
            co_return;
    }
    // The location settings come last and run whether or not a group was accepted. No check
    // follows the wait because nothing after it touches the service.
    auto retrying = _retryPendingLocationSettings();
    co_await retrying;
}

// ==== Pending location-settings values ====

QCoro::Task<void> PortalSyncService::_laadPendingLocationSettings() {
    if (_pendingLocationSettingsLoaded)
        co_return;
    const QPointer<PortalSyncService> self(this);
    // Works like the load of the print categories: one shared read per process, merged by the
    // first caller to resume.
    if (!_pendingLocationSettingsLoad)
        _pendingLocationSettingsLoad = _database.run([](AppDatabase& database) {
            return PosLocalKvRepository(database).getString(QString::fromLatin1(kPendingLocationSettingsKey));
        });
    QFuture<std::optional<QString>> loading = *_pendingLocationSettingsLoad;
    auto waiting = asOutcome(std::move(loading));
    const TaskOutcome<std::optional<QString>> stored = co_await guard(this, waiting);
    if (!self || _pendingLocationSettingsLoaded)
        co_return;
    // A failed read also ends the loading; the waiting values then start from what is in memory.
    _pendingLocationSettingsLoaded = true;
    if (stored)
        mergeStoredLocationSettings(_pendingLocationSettings, parsePendingLocationSettings(stored.value()));
}

QCoro::Task<void> PortalSyncService::_bewaarPendingLocationSettings() {
    const std::optional<QString> text = encodePendingLocationSettings(_pendingLocationSettings);
    auto writing = asOutcome(_database.run([text](AppDatabase& database) {
        PosLocalKvRepository(database).setString(QString::fromLatin1(kPendingLocationSettingsKey), text);
    }));
    co_await writing;
}

// Shared path of the five location-settings updates: load, merge into the waiting values, store,
// send, and settle after a 2xx answer. Storing before sending is what lets a value survive a
// failed request or a restart.
QCoro::Task<void> PortalSyncService::_putLocationSettings(int dagStartUur, QString locationIdArgument,
                                                          Json valuesArgument) {
    const QString locationId = locationIdArgument;
    const Json values = valuesArgument;
    const QPointer<PortalSyncService> self(this);
    auto loading = _laadPendingLocationSettings();
    co_await guard(this, loading);
    if (!self)
        co_return;
    mergePendingValues(_pendingLocationSettings.put, values);
    // One dagStartUur is kept for all waiting values, that of the latest update. The retry needs
    // it because the request carries it next to the settings.
    _pendingLocationSettings.dagStartUur = dagStartUur;
    auto storing = _bewaarPendingLocationSettings();
    co_await guard(this, storing);
    if (!self)
        co_return;
    // Only the values of this call are sent. Older ones still waiting go out together in the next
    // retry.
    Json body = Json::object();
    body["locationId"] = locationId;
    body["dagStartUur"] = dagStartUur;
    for (const auto& [key, value] : values.items())
        body[key] = value;
    auto putting = _client->put(QString::fromLatin1(kLocationSettingsPath), std::move(body));
    const bool accepted = co_await guard(this, putting);
    if (!self || !accepted)
        co_return;
    // Gets the values as they were sent rather than the present set, which another update may have
    // changed during the request. The set is written again only when the call reports a removal.
    if (settlePendingValues(_pendingLocationSettings.put, values)) {
        auto restoring = _bewaarPendingLocationSettings();
        co_await guard(this, restoring);
    }
}

QCoro::Task<void> PortalSyncService::_retryPendingLocationSettings() {
    const QPointer<PortalSyncService> self(this);
    auto loading = _laadPendingLocationSettings();
    co_await guard(this, loading);
    if (!self)
        co_return;
    bool removed = false;
    if (!_pendingLocationSettings.put.empty()) {
        // A copy of what is sent, so that settling afterwards compares with the request and not
        // with values added while it ran.
        const Json sent = _pendingLocationSettings.put;
        Json body = Json::object();
        // The retry addresses the service's own location, whichever location was passed with the
        // original update.
        body["locationId"] = _locationId;
        // Falls back to 0 when no start hour was kept with the waiting values.
        body["dagStartUur"] = _pendingLocationSettings.dagStartUur.value_or(0);
        for (const auto& [key, value] : sent.items())
            body[key] = value;
        auto putting = _client->put(QString::fromLatin1(kLocationSettingsPath), std::move(body));
        const bool accepted = co_await guard(this, putting);
        if (!self)
            co_return;
        if (accepted)
            removed = settlePendingValues(_pendingLocationSettings.put, sent);
    }
    // Presentation values need the portal's permission and a location, the same conditions as in
    // pushPosPresentationSettings. If the permission is withdrawn while values wait, they stay in
    // the set until a cycle in which it is back; the PUT above does not depend on it.
    if (!_pendingLocationSettings.push.empty() && _masterdataPushEnabled && !_locationId.isEmpty()) {
        const Json sent =
            portal_sync_settings_push_detail::orderedPresentationBody(_pendingLocationSettings.push);
        auto posting = _client->post(QString::fromLatin1(kPosSettingsPath), sent,
                                     portal_sync_settings_push_detail::locationHeader(_locationId));
        const bool accepted = co_await guard(this, posting);
        if (!self)
            co_return;
        // Settles first and then combines, so a removal by the PUT above is not lost and this
        // settle call is never skipped.
        if (accepted)
            removed = settlePendingValues(_pendingLocationSettings.push, sent) || removed;
    }
    // A single write covers both requests; if neither settled anything, the stored text is already
    // right.
    if (removed) {
        auto storing = _bewaarPendingLocationSettings();
        co_await guard(this, storing);
    }
}

// ==== The pushes ====

QCoro::Task<void> PortalSyncService::pushPosPresentationSettings(PosPresentationPush valuesArgument) {
    const PosPresentationPush values = valuesArgument;
    // Without permission or location the call ends before anything is recorded, so these values do
    // not join the waiting set.
    if (!_masterdataPushEnabled || _locationId.isEmpty())
        co_return;
    const Json body = portal_sync_settings_push_detail::presentationBody(values);
    if (body.empty())
        co_return;
    const QPointer<PortalSyncService> self(this);
    auto loading = _laadPendingLocationSettings();
    co_await guard(this, loading);
    if (!self)
        co_return;
    // From here the push follows the same order as _putLocationSettings, but in its own part of
    // the waiting set, because it goes to another path with another body.
    mergePendingValues(_pendingLocationSettings.push, body);
    auto storing = _bewaarPendingLocationSettings();
    co_await guard(this, storing);
    if (!self)
        co_return;
    auto posting = _client->post(QString::fromLatin1(kPosSettingsPath), body,
                                 portal_sync_settings_push_detail::locationHeader(_locationId));
    const bool accepted = co_await guard(this, posting);
    if (!self || !accepted)
        co_return;
    // Compares with the body that was sent; the request got its own copy, which is why the body is
    // still intact here.
    if (settlePendingValues(_pendingLocationSettings.push, body)) {
        auto restoring = _bewaarPendingLocationSettings();
        co_await guard(this, restoring);
    }
}

// This and the other four updates are ordinary functions, not coroutines: they build the changed
// values and return the task of _putLocationSettings. Values and location are moved into that
// task's own parameters, so nothing refers to the locals after the return.
QCoro::Task<void> PortalSyncService::updatePresentationModes(VenquilPosProductScreenCategoryMode categoryMode,
                                                             int dagStartUur, QString locationId,
                                                             VenquilPosProductTileVisualMode tileVisualMode) {
    Json values = Json::object();
    values["posScreenCategoryMode"] = toString(categoryMode);
    values["posTileVisualMode"] = toString(tileVisualMode);
    return _putLocationSettings(dagStartUur, std::move(locationId), std::move(values));
}

QCoro::Task<void> PortalSyncService::updateWerkbonToonPrijzen(int dagStartUur, QString locationId,
                                                              bool value) {
    Json values = Json::object();
    values["werkbonToonPrijzen"] = value;
    return _putLocationSettings(dagStartUur, std::move(locationId), std::move(values));
}

QCoro::Task<void>
PortalSyncService::updateOrderTicketStyle(int dagStartUur, QString locationId,
                                          std::optional<QString> orderTicketArticleStyle,
                                          std::optional<QString> orderTicketHighlightStyle) {
    // Only a style that is given is included, so changing one does not touch the other. With
    // neither given the request still goes out, holding just the location and dagStartUur.
    Json values = Json::object();
    if (orderTicketArticleStyle)
        values["orderTicketArticleStyle"] = *orderTicketArticleStyle;
    if (orderTicketHighlightStyle)
        values["orderTicketHighlightStyle"] = *orderTicketHighlightStyle;
    return _putLocationSettings(dagStartUur, std::move(locationId), std::move(values));
}

// The two whole numbers stand next to each other and the compiler would accept them swapped:
// dagStartUur first, then the lines.
QCoro::Task<void> PortalSyncService::updateKpTopMarginLines(int dagStartUur, int lines, QString locationId) {
    Json values = Json::object();
    values["kpTopMarginLines"] = lines;
    return _putLocationSettings(dagStartUur, std::move(locationId), std::move(values));
}

QCoro::Task<void> PortalSyncService::updatePrinterRoutingMode(int dagStartUur, QString locationId,
                                                              QString mode) {
    Json values = Json::object();
    values["printerRoutingMode"] = mode;
    return _putLocationSettings(dagStartUur, std::move(locationId), std::move(values));
}

// ==== The settings' port ====

void PortalSyncSettingsReporter::updatePresentationModes(VenquilPosProductScreenCategoryMode categoryMode,
                                                         int dagStartUur, const QString& locationId,
                                                         VenquilPosProductTileVisualMode tileVisualMode) {
    // The lambda captures by value, so the location text behind the reference parameter is copied
    // and outlives this call. The task object is discarded at the end of the method, but the QCoro
    // coroutine behind it runs on. The other methods of the port work the same way.
    [[maybe_unused]] auto running =
        portal_sync_settings_push_detail::fireAndForget(_portal, [=](PortalSyncService& portal) {
            return portal.updatePresentationModes(categoryMode, dagStartUur, locationId, tileVisualMode);
        });
}

void PortalSyncSettingsReporter::updateWerkbonToonPrijzen(int dagStartUur, const QString& locationId,
                                                          bool value) {
    [[maybe_unused]] auto running =
        portal_sync_settings_push_detail::fireAndForget(_portal, [=](PortalSyncService& portal) {
            return portal.updateWerkbonToonPrijzen(dagStartUur, locationId, value);
        });
}

void PortalSyncSettingsReporter::updateOrderTicketStyle(int dagStartUur, const QString& locationId,
                                                        const std::optional<QString>& articleStyle,
                                                        const std::optional<QString>& highlightStyle) {
    // The two optional styles are copied into the lambda with their absence intact, so a style
    // that is none still leaves its key out of the request.
    [[maybe_unused]] auto running =
        portal_sync_settings_push_detail::fireAndForget(_portal, [=](PortalSyncService& portal) {
            return portal.updateOrderTicketStyle(dagStartUur, locationId, articleStyle, highlightStyle);
        });
}

void PortalSyncSettingsReporter::updateKpTopMarginLines(int dagStartUur, int lines,
                                                        const QString& locationId) {
    [[maybe_unused]] auto running =
        portal_sync_settings_push_detail::fireAndForget(_portal, [=](PortalSyncService& portal) {
            return portal.updateKpTopMarginLines(dagStartUur, lines, locationId);
        });
}

void PortalSyncSettingsReporter::updatePrinterRoutingMode(int dagStartUur, const QString& locationId,
                                                          const QString& mode) {
    [[maybe_unused]] auto running =
        portal_sync_settings_push_detail::fireAndForget(_portal, [=](PortalSyncService& portal) {
            return portal.updatePrinterRoutingMode(dagStartUur, locationId, mode);
        });
}

// The second argument is ignored: the presentation POST carries no dagStartUur. The whole set of
// values is copied into the lambda, since the caller's object may be gone before the request is
// sent.
void PortalSyncSettingsReporter::pushPosPresentationSettings(const PosPresentationPush& values, int) {
    [[maybe_unused]] auto running = portal_sync_settings_push_detail::fireAndForget(
        _portal, [=](PortalSyncService& portal) { return portal.pushPosPresentationSettings(values); });
}

} // namespace venquil
