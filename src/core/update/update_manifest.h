#pragma once

// The update manifest: the newest release, the oldest version that may go straight to it, the Windows
// package and the release notes. Reading it follows fixed type rules: a member of the wrong type makes the
// whole manifest unusable (UpdateManifestTypeError), an absent "latest" makes it unreadable (none).

#include "core/json/qt_json.h"
#include "core/update/app_version.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace venquil {

class UpdateManifestTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct UpdateArtifact {
    QString url;    // exactly as the manifest holds it
    QString sha256; // trimmed; empty when absent
    std::optional<qint64> bytes;

    // None for an absent object or a missing or blank "url"; throws UpdateManifestTypeError for a wrong type.
    static std::optional<UpdateArtifact> fromJson(const Json* object);
    bool operator==(const UpdateArtifact&) const = default;
};

struct UpdateReleaseNote {
    QString versie;
    QString titel;
    QStringList punten;

    // None when "versie" is missing or blank; throws UpdateManifestTypeError for a wrong type.
    static std::optional<UpdateReleaseNote> fromJson(const Json& object);
    bool operator==(const UpdateReleaseNote&) const = default;
};

struct UpdateManifest {
    AppVersion latest;
    std::optional<AppVersion> minCompatible;
    std::optional<UpdateArtifact> windows;
    std::vector<UpdateReleaseNote> releases;

    // None when "latest" is absent or unparseable; throws UpdateManifestTypeError for a wrong type.
    static std::optional<UpdateManifest> fromJson(const Json& object);
    // The notes, in manifest order, of versions above `current` and at most latest.
    std::vector<UpdateReleaseNote> nieuweSinds(const AppVersion& current) const;
    bool operator==(const UpdateManifest&) const = default;
};

enum class UpdateGateStatus { upToDate, allowed, lockedIncompatible };

struct UpdateCheckResult {
    UpdateGateStatus status = UpdateGateStatus::upToDate;
    std::optional<UpdateManifest> manifest;
    std::optional<AppVersion> latest;
    std::vector<UpdateReleaseNote> releases;
    std::optional<QString> message;

    bool updateBeschikbaar() const { return status != UpdateGateStatus::upToDate && manifest.has_value(); }
    static UpdateCheckResult fout(QString message);
    bool operator==(const UpdateCheckResult&) const = default;
};

namespace update_messages {
inline constexpr const char* kOnbekendeVersie = "Onbekende huidige versie.";
inline constexpr const char* kOnleesbaar = "Kon de update-informatie niet lezen. Probeer het later opnieuw.";
inline constexpr const char* kGeenVerbinding =
    "Geen verbinding om op updates te controleren. Controleer je internet.";
} // namespace update_messages

// The check once the manifest text is loaded (none: loading failed).
UpdateCheckResult evaluateUpdateCheck(const QString& runningVersionText,
                                      const std::optional<QByteArray>& manifestText);

// Whether an update address may be fetched: https, or plain http to a loopback host (127.0.0.0/8, ::1).
bool isAllowedUpdateUrl(const QString& url);

} // namespace venquil
