/*
 * Sets TZ for the whole process, at most once: a second call finds it set and returns.
 */
#include "core/domain/local_time_zone.h"

#include <QFileInfo>
#include <QtGlobal>

#include <ctime>

namespace venquil {

void readLocalTimeZoneOnce() {
    static constexpr const char* kSystemZoneFile = "/etc/localtime";
    // A TZ that is set but empty counts as chosen too; without the zone file TZ stays unset.
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QString::fromLatin1(kSystemZoneFile)))
        return;
    qputenv("TZ", QByteArray(":") + kSystemZoneFile);
    tzset();
}

} // namespace venquil
