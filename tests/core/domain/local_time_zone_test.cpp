/*
 * Checks that the local time zone setting is pinned when the environment has none and left alone
 * when one is chosen. The tests change the TZ variable of the whole process, so a guard object
 * must exist before the first change. Local times are compared at a summer and a winter moment to
 * cover daylight saving.
 */
#include "core/domain/local_time_zone.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <ctime>

using namespace venquil;

namespace local_time_zone_test {

// Puts TZ back as the test found it (CTest sets Europe/Amsterdam).
class TzRestore {
public:
    // The separate flag is needed because qgetenv gives an empty array both for an unset variable
    // and for an empty one.
    TzRestore() : _was(qgetenv("TZ")), _wasSet(qEnvironmentVariableIsSet("TZ")) {}
    ~TzRestore() {
        if (_wasSet)
            qputenv("TZ", _was);
        else
            qunsetenv("TZ");
        // The C library keeps its own zone data, so it has to read TZ again after the variable
        // changes.
        tzset();
    }

private:
    QByteArray _was;
    bool _wasSet;
};

void setTz(const char* value) {
    if (value)
        qputenv("TZ", value);
    else
        qunsetenv("TZ");
    tzset();
}

QString localText(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

constexpr qint64 kSummer = 1751364000; // 2025-07-01 10:00 UTC
constexpr qint64 kWinter = 1765790527; // 2025-12-15 09:22:07 UTC

TEST(LocalTimeZone, UnsetZoneIsPinnedToTheSystemFileWithTheSameLocalTimes) {
    if (!QFileInfo::exists(QStringLiteral("/etc/localtime")))
        GTEST_SKIP() << "no system zone file";
    TzRestore restore;
    setTz(nullptr);
    // Taken while TZ is unset, so these texts are the reference for the pinned zone on whatever
    // machine runs the test.
    const QString summer = localText(kSummer);
    const QString winter = localText(kWinter);
    readLocalTimeZoneOnce();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_EQ(localText(kSummer), summer);
    EXPECT_EQ(localText(kWinter), winter);
    readLocalTimeZoneOnce(); // a second call keeps it
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
}

TEST(LocalTimeZone, AChosenZoneIsKeptAndALaterChangeIsFollowed) {
    TzRestore restore;
    struct Case {
        const char* zone;
        QString summer;
        QString winter;
    };
    const Case cases[] = {
        {"Europe/Amsterdam", QStringLiteral("2025-07-01 12:00:00"), QStringLiteral("2025-12-15 10:22:07")},
        {"America/New_York", QStringLiteral("2025-07-01 06:00:00"), QStringLiteral("2025-12-15 04:22:07")},
        {"UTC", QStringLiteral("2025-07-01 10:00:00"), QStringLiteral("2025-12-15 09:22:07")},
    };
    // The zones run in one process without a reset between them, so each round also proves that
    // the earlier zone did not stick. For the summer moment, 10:00 UTC, Amsterdam is two hours
    // ahead and New York four behind.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.zone);
        setTz(k.zone);
        readLocalTimeZoneOnce();
        EXPECT_EQ(qgetenv("TZ"), QByteArray(k.zone));
        EXPECT_EQ(localText(kSummer), k.summer);
        EXPECT_EQ(localText(kWinter), k.winter);
    }
}

} // namespace local_time_zone_test
