/*
 * Keeps drawer periods and their movements, and closes a period with an expected and a counted
 * amount. Each public operation creates the indexes, starts a transaction and finds the open
 * period through openSession, which also folds several open periods into one. Sales and manual
 * movements open a period when none exists. All movements go through book, which drops a repeated
 * idempotency key. The close reads the expected cash before it books the safe drop, then starts
 * the next period with the kept cash as a movement.
 */
#include "core/repositories/money/cash_drawer_ledger_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/cash_drawer_tables.h"
#include "core/database/sql/sql_error.h"
#include "core/database/store_indexes.h"
#include "core/diagnostics/pilot_diag.h"

namespace venquil {

using schema::CashDrawerSession;
using schema::CashDrawerTransaction;

namespace {

// This text is both written to new rows and searched for by openSession, so a changed value would
// leave the stored open periods unfound.
const QString& kOpen() {
    static const QString value = QStringLiteral("open");
    return value;
}
const QString& kClosed() {
    static const QString value = QStringLiteral("closed");
    return value;
}
// Shared by the booking of electronic tenders and the filter in sumDeltaForSession; if the two
// texts differed, card money would count as cash in the drawer.
const QString& kElectronicReceivedIn() {
    static const QString value = QStringLiteral("electronic_received_in");
    return value;
}

// "?, ?, ?" for n bound values.
std::string placeholders(qsizetype n) {
    std::string out;
    for (qsizetype i = 0; i < n; ++i)
        out += i == 0 ? "?" : ", ?";
    return out;
}

} // namespace

void CashDrawerLedgerRepository::ensureIndexes() {
    db::ensureIndexesOnce(_database.connection(), "CashDrawerLedgerRepository",
                          schema::ensureCashDrawerIndexes);
}

// The id itself comes first and is always present, so the IN lists built from the result are never
// empty. Duplicates from the callback are dropped.
QStringList CashDrawerLedgerRepository::equivalents(const QString& id) const {
    QStringList ids{id};
    // Without a callback the id stands alone; calling an empty std::function would throw
    // std::bad_function_call.
    if (_equivalentIds) {
        for (const auto& other : _equivalentIds(id))
            if (!ids.contains(other))
                ids.push_back(other);
    }
    return ids;
}

// Finds the open period of the tenant and location under any of their equivalent ids, and writes
// as well as reads: when several are open, the oldest absorbs the others. Callers therefore run it
// inside their transaction. Returns nullopt when nothing is open.
std::optional<CashDrawerSession> CashDrawerLedgerRepository::openSession(const QString& tenantId,
                                                                         const QString& locationId) {
    auto& db = _database.connection();
    const QStringList tenants = equivalents(tenantId);
    const QStringList locations = equivalents(locationId);
    const auto& sessions = schema::cashDrawerSessionsTable();

    // The id lists are a handful of equivalents, far below SQLite's variable limit.
    auto st = db.prepare("SELECT " + sessions.selectList() + " FROM " + sessions.quotedName() +
                         " WHERE tenant_id IN (" + placeholders(tenants.size()) + ") AND location_id IN (" +
                         placeholders(locations.size()) + ") AND status = ? ORDER BY opened_at ASC, id ASC");
    // SQLite numbers parameters from 1, and the binding order must follow the text: tenants,
    // locations, status. With two tenant ids and one location id, the tenants take 1 and 2, the
    // location 3 and the status 4.
    int index = 1;
    for (const auto& id : tenants)
        st.bind(index++, id);
    for (const auto& id : locations)
        st.bind(index++, id);
    st.bind(index, kOpen());
    // All rows are collected before any update, because the merge below changes the same table
    // this query walks.
    std::vector<CashDrawerSession> open;
    while (st.step())
        open.push_back(sessions.readRow(st));
    if (open.empty())
        return std::nullopt;

    // The query sorts by opening time and then id, so the oldest period is kept and a tie always
    // resolves the same way.
    CashDrawerSession kept = open.front();
    qint64 mergedOpening = 0;
    for (std::size_t i = 1; i < open.size(); ++i) {
        const auto& younger = open[i];
        // The movements move to the kept period before the younger one is closed, so their amounts
        // stay in the running balance.
        schema::cashDrawerTransactionsTable().update(
            db, schema::CashDrawerTransactionsCompanion().set(&CashDrawerTransaction::sessionId, kept.id),
            "session_id = ?", younger.id);
        sessions.update(db,
                        schema::CashDrawerSessionsCompanion()
                            .set(&CashDrawerSession::closedAt, std::optional<QDateTime>(_clock.nowUtc()))
                            .set(&CashDrawerSession::status, kClosed()),
                        "id = ?", younger.id);
        // Opening balances are not movements and have to be carried over separately. Periods
        // opened with 5000 and 2000 cents become one with 7000.
        mergedOpening += younger.openingBalanceCents;
    }
    if (mergedOpening != 0) {
        // The returned copy is changed along with the stored row, so the caller sees the merged
        // balance without reading again.
        kept.openingBalanceCents += mergedOpening;
        sessions.update(db,
                        schema::CashDrawerSessionsCompanion().set(&CashDrawerSession::openingBalanceCents,
                                                                  kept.openingBalanceCents),
                        "id = ?", kept.id);
    }
    return kept;
}

// The period starts with an opening balance of 0; a float or carried-over cash is booked as a
// movement instead, so it is not counted twice.
QString CashDrawerLedgerRepository::insertSession(const QString& tenantId, const QString& locationId,
                                                  const std::optional<QString>& deviceId,
                                                  const QDateTime& time) {
    CashDrawerSession row;
    row.id = _ids.newId();
    row.tenantId = tenantId;
    row.locationId = locationId;
    row.deviceId = deviceId;
    row.openedAt = time;
    row.openingBalanceCents = 0;
    row.status = kOpen();
    row.createdAt = time;
    schema::cashDrawerSessionsTable().insert(_database.connection(), row);
    return row.id;
}

QString CashDrawerLedgerRepository::ensureOpenSessionId(const QString& tenantId, const QString& locationId,
                                                        const std::optional<QString>& deviceId,
                                                        const QDateTime& time) {
    if (auto open = openSession(tenantId, locationId))
        return open->id;
    return insertSession(tenantId, locationId, deviceId, time);
}

// Counts movements of every type, so a period with only electronic receipts already counts as
// used.
qint64 CashDrawerLedgerRepository::transactionCount(const QString& sessionId) {
    return _database.connection()
        .queryScalar<qint64>("select count(*) as c from cash_drawer_transactions where session_id = ?",
                             sessionId)
        .value_or(0);
}

// The net cash of the movements, without the opening balance. SUM over no rows is NULL in SQL,
// which coalesce turns into 0.
qint64 CashDrawerLedgerRepository::sumDeltaForSession(const QString& sessionId) {
    return _database.connection()
        .queryScalar<qint64>("select coalesce(sum(delta_cents), 0) as net from cash_drawer_transactions "
                             "where session_id = ? and transaction_type != ?",
                             sessionId, kElectronicReceivedIn())
        .value_or(0);
}

// The first booking under a key wins: a repeat returns silently and leaves the stored amount and
// period untouched, even if its values differ. The lookup and the insert rely on the caller's
// transaction to stay together.
void CashDrawerLedgerRepository::book(const Booking& b) {
    auto& db = _database.connection();
    const auto existing = db.queryScalar<QString>(
        "select id from cash_drawer_transactions where idempotency_key = ? limit 1", b.key);
    if (existing)
        return;
    CashDrawerTransaction row;
    row.id = _ids.newId();
    row.sessionId = b.sessionId;
    row.tenantId = b.tenantId;
    row.locationId = b.locationId;
    row.saleId = b.saleId;
    row.paymentMethodId = b.paymentMethodId;
    row.occurredAt = b.time;
    row.transactionType = b.type;
    row.deltaCents = b.deltaCents;
    row.idempotencyKey = b.key;
    row.createdAt = b.time;
    row.note = b.note;
    schema::cashDrawerTransactionsTable().insert(db, row);
}

QString CashDrawerLedgerRepository::startCashDrawerSession(const QString& commandId, const QString& tenantId,
                                                           const QString& locationId,
                                                           const std::optional<QString>& deviceId,
                                                           const QDateTime& time, qint64 openingFloatCents) {
    // Checked before the indexes and the transaction, so a refused float touches nothing in the
    // database.
    if (openingFloatCents < 0)
        throw std::invalid_argument("openingFloatCents must not be negative");
    ensureIndexes();
    return _database.connection().transaction([&] {
        // A float of 0 books no movement, which leaves the period empty and still able to take a
        // float later.
        const auto bookFloat = [&](const QString& sessionId) {
            if (openingFloatCents > 0)
                book({sessionId, tenantId, locationId, time, QStringLiteral("opening_float"),
                      openingFloatCents, commandId + QStringLiteral(":opening_float"), std::nullopt,
                      std::nullopt, std::nullopt});
        };
        const auto open = openSession(tenantId, locationId);
        if (!open) {
            const QString id = insertSession(tenantId, locationId, deviceId, time);
            bookFloat(id);
            return id;
        }
        // An open period without movements or opening balance, such as the one left by a close
        // that kept no cash, takes the float instead of being refused.
        if (transactionCount(open->id) < 1 && open->openingBalanceCents == 0) {
            bookFloat(open->id);
            return open->id;
        }
        throw CashDrawerStateError("cash_drawer.session_already_active");
    });
}

void CashDrawerLedgerRepository::recordSaleCashMovements(
    const QString& keyPrefix, const QString& tenantId, const QString& locationId,
    const std::optional<QString>& deviceId, const QString& saleId, const QDateTime& time,
    qint64 cashReceivedCents, const QString& cashPaymentMethodId, qint64 changeCents,
    const QString& changePaymentMethodId, qint64 cashbackCents, const QString& cashbackPaymentMethodId,
    const std::vector<CashDrawerElectronicTender>& electronicTenders) {
    // Tenders of 0 do not count; a sale in which no money moved returns below without opening a
    // period.
    const bool anyElectronic = std::any_of(electronicTenders.begin(), electronicTenders.end(),
                                           [](const auto& tender) { return tender.amountCents != 0; });
    if (cashReceivedCents == 0 && changeCents <= 0 && cashbackCents <= 0 && !anyElectronic)
        return;
    ensureIndexes();
    _database.connection().transaction([&] {
        // Runs for a purely electronic sale too, since those receipts also belong to a period.
        const QString sessionId = ensureOpenSessionId(tenantId, locationId, deviceId, time);
        // Cash received and change are separate movements: 2000 cents received with 250 change
        // books +2000 and -250, a net 1750 in the drawer.
        const auto bookSale = [&](const QString& type, qint64 delta, const QString& methodId,
                                  const QString& key) {
            book({sessionId, tenantId, locationId, time, type, delta, key, saleId, methodId, std::nullopt});
        };
        // Cash paid back on a refund sale leaves the drawer with its sign.
        if (cashReceivedCents != 0)
            bookSale(QStringLiteral("sale_cash_in"), cashReceivedCents, cashPaymentMethodId,
                     keyPrefix + QStringLiteral(":sale_cash_in"));
        // Money refunded to a card leaves that method's electronic total with its sign, as cash paid
        // back leaves the drawer.
        for (const auto& tender : electronicTenders) {
            // The method id is part of the key, so tenders of different methods in one sale do not
            // block each other in book.
            if (tender.amountCents != 0)
                bookSale(kElectronicReceivedIn(), tender.amountCents, tender.paymentMethodId,
                         keyPrefix + QStringLiteral(":electronic_received_in:") + tender.paymentMethodId);
        }
        // Change and cashback arrive as positive amounts and are negated here; zero or negative
        // values are skipped.
        if (changeCents > 0)
            bookSale(QStringLiteral("change_cash_out"), -changeCents, changePaymentMethodId,
                     keyPrefix + QStringLiteral(":change_cash_out"));
        if (cashbackCents > 0)
            bookSale(QStringLiteral("cashback_cash_out"), -cashbackCents, cashbackPaymentMethodId,
                     keyPrefix + QStringLiteral(":cashback_cash_out"));
    });
}

// The caller gives the sign: negative takes cash out. The type is stored as given, and only the
// electronic type is left out of the cash balance. An amount of 0 returns before a period is
// opened.
void CashDrawerLedgerRepository::recordManualMovement(const QString& tenantId, const QString& locationId,
                                                      const std::optional<QString>& deviceId,
                                                      const QDateTime& time, const QString& transactionType,
                                                      qint64 deltaCents, const QString& idempotencyKey,
                                                      const std::optional<QString>& note,
                                                      const std::optional<QString>& paymentMethodId) {
    if (deltaCents == 0)
        return;
    ensureIndexes();
    _database.connection().transaction([&] {
        const QString sessionId = ensureOpenSessionId(tenantId, locationId, deviceId, time);
        book({sessionId, tenantId, locationId, time, transactionType, deltaCents, idempotencyKey,
              std::nullopt, paymentMethodId, note});
    });
}

CashDrawerZCloseLedgerSnapshot CashDrawerLedgerRepository::applyZReportCashClose(
    const QString& commandId, const QString& tenantId, const QString& locationId,
    const std::optional<QString>& deviceId, const QDateTime& time, qint64 countedCents, qint64 safeDropCents,
    qint64 retainedCents) {
    ensureIndexes();
    return _database.connection().transaction([&] {
        auto& db = _database.connection();
        const auto& sessions = schema::cashDrawerSessionsTable();
        const QString closedId = ensureOpenSessionId(tenantId, locationId, deviceId, time);
        // Read again by id because ensureOpenSessionId returns only the id; a merged opening
        // balance is already stored by then.
        const auto closed = sessions.selectOne(db, "WHERE id = ?", closedId);
        const qint64 opening = closed ? closed->openingBalanceCents : 0;
        // Must come before the safe drop is booked, since the drop is a negative movement in this
        // same period. With 10000 float, 5000 cash in and 500 change, 14500 is expected; a later
        // sum would miss the dropped amount.
        const qint64 expected = opening + sumDeltaForSession(closedId);

        if (safeDropCents > 0)
            book({closedId, tenantId, locationId, time, QStringLiteral("safe_drop"), -safeDropCents,
                  commandId + QStringLiteral(":safe_drop"), std::nullopt, std::nullopt, std::nullopt});
        // The old period is closed before the next is inserted, so a later openSession finds only
        // the new one and has nothing to merge.
        sessions.update(
            db,
            schema::CashDrawerSessionsCompanion()
                .set(&CashDrawerSession::closedAt, std::optional<QDateTime>(time))
                .set(&CashDrawerSession::closingCountedBalanceCents, std::optional<qint64>(countedCents))
                .set(&CashDrawerSession::expectedClosingBalanceCents, std::optional<qint64>(expected))
                .set(&CashDrawerSession::carryOverOutCents, std::optional<qint64>(retainedCents))
                .set(&CashDrawerSession::status, kClosed()),
            "id = ?", closedId);

        const QString nextId = insertSession(tenantId, locationId, deviceId, time);
        // The kept cash enters the next period as a movement, so it is part of that period's
        // expected cash while its opening balance stays 0.
        if (retainedCents > 0)
            book({nextId, tenantId, locationId, time, QStringLiteral("carry_over"), retainedCents,
                  commandId + QStringLiteral(":carry_over"), std::nullopt, std::nullopt, std::nullopt});

        CashDrawerZCloseLedgerSnapshot snapshot;
        snapshot.closedSessionId = closedId;
        snapshot.openedSessionId = nextId;
        snapshot.expectedClosingBalanceCents = expected;
        snapshot.countedBalanceCents = countedCents;
        // Negative when cash is short: 14400 counted against 14500 expected gives -100.
        snapshot.varianceCents = countedCents - expected;
        snapshot.safeDropCents = safeDropCents;
        snapshot.retainedForNextPeriodCents = retainedCents;
        return snapshot;
    });
}

} // namespace venquil
