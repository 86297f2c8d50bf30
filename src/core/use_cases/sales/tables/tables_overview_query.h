#pragma once

// The rows of the tables sheet and floor plan: every active table of the location with its state, the bills
// open on it, their total, what was paid and when it last changed, from the local stores only (claims and
// snapshots of other registers are combined by the sales session). Synchronous; call inside a database job.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

struct TableOverviewDto {
    QString tableId;
    QString name;
    std::optional<qint64> capacity;
    QString status; // the open state's status, "free" without one
    qint64 totalCents = 0;
    std::optional<qint64> planX;
    std::optional<qint64> planY;
    std::optional<qint64> planWidth;
    std::optional<qint64> planHeight;
    qint64 planRotation = 0;
    QString planShape;
    qint64 paidCents = 0;
    QStringList orderIds;
    std::optional<QString> sectionId;
    std::optional<QDateTime> openedAt;
    std::optional<QDateTime> lastActivityAt;
    std::optional<QDateTime> billPrintedAt;

    bool operator==(const TableOverviewDto&) const = default;
};

class TablesOverviewQuery {
public:
    explicit TablesOverviewQuery(AppDatabase& database) : _database(database) {}

    // One row per active table, by sort order then name (at most 200 tables). Totals and activity are taken
    // over every live line of every active order; paid amounts over the completed payment attempts. Store
    // errors reach the caller.
    std::vector<TableOverviewDto> list(const QString& locationId, const QString& tenantId);

private:
    AppDatabase& _database;
};

} // namespace venquil
