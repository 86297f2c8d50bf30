#pragma once

// Reads the register database and computes the figures of one period of one register: turnover, VAT per
// rate, revenue groups, sold articles, payments, drawers, invoice receipts, channels and the corrections
// and events of the period. Reads with set queries only (joins and JSON id lists), never per sale.

#include "core/use_cases/reporting/sales_dashboard_snapshot.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

class AppDatabase;

struct SalesDashboardLoadInput {
    std::optional<QString> boekLocationId;
    std::optional<QString> boekTenantId;
    SalesReportPeriodBounds bounds;
    bool cashDrawerManagementEnabled = false;
    QString deviceId;
    QString locationId;
    QString tenantId;
    int dagStartUur = 0;
};

// The channel of a sale: "webshop", "kiosk" or "pos".
QString verkoopKanaalVan(const std::optional<QString>& createdByUserId,
                         const std::optional<QString>& salesChannelSnapshot);

// The label of a VAT rate: "21%, incl.", "5.5%, excl.", "-, incl.".
QString salesReportPercentLabel(qint64 basisPoints, bool pricesIncludeVat);

// Synchronous; call inside a database job. Writes nothing; database errors reach the caller.
class SalesDashboardQuery {
public:
    explicit SalesDashboardQuery(AppDatabase& database) : _database(database) {}

    SalesDashboardSnapshot load(const SalesDashboardLoadInput& input) const;

    CorrectiesEnGebeurtenissenSummary _loadCorrectiesEnGebeurtenissen(const SalesReportPeriodBounds& bounds,
                                                                      bool hasCountedSales,
                                                                      const QStringList& locationIds,
                                                                      const QStringList& tenantIds) const;
    QSet<QString> _teruggehaaldeRetourIds(const QStringList& saleIds) const;

private:
    AppDatabase& _database;
};

} // namespace venquil
