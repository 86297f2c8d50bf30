/*
 * Builds the snapshot from four queries that run in a fixed order. The open sessions are read
 * first, because their ids become the list that the three later queries filter on, and their
 * opening balances go into the expected cash. Tenant and location are each matched against a set
 * of ids, so rows booked under an equivalent id count too. Amounts are summed in SQL in whole
 * cents.
 */
#include "core/use_cases/cash_drawer/cash_drawer_management_query.h"

#include "core/database/app_database.h"
#include "core/database/schema/cash_drawer_tables.h"
#include "core/database/sql/json_id_list.h"
#include "core/domain/sales/foundation_enums.h"
#include "core/json/qt_json.h"

namespace venquil {

namespace {

const QString& kCashDrawerManagementOpen() {
    static const QString value = QStringLiteral("open");
    return value;
}
const QString& kCashDrawerManagementElectronicReceivedIn() {
    static const QString value = QStringLiteral("electronic_received_in");
    return value;
}

using sql::jsonIdList;
// Goes straight after a column name and takes one bound value, the text from jsonIdList, so the
// SQL stays the same for one id or many.
const char* const kInIds = sql::kInJsonIds;

} // namespace

// The id itself comes first, followed by the equivalents not yet in the list: "a" with equivalents
// "a" and "b" gives "a", "b". Without a translation function the set is just the id.
QStringList CashDrawerManagementQuery::idSet(const QString& id) const {
    QStringList ids{id};
    if (_equivalentIds) {
        for (const QString& other : _equivalentIds(id))
            if (!ids.contains(other))
                ids.push_back(other);
    }
    return ids;
}

CashDrawerManagementSnapshot CashDrawerManagementQuery::load(const QString& locationId,
                                                             const QString& tenantId) const {
    auto& db = _database.connection();
    const auto& sessions = schema::cashDrawerSessionsTable();

    std::vector<schema::CashDrawerSession> open;
    {
        // Oldest first, with the id breaking ties, so that open.front() below is the same session
        // on every load.
        auto st = db.prepare("SELECT " + sessions.selectList() + " FROM " + sessions.quotedName() +
                             " WHERE tenant_id" + kInIds + " AND location_id" + kInIds +
                             " AND status = ? ORDER BY opened_at ASC, id ASC");
        st.bindAll(jsonIdList(idSet(tenantId)), jsonIdList(idSet(locationId)), kCashDrawerManagementOpen());
        while (st.step())
            open.push_back(sessions.readRow(st));
    }
    // Leaving here also means the queries below never run with an empty session list.
    if (open.empty())
        return {};

    QStringList sessionIds;
    qint64 openingBalances = 0;
    for (const auto& session : open) {
        sessionIds.push_back(session.id);
        openingBalances += session.openingBalanceCents;
    }
    const QString sessionList = jsonIdList(sessionIds);

    CashDrawerManagementSnapshot snapshot;
    snapshot.hasOpenSession = true;
    // With several open sessions the id and opening time are those of the oldest, while the
    // amounts and movements cover them all.
    snapshot.sessionId = open.front().id;
    snapshot.openedAt = open.front().openedAt;

    // Electronic receipts add nothing to the cash in the drawer, so they stay out. With an opening
    // balance of 10000, movements of +2500 and -500 and an electronic receipt of 3000, physical is
    // 2000 and the expected balance 12000. No movements gives 0.
    const qint64 physical =
        db.queryScalar<qint64>(std::string("SELECT coalesce(sum(delta_cents), 0) AS net FROM "
                                           "cash_drawer_transactions WHERE session_id") +
                                   kInIds + " AND transaction_type != ?",
                               sessionList, kCashDrawerManagementElectronicReceivedIn())
            .value_or(0);
    snapshot.expectedBalanceCents = physical + openingBalances;

    {
        // Same-second movements keep the order in which they were written.
        auto st = db.prepare(std::string("SELECT id, occurred_at, transaction_type, delta_cents, note FROM "
                                         "cash_drawer_transactions WHERE session_id") +
                             kInIds + " ORDER BY occurred_at DESC, rowid DESC LIMIT ?");
        // The limit applies to all open sessions together, not to each one.
        st.bindAll(sessionList, kRecentMovementLimit);
        while (st.step()) {
            snapshot.movements.push_back({st.read<QString>(0), st.read<QDateTime>(1), st.read<QString>(2),
                                          st.read<qint64>(3), st.read<std::optional<QString>>(4)});
        }
    }

    {
        // A method that books into another method's drawer counts under that owner.
        auto st = db.prepare(
            std::string("SELECT coalesce(pm.receipt_drawer_payment_method_id, t.payment_method_id) AS pid, "
                        "coalesce(sum(t.delta_cents), 0) AS bal, "
                        "max(coalesce(nullif(owner.drawer_label, ''), owner.name)) AS label, "
                        "max(owner.behavior) AS behavior "
                        "FROM cash_drawer_transactions t "
                        "LEFT JOIN payment_methods pm ON pm.id = t.payment_method_id "
                        "LEFT JOIN payment_methods owner "
                        "ON owner.id = coalesce(pm.receipt_drawer_payment_method_id, t.payment_method_id) "
                        "WHERE t.session_id") +
            kInIds +
            " AND t.payment_method_id IS NOT NULL "
            "GROUP BY coalesce(pm.receipt_drawer_payment_method_id, t.payment_method_id) "
            "ORDER BY max(owner.name), pid");
        // These sums include every transaction type and no opening balance, so they need not add
        // up to expectedBalanceCents.
        st.bindAll(sessionList);
        while (st.step()) {
            const QString pid = st.read<QString>(0);
            const auto label = st.read<std::optional<QString>>(2);
            const auto behavior = st.read<std::optional<QString>>(3);
            // Both joins are outer joins, so a payment method without a stored row still gets a
            // balance: its label falls back to the id, and the missing behavior counts as
            // physical.
            snapshot.balances.push_back({label && !label->isEmpty() ? *label : pid, st.read<qint64>(1),
                                         !behavior || isPhysicalDrawerBehavior(*behavior)});
        }
    }
    return snapshot;
}

} // namespace venquil
