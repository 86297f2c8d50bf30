#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// A gift card. status is "active" while usable and "redeemed" when used up; source is a plain text.
struct GiftCardEntry {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString code;
    qint64 initialValueCents = 0;
    qint64 remainingValueCents = 0;
    QString currencyCode;
    QString status;
    std::optional<QDateTime> expiresAt;
    QString issuedBySaleId;
    std::optional<QString> issuedByProductId;
    qint64 version = 0;
    QString source;
    QDateTime createdAt;
    QDateTime updatedAt;
    QString redemptionScope;
    std::optional<QString> linkedProductId;

    // Whether the card can be used at `now`: status "active", at least one cent left, and no expiry or an
    // expiry after `now`.
    bool isActive(const QDateTime& now) const;

    // A copy with the new balance, status, update time and version, marked as changed locally.
    GiftCardEntry copyWith(qint64 newRemainingValueCents, const QString& newStatus,
                           const QDateTime& newUpdatedAt, qint64 newVersion) const;

    bool operator==(const GiftCardEntry&) const = default;
};

// One movement on a gift card.
struct GiftCardTransactionEntry {
    QString id;
    QString giftCardId;
    QString tenantId;
    QString type; // such as "redeemed"
    qint64 amountCents = 0;
    qint64 balanceAfterCents = 0;
    std::optional<QString> saleId;
    std::optional<QString> note;
    QDateTime createdAt;

    bool operator==(const GiftCardTransactionEntry&) const = default;
};

} // namespace venquil
