/*
 * Describes the three cash drawer tables and creates their indexes. Each accessor builds its
 * description on first use and then hands out the same object, so callers can keep its address.
 * Movements point to a session by foreign key, while the status table stands alone. The indexes
 * are created separately and need the session and movement tables to exist first.
 */
#include "core/database/schema/cash_drawer_tables.h"

namespace venquil::schema {

using db::col;

const db::Table<CashDrawerState>& cashDrawerStatesTable() {
    using R = CashDrawerState;
    static const db::Table<R> table("cashDrawerStates", "cash_drawer_states", "CashDrawerState",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("openingBalanceCents", &R::openingBalanceCents),
                                        col("currentBalanceCents", &R::currentBalanceCents),
                                        col("status", &R::status),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"id"});
    return table;
}

// closedAt and the closing amounts are optional, so an open period can be stored before they are
// known. Only the opening balance has an SQL fallback, 0, the same value the struct starts with.
const db::Table<CashDrawerSession>& cashDrawerSessionsTable() {
    using R = CashDrawerSession;
    static const db::Table<R> table(
        "cashDrawerSessions", "cash_drawer_sessions", "CashDrawerSession",
        {
            col("id", &R::id),
            col("tenantId", &R::tenantId),
            col("locationId", &R::locationId),
            col("deviceId", &R::deviceId),
            col("openedAt", &R::openedAt),
            col("closedAt", &R::closedAt),
            col("openingBalanceCents", &R::openingBalanceCents, {.defaultSql = "0"}),
            col("closingCountedBalanceCents", &R::closingCountedBalanceCents),
            col("expectedClosingBalanceCents", &R::expectedClosingBalanceCents),
            col("carryOverOutCents", &R::carryOverOutCents),
            col("status", &R::status),
            col("createdAt", &R::createdAt),
        },
        {"id"});
    return table;
}

// The session row has to exist before its movements wherever foreign keys are enforced; saleId and
// paymentMethodId are plain columns that the schema does not check. Because deltaCents is signed,
// a plain sum works: an opening 10000 with +2500 and -800 gives 11700.
const db::Table<CashDrawerTransaction>& cashDrawerTransactionsTable() {
    using R = CashDrawerTransaction;
    static const db::Table<R> table(
        "cashDrawerTransactions", "cash_drawer_transactions", "CashDrawerTransaction",
        {
            col("id", &R::id),
            col("sessionId", &R::sessionId, {.references = "cash_drawer_sessions (id)"}),
            col("tenantId", &R::tenantId),
            col("locationId", &R::locationId),
            col("saleId", &R::saleId),
            col("paymentMethodId", &R::paymentMethodId),
            col("occurredAt", &R::occurredAt),
            col("transactionType", &R::transactionType),
            col("deltaCents", &R::deltaCents),
            col("idempotencyKey", &R::idempotencyKey),
            col("createdAt", &R::createdAt),
            col("note", &R::note),
        },
        {"id"});
    return table;
}

// The index names are repeated as constants in the header, so a rename has to change both places.
void ensureCashDrawerIndexes(sql::Connection& connection) {
    connection.execute("create index if not exists idx_cash_drawer_sessions_open on "
                       "cash_drawer_sessions(tenant_id, location_id, status)");
    // A second movement with the same key is refused, which makes a repeated booking detectable.
    // Movements without a key stay outside the index, so any number of them can coexist.
    connection.execute("create unique index if not exists idx_cash_drawer_tx_idempotency on "
                       "cash_drawer_transactions(idempotency_key) where idempotency_key is not null");
}

} // namespace venquil::schema
