/*
 * Computes period bounds in local time and writes times as text. A preset first finds the start of
 * the current business day, then moves by calendar dates and puts the start hour back on each
 * bound.
 */
#include "core/use_cases/reporting/sales_report_period.h"

namespace venquil {

namespace sales_report_period_detail {

QDateTime localAt(const QDate& date, int hour) {
    return QDateTime(date, QTime(hour, 0), Qt::LocalTime);
}

} // namespace sales_report_period_detail

using namespace sales_report_period_detail;

QDateTime SalesReportPeriodBounds::_businessDayStart(const QDateTime& time, int hour) {
    const QDateTime local = time.toLocalTime();
    if (hour < 1)
        return localAt(local.date(), 0);
    // With a start hour of 6, 03:30 on 10 May still belongs to the day that began at 06:00 on 9
    // May.
    const QDate day = local.time().hour() < hour ? local.date().addDays(-1) : local.date();
    return localAt(day, hour);
}

SalesReportPeriodBounds SalesReportPeriodBounds::fromPreset(SalesReportPeriodPreset preset, int dagStartUur,
                                                            const QDateTime& now) {
    const QDateTime current = now.isValid() ? now.toLocalTime() : QDateTime::currentDateTime();
    const QDateTime dayStart = _businessDayStart(current, dagStartUur);
    // Taken from the computed start, so an hour setting below 1 has already become midnight.
    const int hour = dayStart.time().hour();
    const QDate day = dayStart.date();
    switch (preset) {
    case SalesReportPeriodPreset::today:
        return {dayStart, localAt(day.addDays(1), hour)};
    case SalesReportPeriodPreset::yesterday:
        return {localAt(day.addDays(-1), hour), dayStart};
    case SalesReportPeriodPreset::thisWeek: {
        // Monday is day 1, so a Wednesday (3) goes back 2 days.
        const QDate monday = day.addDays(-(day.dayOfWeek() - 1));
        return {localAt(monday, hour), localAt(monday.addDays(7), hour)};
    }
    case SalesReportPeriodPreset::thisMonth: {
        const QDate first(day.year(), day.month(), 1);
        return {localAt(first, hour), localAt(first.addMonths(1), hour)};
    }
    case SalesReportPeriodPreset::custom:
        break;
    }
    // The custom preset carries no dates of its own; it yields the current calendar day from
    // midnight, whatever the start hour.
    const QDate today = current.date();
    return {localAt(today, 0), localAt(today.addDays(1), 0)};
}

QString reportTimeText(const QDateTime& time) {
    if (time.timeSpec() == Qt::UTC)
        return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString reportPeriodKey(const QDateTime& start, const QDateTime& end) {
    // Converting both bounds first gives the same key for the same moments, whether they came in
    // as local or UTC times.
    return reportTimeText(start.toUTC()) + QLatin1Char('_') + reportTimeText(end.toUTC());
}

} // namespace venquil
