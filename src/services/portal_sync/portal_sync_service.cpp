/*
 * Runs a repeating portal cycle on a timer and sends changed master data sections between cycles.
 * A cycle walks fixed steps in turn; one of them asks the portal which sections it wants, hands on
 * received settings, pushes those sections and then retries what is still pending. A local change
 * comes in through a debounced path or an immediate one, and both end in the same section push.
 * These paths share the pending set and the push permission. The service can be destroyed during
 * an await, so its cycle code checks a QPointer before using members again.
 */
#include "services/portal_sync/portal_sync_service.h"
#include "core/runtime/owner_guard.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/network/lan_addresses.h"
#include "core/repositories/money/gift_card_repository.h"
#include "services/customer_api/customer_api_client.h"
#include "services/runtime/task_future.h"
#include "services/runtime/task_outcome.h"

#include <QCoroSignal>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <exception>
#include <set>

namespace venquil {

namespace portal_sync_service_detail {

// Compared with whole seconds: an address 299 seconds old is reused, at 300 the interfaces are
// listed again.
constexpr qint64 kLocalIpCacheSeconds = 5 * 60;

// Several entity types share one section because a push sends the section whole: a changed
// prompt_option and a changed prompt_link both lead to one "prompts" push.
const std::map<QString, QString>& sectionByEntityType() {
    static const std::map<QString, QString> table = {
        {QStringLiteral("tax_rate"), QStringLiteral("tax_rates")},
        {QStringLiteral("revenue_group"), QStringLiteral("revenue_groups")},
        {QStringLiteral("payment_method"), QStringLiteral("payment_methods")},
        {QStringLiteral("article"), QStringLiteral("articles")},
        {QStringLiteral("product"), QStringLiteral("articles")},
        {QStringLiteral("modifier_link"), QStringLiteral("modifier_links")},
        {QStringLiteral("product_modifier_link"), QStringLiteral("modifier_links")},
        {QStringLiteral("table_section"), QStringLiteral("table_sections")},
        {QStringLiteral("floor_table_section"), QStringLiteral("table_sections")},
        {QStringLiteral("screen_category"), QStringLiteral("screen_categories")},
        {QStringLiteral("kiosk_category"), QStringLiteral("kiosk_categories")},
        {QStringLiteral("prompt"), QStringLiteral("prompts")},
        {QStringLiteral("prompt_group"), QStringLiteral("prompts")},
        {QStringLiteral("prompt_option"), QStringLiteral("prompts")},
        {QStringLiteral("prompt_link"), QStringLiteral("prompts")},
        {QStringLiteral("user"), QStringLiteral("users")},
        {QStringLiteral("pos_user"), QStringLiteral("users")},
        {QStringLiteral("role"), QStringLiteral("roles")},
        {QStringLiteral("pos_role"), QStringLiteral("roles")},
        {QStringLiteral("receipt_config"), QStringLiteral("receipt_config")},
    };
    return table;
}

// The sections that have a push at all; "tables" and "print_categories" reach the portal through their
// own services after a local change.
bool isPushableSection(const QString& section) {
    return section != QLatin1String("tables") && section != QLatin1String("print_categories");
}

} // namespace portal_sync_service_detail

// The database is held by reference and must outlive the service, while the client and gift card
// repository are owned. Construction registers the push routines but sends nothing; the timer
// stays idle until start().
PortalSyncService::PortalSyncService(std::unique_ptr<CustomerApiClient> client, AppDatabase& database,
                                     std::unique_ptr<GiftCardRepository> giftCards, QString locationId,
                                     QString tenantId, std::chrono::milliseconds interval,
                                     LanInterfaceSource lanInterfaces, QObject* parent)
    : QObject(parent), _client(std::move(client)), _database(database), _giftCards(std::move(giftCards)),
      _locationId(std::move(locationId)), _tenantId(std::move(tenantId)),
      _lanInterfaces(std::move(lanInterfaces)) {
    _timer.setInterval(interval);
    // The returned task is dropped and the cycle runs on by itself. A tick that falls in a running
    // cycle does nothing.
    connect(&_timer, &QTimer::timeout, this, [this] { [[maybe_unused]] auto cycle = runCycle(); });
    _registerSectionPushes();
}

PortalSyncService::~PortalSyncService() = default;

// Both the sections the portal asks for and the retries follow this order. "kiosk_categories" is
// absent, so a portal request for it starts no push; the retry list adds it at the end.
const std::vector<QString>& PortalSyncService::pushOrder() {
    static const std::vector<QString> order = {
        QStringLiteral("tax_rates"),
        QStringLiteral("revenue_groups"),
        QStringLiteral("print_categories"),
        QStringLiteral("tables"),
        QStringLiteral("articles"),
        QStringLiteral("modifier_links"),
        QStringLiteral("table_sections"),
        QStringLiteral("users"),
        QStringLiteral("screen_categories"),
        QStringLiteral("prompts"),
        QStringLiteral("roles"),
        QStringLiteral("receipt_config"),
        QStringLiteral("payment_methods"),
    };
    return order;
}

// The match is exact and case-sensitive; an unknown type gives nullopt, on which the callers send
// nothing.
std::optional<QString> PortalSyncService::sectionForEntity(const QString& entityType) {
    const auto& table = portal_sync_service_detail::sectionByEntityType();
    const auto it = table.find(entityType);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

// The first cycle starts at once instead of after one interval. A repeated call asks for another
// cycle but leaves an active timer's rhythm alone.
void PortalSyncService::start() {
    [[maybe_unused]] auto cycle = runCycle();
    if (!_timer.isActive())
        _timer.start();
}

// Registering a section again replaces its routine, and an empty function removes it, after which
// the section is skipped by every push path here.
void PortalSyncService::registerSectionPush(const QString& section, SectionPush push) {
    if (push)
        _pushes[section] = std::move(push);
    else
        _pushes.erase(section);
}

// The signal goes out on a real change only. Turning the permission off does not stop timers
// already running; firePush checks it again when they expire.
void PortalSyncService::setMasterdataPushEnabled(bool enabled) {
    if (_masterdataPushEnabled == enabled)
        return;
    _masterdataPushEnabled = enabled;
    Q_EMIT masterdataPushEnabledChanged(enabled);
}

QCoro::Task<void> PortalSyncService::runCycle() {
    if (_cycleRunning)
        co_return;
    // The service lives for the process; outside production it may end while a request runs.
    const QPointer<PortalSyncService> self(this);
    // Set before the first await, so an overlapping call returns immediately, without waiting for
    // the running cycle.
    _cycleRunning = true;
    // The steps in their fixed order; one that lets an error escape ends this cycle only.
    static const std::vector<QCoro::Task<void> (PortalSyncService::*)()> steps = {
        &PortalSyncService::_retryPendingGroupPrintCategoryUpdates,
        &PortalSyncService::checkAndExecutePendingImports,
        &PortalSyncService::checkAndApplyPendingExports,
        &PortalSyncService::_pushPendingGiftCards,
        &PortalSyncService::_pullGiftCards,
        &PortalSyncService::_pullArCustomersAndInvoiceStatuses,
    };
    TaskOutcome<void> cycle = TaskOutcome<void>::success();
    // The first failed step ends the loop, so later steps depend on earlier ones not raising: an
    // error in the second step leaves the gift card steps for the next cycle.
    for (std::size_t i = 0; cycle && self && i < steps.size(); ++i) {
        // Every awaited task is named first: GCC 12 may free temporaries of an awaited expression early.
        auto stepping = asOutcome<std::exception>([this, step = steps[i]] { return (this->*step)(); });
        cycle = co_await guard(this, stepping);
    }
    if (!cycle)
        vlog(QStringLiteral("[portal_sync] cyclus afgebroken: ") + cycle.errorMessage());
    if (!self)
        co_return;
    // Also reached after a failed step, otherwise no later cycle could start. It is cleared before
    // the signal, so a slot may start a new cycle directly.
    _cycleRunning = false;
    ++_completedCycles;
    Q_EMIT cycleCompleted();
}

// Steps 4 to 6 (gift cards, accounts receivable) are in portal_sync_gift_cards.cpp and portal_sync_ar.cpp.

std::optional<QString> PortalSyncService::resolveLocalIp() {
    const QDateTime now = _clock->nowUtc();
    if (_localIp && _localIpAt && _localIpAt->secsTo(now) < portal_sync_service_detail::kLocalIpCacheSeconds)
        return _localIp;
    // A listing that fails gives the address kept from before and keeps nothing new.
    std::optional<std::vector<LanAdresKandidaat>> candidates;
    try {
        if (_lanInterfaces)
            candidates = _lanInterfaces();
    } catch (const std::exception&) {
        // The stored time is left as it was, so the next call tries the listing again instead of
        // waiting out the cache period.
        return _localIp;
    }
    if (!candidates)
        return _localIp;
    // The preferred IPv4 address wins, then the first ranked address, and only then the raw
    // listing in its own order, where empty entries and those starting with "127." are passed
    // over.
    const QStringList addresses = rangschikLanAdressen(*candidates);
    std::optional<QString> chosen = primaireLanIPv4(addresses);
    if (!chosen && !addresses.isEmpty())
        chosen = addresses.first();
    // The ranking leaves link-local addresses out; a device that has nothing else still reports one.
    for (std::size_t i = 0; !chosen && i < candidates->size(); ++i) {
        const QString& address = (*candidates)[i].address;
        if (!address.isEmpty() && !address.startsWith(QLatin1String("127.")))
            chosen = address;
    }
    // A listing that succeeds without a usable address returns nullopt, unlike a failed one, which
    // returns the older address. The cached value itself is kept.
    if (chosen) {
        _localIp = chosen;
        _localIpAt = now;
    }
    return chosen;
}

QCoro::Task<void> PortalSyncService::checkAndExecutePendingImports() {
    CustomerApiHeaders headers;
    if (_layoutMode)
        headers.insert(QByteArrayLiteral("x-layout-mode"), _layoutMode->toUtf8());
    headers.insert(QByteArrayLiteral("x-location-id"), _locationId.toUtf8());
    // Sends back the hash from an earlier answer; without one the header is left out.
    if (_settingsHash)
        headers.insert(QByteArrayLiteral("x-settings-hash"), _settingsHash->toUtf8());
    if (const std::optional<QString> localIp = resolveLocalIp())
        headers.insert(QByteArrayLiteral("x-device-local-ip"), localIp->toUtf8());

    const QPointer<PortalSyncService> self(this);
    auto asking = _client->get(QString::fromLatin1(kPendingImportsPath), headers);
    const std::optional<Json> answer = co_await guard(this, asking);
    if (!self)
        co_return;
    // No answer ends this step without an error, so the cycle still goes on to the next step.
    if (!answer)
        co_return;
    // Any answer counts as contact, even one whose content cannot be used below.
    _lastPortalContactAt = QDateTime::currentDateTimeUtc();
    Q_EMIT portalContact(*_lastPortalContactAt);
    if (onPendingImportsChecked)
        onPendingImportsChecked();
    // The signal and the callback run outside code that may have destroyed the service.
    if (!self)
        co_return;
    // The sections the portal asks for; nothing when it asks for none.
    std::optional<Json> locationSettings;
    // Runs in place, so capturing locals by reference is fine; a conversion error becomes a failed
    // outcome instead of ending the cycle. Absent or mistyped keys are simply passed over.
    const auto reading =
        outcomeOf<std::exception>([this, &answer, &locationSettings]() -> std::optional<std::set<QString>> {
            if (answer->contains("settingsHash") && (*answer)["settingsHash"].is_string())
                _settingsHash = (*answer)["settingsHash"].get<QString>();
            if (answer->contains("locationSettings") && (*answer)["locationSettings"].is_object())
                locationSettings = (*answer)["locationSettings"];
            if (!answer->contains("pendingImports") || !(*answer)["pendingImports"].is_array())
                return std::nullopt;
            // A set drops repeats: "articles" listed twice is pushed once.
            std::set<QString> sections;
            for (const Json& item : (*answer)["pendingImports"]) {
                if (item.is_object() && item.contains("section") && item["section"].is_string())
                    sections.insert(item["section"].get<QString>());
            }
            return sections;
        });
    if (!self)
        co_return;
    if (!reading) {
        vlog(QStringLiteral("portal_sync.pending_imports failed: ") + reading.errorMessage());
        co_return;
    }
    const bool locationSettingsReceived = locationSettings.has_value();
    // Settings are handled before any push, because the retry pass below reads the push
    // permission.
    auto applying = _afterPendingImports(std::move(locationSettings));
    co_await guard(this, applying);
    if (!self)
        co_return;
    const std::set<QString> asked = reading.value().value_or(std::set<QString>{});
    std::set<QString> tried;
    // Walks the fixed order, not the portal's: asked for articles and tax_rates, it sends
    // tax_rates first. The push permission is not consulted for sections the portal requests.
    for (const QString& section : pushOrder()) {
        if (!asked.count(section) || !_pushes.count(section))
            continue;
        // Noted before the result is known, so a section that fails here is not sent a second time
        // by the retry pass of this cycle.
        tried.insert(section);
        // A failed push is left alone: the portal lists the section again in a later cycle.
        auto pushing = asOutcome<std::exception>(_runSectionPush(section));
        co_await guard(this, pushing);
        if (!self)
            co_return;
    }
    // Runs even when the portal asked for nothing. If settings arrived and the permission is off,
    // it removes the debounced sections from the pending set instead of sending them.
    auto retrying = _pushStillPendingSections(tried, locationSettingsReceived);
    co_await retrying;
}

// If a cycle is already running, runCycle returns at once, so the end of this task does not prove
// that a new cycle ran; the cleared flag remains for the code that reads it.
QCoro::Task<void> PortalSyncService::haalAllesOpnieuwOp() {
    _fullDownloadDone = false;
    auto cycle = runCycle();
    co_await cycle;
}

void PortalSyncService::pushSectionForEntity(const QString& entityType) {
    const std::optional<QString> section = sectionForEntity(entityType);
    if (!section || !portal_sync_service_detail::isPushableSection(*section) || !_pushes.count(*section))
        return;
    // The change waits in the pending set until the portal accepts the section, also across a restart.
    if (_masterdataPushEnabled) {
        // Recorded without waiting. With the permission off nothing is recorded, yet the timer
        // below still starts, and the permission at its expiry decides.
        [[maybe_unused]] QFuture<void> recording = futureFromTask(addPendingSectionPush(*section));
    }
    // A reference into the map: the first change for a section inserts a null pointer, and the new
    // timer is stored through it for reuse.
    QTimer*& timer = _pushDebounceTimers[*section];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        const QString name = *section;
        connect(timer, &QTimer::timeout, this, [this, name] { firePush(name); });
    }
    // Restarting pushes the deadline back: with a 2 second wait, changes at 0 and 1.5 seconds give
    // one push at 3.5 seconds.
    timer->start(kPushDebounce);
}

void PortalSyncService::firePush(const QString& section) {
    if (!_masterdataPushEnabled)
        return;
    if (!_pushes.count(section))
        return;
    // Nobody waits for the result; a section recorded as pending stays listed until a push is
    // accepted, and the cycle retries it.
    [[maybe_unused]] QFuture<bool> running = futureFromTask(_runSectionPush(section));
}

QCoro::Task<bool> PortalSyncService::pushSectionForEntityNu(QString entityTypeArgument) {
    const QString entityType = entityTypeArgument;
    const std::optional<QString> section = sectionForEntity(entityType);
    if (!section || !_masterdataPushEnabled)
        co_return false;
    const auto push = _pushes.find(*section);
    if (push == _pushes.end() || !portal_sync_service_detail::isPushableSection(*section))
        co_return false;
    // Stops the waiting debounced push, which would otherwise send the same change again. value()
    // gives null for a section without a timer and inserts nothing.
    if (QTimer* pending = _pushDebounceTimers.value(*section))
        pending->stop();
    // Listed first, so that a refused push is tried again by the next cycle.
    [[maybe_unused]] QFuture<void> recording = futureFromTask(addPendingSectionPush(*section));
    // The push runs apart from this coroutine, so a timeout below ends the waiting but not the
    // push.
    QFuture<bool> running = futureFromTask(_runSectionPush(*section));
    if (!running.isFinished()) {
        QFutureWatcher<bool> watcher;
        watcher.setFuture(running);
        // Checked again once the watcher is attached, since a push that has ended by then needs no
        // wait.
        if (!running.isFinished()) {
            auto waiting = qCoro(&watcher, &QFutureWatcher<bool>::finished, kImmediatePushTimeout);
            const auto finished = co_await guard(this, waiting);
            // The future decides, not the signal alone: a push that finishes just as the timeout
            // strikes still counts as finished.
            if (!finished && !running.isFinished())
                co_return false;
        }
    }
    // The push has ended here, so this does not block; it brings out an error stored in the
    // future, which becomes a failed outcome. True thus means ended in time without raising.
    const TaskOutcome<void> finished = outcomeOf([&running] { running.waitForFinished(); });
    co_return finished.ok();
}

QCoro::Task<std::optional<QString>> PortalSyncService::fetchPrinterConfigBackup() {
    CustomerApiHeaders headers;
    headers.insert(QByteArrayLiteral("x-location-id"), _locationId.toUtf8());
    auto asking = _client->get(QString::fromLatin1(kPrinterConfigPath), headers);
    const std::optional<Json> answer = co_await guard(this, asking);
    // A missing answer, a missing key and a value that is not text all give nullopt, so the caller
    // cannot tell them apart.
    if (!answer || !answer->contains("printerConfigJson") || !(*answer)["printerConfigJson"].is_string())
        co_return std::nullopt;
    const QString text = (*answer)["printerConfigJson"].get<QString>();
    // Text of only spaces counts as no backup; other text is returned untrimmed, exactly as
    // received.
    if (text.trimmed().isEmpty())
        co_return std::nullopt;
    co_return text;
}

} // namespace venquil
