#pragma once

// The pure parts of selling gift cards: how many cards a sold line stands for, the card an extra register
// hands to its main register, the outbox event that carries it, the print payload of a card and the name of
// a gift-card line.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

struct GiftCardEntry;
struct SaleLineEntry;
struct SyncEventOutboxInsert;

// The number of cards a sold gift-card line stands for: its quantity rounded to the nearest whole number
// (halves away from zero). A line with a quantity that is not positive (a returned card) or not finite
// stands for none.
qint64 giftCardCountForQuantity(double quantity);

// One card to issue for a sale.
struct SaleGiftCardToIssue {
    std::optional<QString> linkedProductId; // the line's product
    qint64 valueCents = 0;                  // the line's unit price
    int position = 0;                       // 0, 1, … over the whole sale (saleGiftCardIssueTime)

    bool operator==(const SaleGiftCardToIssue&) const = default;
};

// The cards of a sale in line order: for every "gift_card" line with a value of at least 1 cent, one per
// unit sold (giftCardCountForQuantity). Other lines give none.
std::vector<SaleGiftCardToIssue> saleGiftCardsToIssue(const std::vector<SaleLineEntry>& lines);

// The issue time of the card at `position`: `start` plus that many milliseconds (in UTC; the finest step a
// time has here), so the cards of one sale keep their order by creation time.
QDateTime saleGiftCardIssueTime(const QDateTime& start, int position);

// What a new card is made of.
struct SaleGiftCardFacts {
    QString id;
    QString code;
    QString tenantId;
    QString locationId;
    QString saleId;
    std::optional<QString> linkedProductId;
    qint64 valueCents = 0;
    QDateTime issuedAt;
    std::optional<int> validityDays; // none: no expiry
    QString redemptionScope;
};

// An active card of the full value in euros, version 1, source "local", created and updated at the issue
// time; it expires `validityDays` days after the issue time, or never.
GiftCardEntry newSaleGiftCard(const SaleGiftCardFacts& facts);

// The pending outbox event that hands a card issued on an extra register to the main register: event and
// record id the card id, key "kadobon:<card id>", type "gift_card.issued.satellite", version 1, the card's
// map form as payload, at the card's creation time.
SyncEventOutboxInsert satelliteGiftCardOutboxEvent(const GiftCardEntry& card, const QString& tenantId,
                                                   const QString& locationId, const QString& deviceId);

// The payload of the card's "gift_card" print document as JSON text, keys in this order: "code",
// "initialValueCents", "shopName", "expiresAt" (UTC ISO 8601 or null), "targetId".
QString giftCardPrintPayload(const GiftCardEntry& card, const QString& shopName, const QString& targetId);

// "Kadobon € 25,00" for 2500 cents.
QString giftCardLineName(qint64 valueCents);

// The operator notice for cards that could not be issued or printed, naming their codes; empty for none.
QString giftCardFailureNotice(const QStringList& codes);

} // namespace venquil
