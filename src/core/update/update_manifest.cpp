#include "core/update/update_manifest.h"

#include <QUrl>

namespace venquil {

namespace {

const Json* updateManifestMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

[[noreturn]] void updateManifestWrongType(const char* key) {
    throw UpdateManifestTypeError(std::string("update manifest: wrong type of ") + key);
}

std::optional<QString> updateManifestText(const Json& object, const char* key) {
    const Json* value = updateManifestMember(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        updateManifestWrongType(key);
    return QString::fromStdString(value->get<std::string>());
}

} // namespace

std::optional<UpdateArtifact> UpdateArtifact::fromJson(const Json* object) {
    if (!object || object->is_null())
        return std::nullopt;
    if (!object->is_object())
        updateManifestWrongType("artifact");
    const Json* url = updateManifestMember(*object, "url");
    const std::optional<QString> sha = updateManifestText(*object, "sha256");
    if (!url || !url->is_string())
        return std::nullopt;
    UpdateArtifact artifact;
    artifact.url = QString::fromStdString(url->get<std::string>());
    if (artifact.url.trimmed().isEmpty())
        return std::nullopt;
    artifact.sha256 = sha.value_or(QString()).trimmed();
    if (const Json* bytes = updateManifestMember(*object, "bytes"); bytes && bytes->is_number()) {
        artifact.bytes =
            bytes->is_number_float() ? static_cast<qint64>(bytes->get<double>()) : bytes->get<qint64>();
    }
    return artifact;
}

std::optional<UpdateReleaseNote> UpdateReleaseNote::fromJson(const Json& object) {
    const Json* versie = updateManifestMember(object, "versie");
    updateManifestText(object, "datum");
    const std::optional<QString> titel = updateManifestText(object, "titel");
    QStringList punten;
    if (const Json* list = updateManifestMember(object, "punten"); list && !list->is_null()) {
        if (!list->is_array())
            updateManifestWrongType("punten");
        for (const Json& item : *list)
            if (item.is_string())
                punten << QString::fromStdString(item.get<std::string>());
    }
    if (!versie || !versie->is_string())
        return std::nullopt;
    UpdateReleaseNote note;
    note.versie = QString::fromStdString(versie->get<std::string>());
    if (note.versie.trimmed().isEmpty())
        return std::nullopt;
    note.titel = titel.value_or(QString());
    note.punten = punten;
    return note;
}

std::optional<UpdateManifest> UpdateManifest::fromJson(const Json& object) {
    const std::optional<QString> latestText = updateManifestText(object, "latest");
    const std::optional<QString> minText = updateManifestText(object, "minCompatible");
    UpdateManifest manifest;
    manifest.windows = UpdateArtifact::fromJson(updateManifestMember(object, "windows"));
    UpdateArtifact::fromJson(updateManifestMember(object, "android"));
    if (const Json* releases = updateManifestMember(object, "releases"); releases && !releases->is_null()) {
        if (!releases->is_array())
            updateManifestWrongType("releases");
        for (const Json& item : *releases) {
            if (!item.is_object())
                continue;
            if (std::optional<UpdateReleaseNote> note = UpdateReleaseNote::fromJson(item))
                manifest.releases.push_back(std::move(*note));
        }
    }
    const std::optional<AppVersion> latest = AppVersion::tryParse(latestText);
    if (!latest)
        return std::nullopt;
    manifest.latest = *latest;
    manifest.minCompatible = AppVersion::tryParse(minText);
    return manifest;
}

std::vector<UpdateReleaseNote> UpdateManifest::nieuweSinds(const AppVersion& current) const {
    std::vector<UpdateReleaseNote> notes;
    for (const UpdateReleaseNote& note : releases) {
        const std::optional<AppVersion> version = AppVersion::tryParse(note.versie);
        if (version && *version > current && *version <= latest)
            notes.push_back(note);
    }
    return notes;
}

UpdateCheckResult UpdateCheckResult::fout(QString message) {
    UpdateCheckResult result;
    result.message = std::move(message);
    return result;
}

namespace {

std::optional<UpdateManifest> updateManifestFromText(const QByteArray& text, bool& failed) {
    try {
        const Json root = Json::parse(text.toStdString());
        if (!root.is_object()) {
            failed = true;
            return std::nullopt;
        }
        return UpdateManifest::fromJson(root);
    } catch (...) {
        failed = true;
        return std::nullopt;
    }
}

} // namespace

UpdateCheckResult evaluateUpdateCheck(const QString& runningVersionText,
                                      const std::optional<QByteArray>& manifestText) {
    const std::optional<AppVersion> running = AppVersion::tryParse(runningVersionText);
    if (!running)
        return UpdateCheckResult::fout(QString::fromUtf8(update_messages::kOnbekendeVersie));
    if (!manifestText)
        return UpdateCheckResult::fout(QString::fromUtf8(update_messages::kGeenVerbinding));
    bool failed = false;
    const std::optional<UpdateManifest> manifest = updateManifestFromText(*manifestText, failed);
    if (failed)
        return UpdateCheckResult::fout(QString::fromUtf8(update_messages::kGeenVerbinding));
    if (!manifest)
        return UpdateCheckResult::fout(QString::fromUtf8(update_messages::kOnleesbaar));
    UpdateCheckResult result;
    result.manifest = manifest;
    result.latest = manifest->latest;
    if (manifest->latest <= *running)
        return result;
    if (manifest->minCompatible && *running < *manifest->minCompatible) {
        result.status = UpdateGateStatus::lockedIncompatible;
        result.message =
            QStringLiteral(
                "Dit toestel staat op %1; updaten naar %2 kan pas vanaf %3. Neem contact op met Venquil.")
                .arg(running->toString(), manifest->latest.toString(), manifest->minCompatible->toString());
    } else {
        result.status = UpdateGateStatus::allowed;
    }
    result.releases = manifest->nieuweSinds(*running);
    return result;
}

bool isAllowedUpdateUrl(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    if (parsed.scheme() == QLatin1String("https"))
        return true;
    if (parsed.scheme() != QLatin1String("http"))
        return false;
    const QString host = parsed.host();
    if (host == QLatin1String("::1") || host == QLatin1String("0:0:0:0:0:0:0:1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value > 255 || part.isEmpty() || part.size() > 3)
            return false;
    }
    return parts.first().toInt() == 127;
}

} // namespace venquil
