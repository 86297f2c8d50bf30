#pragma once

// What the cash management page shows of the drawer ledger.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace venquil {

struct CashDrawerMovementRowView {
    QString id;
    QDateTime occurredAt;
    QString transactionType; // a ledger transaction type
    qint64 deltaCents = 0;   // signed
    std::optional<QString> note;

    bool operator==(const CashDrawerMovementRowView&) const = default;
};

struct CashDrawerBalanceView {
    QString label; // drawer label or name of the owning payment method, else its id
    qint64 balanceCents = 0;
    bool isPhysical = true; // the owning method's behaviour is cash, or unknown

    bool operator==(const CashDrawerBalanceView&) const = default;
};

// Default-constructed: no open session, expected balance 0, no movements, no balances.
struct CashDrawerManagementSnapshot {
    bool hasOpenSession = false;
    std::optional<QString> sessionId;
    std::optional<QDateTime> openedAt;
    qint64 expectedBalanceCents = 0;
    std::vector<CashDrawerMovementRowView> movements;
    std::vector<CashDrawerBalanceView> balances;

    bool operator==(const CashDrawerManagementSnapshot&) const = default;
};

} // namespace venquil
