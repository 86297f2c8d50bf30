#pragma once

// Issues gift cards, checks a presented code and takes amounts off a card's balance, against the register's
// own gift card store. Every change of a balance writes one movement.

#include "core/domain/sales/gift_card_entry.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace venquil {

class AppDatabase;

// A refused gift card operation; what() is "<code>: <message>", e.g. "gift_card.invalid: Kadobon niet geldig
// of niet gevonden.".
class GiftCardStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The outcome of checking a presented code: the card when it may be used, else the reason.
struct GiftCardValidationResult {
    bool valid = false;
    std::optional<GiftCardEntry> card;
    std::optional<QString> errorCode; // e.g. "gift_card.not_found"

    bool operator==(const GiftCardValidationResult&) const = default;
};

// Where new card codes come from; production draws them with the system's secure random generator.
using GiftCardCodeSource = std::function<QString()>;

// Synchronous; call inside a database job.
class GiftCardService {
public:
    explicit GiftCardService(AppDatabase& database, const Clock& clock = SystemClock::instance(),
                             IdSource& ids = UuidIdSource::instance(), GiftCardCodeSource codes = {});

    // Three groups of four characters from "ABCDEFGHJKLMNPQRSTUVWXYZ23456789" joined by "-", each drawn
    // uniformly by a cryptographically secure generator.
    static QString generateCode();

    // Stores an active card with its "issued" movement, in one transaction. A drawn code that another card of
    // the tenant already uses (compared normalised) is drawn again; when every draw is taken the issue is
    // refused with GiftCardStateError "gift_card.code_in_use".
    GiftCardEntry createGiftCard(const std::optional<QString>& linkedProductId, const QString& locationId,
                                 const QDateTime& now, const QString& redemptionScope, const QString& saleId,
                                 const QString& tenantId, std::optional<int> validityDays, qint64 valueCents);

    // Never throws for a bad code: the answer names the reason.
    GiftCardValidationResult validate(const QString& code, const QString& locationId,
                                      const QString& tenantId);

    // Takes up to amountCents (at least 0, at most the balance) off the card and returns what was taken. The
    // lookup, the balance check, the update and the movement run in one transaction. An unknown or unusable
    // card is GiftCardStateError "gift_card.invalid". The location rule of validate is not applied here.
    qint64 redeem(const QString& code, const QDateTime& now, qint64 amountCents, const QString& saleId,
                  const QString& tenantId);

    // Undoes a redemption whose payment could not be recorded: puts amountCents (at least 0) back on the
    // card with a "redemption_reversed" movement under `saleId`, in one transaction, never above the card's
    // initial value; a used-up card becomes active again. Returns what was put back. An unknown code is
    // GiftCardStateError "gift_card.invalid".
    qint64 reverseRedemption(const QString& code, const QDateTime& now, qint64 amountCents,
                             const QString& saleId, const QString& tenantId);

    // How often createGiftCard draws before it gives up on a taken code.
    static constexpr int kMaxCodeDraws = 8;

private:
    std::optional<GiftCardEntry> lookUp(const QString& code, const QString& tenantId);

    AppDatabase& _database;
    const Clock& _clock;
    IdSource& _ids;
    GiftCardCodeSource _codes;
};

} // namespace venquil
