#pragma once

// The signage design on disk: "design.json" and the media folder "media" in the store's root folder. Loading
// gives the stored design (cached by the file's last-modified time) or, without a usable one, the automatic
// design of the register's product groups, read through the database it is given (the signage reader, a
// read-only connection of its own beside the register's worker). Event loop only.

#include "core/runtime/owner_guard.h"
#include "core/signage/signage_design.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;

class SignageDesignStore {
public:
    SignageDesignStore(QString rootFolder, AppDatabase& database, QString tenantId, QString locationId);

    QString designFile() const;
    QString mediaDirectory() const;

    // The design to play, never none. A design file with a JSON syntax error, not an object or without
    // screens gives the automatic design (neither cached nor written); a value of the wrong kind fails.
    QCoro::Task<SignageDesign> load();
    // Writes the design indented by two spaces through a temporary file and an atomic rename; throws
    // std::runtime_error when it cannot be written (the old file stays).
    void save(const SignageDesign& design);
    // The media file of an id (its whole name, or its name without the last extension); none for an id
    // with "/", "\\" or "..".
    std::optional<QString> findMedia(const QString& id) const;
    // The last-modified time of the design file; invalid without one.
    QDateTime designFileTime() const;
    // The stored design, through the cache; none without a usable file (then the automatic design plays).
    // A value of the wrong kind throws, as `load` fails.
    std::optional<SignageDesign> stored();

private:
    QString _root;
    AppDatabase& _database;
    QString _tenantId;
    QString _locationId;
    std::optional<SignageDesign> _cached;
    QDateTime _cachedTime;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
