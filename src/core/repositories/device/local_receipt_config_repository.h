#pragma once

// The receipt configuration of each location: header and footer lines in local_receipt_config (one row per
// location id) and the header and footer logos as files in the "branding" folder of the documents folder.
// Synchronous; call it inside a database job.

#include "core/json/qt_json.h"
#include "core/runtime/clock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace venquil {

class AppDatabase;

struct ReceiptConfig {
    QString locationId;
    QString tenantId;
    std::optional<QString> headerLogoPath;
    std::optional<QString> footerLogoPath;
    QStringList headerLines;
    QStringList footerLines;
    std::optional<QDateTime> updatedAt; // UTC
    std::optional<QString> updatedBy;
    QString source = QStringLiteral("local");       // "local", "hub" or "cloud"
    QString syncStatus = QStringLiteral("pending"); // "pending" or "synced"

    bool hasHeaderLogo() const { return headerLogoPath && !headerLogoPath->isEmpty(); }
    bool hasFooterLogo() const { return footerLogoPath && !footerLogoPath->isEmpty(); }

    static ReceiptConfig empty(const QString& locationId, const QString& tenantId);

    // Every field but the two ids; a field left out keeps its value. A clear flag wins over a path.
    struct Changes {
        std::optional<QString> headerLogoPath;
        std::optional<QString> footerLogoPath;
        std::optional<QStringList> headerLines;
        std::optional<QStringList> footerLines;
        std::optional<QDateTime> updatedAt;
        std::optional<QString> updatedBy;
        std::optional<QString> source;
        std::optional<QString> syncStatus;
        bool clearHeaderLogoPath = false;
        bool clearFooterLogoPath = false;
    };
    ReceiptConfig copyWith(const Changes& changes) const;

    bool operator==(const ReceiptConfig&) const = default;
};

// A received snapshot without a location id or tenant id.
class ReceiptConfigSnapshotError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class ReceiptConfigRepository {
public:
    static constexpr const char* kBrandingFolder = "branding";

    // `documentsFolder` is the application documents folder; logos live in its "branding" folder.
    ReceiptConfigRepository(AppDatabase& database, QString documentsFolder,
                            const Clock& clock = SystemClock::instance())
        : _database(database), _documentsFolder(std::move(documentsFolder)), _clock(clock) {}

    // The stored configuration, or the empty one with the given ids; never writes.
    ReceiptConfig load(const QString& locationId, const QString& tenantId);
    // What receipts, bills and reports print: the stored configuration; for a location without one, the
    // empty one whose header lines are the location's stored business and location names (those of the
    // first start), until a configuration is saved.
    ReceiptConfig loadForDocuments(const QString& locationId, const QString& tenantId);
    // Whether the location has a stored configuration.
    bool isStored(const QString& locationId);
    // Writes every column as the record holds it; touches no file.
    void save(const ReceiptConfig& config);
    // Applies a received "receipt_config" snapshot: writes the logo bytes it carries exactly as received,
    // keeps the stored logo whose flag it sets without data, deletes the file of each logo it neither
    // carries nor flags (whether or not the row still names it), and writes the row with source "hub" and
    // sync status "synced". Logo data that does not decode, or cannot be written, stores no path for that
    // logo (an earlier file stays). A location id that is no safe id (isSafeMasterdataId) stores the row
    // without logos and touches no file. Throws ReceiptConfigSnapshotError without an id,
    // std::invalid_argument on a value of the wrong type.
    void upsertFromSnapshot(const Json& snapshot);

    // Where a location's logo of one kind ("header", "footer") is kept: "<location id>_<kind>_logo.png" in
    // the branding folder. Absent for a location id that cannot be one file name there (empty, or holding a
    // path separator or a control character).
    std::optional<QString> logoFilePath(const QString& locationId, const QString& kind) const;

private:
    std::optional<QString> resolveLogoPath(const Json* logoData, const std::optional<QString>& storedPath,
                                           bool hasLogo, const QString& locationId, const QString& kind);
    std::optional<QString> saveLogoBinary(const QString& base64, const QString& locationId,
                                          const QString& kind);
    void deleteCachedLogo(const QString& locationId, const QString& kind);

    AppDatabase& _database;
    QString _documentsFolder;
    const Clock& _clock;
};

} // namespace venquil
