#pragma once

// Returns on receipt across the registers of a location, on the main register. Its register database holds,
// in the sync outbox, the "sale.finalized" event of every sale of the location (its own and those its extra
// registers delivered). Over those events it finds receipts by number with what is already returned of
// them, and checks and holds the quantities of a planned return so that two registers cannot return the
// same article twice. Claims are held in memory for 600 seconds and forgotten when the instance goes.

#include "core/runtime/clock.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace venquil {

class AppDatabase;
using Json = nlohmann::ordered_json;

// Line key of a sold receipt → quantity, in the order given.
using RetourRegels = std::vector<std::pair<QString, double>>;

// Quantities of a planned return held for a while on the main register.
struct RetourClaim {
    QString retourSaleId; // the return sale the claiming register will book
    QString originSaleId; // the sold sale
    RetourRegels regels;  // line key of the sold receipt → claimed quantity (> 0)
    QDateTime geldigTot;

    bool operator==(const RetourClaim&) const = default;
};

// The answer to a claim: accepted without `melding`, refused with it.
struct RetourClaimUitkomst {
    std::optional<QString> melding;
    // Accepted although the main register does not know the sold sale. Never set by this register's own
    // claims (it refuses them); kept for the wire form.
    bool bonOnbekend = false;

    bool ok() const { return !melding.has_value(); }

    // {"ok": bool, "melding"?: text, "bonOnbekend"?: true}
    Json toJson() const;
    // Accepted only when "ok" is exactly true; a refusal without a usable "melding" reads
    // "Retour niet toegestaan.".
    static RetourClaimUitkomst fromJson(const Json& json);

    bool operator==(const RetourClaimUitkomst&) const = default;
};

// Line key of the sold receipt `verkoop` → quantity returned by the finished returns `retouren` (their
// "sale.finalized" payloads) and held by the open `claims`. A return without origin line keys is spread
// over the sold lines of the same product (or name) in receipt order. The return or claim
// `behalveRetourSaleId` is left out.
std::map<QString, double> retourAlTerug(const std::vector<RetourClaim>& claims, const Json& verkoop,
                                        const std::vector<Json>& retouren,
                                        const std::optional<QString>& behalveRetourSaleId);

// The Dutch refusal when a requested quantity is above what was sold minus `alTerug`, or when a requested
// line key is not on the receipt; none when every line fits.
std::optional<QString> retourBovenVerkochtNetwerk(const std::map<QString, double>& alTerug,
                                                  const RetourRegels& gevraagd, const Json& verkoop);

// Synchronous; call inside a register-database job. Safe to share between jobs: the claims are guarded.
class RetourOpHoofdkassa {
public:
    static constexpr qint64 kClaimSeconds = 600;
    static constexpr qint64 kBonnenBewaardSeconds = 180 * 24 * 3600;

    explicit RetourOpHoofdkassa(AppDatabase& database, const Clock& clock = SystemClock::instance());

    // The sale receipts of every register with this receipt number: of the location-wide series without
    // `kassanummer`, of that register's own series with it. Each is the stored receipt plus "bronDeviceId"
    // and "alTerug"; newest first.
    std::vector<Json> zoek(qint64 nummer, std::optional<qint64> kassanummer);
    // The same, read from `source` (a read-only connection of the same file, on its own thread): only the
    // claims held are read under the lock, so a search never holds up a claim or the register's worker.
    std::vector<Json> zoekIn(AppDatabase& source, qint64 nummer, std::optional<qint64> kassanummer);

    // Checks {"originSaleId", "retourSaleId", "regels": {line key: quantity}} against what was sold and
    // returned before, and holds the quantities under the retour sale id (replacing an earlier claim with
    // that id). A sale this register does not hold, a line key not on its receipt, a quantity above what
    // is left and a request without both ids or a "regels" object are refused with a Dutch `melding` and
    // hold nothing. Database errors reach the caller; nothing is held then.
    RetourClaimUitkomst claim(const Json& request);

    // Drops the claim of this return sale, if any.
    void vrijgeven(const QString& retourSaleId);

private:
    // (device id, payload) of the "sale.finalized" events of the last 180 days whose JSON text matches the
    // LIKE pattern; rows that do not decode are skipped.
    std::vector<std::pair<QString, Json>> meldingen(AppDatabase& source, const QString& pattern) const;
    std::vector<Json> retourenVan(AppDatabase& source, const QString& saleId) const;
    std::optional<Json> verkoop(const QString& saleId);
    std::vector<RetourClaim> claimsVoor(const QString& originSaleId) const;
    // Under the lock: the claims of a sale that have not run out.
    std::vector<RetourClaim> geldigeClaimsVoor(const QString& originSaleId);
    void ruimOp();

    AppDatabase& _database;
    const Clock& _clock;
    mutable std::mutex _mutex;
    std::map<QString, RetourClaim> _claims; // by retour sale id
};

} // namespace venquil
