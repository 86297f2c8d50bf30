#pragma once

// Gift cards known to the register and one movement per issue or redemption of a card.

#include "core/database/table.h"

namespace venquil::schema {

struct GiftCard {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString code;
    qint64 initialValueCents = 0;
    qint64 remainingValueCents = 0;
    QString currencyCode;
    QString status;
    std::optional<QDateTime> expiresAt;
    std::optional<QString> issuedBySaleId;
    std::optional<QString> issuedByProductId;
    std::optional<QString> redemptionScope;
    std::optional<QString> linkedProductId;
    qint64 version = 1;
    QString source;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const GiftCard&) const = default;
};
using GiftCardsCompanion = db::Companion<GiftCard>;
const db::Table<GiftCard>& giftCardsTable();

struct GiftCardTransaction {
    QString id;
    QString giftCardId;
    QString tenantId;
    QString type;
    qint64 amountCents = 0;
    qint64 balanceAfterCents = 0;
    std::optional<QString> saleId;
    std::optional<QString> note;
    QDateTime createdAt;
    bool operator==(const GiftCardTransaction&) const = default;
};
using GiftCardTransactionsCompanion = db::Companion<GiftCardTransaction>;
const db::Table<GiftCardTransaction>& giftCardTransactionsTable();

inline constexpr const char* kGiftCardsCodeIndex = "idx_gift_cards_code";

// Unique (tenant_id, code); throws when stored rows already share a code.
void ensureGiftCardIndexes(sql::Connection& connection);

} // namespace venquil::schema
