/*
 * Issues gift cards, judges presented codes and moves amounts on and off a card's balance.
 * Issuing, redeeming and reversing each write the card row and one movement inside a single
 * transaction, so the balance and its history change together. validate, redeem and
 * reverseRedemption share lookUp, which normalises the typed code first. A verdict from validate
 * reserves nothing: redeem looks the card up again within its own transaction and decides on what
 * it finds there.
 */
#include "core/use_cases/gift_cards/gift_card_service.h"

#include "core/database/app_database.h"
#include "core/repositories/money/gift_card_repository.h"

#include <QRandomGenerator>

#include <algorithm>

namespace venquil {

namespace {

// I, O, 0 and 1 are left out, since they are easily confused when a code is read aloud or typed
// over.
constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// The minus one drops the terminating null, leaving 32 characters, so bounded() draws an index
// from 0 to 31.
constexpr quint32 kAlphabetSize = sizeof(kAlphabet) - 1;
constexpr qint64 kSecondsPerDay = 24 * 60 * 60;

const QString& kActive() {
    static const QString value = QStringLiteral("active");
    return value;
}
const QString& kRedeemed() {
    static const QString value = QStringLiteral("redeemed");
    return value;
}

constexpr const char* kInvalidCardText = "gift_card.invalid: Kadobon niet geldig of niet gevonden.";

} // namespace

// An empty code source falls back to generateCode. The database, clock and id source are held by
// reference and must outlive the service.
GiftCardService::GiftCardService(AppDatabase& database, const Clock& clock, IdSource& ids,
                                 GiftCardCodeSource codes)
    : _database(database), _clock(clock), _ids(ids), _codes(codes ? std::move(codes) : &generateCode) {}

QString GiftCardService::generateCode() {
    QRandomGenerator* random = QRandomGenerator::system();
    QString code;
    // Three groups of 4 plus 2 dashes make 14 characters.
    code.reserve(14);
    for (int group = 0; group < 3; ++group) {
        if (group > 0)
            code.append(QLatin1Char('-'));
        for (int i = 0; i < 4; ++i)
            code.append(QLatin1Char(kAlphabet[random->bounded(kAlphabetSize)]));
    }
    return code;
}

// Typed input is trimmed and upper-cased before the search, so " ab2c-d3ef-gh4j " is looked up as
// "AB2C-D3EF-GH4J". An unknown code and an ambiguous one both come back as none, which callers
// report the same way.
std::optional<GiftCardEntry> GiftCardService::lookUp(const QString& code, const QString& tenantId) {
    try {
        return GiftCardRepository(_database).findByCode(code.trimmed().toUpper(), tenantId);
    } catch (const GiftCardCodeAmbiguousError&) {
        // Two cards answer to the same letters and digits: neither can be told apart, so neither is used.
        return std::nullopt;
    }
}

GiftCardEntry GiftCardService::createGiftCard(const std::optional<QString>& linkedProductId,
                                              const QString& locationId, const QDateTime& now,
                                              const QString& redemptionScope, const QString& saleId,
                                              const QString& tenantId, std::optional<int> validityDays,
                                              qint64 valueCents) {
    return _database.connection().transaction([&] {
        GiftCardRepository cards(_database);
        std::optional<QString> code;
        // Stops at the first free candidate. The check runs in the same transaction as the insert
        // below, so the code that was found free is the one that gets stored.
        for (int draw = 0; draw < kMaxCodeDraws && !code; ++draw) {
            QString candidate = _codes();
            bool taken = false;
            try {
                taken = cards.findByCode(candidate, tenantId).has_value();
            } catch (const GiftCardCodeAmbiguousError&) {
                // A code that already matches several cards is in use as well; it must not escape
                // as an exception and end the issue.
                taken = true;
            }
            if (!taken)
                code = candidate;
        }
        if (!code)
            throw GiftCardStateError("gift_card.code_in_use: Er kon geen vrije kadoboncode worden gemaakt.");

        GiftCardEntry card;
        card.id = _ids.newId();
        card.tenantId = tenantId;
        card.locationId = locationId;
        card.code = *code;
        card.initialValueCents = valueCents;
        card.remainingValueCents = valueCents;
        card.currencyCode = QStringLiteral("EUR");
        card.status = kActive();
        // Days count as 86,400 seconds each, so 30 days adds 2,592,000 seconds to `now`. Without
        // validityDays the card gets no expiry date at all.
        if (validityDays)
            card.expiresAt = now.addSecs(static_cast<qint64>(*validityDays) * kSecondsPerDay);
        card.issuedBySaleId = saleId;
        card.redemptionScope = redemptionScope;
        card.linkedProductId = linkedProductId;
        card.version = 1;
        card.source = QStringLiteral("local");
        card.createdAt = now;
        card.updatedAt = now;
        cards.create(card);

        // The first movement carries the value twice: once as the amount, once as the balance
        // after it.
        cards.createTransaction(GiftCardTransactionEntry{_ids.newId(), card.id, tenantId,
                                                         QStringLiteral("issued"), valueCents, valueCents,
                                                         saleId, std::nullopt, now});
        return card;
    });
}

GiftCardValidationResult GiftCardService::validate(const QString& code, const QString& locationId,
                                                   const QString& tenantId) {
    const auto refuse = [](const char* reason) {
        return GiftCardValidationResult{false, std::nullopt, QString::fromLatin1(reason)};
    };
    const auto card = lookUp(code, tenantId);
    if (!card)
        return refuse("gift_card.not_found");
    // The stored status is judged before the date and the balance, so a used-up card answers
    // "already_redeemed" and not "no_balance".
    if (card->status == kRedeemed())
        return refuse("gift_card.already_redeemed");
    if (card->status == QLatin1String("cancelled"))
        return refuse("gift_card.cancelled");
    if (card->status == QLatin1String("expired"))
        return refuse("gift_card.expired");
    // Catches a card whose date has passed while its status still says otherwise. The comparison
    // is strict: at the exact expiry moment the card still passes.
    if (card->expiresAt && *card->expiresAt < _clock.nowUtc())
        return refuse("gift_card.expired");
    if (card->remainingValueCents < 1)
        return refuse("gift_card.no_balance");
    // Only this scope ties a card to a place, and only when the card knows its location; a card
    // without one passes everywhere.
    if (card->redemptionScope == QLatin1String("issued_location_only") && card->locationId &&
        *card->locationId != locationId)
        return refuse("gift_card.wrong_location");
    return GiftCardValidationResult{true, card, std::nullopt};
}

qint64 GiftCardService::redeem(const QString& code, const QDateTime& now, qint64 amountCents,
                               const QString& saleId, const QString& tenantId) {
    return _database.connection().transaction([&] {
        const auto card = lookUp(code, tenantId);
        if (!card || !card->isActive(now))
            throw GiftCardStateError(kInvalidCardText);
        // Asking 2000 from a balance of 1500 takes 1500 and leaves 0; a negative request takes 0.
        // The caller must use the returned amount, as it can be lower than what was asked.
        const qint64 taken = std::clamp<qint64>(amountCents, 0, card->remainingValueCents);
        const qint64 left = card->remainingValueCents - taken;

        GiftCardRepository cards(_database);
        // A balance of 0 turns the card to "redeemed"; anything above keeps it "active".
        cards.update(card->copyWith(left, left > 0 ? kActive() : kRedeemed(), now, card->version + 1));
        cards.createTransaction(GiftCardTransactionEntry{_ids.newId(), card->id, tenantId,
                                                         QStringLiteral("redeemed"), -taken, left, saleId,
                                                         std::nullopt, now});
        return taken;
    });
}

// Unlike redeem, this does not ask whether the card is active, because a fully used card is
// precisely one that may need its amount back.
qint64 GiftCardService::reverseRedemption(const QString& code, const QDateTime& now, qint64 amountCents,
                                          const QString& saleId, const QString& tenantId) {
    return _database.connection().transaction([&] {
        const auto card = lookUp(code, tenantId);
        if (!card)
            throw GiftCardStateError(kInvalidCardText);
        // Room is what has been taken off so far: with 5000 initial and 3000 left it is 2000, so a
        // request for 2500 restores 2000. A balance above the initial value gives 0 instead of a
        // negative room.
        const qint64 room = std::max<qint64>(card->initialValueCents - card->remainingValueCents, 0);
        const qint64 restored = std::clamp<qint64>(amountCents, 0, room);
        const qint64 left = card->remainingValueCents + restored;
        // Only "redeemed" flips back to "active". A cancelled or expired card regains its balance
        // but keeps its status.
        const QString status = card->status == kRedeemed() && left > 0 ? kActive() : card->status;

        GiftCardRepository cards(_database);
        cards.update(card->copyWith(left, status, now, card->version + 1));
        cards.createTransaction(GiftCardTransactionEntry{_ids.newId(), card->id, tenantId,
                                                         QStringLiteral("redemption_reversed"), restored,
                                                         left, saleId, std::nullopt, now});
        return restored;
    });
}

} // namespace venquil
