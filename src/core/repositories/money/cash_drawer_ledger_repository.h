#pragma once

// The cash drawer ledger: drawer periods and the money movements booked in them, each movement once per
// idempotency key. The running balance is never stored: it is the period's opening balance plus its
// movements, electronic receipts excluded.

#include "core/domain/money/cash_drawer_ledger_models.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <algorithm>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace venquil {

class AppDatabase;

namespace schema {
struct CashDrawerSession;
}

// An electronic amount received for a sale under one payment method (negative: refunded to it).
struct CashDrawerElectronicTender {
    QString paymentMethodId;
    qint64 amountCents = 0;
    bool operator==(const CashDrawerElectronicTender&) const = default;
};

// A refused step of the drawer's lifecycle; what() is the code, e.g. "cash_drawer.session_already_active".
class CashDrawerStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The ids that mean the same business as `id` on a register joined to a main register (the id itself
// included). Applied to tenant ids and location ids alike.
using EquivalentIds = std::function<QStringList(const QString& id)>;

// Synchronous; call inside a database job. Every operation runs in one transaction (a savepoint inside the
// caller's), so a period's lookup, merge and bookings are never half written.
class CashDrawerLedgerRepository {
public:
    explicit CashDrawerLedgerRepository(AppDatabase& database, EquivalentIds equivalentIds = {},
                                        const Clock& clock = SystemClock::instance(),
                                        IdSource& ids = UuidIdSource::instance())
        : _database(database), _equivalentIds(std::move(equivalentIds)), _clock(clock), _ids(ids) {}

    // The id of the open period. A negative float is std::invalid_argument; an open period that already has
    // movements or an opening balance is CashDrawerStateError "cash_drawer.session_already_active".
    QString startCashDrawerSession(const QString& commandId, const QString& tenantId,
                                   const QString& locationId, const std::optional<QString>& deviceId,
                                   const QDateTime& time, qint64 openingFloatCents);

    void recordSaleCashMovements(const QString& keyPrefix, const QString& tenantId, const QString& locationId,
                                 const std::optional<QString>& deviceId, const QString& saleId,
                                 const QDateTime& time, qint64 cashReceivedCents,
                                 const QString& cashPaymentMethodId, qint64 changeCents,
                                 const QString& changePaymentMethodId, qint64 cashbackCents,
                                 const QString& cashbackPaymentMethodId,
                                 const std::vector<CashDrawerElectronicTender>& electronicTenders);

    void recordManualMovement(const QString& tenantId, const QString& locationId,
                              const std::optional<QString>& deviceId, const QDateTime& time,
                              const QString& transactionType, qint64 deltaCents,
                              const QString& idempotencyKey, const std::optional<QString>& note,
                              const std::optional<QString>& paymentMethodId = std::nullopt);

    // Closes the open period (opening an empty one first when there is none) with the expected cash taken
    // before the safe drop, and opens the next period with the kept amount carried over.
    CashDrawerZCloseLedgerSnapshot applyZReportCashClose(const QString& commandId, const QString& tenantId,
                                                         const QString& locationId,
                                                         const std::optional<QString>& deviceId,
                                                         const QDateTime& time, qint64 countedCents,
                                                         qint64 safeDropCents, qint64 retainedCents);

private:
    struct Booking {
        QString sessionId;
        QString tenantId;
        QString locationId;
        QDateTime time;
        QString type;
        qint64 deltaCents = 0;
        QString key;
        std::optional<QString> saleId;
        std::optional<QString> paymentMethodId;
        std::optional<QString> note;
    };

    void ensureIndexes();
    std::optional<schema::CashDrawerSession> openSession(const QString& tenantId, const QString& locationId);
    QString insertSession(const QString& tenantId, const QString& locationId,
                          const std::optional<QString>& deviceId, const QDateTime& time);
    QString ensureOpenSessionId(const QString& tenantId, const QString& locationId,
                                const std::optional<QString>& deviceId, const QDateTime& time);
    qint64 transactionCount(const QString& sessionId);
    qint64 sumDeltaForSession(const QString& sessionId);
    void book(const Booking& booking);
    QStringList equivalents(const QString& id) const;

    AppDatabase& _database;
    EquivalentIds _equivalentIds;
    const Clock& _clock;
    IdSource& _ids;
};

} // namespace venquil
