#pragma once

// The per-user secure key store: small secret texts by key. On Linux each key is a file in a private folder
// of the application's data folder (folder 0700, files 0600), replaced atomically (temporary file, then
// rename). Keys are restricted to letters, digits, "_", "-" and "." (not leading) so a key never names a
// path outside the folder.

#include <QString>

#include <optional>

namespace venquil::platform {

class SecureKeyStore {
public:
    virtual ~SecureKeyStore() = default;
    // The stored text, or none. Throws std::runtime_error when the entry exists but cannot be read.
    virtual std::optional<QString> read(const QString& key) = 0;
    // Throws std::runtime_error when the text cannot be stored; the previous text is then kept.
    virtual void write(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
};

class FileSecureKeyStore final : public SecureKeyStore {
public:
    // `folder` is created (0700) on the first write.
    explicit FileSecureKeyStore(QString folder);

    // The register's own store, beside its registration: "<VENQUIL_DOCUMENTS_DIR>/.venquil_secure_store"
    // when that is set (a second register on one machine keeps its own secrets), else
    // "<application data folder>/secure_store".
    static QString defaultFolder();
    // Whether `key` may be used (see above); read/write/remove throw std::invalid_argument otherwise.
    static bool isValidKey(const QString& key);

    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;

    // The file that holds `key`.
    QString filePath(const QString& key) const;

private:
    QString _folder;
};

} // namespace venquil::platform
