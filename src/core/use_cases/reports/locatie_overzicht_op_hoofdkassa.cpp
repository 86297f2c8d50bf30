/*
 * Reads stored sale events for one location out of SQLite and hands them to
 * bouwLocatieOverzichtUitMeldingen, which does the actual adding up. bereken makes two passes over
 * sync_event_outbox: one for the sales inside the period and one for the latest event time per
 * register. The helpers at the top check the column types and widen the period to whole seconds,
 * because the table has no finer time. Nothing is written or kept between calls.
 */
#include "core/use_cases/reports/locatie_overzicht_op_hoofdkassa.h"

#include "core/database/app_database.h"
#include "core/json/peer_json.h"

#include <variant>

namespace venquil {

namespace locatie_overzicht_op_hoofdkassa_detail {

// Gives null for any other type in the column, so bereken can test a whole row before it
// dereferences a value.
const QString* textOf(const sql::SqlValue& value) {
    return std::get_if<QString>(&value);
}

const qint64* wholeOf(const sql::SqlValue& value) {
    return std::get_if<qint64>(&value);
}

// The first whole second at or after `time`, so "occurred_at < ?" keeps every row before the exact bound.
qint64 secondsUpwards(const QDateTime& time) {
    // A time of 12,500 ms has floor 12 and gives 13, so a row stored at second 12 still passes "<
    // 13". Exactly 12,000 ms gives 12, and the row at second 12 stays out.
    const qint64 ms = time.toMSecsSinceEpoch();
    const qint64 floor = sql::toUnixSeconds(time);
    return floor * 1000 == ms ? floor : floor + 1;
}

} // namespace locatie_overzicht_op_hoofdkassa_detail

namespace lohd = locatie_overzicht_op_hoofdkassa_detail;

LocatieOverzichtOpHoofdkassa::LocatieOverzichtOpHoofdkassa(AppDatabase& database,
                                                           std::function<QString()> tenantId,
                                                           std::function<QString()> locationId,
                                                           const Clock& clock)
    : _database(database), _tenantId(std::move(tenantId)), _locationId(std::move(locationId)), _clock(clock) {
}

Json LocatieOverzichtOpHoofdkassa::bereken(const QDateTime& from, const QDateTime& to,
                                           const std::vector<LokaalBekendApparaat>& bekend) {
    // The clock and both ids are read once, so the two queries below work for the same tenant and
    // location.
    const QDateTime now = _clock.nowUtc();
    const QString tenantId = _tenantId();
    const QString locationId = _locationId();
    sql::Connection& connection = _database.connection();

    std::vector<LokaleVerkoopmelding> messages;
    {
        // Whole seconds are stored; the builder applies the exact bounds.
        auto rows = connection.prepareCached(
            "select device_id, idempotency_key, occurred_at, payload_json from sync_event_outbox "
            "where event_type = 'sale.finalized' and tenant_id = ? and location_id = ? and occurred_at >= ? "
            "and occurred_at < ?");
        // The lower bound goes to whole seconds and the upper bound is rounded up, so the query
        // may return slightly more than the period but does not drop a row before its end.
        rows->bindAll(tenantId, locationId, sql::toUnixSeconds(from), lohd::secondsUpwards(to));
        while (rows->step()) {
            const sql::SqlValue deviceId = rows->readValue(0);
            const sql::SqlValue key = rows->readValue(1);
            const sql::SqlValue occurredAt = rows->readValue(2);
            const sql::SqlValue payloadText = rows->readValue(3);
            // One column of an unexpected type drops only this row; the dereferences below rely on
            // this check.
            if (!lohd::textOf(deviceId) || !lohd::textOf(key) || !lohd::wholeOf(occurredAt) ||
                !lohd::textOf(payloadText))
                continue;
            Json payload = parsePeerJson(*lohd::textOf(payloadText));
            if (!payload.is_object())
                continue;
            messages.push_back(LokaleVerkoopmelding{
                *lohd::textOf(deviceId), *lohd::textOf(key),
                QDateTime::fromSecsSinceEpoch(*lohd::wholeOf(occurredAt), Qt::UTC), std::move(payload)});
        }
    }

    std::map<QString, QDateTime> lastEvent;
    {
        // This pass has no event type and no period in its filter, so a register without sales in
        // the period still gets its latest event time.
        auto rows =
            connection.prepareCached("select device_id, max(occurred_at) as laatste from sync_event_outbox "
                                     "where tenant_id = ? and location_id = ? group by device_id");
        rows->bindAll(tenantId, locationId);
        while (rows->step()) {
            const sql::SqlValue deviceId = rows->readValue(0);
            const sql::SqlValue latest = rows->readValue(1);
            if (lohd::textOf(deviceId) && lohd::wholeOf(latest))
                lastEvent[*lohd::textOf(deviceId)] =
                    QDateTime::fromSecsSinceEpoch(*lohd::wholeOf(latest), Qt::UTC);
        }
    }

    return bouwLocatieOverzichtUitMeldingen(bekend, from, lastEvent, messages, now, to);
}

} // namespace venquil
