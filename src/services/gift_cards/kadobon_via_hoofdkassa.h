#pragma once

// An extra register's gift cards live on its main register: looking a code up and redeeming go there over
// the LAN. A redemption carries a key that the caller keeps with its pending payment, so a request whose
// answer was lost can be sent again and is deducted only once.

#include "core/runtime/owner_guard.h"
#include "core/use_cases/gift_cards/gift_card_service.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace venquil {

class VenquilHubHttpClient;

// Runs on the event loop.
class KadobonViaHoofdkassa {
public:
    // `hub` gives the current client of the main register, or nullptr when there is none.
    KadobonViaHoofdkassa(std::function<VenquilHubHttpClient*()> hub, QString locationId, QString tenantId);

    // The card rebuilt for this register's location and tenant, or the main register's refusal;
    // "gift_card.hub_unreachable" when no answer came.
    QCoro::Task<GiftCardValidationResult> zoekOp(QString code);

    // The amount the card paid. Sends the request at most twice with the same key. Throws
    // GiftCardStateError "gift_card.hub_unreachable: ..." when no usable answer came, and "<errorCode>:
    // Kadobon niet geldig of niet gevonden." when the main register refused the card. A later call with the
    // same `sleutel` gets the deduction the main register made for it, never a second one.
    QCoro::Task<qint64> wisselIn(QString code, qint64 requestedCents, QString saleId, QString sleutel);

    static constexpr int kMaxPogingen = 2;

private:
    std::function<VenquilHubHttpClient*()> _hub;
    QString _locationId;
    QString _tenantId;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
