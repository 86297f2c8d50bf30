// Steps 4 and 5 of the portal cycle: the gift cards changed on this register go to the portal in one
// batch, and the portal's cards with a newer version come back.

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/portal_sync/pulled_gift_cards.h"
#include "core/repositories/money/gift_card_repository.h"
#include "core/runtime/owner_guard.h"
#include "services/customer_api/customer_api_client.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

#include <nlohmann/json.hpp>

#include <exception>

namespace venquil {

// Sends the register's changed gift cards to the portal and brings the portal's newer ones back,
// in two coroutines that share the client, the database and the tenant id. The push lists the
// pending rows, posts them as one body and marks them as sent after the portal has accepted them,
// so a push that stops halfway leaves them pending. The pull fetches a list and gives it to one
// database job to store. Failures end as a log line rather than an exception, and after a wait the
// service is checked before its members are used again.
QCoro::Task<void> PortalSyncService::_pushPendingGiftCards() {
    // Becomes null when the service is destroyed; after a co_await it tells whether members may
    // still be used.
    const QPointer<PortalSyncService> self(this);
    const QString tenantId = _tenantId;
    GiftCardRepository* cards = _giftCards.get();
    auto listing = asOutcome(
        _database.run([cards, tenantId](AppDatabase&) { return cards->listPendingSync(tenantId); }));
    const TaskOutcome<std::vector<GiftCardEntry>> pending = co_await guard(this, listing);
    if (!self)
        co_return;
    if (!pending) {
        vlog(QStringLiteral("portal_sync.gift_cards.push_failed ") + pending.errorMessage());
        co_return;
    }
    if (pending->empty())
        co_return;
    Json body = Json::object();
    body["giftCards"] = Json::array();
    for (const GiftCardEntry& card : pending.value())
        body["giftCards"].push_back(giftCardCloudJson(card));
    auto posting = asOutcome([&] { return _client->post(QString::fromLatin1(kGiftCardsPushPath), body); });
    const TaskOutcome<bool> accepted = co_await guard(this, posting);
    if (!self)
        co_return;
    // A failed request is logged, a refusal ends quietly below; neither reaches the marking, so
    // the rows stay pending.
    if (!accepted) {
        vlog(QStringLiteral("portal_sync.gift_cards.push_failed ") + accepted.errorMessage());
        co_return;
    }
    if (!accepted.value())
        co_return; // not accepted: the same cards go again next cycle
    // A card changed here while the push was under way keeps "local" and goes with the next cycle.
    auto marking = asOutcome(_database.run(
        [sent = pending.value()](AppDatabase& database) { return markPushedGiftCards(database, sent); }));
    // No check of self follows, since the rest uses the local outcome and the log.
    const TaskOutcome<int> marked = co_await guard(this, marking);
    if (!marked)
        vlog(QStringLiteral("portal_sync.gift_cards.push_failed ") + marked.errorMessage());
}

QCoro::Task<void> PortalSyncService::_pullGiftCards() {
    const QPointer<PortalSyncService> self(this);
    const QString tenantId = _tenantId;
    auto asking = asOutcome([&] { return _client->get(QString::fromLatin1(kGiftCardsPullPath)); });
    const TaskOutcome<std::optional<Json>> answer = co_await guard(this, asking);
    if (!self)
        co_return;
    if (!answer) {
        vlog(QStringLiteral("portal_sync.gift_cards.pull_failed ") + answer.errorMessage());
        co_return;
    }
    if (!answer.value() || !answer.value()->is_object())
        co_return;
    // A missing key or a value of another type ends the pull quietly; an empty array still goes to
    // the store job.
    const auto list = answer.value()->find("giftCards");
    if (list == answer.value()->end() || !list->is_array())
        co_return;
    // The rows are copied into the job, which then does not depend on the answer in this frame.
    auto storing = asOutcome(_database.run([rows = *list, tenantId](AppDatabase& database) {
        return storePulledGiftCards(database, rows, tenantId, QDateTime::currentDateTimeUtc());
    }));
    const TaskOutcome<PulledGiftCardsOutcome> stored = co_await guard(this, storing);
    if (!stored) {
        vlog(QStringLiteral("portal_sync.gift_cards.pull_failed ") + stored.errorMessage());
        co_return;
    }
    // A stored batch can still report skipped lines; they are logged without failing the pull.
    for (const QString& line : stored->skipped)
        vlog(QStringLiteral("portal_sync.gift_cards.pull_failed ") + line);
}

} // namespace venquil
