#pragma once

// The report payload: the one structured form of every X, Z and location report, a JSON object with fixed
// keys in a fixed order. Its compact text (before "plainText" is added) is hashed with SHA-256.

#include "core/json/qt_json.h"
#include "core/use_cases/reporting/sales_dashboard_snapshot.h"

#include <QString>

namespace venquil {

class SalesReportPayloadMapper {
public:
    // The 34 figure keys of the snapshot, in order; `reportScope` is always "device".
    static Json build(const QString& generatedAt, const SalesDashboardSnapshot& snapshot);
};

Json correctiesEnGebeurtenissenPayloadJson(const CorrectiesEnGebeurtenissenSummary& summary);

// SHA-256 of the compact JSON text of the payload, 64 lower-case hexadecimal characters.
QString reportPayloadHash(const Json& payload);

} // namespace venquil
