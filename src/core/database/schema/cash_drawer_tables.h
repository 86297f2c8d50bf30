#pragma once

// The cash drawer ledger of the register: drawer periods (sessions), the signed money movements inside them,
// and the drawer status row that only the example data fills.

#include "core/database/table.h"

namespace venquil::schema {

struct CashDrawerState {
    QString id;
    QString tenantId;
    QString locationId;
    qint64 openingBalanceCents = 0;
    qint64 currentBalanceCents = 0;
    QString status;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const CashDrawerState&) const = default;
};
using CashDrawerStatesCompanion = db::Companion<CashDrawerState>;
const db::Table<CashDrawerState>& cashDrawerStatesTable();

// One drawer period: open until the Z report (or a merge into an older open period) closes it.
struct CashDrawerSession {
    QString id;
    QString tenantId;
    QString locationId;
    std::optional<QString> deviceId;
    QDateTime openedAt;
    std::optional<QDateTime> closedAt;
    qint64 openingBalanceCents = 0;
    std::optional<qint64> closingCountedBalanceCents;
    std::optional<qint64> expectedClosingBalanceCents;
    std::optional<qint64> carryOverOutCents;
    QString status;
    QDateTime createdAt;
    bool operator==(const CashDrawerSession&) const = default;
};
using CashDrawerSessionsCompanion = db::Companion<CashDrawerSession>;
const db::Table<CashDrawerSession>& cashDrawerSessionsTable();

// One movement: positive deltas put money into the drawer, negative ones take it out.
struct CashDrawerTransaction {
    QString id;
    QString sessionId;
    QString tenantId;
    QString locationId;
    std::optional<QString> saleId;
    std::optional<QString> paymentMethodId;
    QDateTime occurredAt;
    QString transactionType;
    qint64 deltaCents = 0;
    std::optional<QString> idempotencyKey;
    QDateTime createdAt;
    std::optional<QString> note;
    bool operator==(const CashDrawerTransaction&) const = default;
};
using CashDrawerTransactionsCompanion = db::Companion<CashDrawerTransaction>;
const db::Table<CashDrawerTransaction>& cashDrawerTransactionsTable();

inline constexpr const char* kCashDrawerSessionsOpenIndex = "idx_cash_drawer_sessions_open";
inline constexpr const char* kCashDrawerTxIdempotencyIndex = "idx_cash_drawer_tx_idempotency";

// The open-period lookup index and the unique index on movement keys (where a key is set).
void ensureCashDrawerIndexes(sql::Connection& connection);

} // namespace venquil::schema
