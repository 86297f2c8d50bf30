/*
 * Reads, caches and writes the signage design as JSON and finds media files by id. `load` asks
 * `stored` first and has the database build an automatic design only when that gives none.
 * `stored` and `save` share the cached design and the file time that belongs to it; a different
 * file time makes `stored` parse again, so a change made outside the store is picked up at the
 * next call.
 */
#include "services/signage/signage_design_store.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/json/qt_json.h"
#include "core/signage/signage_bundle_builder.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace venquil {

SignageDesignStore::SignageDesignStore(QString rootFolder, AppDatabase& database, QString tenantId,
                                       QString locationId)
    : _root(std::move(rootFolder)), _database(database), _tenantId(std::move(tenantId)),
      _locationId(std::move(locationId)) {}

QString SignageDesignStore::designFile() const {
    return QDir(_root).filePath(QStringLiteral("design.json"));
}

QString SignageDesignStore::mediaDirectory() const {
    return QDir(_root).filePath(QStringLiteral("media"));
}

QDateTime SignageDesignStore::designFileTime() const {
    const QFileInfo info(designFile());
    return info.exists() ? info.lastModified() : QDateTime();
}

std::optional<SignageDesign> SignageDesignStore::stored() {
    const QFileInfo info(designFile());
    if (!info.exists())
        return std::nullopt;
    // The time is taken before the content is read: if the file is replaced in between, the new
    // content is cached under the old time and the next call reads it again.
    const QDateTime time = info.lastModified();
    if (_cached && time == _cachedTime)
        return _cached;
    QFile file(designFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const Json parsed = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    SignageDesign design = SignageDesign::fromJson(parsed); // a wrongly typed value fails here
    if (design.screens.isEmpty())
        return std::nullopt;
    _cached = design;
    _cachedTime = time;
    return design;
}

QCoro::Task<SignageDesign> SignageDesignStore::load() {
    // The logic stays in plain functions: GCC 12 lays out some coroutine frames wrongly.
    const std::optional<SignageDesign> found = stored();
    if (found)
        co_return *found;
    // Copies for the lambda, so the work handed to the database reads no members of the store.
    const QString tenant = _tenantId;
    const QString location = _locationId;
    // Named before it is awaited: GCC 12 may free temporaries of an awaited expression early.
    auto designing = _database.run([tenant, location](AppDatabase& database) {
        return SignageBundleBuilder(database, tenant, location).autoDesign();
    });
    const SignageDesign automatic = co_await designing;
    co_return automatic;
}

void SignageDesignStore::save(const SignageDesign& design) {
    if (!QDir().mkpath(_root))
        throw std::runtime_error("signage-map kan niet worden aangemaakt");
    QSaveFile file(designFile());
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // A failed write needs no check here: QSaveFile remembers it and `commit` then returns false.
    file.write(QByteArray::fromStdString(design.toJson().dump(2)));
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
    // Only after the commit, so a failed save leaves the cache matching the old file.
    _cached = design;
    _cachedTime = designFileTime();
}

std::optional<QString> SignageDesignStore::findMedia(const QString& id) const {
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\')) ||
        id.contains(QStringLiteral("..")))
        return std::nullopt;
    const QDir media(mediaDirectory());
    if (!media.exists())
        return std::nullopt;
    if (QFileInfo(media.filePath(id)).isFile())
        return media.filePath(id);
    // Only the last extension is cut off: "promo.v2" finds "promo.v2.jpg", while "promo" does not.
    // With several matches the first in the folder's listing wins.
    for (const QFileInfo& entry : media.entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString name = entry.fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && name.left(dot) == id)
            return entry.filePath();
    }
    return std::nullopt;
}

} // namespace venquil
