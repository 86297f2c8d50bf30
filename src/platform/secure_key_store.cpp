#include "platform/secure_key_store.h"

#include "platform/documents_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace venquil::platform {

namespace secure_key_store_detail {

constexpr QFileDevice::Permissions kFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kFolderPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

void requireValidKey(const QString& key) {
    if (!FileSecureKeyStore::isValidKey(key))
        throw std::invalid_argument("secure store: invalid key");
}

std::runtime_error failure(const QString& what, const QString& detail) {
    return std::runtime_error((what + QStringLiteral(": ") + detail).toStdString());
}

} // namespace secure_key_store_detail

FileSecureKeyStore::FileSecureKeyStore(QString folder) : _folder(std::move(folder)) {}

QString FileSecureKeyStore::defaultFolder() {
    const QString overridden = documentsFolderOverride();
    if (!overridden.isEmpty())
        return QDir(overridden).filePath(QStringLiteral(".venquil_secure_store"));
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/secure_store");
}

bool FileSecureKeyStore::isValidKey(const QString& key) {
    if (key.isEmpty() || key.size() > 128 || key.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : key) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                             (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
                             c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!allowed)
            return false;
    }
    return true;
}

QString FileSecureKeyStore::filePath(const QString& key) const {
    return QDir(_folder).filePath(key);
}

std::optional<QString> FileSecureKeyStore::read(const QString& key) {
    using namespace secure_key_store_detail;
    requireValidKey(key);
    QFile file(filePath(key));
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("secure store: cannot read ") + key, file.errorString());
    return QString::fromUtf8(file.readAll());
}

void FileSecureKeyStore::write(const QString& key, const QString& value) {
    using namespace secure_key_store_detail;
    requireValidKey(key);
    QDir dir(_folder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        throw failure(QStringLiteral("secure store: cannot create folder"), _folder);
    QFile::setPermissions(_folder, kFolderPermissions);

    // The text goes to a temporary file beside the target (owner-only from the start) that replaces the
    // target in one rename, so a crash leaves either the old or the new text.
    QSaveFile file(filePath(key));
    if (!file.open(QIODevice::WriteOnly))
        throw failure(QStringLiteral("secure store: cannot write ") + key, file.errorString());
    if (!file.setPermissions(kFilePermissions)) {
        file.cancelWriting();
        throw failure(QStringLiteral("secure store: cannot protect ") + key, file.errorString());
    }
    const QByteArray bytes = value.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw failure(QStringLiteral("secure store: cannot write ") + key, file.errorString());
    QFile::setPermissions(filePath(key), kFilePermissions);
}

void FileSecureKeyStore::remove(const QString& key) {
    using namespace secure_key_store_detail;
    requireValidKey(key);
    QFile file(filePath(key));
    if (file.exists() && !file.remove())
        throw failure(QStringLiteral("secure store: cannot remove ") + key, file.errorString());
}

} // namespace venquil::platform
