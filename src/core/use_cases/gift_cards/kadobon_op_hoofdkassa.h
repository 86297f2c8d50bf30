#pragma once

// The main register's side of gift cards for the other registers of its location: looking a code up,
// redeeming an amount exactly once per redemption key, and taking over a card that another register issued
// (its outbox event "gift_card.issued.satellite"). The map form of a card that crosses the network lives
// here too.

#include "core/domain/sales/gift_card_entry.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <nlohmann/json_fwd.hpp>

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace venquil {

class AppDatabase;

using Json = nlohmann::ordered_json;

// Synchronous; call inside a register-database job.
class KadobonOpHoofdkassa {
public:
    KadobonOpHoofdkassa(AppDatabase& database, std::function<QString()> tenantId,
                        std::function<QString()> locationId, const Clock& clock = SystemClock::instance(),
                        IdSource& ids = UuidIdSource::instance());

    // {"valid": bool, "errorCode"?: text, "card"?: card map}.
    Json zoekOp(const QString& code);

    // {"deductedCents", "balanceAfterCents"} or {"errorCode"}. A key seen before gets its first answer and
    // changes nothing; the key check, the deduction and the key row commit together. A card the check lets
    // pass but the redemption refuses answers the refusal's code with nothing stored.
    Json wisselIn(const QString& code, qint64 requestedCents, const QString& saleId, const QString& sleutel);

    // Inside the caller's transaction. Stores the card with its "issued" movement unless a card with its id
    // exists; false when the payload gives no card.
    bool neemUitgifteOver(const Json& payload, const QString& locationId, const QString& tenantId);

    // The table of redemption keys, made on first use.
    static constexpr const char* kCreateInwisselingenSql =
        "CREATE TABLE IF NOT EXISTS hub_kadobon_inwisselingen (sleutel TEXT NOT NULL PRIMARY KEY, "
        "afgeschreven INTEGER NOT NULL, saldo_na INTEGER NOT NULL, ontvangen_op INTEGER NOT NULL)";

private:
    void maakTabel();

    AppDatabase& _database;
    std::function<QString()> _tenantId;
    std::function<QString()> _locationId;
    const Clock& _clock;
    IdSource& _ids;
};

// Every key written, an absent value as null; times as ISO 8601 in UTC.
Json kadobonNaarMap(const GiftCardEntry& card);

// The card a peer sent, for this register's own location and tenant, marked "local" with version 1; none when
// id, code or the amounts are unusable. A missing or unreadable "createdAt" becomes `now`.
std::optional<GiftCardEntry> kadobonUitMap(const Json& map, const QString& locationId,
                                           const QString& tenantId, const QDateTime& now);

// True exactly for "gift_card.issued.satellite".
bool isKadobonVoorHoofdkassa(const QString& eventType);

} // namespace venquil
