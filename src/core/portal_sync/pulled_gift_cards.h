#pragma once

// Gift cards between this register and the portal: the card object both directions use, the marking of
// an accepted push and the storing of a pulled list. Synchronous; call inside a database job.

#include "core/domain/sales/gift_card_entry.h"
#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The card on the wire: "id", "tenantId", "locationId", "code", "initialValueCents",
// "remainingValueCents", "currencyCode", "status", "expiresAt", "issuedBySaleId", "issuedByProductId",
// "redemptionScope", "linkedProductId", "version", "createdAt", "updatedAt", in this order; times in UTC.
Json giftCardCloudJson(const GiftCardEntry& card);

// The local card of a pulled object, with the register's tenant, the given version and source "cloud":
// none when "id" or "code" is no text. Missing numbers give 0, a missing currency "EUR", a missing status
// "active"; missing or unreadable creation and update times give `now`. A value of the wrong JSON type
// raises CloudRowValueError.
std::optional<GiftCardEntry> giftCardFromCloudRow(const Json& row, const QString& tenantId, qint64 version,
                                                  const QDateTime& now);

// Marks the sent cards "synced" that are still stored as sent (version and source "local"); returns how
// many were marked.
int markPushedGiftCards(AppDatabase& database, const std::vector<GiftCardEntry>& sent);

struct PulledGiftCardsOutcome {
    int inserted = 0;
    int updated = 0;
    // One line per row that was left out because it could not be stored: "id=<id>: <reason>".
    QStringList skipped;
};

// Stores the pulled list in one transaction. A row is passed over when it is no object with a text "id",
// when the stored card waits for its own push (source "local"), or when the stored version is equal or
// higher; a row that cannot be stored (no code, a code another card uses, a wrong type) is skipped and
// named in the outcome, and the rest of the list is still stored.
PulledGiftCardsOutcome storePulledGiftCards(AppDatabase& database, const Json& giftCards,
                                            const QString& tenantId, const QDateTime& now);

} // namespace venquil
