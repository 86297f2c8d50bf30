#include "core/update/app_version.h"

#include <QStringList>

namespace venquil {

std::optional<AppVersion> AppVersion::tryParse(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    QString rest = text->trimmed();
    if (const qsizetype plus = rest.indexOf(QLatin1Char('+')); plus >= 0)
        rest.truncate(plus);
    rest = rest.trimmed();
    if (rest.isEmpty())
        return std::nullopt;
    const QStringList parts = rest.split(QLatin1Char('.'));
    bool ok = false;
    AppVersion version;
    version.major = parts.at(0).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    auto part = [&parts](int index) {
        if (index >= parts.size())
            return 0LL;
        bool read = false;
        const qint64 value = parts.at(index).trimmed().toLongLong(&read);
        return read ? value : 0LL;
    };
    version.minor = part(1);
    version.patch = part(2);
    return version;
}

QString AppVersion::toString() const {
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

} // namespace venquil
