/*
 * Turns the gift-card lines of a sale into cards, and each card into the data that is sent on and
 * printed. saleGiftCardsToIssue gives every card a value and a position, and the position yields
 * an issue time. newSaleGiftCard uses that time as the creation time, which the outbox event then
 * carries along. The functions keep no state; ids, codes and times come from the caller.
 */
#include "app/pos_shell/checkout/sale_gift_cards.h"

#include "core/domain/sales/gift_card_entry.h"
#include "core/domain/sales/sale_entries.h"
#include "core/json/qt_json.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/use_cases/gift_cards/kadobon_op_hoofdkassa.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace venquil {

namespace sale_gift_cards_detail {

constexpr qint64 kSecondsPerDay = 24 * 60 * 60;

} // namespace sale_gift_cards_detail

// A positive quantity can still give no card: 0.4 rounds to 0, while 2.5 gives 3.
qint64 giftCardCountForQuantity(double quantity) {
    // NaN compares false with everything, so the test for zero or less would let it through to
    // std::llround, which has no defined value for it.
    if (!std::isfinite(quantity) || quantity <= 0.0)
        return 0;
    // std::llround rounds halves away from zero.
    return static_cast<qint64>(std::llround(quantity));
}

std::vector<SaleGiftCardToIssue> saleGiftCardsToIssue(const std::vector<SaleLineEntry>& lines) {
    std::vector<SaleGiftCardToIssue> cards;
    // Runs on across the lines and does not restart: a line of 2 followed by a line of 1 gives
    // positions 0, 1 and 2.
    int position = 0;
    for (const SaleLineEntry& line : lines) {
        if (line.lineType != QLatin1String("gift_card") || line.unitPriceCents < 1)
            continue;
        const qint64 count = giftCardCountForQuantity(line.quantity);
        for (qint64 unit = 0; unit < count; ++unit)
            cards.push_back({line.productId, line.unitPriceCents, position++});
    }
    return cards;
}

QDateTime saleGiftCardIssueTime(const QDateTime& start, int position) {
    return start.toUTC().addMSecs(position);
}

GiftCardEntry newSaleGiftCard(const SaleGiftCardFacts& facts) {
    GiftCardEntry card;
    card.id = facts.id;
    card.tenantId = facts.tenantId;
    card.locationId = facts.locationId;
    card.code = facts.code;
    card.initialValueCents = facts.valueCents;
    card.remainingValueCents = facts.valueCents;
    card.currencyCode = QStringLiteral("EUR");
    card.status = QStringLiteral("active");
    // Counts days of exactly 86,400 seconds, so 30 days add 2,592,000 seconds. A validity of 0
    // days expires at the issue time itself.
    if (facts.validityDays)
        card.expiresAt = facts.issuedAt.addSecs(static_cast<qint64>(*facts.validityDays) *
                                                sale_gift_cards_detail::kSecondsPerDay);
    card.issuedBySaleId = facts.saleId;
    card.linkedProductId = facts.linkedProductId;
    card.version = 1;
    card.source = QStringLiteral("local");
    card.createdAt = facts.issuedAt;
    card.updatedAt = facts.issuedAt;
    card.redemptionScope = facts.redemptionScope;
    return card;
}

SyncEventOutboxInsert satelliteGiftCardOutboxEvent(const GiftCardEntry& card, const QString& tenantId,
                                                   const QString& locationId, const QString& deviceId) {
    // The values are matched to the fields by position, so their order must follow the struct.
    // Event id and key derive from the card id, so the same card gives the same ones again.
    return SyncEventOutboxInsert{card.id,
                                 card.id,
                                 QStringLiteral("kadobon:") + card.id,
                                 tenantId,
                                 locationId,
                                 deviceId,
                                 QStringLiteral("gift_card.issued.satellite"),
                                 1,
                                 jsonText(kadobonNaarMap(card)),
                                 card.createdAt};
}

QString giftCardPrintPayload(const GiftCardEntry& card, const QString& shopName, const QString& targetId) {
    Json payload = Json::object();
    payload["code"] = card.code;
    payload["initialValueCents"] = card.initialValueCents;
    payload["shopName"] = shopName;
    payload["expiresAt"] = jsonOrNull(card.expiresAt);
    payload["targetId"] = targetId;
    return jsonText(payload);
}

QString giftCardLineName(qint64 valueCents) {
    // The sign is split off because division would lose or repeat it: -5 / 100 is 0, and -1250 %
    // 100 is -50. This way -5 cents reads "€ -0,05".
    const qint64 magnitude = valueCents < 0 ? -valueCents : valueCents;
    return QStringLiteral("Kadobon € %1%2,%3")
        .arg(valueCents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString giftCardFailureNotice(const QStringList& codes) {
    if (codes.isEmpty())
        return {};
    if (codes.size() == 1)
        return QStringLiteral("Kadobon %1 kon niet worden uitgegeven of afgedrukt.").arg(codes.first());
    return QStringLiteral("Kadobonnen %1 konden niet worden uitgegeven of afgedrukt.")
        .arg(codes.join(QStringLiteral(", ")));
}

} // namespace venquil
