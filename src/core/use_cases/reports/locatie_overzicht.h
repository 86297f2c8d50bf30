#pragma once

// The location overview: one set of figures for a period over every register of a location (sales totals,
// one row per register, payment methods and VAT rates), built from the registers' "sale.finalized" events,
// and the record a register's screens read it into, with the registers that may be missing from it.

#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace venquil {

// A register the main register knows.
struct LokaalBekendApparaat {
    QString deviceId;
    std::optional<QString> label;
    std::optional<QString> platform;
    QDateTime lastSeenAt;
    bool reachable = false;

    bool operator==(const LokaalBekendApparaat&) const = default;
};

// One sale message as read from the outbox; `payload` is the "sale.finalized" event's object.
struct LokaleVerkoopmelding {
    QString deviceId;
    QString idempotencyKey;
    QDateTime occurredAt;
    Json payload;
};

// One message per sale id: oldest first, except that a register's own event wins over a copy rebuilt from
// its receipt (filed under the bare sale id). Kept messages with a sale id come in the order their sale ids
// were first met, then the messages without a sale id, oldest first.
std::vector<LokaleVerkoopmelding> ontdubbelVerkoopmeldingen(std::vector<LokaleVerkoopmelding> messages);

// Pure. The overview object ("from", "to", "totals", "devices", "paymentMethods", "taxes", "generatedAt",
// "source": "hoofdkassa") of the messages with from <= occurredAt < to. Deposits and gift cards sold are kept
// out of gross and net turnover. The known registers come first in the rows, then registers that sold but
// are not known.
Json bouwLocatieOverzichtUitMeldingen(const std::vector<LokaalBekendApparaat>& bekend, const QDateTime& from,
                                      const std::map<QString, QDateTime>& laatsteEventPerApparaat,
                                      const std::vector<LokaleVerkoopmelding>& messages, const QDateTime& now,
                                      const QDateTime& to);

// A location overview of the wrong shape.
class LocatieOverzichtVormFout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One register row of an overview, times in local time.
struct KassaBijdrage {
    QString deviceId;
    // The row's label; when blank the platform (or "Kassa") + " · " + the first eight characters of the id.
    QString label;
    qint64 transactionCount = 0;
    qint64 grossCents = 0;
    std::optional<QDateTime> lastSaleInPeriodAt;
    std::optional<QDateTime> lastSaleEverAt;
    std::optional<QDateTime> lastSeenAt;
    bool reachable = false;
    bool isDitApparaat = false;
    // Revenue may be missing: never for this device; for another register with sales when it is not
    // reachable; for another register without sales always.
    bool omzetKanOntbreken() const { return !isDitApparaat && (transactionCount == 0 || !reachable); }

    bool operator==(const KassaBijdrage&) const = default;
};

struct LocatieBetaalwijze {
    qint64 bedragCents = 0;
    QString naam;
    bool operator==(const LocatieBetaalwijze&) const = default;
};

struct LocatieBtwTarief {
    qint64 btwCents = 0;
    qint64 grondslagCents = 0;
    QString naam;
    bool operator==(const LocatieBtwTarief&) const = default;
};

// The overview as a register holds it (from the main register or the portal; both give the same shape).
struct LocatieOverzicht {
    qint64 transactionCount = 0;
    qint64 grossCents = 0;
    qint64 netCents = 0;
    qint64 taxCents = 0;
    qint64 tipCents = 0;
    qint64 roundingCents = 0;
    qint64 changeCents = 0;
    qint64 statiegeldCents = 0;
    qint64 giftCardsIssuedCents = 0;
    std::vector<KassaBijdrage> devices;
    std::vector<LocatieBetaalwijze> paymentMethods;
    std::vector<LocatieBtwTarief> taxes;
    QDateTime generatedAt; // local time; invalid when the object gave none
    bool vanHoofdkassa = false;
    bool periodeIsVandaag = false;

    // Absent or null values count as 0, none or empty; a blank label is the platform (or "Kassa"), " · "
    // and the first eight characters of the id; a VAT rate without name reads "21%" or "5.50%"; without a
    // readable "generatedAt" it is `now` (invalid: the current local time). A response of the wrong shape
    // (a non-object where an object belongs, an array key without array, a number or text field of another
    // kind) throws LocatieOverzichtVormFout instead of reading as zeros.
    static LocatieOverzicht fromJson(const Json& json, const QString& ownDeviceId, bool periodeIsVandaag,
                                     const QDateTime& now = {});

    // Other registers that are unreachable, or that sold nothing while the period is today.
    std::vector<KassaBijdrage> stilleKassas() const;
    // Other registers without sales while the period is today.
    std::vector<KassaBijdrage> zwijgendeKassas() const;
    // Other registers that sold in the period, were seen once and are not reachable now.
    std::vector<KassaBijdrage> onbereikbareKassas() const;
    // Whether registers may be missing from the figures.
    bool mogelijkOnvolledig() const;
};

} // namespace venquil
