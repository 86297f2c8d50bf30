// The register's price levels linked to the portal's price lists: the link sends the levels and the level
// prices that still carry register keys, and re-keys those prices to the portal's ids. Links run one at a
// time; the price lists of the location settings are applied through the sales screen's holders.

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/runtime/owner_guard.h"
#include "core/use_cases/sales/orders/product_price_resolver.h"
#include "services/portal_sync/portal_price_levels_port.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>
#include <QPromise>

#include <nlohmann/json.hpp>

namespace venquil {

namespace portal_sync_price_levels_detail {

// Keeps the register's price levels and the portal's price lists together through a port that may
// be set later than the first lists arrive; until then the lists are parked. New lists normally
// replace the levels and then start a link in the background. When priced local levels or a retry
// are waiting, the link goes first and its answer supplies the lists. A link posts levels and
// prices, re-keys the prices and then replaces the levels, and links queue behind one another on a
// shared future. A missing or undecided permission counts as allowed.
bool allowed(const std::function<std::optional<bool>()>& linkAllowed) {
    return !linkAllowed || linkAllowed().value_or(true);
}

// The active price list falls back to the default when the lists no longer hold it.
void keepOrResetActive(PortalPriceLevelsPort& levels, const std::vector<PortalPriceList>& lists) {
    // Call this after setFromSync, with the same lists, so the choice is tested against what is
    // now in force. Without an active list there is nothing to reset.
    const std::optional<QString> active = levels.activePriceListId();
    if (!active)
        return;
    for (const PortalPriceList& list : lists) {
        if (list.id == *active)
            return;
    }
    levels.resetToDefault();
}

// Lets a task run without anyone waiting for it. A QCoro task starts at once and goes on when its
// Task object is dropped; awaiting it here gives a failure a place in the log.
QCoro::Task<void> logFailure(QCoro::Task<bool> task) {
    auto running = asOutcome(std::move(task));
    const TaskOutcome<bool> done = co_await running;
    if (!done)
        vlog(QStringLiteral("portal_sync.price_levels failed: ") + done.errorMessage());
}

// The same for a task without a result, used when parked price lists are applied.
QCoro::Task<void> logFailure(QCoro::Task<void> task) {
    auto running = asOutcome(std::move(task));
    const TaskOutcome<void> done = co_await running;
    if (!done)
        vlog(QStringLiteral("portal_sync.price_levels failed: ") + done.errorMessage());
}

} // namespace portal_sync_price_levels_detail

// Sets or replaces the port and applies the lists that came too early. A null port leaves the
// parked lists where they are.
void PortalSyncService::wirePriceNotifiers(std::shared_ptr<PortalPriceLevelsPort> priceLevels) {
    _priceLevels = std::move(priceLevels);
    if (!_priceLevels || !_pendingPriceLists)
        return;
    auto pending = std::move(*_pendingPriceLists);
    // Cleared before the apply starts, so wiring a port again later does not bring these old lists
    // back.
    _pendingPriceLists.reset();
    [[maybe_unused]] auto applying = portal_sync_price_levels_detail::logFailure(
        _pasPrijslijstenToe(std::move(pending.second), std::move(pending.first)));
}

QCoro::Task<std::vector<schema::ProductPrice>> PortalSyncService::_lokalePrijsniveauPrijzen() {
    auto reading = _database.run([](AppDatabase& database) { return lokalePrijsniveauPrijzen(database); });
    co_return co_await reading;
}

QCoro::Task<bool> PortalSyncService::koppelPrijsniveaus() {
    // One link at a time: a call waits for the one before it, then links with what holds at that moment.
    const std::optional<QFuture<bool>> previous = _priceLevelLinkTail;
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // The tail is read and replaced before the first wait, so each call queues behind the one just
    // before it. With calls A, B and C in a row, B waits for A and C waits for B, not for A.
    _priceLevelLinkTail = promise->future();
    const QPointer<PortalSyncService> self(this);
    if (previous && !previous->isFinished()) {
        QFuture<bool> waitingFor = *previous;
        // The earlier link's outcome is not looked at: what counts is that it has ended, and its
        // failure must not stop this one.
        auto waiting = asOutcome(std::move(waitingFor));
        co_await guard(this, waiting);
    }
    if (!self) {
        promise->addResult(false);
        promise->finish();
        co_return false;
    }
    auto linking = asOutcome([this] { return _koppelPrijsniveausNu(); });
    const TaskOutcome<bool> linked = co_await guard(this, linking);
    // The next call in line is released before the exception is rethrown. It sees false for a
    // failed link, while the caller of this one gets the exception itself.
    promise->addResult(linked ? linked.value() : false);
    promise->finish();
    linked.rethrow();
    co_return linked.value();
}

// Does one link, to be called through koppelPrijsniveaus, which keeps two from overlapping.
// Returns false when nothing was linked: no port, no permission, no lists, no usable answer, or
// the service gone during a wait.
QCoro::Task<bool> PortalSyncService::_koppelPrijsniveausNu() {
    namespace detail = portal_sync_price_levels_detail;
    if (!_priceLevels || !detail::allowed(priceLevelLinkAllowed))
        co_return false;
    const std::vector<PortalPriceList> lists = _priceLevels->lists();
    if (lists.empty())
        co_return false;
    const QPointer<PortalSyncService> self(this);
    const std::optional<PortalPriceList> defaultList = _priceLevels->defaultList();
    auto reading = _lokalePrijsniveauPrijzen();
    const std::vector<schema::ProductPrice> prices = co_await guard(this, reading);
    if (!self)
        co_return false;
    CustomerApiHeaders headers;
    headers.insert(QByteArrayLiteral("x-location-id"), _locationId.toUtf8());
    auto posting = _client->postJson(
        QString::fromLatin1(kPriceListsPath),
        priceLevelLinkBody(lists, defaultList ? std::optional<QString>(defaultList->id) : std::nullopt,
                           prices),
        headers);
    const std::optional<CustomerApiJsonAnswer> answer = co_await guard(this, posting);
    if (!self)
        co_return false;
    const PriceLevelLinkAnswer link = answer && answer->statusCode == 200 && answer->body
                                          ? parsePriceLevelLinkAnswer(*answer->body)
                                          : PriceLevelLinkAnswer{};
    if (!link.ok) {
        // No answer or a server error asks for another try, anything else does not: 503 sets the
        // flag, 404 clears it. The flag is picked up by _afterPendingImports and
        // _pasPrijslijstenToe.
        _priceLevelLinkRetryPending = !answer || answer->statusCode >= 500;
        co_return false;
    }
    _priceLevelLinkRetryPending = false;
    _priceLevelRenamesApplied = link.renamesApplied;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Works from the price rows that were sent, not from a new read, so the ids in the answer are
    // applied to the rows it was given for.
    auto rekeying = _database.run([prices, map = link.portalIdByKassaId, now](AppDatabase& database) {
        return rekeyLevelPrices(database, prices, map, now);
    });
    co_await guard(this, rekeying);
    if (!self)
        co_return false;
    // Comes after the re-keying, so the levels do not take the portal's ids while the prices still
    // carry register keys. The port is tested again, as it may have been replaced during the
    // waits.
    if (!link.priceLists.empty() && _priceLevels) {
        _priceLevels->setFromSync(link.defaultPriceListId, link.priceLists);
        detail::keepOrResetActive(*_priceLevels, link.priceLists);
    }
    co_return true;
}

QCoro::Task<void> PortalSyncService::_pasPrijslijstenToe(std::vector<PortalPriceList> listsArgument,
                                                         std::optional<QString> defaultPriceListIdArgument) {
    namespace detail = portal_sync_price_levels_detail;
    const std::vector<PortalPriceList> lists = listsArgument;
    const std::optional<QString> defaultPriceListId = defaultPriceListIdArgument;
    if (!_priceLevels) {
        // Lists that were already parked are replaced, so the latest set is the one applied when
        // the port arrives.
        _pendingPriceLists = std::make_pair(defaultPriceListId, lists);
        co_return;
    }
    const QPointer<PortalSyncService> self(this);
    const bool linkAllowed = detail::allowed(priceLevelLinkAllowed);
    // Replacing the levels would drop the register's own ones while prices still hang on their
    // keys. A waiting retry, or a local level with prices, therefore makes the link go first.
    bool linkFirst = linkAllowed && _priceLevelLinkRetryPending;
    if (linkAllowed && !linkFirst) {
        bool hasLocalLevel = false;
        for (const PortalPriceList& level : _priceLevels->lists()) {
            // A level counts as local when its id is neither a UUID nor "default". With the ids
            // "default" and "happy-hour" the second makes the result true.
            hasLocalLevel = hasLocalLevel ||
                            (!ProductPriceRules::isUuidKey(level.id) && level.id != QLatin1String("default"));
        }
        if (hasLocalLevel) {
            auto reading = _lokalePrijsniveauPrijzen();
            const std::vector<schema::ProductPrice> prices = co_await guard(this, reading);
            if (!self)
                co_return;
            // A local level without prices has nothing to re-key, so it does not hold up the new
            // lists.
            linkFirst = !prices.empty();
        }
    }
    if (linkFirst) {
        auto linking = koppelPrijsniveaus();
        // The lists passed in are not applied on this path: a successful link sets the levels from
        // its own answer, and after a failed one the present levels stay.
        co_await linking;
        co_return;
    }
    // The port may have been taken away during the price read above.
    if (!_priceLevels)
        co_return;
    _priceLevels->setFromSync(defaultPriceListId, lists);
    // The operator's chosen list stays while the lists still hold it (the lists come every cycle).
    detail::keepOrResetActive(*_priceLevels, lists);
    if (linkAllowed) {
        // Started without waiting, so the remaining location settings steps are not held up by a
        // request to the portal.
        [[maybe_unused]] auto linking = detail::logFailure(koppelPrijsniveaus());
    }
}

} // namespace venquil
