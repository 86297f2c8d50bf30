/*
 * Counts what is still unpaid at a location, split into open tables and other parked orders, and
 * turns it into a report section. load() adds up the register's own orders first, then table
 * snapshots received from elsewhere whose order is not in the local table, so no table counts
 * twice. The oldest opening time is tracked for tables only. toPayloadJson() writes the totals and
 * marks both groups as not being revenue.
 */
#include "core/use_cases/reporting/parked_orders_report_summary.h"

#include "core/database/app_database.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"

#include <QSet>

namespace venquil {

// Whole days, rounded down: 100000 seconds give 1 and 86399 give 0. An opening time later than
// `now` also gives 0, and without an open table there is no value.
std::optional<qint64> ParkedOrdersReportSummary::oudsteTafelDagen(const QDateTime& now) const {
    if (!oudsteGeopendOp)
        return std::nullopt;
    const qint64 seconds = oudsteGeopendOp->secsTo(now);
    return seconds <= 0 ? 0 : seconds / 86400;
}

Json ParkedOrdersReportSummary::toPayloadJson(const QDateTime& now) const {
    Json open = Json::object();
    open["aantal"] = openTafelsAantal;
    open["saldoInclCents"] = openTafelsSaldoInclCents;
    open["oudsteGeopendOp"] = jsonOrNull(oudsteGeopendOp);
    open["oudsteDagen"] = jsonOrNull(oudsteTafelDagen(now));
    open["teltMeeAlsOmzet"] = false;
    Json section = Json::object();
    section["aantal"] = geparkeerdAantal;
    section["saldoInclCents"] = geparkeerdSaldoInclCents;
    section["teltMeeAlsOmzet"] = false;
    section["openTafels"] = std::move(open);
    return section;
}

// Accepts a snapshot only if it is a JSON object with a total above zero. A missing or non-text
// status passes; a text status must be "open" or "parked", so "paid" is dropped.
std::optional<RemoteTafel> _leesRemoteTafel(const QString& payloadJson) {
    // With exceptions switched off, malformed JSON comes back as a discarded value, so one bad row
    // is skipped and does not stop the report.
    const Json payload = Json::parse(payloadJson.toStdString(), nullptr, false);
    if (payload.is_discarded() || !payload.is_object())
        return std::nullopt;
    const auto status = payload.find("status");
    if (status != payload.end() && status->is_string() && *status != "open" && *status != "parked")
        return std::nullopt;
    const auto total = payload.find("totalCents");
    if (total == payload.end() || !total->is_number() || total->get<double>() <= 0)
        return std::nullopt;
    RemoteTafel tafel;
    // The total may arrive as a fraction; the cast cuts it off, so 1250.7 becomes 1250.
    tafel.totalCents = static_cast<qint64>(total->get<double>());
    const auto created = payload.find("orderCreatedAt");
    if (created != payload.end() && created->is_string()) {
        const QDateTime parsed = QDateTime::fromString(created->get<QString>(), Qt::ISODateWithMs);
        // An unreadable time leaves the field empty, and load() then uses the snapshot's update
        // time.
        if (parsed.isValid())
            tafel.orderCreatedAt = parsed;
    }
    return tafel;
}

ParkedOrdersReportSummary ParkedOrdersReportSummaryQuery::load(const QString& locationId,
                                                               const QString& tenantId) const {
    auto& db = _database.connection();
    ParkedOrdersReportSummary summary;
    auto compete = [&](const QDateTime& time) {
        if (!summary.oudsteGeopendOp || time < *summary.oudsteGeopendOp)
            summary.oudsteGeopendOp = time;
    };

    struct LocalOrder {
        QString id;
        QString type;
        QString status;
        QDateTime createdAt;
    };
    std::vector<LocalOrder> orders;
    {
        // "+updated_at": the few open and parked orders are found through their status and sorted, instead
        // of walking every order of the location newest first.
        auto st = db.prepare("SELECT id, order_type, status, created_at FROM orders WHERE tenant_id = ? AND "
                             "location_id = ? AND status IN ('parked', 'open') AND deleted_at IS NULL "
                             "ORDER BY +updated_at DESC");
        st.bindAll(tenantId, locationId);
        while (st.step())
            orders.push_back(
                {st.read<QString>(0), st.read<QString>(1), st.read<QString>(2), st.read<QDateTime>(3)});
    }

    struct Snapshot {
        QString orderId;
        QString payload;
        QDateTime updatedAt;
    };
    std::vector<Snapshot> snapshots;
    {
        auto st = db.prepare("SELECT order_id, payload_json, updated_at FROM remote_order_snapshots WHERE "
                             "location_id = ? AND snapshot_type = 'table_order'");
        st.bindAll(locationId);
        while (st.step())
            snapshots.push_back({st.read<QString>(0), st.read<QString>(1), st.read<QDateTime>(2)});
    }
    QSet<QString> ownIds;
    if (!snapshots.empty()) {
        // The join has no condition on status or deletion. A table already paid here therefore
        // still counts as the register's own, and an old snapshot of it is not added again.
        auto st = db.prepare("SELECT o.id FROM remote_order_snapshots r JOIN orders o ON o.id = r.order_id "
                             "WHERE r.location_id = ? AND r.snapshot_type = 'table_order'");
        st.bindAll(locationId);
        while (st.step())
            ownIds.insert(st.read<QString>(0));
    }

    OrderLineRepository lines(_database);
    for (const LocalOrder& order : orders) {
        const std::vector<OrderLineEntry> orderLines = lines.listAllByOrder(order.id);
        // An order without lines adds neither to a balance nor to a count.
        if (orderLines.empty())
            continue;
        const qint64 total = _calculator.calculate(orderLines).totalCents;
        // The type is tested before the status, so a parked table order counts as an open table.
        // An order that is no table and has status "open" falls in neither group.
        if (order.type == QLatin1String("table")) {
            summary.openTafelsSaldoInclCents += total;
            summary.openTafelsAantal += 1;
            compete(order.createdAt);
        } else if (order.status == QLatin1String("parked")) {
            summary.geparkeerdSaldoInclCents += total;
            summary.geparkeerdAantal += 1;
        }
    }
    for (const Snapshot& snapshot : snapshots) {
        if (ownIds.contains(snapshot.orderId))
            continue;
        const std::optional<RemoteTafel> tafel = _leesRemoteTafel(snapshot.payload);
        if (!tafel)
            continue;
        summary.openTafelsSaldoInclCents += tafel->totalCents;
        summary.openTafelsAantal += 1;
        compete(tafel->orderCreatedAt.value_or(snapshot.updatedAt));
    }
    return summary;
}

} // namespace venquil
