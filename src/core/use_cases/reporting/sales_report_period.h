#pragma once

// The period vocabulary of the reports: a preset chosen on a page and the bounds of a period (start
// inclusive, end exclusive). Day bounds are calendar arithmetic in local time, so the days on which the
// clocks change are 23 and 25 hours long.

#include <QDateTime>
#include <QString>

namespace venquil {

enum class SalesReportPeriodPreset { today, yesterday, thisWeek, thisMonth, custom };

enum class SalesReportScope { device };

struct SalesReportPeriodBounds {
    QDateTime start;
    QDateTime endExclusive;

    bool contains(const QDateTime& time) const { return time >= start && time < endExclusive; }
    bool operator==(const SalesReportPeriodBounds&) const = default;

    // The bounds of a preset relative to `now` (local time; the current time when invalid).
    static SalesReportPeriodBounds fromPreset(SalesReportPeriodPreset preset, int dagStartUur,
                                              const QDateTime& now = {});
    // The start of the business day holding `time`: midnight for an hour below 1, else that hour of the
    // calendar day, the day before when the time's own hour is earlier.
    static QDateTime _businessDayStart(const QDateTime& time, int hour);
};

// A time as report text: ISO 8601 with three millisecond digits, "Z" for a UTC time and no suffix for a
// local one.
QString reportTimeText(const QDateTime& time);

// The period key of a report: both bounds in UTC joined by "_".
QString reportPeriodKey(const QDateTime& start, const QDateTime& end);

} // namespace venquil
