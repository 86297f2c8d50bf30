#pragma once

// Records of the cash drawer ledger: the manual movements an operator books, and the close of a drawer period
// at a Z report.

#include "core/domain/enum_names.h"
#include "core/json/qt_json.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <string_view>

namespace venquil {

// paidIn: money put into the drawer; paidOut: money taken out (needs a note); safeDrop: money taken to the
// safe; electronicIn: an electronic receipt booked by hand. The value name is part of idempotency keys.
enum class CashDrawerManualMovementKind { paidIn, paidOut, safeDrop, electronicIn };
template <> struct EnumNames<CashDrawerManualMovementKind> {
    static constexpr std::string_view typeName = "CashDrawerManualMovementKind";
    static constexpr std::array<std::string_view, 4> names{"paidIn", "paidOut", "safeDrop", "electronicIn"};
};

struct CashDrawerZCloseLedgerSnapshot {
    QString closedSessionId;
    QString openedSessionId; // the session that starts after the close
    qint64 expectedClosingBalanceCents = 0;
    qint64 countedBalanceCents = 0;
    qint64 varianceCents = 0; // counted minus expected
    qint64 safeDropCents = 0; // counted cash taken to the safe
    qint64 retainedForNextPeriodCents = 0;

    // Exactly the seven fields under their own names, in declaration order.
    Json toReportPayloadJson() const;

    bool operator==(const CashDrawerZCloseLedgerSnapshot&) const = default;
};

} // namespace venquil
