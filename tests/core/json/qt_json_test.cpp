/*
 * Compares jsonUtcTime with Qt's own ISO formatting for times in several zones and at the edges of
 * the four-digit years.
 */
#include "core/json/qt_json.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

using namespace venquil;

namespace qt_json_test {

// The time text is Qt's ISO form with milliseconds of the UTC time, whatever the time's own zone.
TEST(QtJsonTest, UtcTimeTextIsQtsIsoForm) {
    const QTimeZone amsterdam("Europe/Amsterdam");
    // On 29 March 2026 Amsterdam clocks skip from 02:00 to 03:00, so 02:30 does not exist there.
    // The years 999 and 10000 fall just outside four digits, and the last entry is an invalid
    // time.
    const std::vector<QDateTime> times = {
        QDateTime::fromMSecsSinceEpoch(0, Qt::UTC),
        QDateTime::fromMSecsSinceEpoch(1'767'225'600'007, Qt::UTC),
        QDateTime::fromMSecsSinceEpoch(1'767'225'600'999, Qt::LocalTime),
        QDateTime(QDate(2026, 3, 29), QTime(2, 30, 5, 40), amsterdam),
        QDateTime(QDate(2026, 10, 25), QTime(23, 59, 59, 999), Qt::OffsetFromUTC, 3600),
        QDateTime(QDate(1000, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(999, 12, 31), QTime(12, 0), Qt::UTC),
        QDateTime(QDate(10000, 1, 1), QTime(12, 0), Qt::UTC),
        QDateTime(),
    };
    for (const QDateTime& time : times) {
        SCOPED_TRACE(time.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(jsonUtcTime(time), time.toUTC().toString(Qt::ISODateWithMs));
    }
    // A fixed text as well, so that the result does not rest on Qt's formatting alone.
    EXPECT_EQ(jsonUtcTime(QDateTime::fromMSecsSinceEpoch(1'767'225'600'007, Qt::UTC)),
              QStringLiteral("2026-01-01T00:00:00.007Z"));
}

} // namespace qt_json_test
