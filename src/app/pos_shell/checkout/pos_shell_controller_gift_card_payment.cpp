// Paying with a gift card at the checkout, from the register's own store or at the main register. The card
// is debited first and the amount taken is then booked as a completed voucher payment. A debit is never
// left without its payment: a local one is put back when the payment cannot be booked; at the main
// register, which has no way back, the redemption key stays with the pending payment so the next try for
// the same order and card gets the same deduction instead of a second one.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/money/gift_card_repository.h"
#include "core/use_cases/gift_cards/gift_card_service.h"
#include "services/gift_cards/kadobon_via_hoofdkassa.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/runtime/task_outcome.h"

#include <QCryptographicHash>

namespace venquil {

namespace pos_shell_controller_gift_card_payment_detail {

constexpr const char* kNoBalance = "gift_card.no_balance: Kadobon heeft geen saldo.";
constexpr const char* kRedeemed = "Kadobon ingewisseld.";

// Where the key of a main-register redemption waits until its payment is booked. The card code goes in
// hashed: the key-value store is no place for a code that pays.
QString pendingRedemptionKvKey(const QString& orderId, const QString& code) {
    const QByteArray digest =
        QCryptographicHash::hash(GiftCardRepository::normalizeCode(code).toUtf8(), QCryptographicHash::Sha256)
            .toHex();
    return QStringLiteral("gift_card.pending_redemption.") + orderId + QLatin1Char('.') +
           QString::fromLatin1(digest);
}

// Only the last four characters of a code appear in the audit trail.
QString maskedCode(const QString& code) {
    const QString normalized = GiftCardRepository::normalizeCode(code);
    return QStringLiteral("****") + normalized.right(4);
}

struct GiftCardPaymentFacts {
    QString orderId;
    QString code;
    QString reference;
    qint64 takenCents = 0;
    QString reason;
    std::optional<QString> actorId;
    QDateTime now;
};

Json auditPayload(const GiftCardPaymentFacts& facts) {
    Json payload = Json::object();
    payload["orderId"] = facts.orderId;
    payload["reference"] = facts.reference;
    payload["amountCents"] = facts.takenCents;
    payload["cardCode"] = maskedCode(facts.code);
    payload["reason"] = facts.reason;
    return payload;
}

// Puts a local debit back and records why, in one transaction. False when that failed too; the unrecorded
// debit is then audited on its own.
bool reverseLocalDebit(AppDatabase& database, GiftCardService& cards, const GiftCardPaymentFacts& facts,
                       const QString& tenantId, const QString& eventId) {
    try {
        database.connection().transaction([&] {
            const qint64 restored =
                cards.reverseRedemption(facts.code, facts.now, facts.takenCents, facts.reference, tenantId);
            Json payload = auditPayload(facts);
            payload["restoredCents"] = restored;
            AuditRepository(database).append(AuditEvent{eventId,
                                                        QStringLiteral("gift_card.redemption_reversed"),
                                                        facts.now, facts.actorId, std::move(payload)});
        });
        return true;
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[PosShellController] kadobon-afschrijving niet teruggeboekt: ") +
             QString::fromUtf8(error.what()));
        return false;
    }
}

void auditUnrecordedDebit(AppDatabase& database, const GiftCardPaymentFacts& facts, const QString& eventId,
                          const std::optional<QString>& redemptionKey) {
    Json payload = auditPayload(facts);
    if (redemptionKey)
        payload["redemptionKey"] = *redemptionKey;
    AuditRepository(database).append(AuditEvent{eventId, QStringLiteral("gift_card.redemption_unrecorded"),
                                                facts.now, facts.actorId, std::move(payload)});
}

} // namespace pos_shell_controller_gift_card_payment_detail

namespace gcpd = pos_shell_controller_gift_card_payment_detail;

QCoro::Task<void> PosShellController::processGiftCardPayment(qint64 amountCents, QString codeArgument,
                                                             QString paymentMethodIdArgument) {
    const QString code = codeArgument;
    const QString paymentMethodId = paymentMethodIdArgument;
    if (!_state.activeOrderId())
        co_return;
    const QString orderId = *_state.activeOrderId();

    auto paying = _withBusy([this, amountCents, code, paymentMethodId, orderId]() -> QCoro::Task<void> {
        gcpd::GiftCardPaymentFacts facts;
        facts.orderId = orderId;
        facts.code = code;
        facts.now = _now();
        facts.reference = QStringLiteral("pending_") + orderId.left(8);
        facts.actorId = _actorUserId();
        const bool viaMainRegister = _readers.usesMainRegister && _readers.usesMainRegister();
        const QString tenantId = _deps.tenantId;
        GiftCardService* cards = _deps.giftCards.get();

        if (viaMainRegister) {
            auto redeeming = _wisselKadobonInBijHoofdkassa(amountCents, code, facts.reference);
            facts.takenCents = co_await guard(this, redeeming);
        } else if (amountCents > 0) {
            // Nothing asked, nothing taken: the store is not touched (no empty movement on the card).
            auto redeeming = _deps.database.run([cards, facts, amountCents, tenantId](AppDatabase&) {
                return cards->redeem(facts.code, facts.now, amountCents, facts.reference, tenantId);
            });
            facts.takenCents = co_await guard(this, redeeming);
        }
        if (facts.takenCents < 1)
            throw GiftCardStateError(gcpd::kNoBalance);

        auto booking = asOutcome(_createAndStartPaymentAttempt(
            orderId, facts.takenCents, QStringLiteral("voucher"), paymentMethodId, QStringLiteral("manual")));
        const TaskOutcome<QString> booked = co_await guard(this, booking);
        const QString kvKey = gcpd::pendingRedemptionKvKey(orderId, code);
        PosLocalKvRepository* kv = _deps.localKv.get();
        if (!booked) {
            facts.reason = booked.errorMessage();
            const QString eventId = _newId();
            const QString fallbackEventId = _newId();
            auto compensating = _deps.database.run([cards, kv, facts, tenantId, eventId, fallbackEventId,
                                                    viaMainRegister, kvKey](AppDatabase& d) {
                if (!viaMainRegister && gcpd::reverseLocalDebit(d, *cards, facts, tenantId, eventId))
                    return;
                // The main register's deduction waits under its key for the next try.
                const std::optional<QString> key =
                    viaMainRegister ? kv->getString(kvKey) : std::optional<QString>();
                gcpd::auditUnrecordedDebit(d, facts, fallbackEventId, key);
            });
            auto compensated = asOutcome(std::move(compensating));
            const TaskOutcome<void> done = co_await guard(this, compensated);
            if (!done)
                vlog(QStringLiteral(
                         "[PosShellController] kadobon-afschrijving zonder betaling niet vastgelegd: ") +
                     done.errorMessage());
            booked.rethrow();
        }
        if (viaMainRegister) {
            // Booked: the key is spent, a later payment with the same card must be a new redemption.
            auto forgetting =
                _deps.database.run([kv, kvKey](AppDatabase&) { kv->setString(kvKey, std::nullopt); });
            co_await guard(this, forgetting);
        }

        auto refreshing = _refreshCheckoutSummary(orderId);
        co_await guard(this, refreshing);
        update({.checkoutAmountInput = QString()});
        _setFeedback(QString::fromUtf8(gcpd::kRedeemed), false);
    });
    co_await guard(this, paying);

    if (_state.checkoutCanFinalize()) {
        auto finalizing = finalizeCheckout();
        co_await guard(this, finalizing);
    }
}

QCoro::Task<qint64> PosShellController::_wisselKadobonInBijHoofdkassa(qint64 amountCents,
                                                                      QString codeArgument,
                                                                      QString referenceArgument) {
    const QString code = codeArgument;
    const QString reference = referenceArgument;
    const QString orderId = _state.activeOrderId().value_or(reference);
    if (amountCents <= 0)
        co_return 0; // nothing to take: the main register is not asked

    // One key per order and card until its payment is booked: every try, also a later one after a lost
    // answer or a failed booking, asks for the same deduction.
    PosLocalKvRepository* kv = _deps.localKv.get();
    const QString kvKey = gcpd::pendingRedemptionKvKey(orderId, code);
    const QString freshKey = _newId();
    auto keying = _deps.database.run([kv, kvKey, freshKey](AppDatabase&) {
        const std::optional<QString> stored = kv->getString(kvKey);
        if (stored && !stored->trimmed().isEmpty())
            return *stored;
        kv->setString(kvKey, freshKey);
        return freshKey;
    });
    const QString key = co_await guard(this, keying);

    // Each try asks the reader for the current client and keeps it alive while its request runs.
    auto current = std::make_shared<std::shared_ptr<VenquilHubHttpClient>>();
    const std::function<std::shared_ptr<VenquilHubHttpClient>()> reader = _readers.hubHttpClient;
    KadobonViaHoofdkassa mainRegister(
        [current, reader]() -> VenquilHubHttpClient* {
            *current = reader ? reader() : nullptr;
            return current->get();
        },
        _deps.locationId, _deps.tenantId);
    auto redeeming = mainRegister.wisselIn(code, amountCents, reference, key);
    const qint64 taken = co_await redeeming;
    co_return taken;
}

} // namespace venquil
