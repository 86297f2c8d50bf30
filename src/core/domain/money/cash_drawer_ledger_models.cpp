/*
 * Writes the figures of a drawer close as a JSON object for a report; amounts stay whole cents,
 * and the variance is copied as stored, not recomputed from the counted and expected balances.
 */
#include "core/domain/money/cash_drawer_ledger_models.h"

namespace venquil {

Json CashDrawerZCloseLedgerSnapshot::toReportPayloadJson() const {
    Json json = Json::object();
    json["closedSessionId"] = closedSessionId;
    json["openedSessionId"] = openedSessionId;
    json["expectedClosingBalanceCents"] = expectedClosingBalanceCents;
    json["countedBalanceCents"] = countedBalanceCents;
    json["varianceCents"] = varianceCents;
    json["safeDropCents"] = safeDropCents;
    json["retainedForNextPeriodCents"] = retainedForNextPeriodCents;
    return json;
}

} // namespace venquil
