/*
 * Decides whether a gift card can still be spent and builds its successor record after a change,
 * leaving the original untouched.
 */
#include "core/domain/sales/gift_card_entry.h"

namespace venquil {

bool GiftCardEntry::isActive(const QDateTime& now) const {
    if (status != QLatin1String("active") || remainingValueCents < 1)
        return false;
    // An expiry exactly at `now` already counts as expired.
    return !expiresAt || *expiresAt > now;
}

GiftCardEntry GiftCardEntry::copyWith(qint64 newRemainingValueCents, const QString& newStatus,
                                      const QDateTime& newUpdatedAt, qint64 newVersion) const {
    GiftCardEntry copy = *this;
    // Balance and status are taken as given; neither is derived from the other.
    copy.remainingValueCents = newRemainingValueCents;
    copy.status = newStatus;
    copy.updatedAt = newUpdatedAt;
    copy.version = newVersion;
    copy.source = QStringLiteral("local");
    return copy;
}

} // namespace venquil
