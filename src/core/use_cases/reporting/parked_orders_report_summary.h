#pragma once

// Parked orders and open tables of a location: not turnover, but a manager closing the day has to know
// them. Counts every such order and every line (no caps), including the tables other registers hold.

#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;
class OrderTotalsCalculator;

struct ParkedOrdersReportSummary {
    qint64 geparkeerdAantal = 0;
    qint64 geparkeerdSaldoInclCents = 0;
    qint64 openTafelsAantal = 0;
    qint64 openTafelsSaldoInclCents = 0;
    std::optional<QDateTime> oudsteGeopendOp;

    // Whole days from the oldest opening to `now`, never below 0; absent without open tables.
    std::optional<qint64> oudsteTafelDagen(const QDateTime& now) const;
    // The report section "geparkeerdeBonnen".
    Json toPayloadJson(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
};

// One table-order snapshot of another register, as far as the report reads it.
struct RemoteTafel {
    qint64 totalCents = 0;
    std::optional<QDateTime> orderCreatedAt;
};
// Nothing for a payload that is no JSON object, has a status other than "open"/"parked" or no positive
// "totalCents".
std::optional<RemoteTafel> _leesRemoteTafel(const QString& payloadJson);

// Synchronous; call inside a database job.
class ParkedOrdersReportSummaryQuery {
public:
    ParkedOrdersReportSummaryQuery(AppDatabase& database, const OrderTotalsCalculator& calculator)
        : _database(database), _calculator(calculator) {}

    ParkedOrdersReportSummary load(const QString& locationId, const QString& tenantId) const;

private:
    AppDatabase& _database;
    const OrderTotalsCalculator& _calculator;
};

} // namespace venquil
