/*
 * Copies the database's main file beside itself before an upgrade, and afterwards overwrites the
 * PIN data in that copy with what the upgraded database holds. The path returned by the first
 * function is what the second one attaches, so the upgrade has to lie between the two calls. The
 * first throws on failure; the second catches standard exceptions and gives up the copy instead.
 */
#include "core/database/migration/database_backup.h"

#include "core/database/sql/connection.h"
#include "core/diagnostics/pilot_diag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <exception>
#include <stdexcept>

namespace venquil {

QString backupBeforeUpgrade(sql::Connection& connection, int version) {
    const char* mainFile = sqlite3_db_filename(connection.handle(), "main");
    // SQLite gives null or an empty name for an in-memory or temporary database.
    if (mainFile == nullptr || *mainFile == '\0')
        throw std::runtime_error("database has no file to copy");
    const QFileInfo source(QString::fromUtf8(mainFile));
    // The file copy below takes the main file alone, so commits still in the write-ahead log have
    // to be moved into it first.
    connection.exec("PRAGMA wal_checkpoint(TRUNCATE);");

    QDir folder = source.absoluteDir();
    const QString copyName = source.fileName() + QStringLiteral(".v%1.bak").arg(version);
    const QString copyPath = folder.filePath(copyName);
    const QString partPath = copyPath + QStringLiteral(".part");
    // QFile::copy refuses an existing target, so a part file left by an interrupted run would
    // block it.
    QFile::remove(partPath);
    if (!QFile::copy(source.absoluteFilePath(), partPath))
        throw std::runtime_error("copy of " + source.fileName().toStdString() + " before the upgrade failed");
    // Runs after the new copy is complete. The pattern ends in .bak, so the .part file does not
    // match, but an earlier copy for the same version does; QFile::rename would refuse to
    // overwrite that one.
    for (const QString& old : folder.entryList({source.fileName() + QStringLiteral(".v*.bak")}, QDir::Files))
        folder.remove(old);
    if (!QFile::rename(partPath, copyPath))
        throw std::runtime_error("copy of " + source.fileName().toStdString() + " before the upgrade failed");
    return copyPath;
}

void forgetTypedPinsInCopy(sql::Connection& connection, const QString& copyPath) {
    bool attached = false;
    try {
        connection.execute("ATTACH DATABASE ? AS before_upgrade", copyPath);
        attached = true;
        connection.exec("PRAGMA before_upgrade.secure_delete = ON;");
        connection.transaction([&] {
            // Without the WHERE, a row whose id is absent from main would get NULL from the
            // subquery.
            connection.exec("UPDATE before_upgrade.local_users SET pin_code = (SELECT m.pin_code FROM "
                            "main.local_users m WHERE m.id = before_upgrade.local_users.id) WHERE id IN "
                            "(SELECT id FROM main.local_users)");
            connection.exec(
                "UPDATE before_upgrade.masterdata_changelog SET snapshot_json = (SELECT "
                "m.snapshot_json FROM main.masterdata_changelog m WHERE m.id = "
                "before_upgrade.masterdata_changelog.id), previous_json = (SELECT m.previous_json "
                "FROM main.masterdata_changelog m WHERE m.id = before_upgrade.masterdata_changelog.id) "
                "WHERE id IN (SELECT id FROM main.masterdata_changelog)");
            // A copy from before this table existed would otherwise fail on the DELETE.
            connection.exec(
                "CREATE TABLE IF NOT EXISTS before_upgrade.pos_local_kv (key TEXT NOT NULL PRIMARY "
                "KEY, value TEXT NOT NULL)");
            connection.exec(
                "DELETE FROM before_upgrade.pos_local_kv WHERE key LIKE 'hub\\_pin\\_hash.%' ESCAPE "
                "'\\'");
            connection.exec("INSERT INTO before_upgrade.pos_local_kv (key, value) SELECT key, value FROM "
                            "main.pos_local_kv WHERE key LIKE 'hub\\_pin\\_hash.%' ESCAPE '\\'");
        });
        // Moves the changes from the copy's own log into the file itself; it has to wait until the
        // transaction is closed.
        connection.exec("PRAGMA before_upgrade.wal_checkpoint(TRUNCATE);");
        connection.exec("DETACH DATABASE before_upgrade");
    } catch (const std::exception& error) {
        // Detaching comes before the removal so that the connection no longer holds the file open.
        if (attached) {
            try {
                connection.exec("DETACH DATABASE before_upgrade");
            } catch (const std::exception&) {
            }
        }
        QFile::remove(copyPath);
        vlog(QStringLiteral("[schema] kopie van voor de upgrade verwijderd: de pincodes erin konden niet "
                            "worden vervangen (%1)")
                 .arg(QString::fromUtf8(error.what())));
    }
}

} // namespace venquil
