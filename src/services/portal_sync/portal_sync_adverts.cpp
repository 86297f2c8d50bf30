// The customer display's advert images and the kiosk screensaver configuration, read from the portal's
// location settings outside the cycle. A request without an answer stores nothing, and an advert list
// that was downloaded completely before (its files still there) is not downloaded again.

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/runtime/owner_guard.h"
#include "core/settings/klantdisplay_reclame_config.h"
#include "platform/documents_folder.h"
#include "services/portal_sync/portal_image_download.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/runtime/task_outcome.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace venquil {

namespace portal_sync_adverts_detail {

// The image's extension when it is a known image type (in lower case), else ".jpg": the address comes
// from the portal and names a local file.
QString advertExtension(const QString& url) {
    static const QStringList known = {QStringLiteral(".jpg"),  QStringLiteral(".jpeg"),
                                      QStringLiteral(".png"),  QStringLiteral(".gif"),
                                      QStringLiteral(".webp"), QStringLiteral(".bmp")};
    const QString path = QUrl(url).path();
    const QString name = path.section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral(".jpg");
    const QString extension = name.mid(dot).toLower();
    return known.contains(extension) ? extension : QStringLiteral(".jpg");
}

// The location id as part of a file name.
QString fileNamePart(const QString& text) {
    QString part;
    for (const QChar c : text)
        part += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('_')
                    ? c
                    : QLatin1Char('_');
    return part.isEmpty() ? QStringLiteral("x") : part;
}

// The portal's location settings object; none without an answer.
QCoro::Task<std::optional<Json>> getLocationSettings(CustomerApiClient& client, QString locationIdArgument) {
    const QString locationId = locationIdArgument;
    CustomerApiHeaders headers;
    headers.insert(QByteArrayLiteral("x-location-id"), locationId.toUtf8());
    auto asking = client.get(QString::fromLatin1(PortalSyncService::kLocationSettingsPath), headers);
    std::optional<Json> answer = co_await asking;
    if (answer && !answer->is_object())
        answer.reset();
    co_return answer;
}

} // namespace portal_sync_adverts_detail

QCoro::Task<std::optional<QString>>
PortalSyncService::_downloadAndSaveKlantdisplayReclame(QString urlArgument, int index) {
    namespace detail = portal_sync_adverts_detail;
    const QString url = urlArgument;
    const QString documents =
        _documentsFolder.isEmpty() ? platform::applicationDocumentsFolder() : _documentsFolder;
    if (documents.isEmpty())
        co_return std::nullopt;
    const QString file = QDir(documents).filePath(QString::fromLatin1(kAdvertFolderName) + QLatin1Char('/') +
                                                  detail::fileNamePart(_locationId) + QLatin1Char('_') +
                                                  QString::number(index) + detail::advertExtension(url));
    if (!_downloads)
        _downloads = std::make_unique<QNetworkAccessManager>();
    PortalImageDownloadRules rules;
    rules.portalBase = QUrl(_client->baseUrl());
    rules.maxBytes = kAdvertMaxBytes;
    auto downloading = downloadPortalImageTo(*_downloads, QUrl(url), rules, file);
    const std::optional<QString> stored = co_await guard(this, downloading);
    if (!stored)
        vlog(QStringLiteral("portal_sync.klantdisplay_reclame index=%1 not downloaded").arg(index));
    co_return stored;
}

QCoro::Task<void> PortalSyncService::fetchAndApplyKlantdisplayReclameConfig(QString locationIdArgument) {
    const QString locationId = locationIdArgument;
    const QPointer<PortalSyncService> self(this);
    auto asking = portal_sync_adverts_detail::getLocationSettings(*_client, locationId);
    const std::optional<Json> answer = co_await guard(this, asking);
    // No answer: the stored switch and list stay.
    if (!self || !answer)
        co_return;
    const auto switchValue = answer->find("klantdisplayReclameAan");
    if (switchValue != answer->end() && switchValue->is_boolean()) {
        const bool aan = switchValue->get<bool>();
        auto storing = asOutcome(_database.run([aan](AppDatabase& database) {
            PosLocalKvRepository kv(database);
            KlantdisplayReclameInstelling::zet(kv, aan);
        }));
        const TaskOutcome<void> stored = co_await guard(this, storing);
        if (!self || !stored)
            co_return;
    }
    const auto configValue = answer->find("klantdisplayReclameConfigJson");
    std::optional<QString> text;
    if (configValue != answer->end() && !configValue->is_null()) {
        if (!configValue->is_string())
            co_return; // a value of another type ends the fetch
        text = configValue->get<QString>();
    }
    const QString listKey = text.value_or(QString());
    if (_lastAdvertDownload && _lastAdvertDownload->first == listKey) {
        bool allPresent = true;
        for (const QString& path : _lastAdvertDownload->second)
            allPresent = allPresent && QFileInfo::exists(path);
        if (allPresent)
            co_return;
    }
    const QList<KlantdisplayReclameItem> items = parseKlantdisplayReclameConfigJson(text);
    QStringList paths;
    bool complete = true;
    for (int index = 0; index < items.size(); ++index) {
        auto downloading = _downloadAndSaveKlantdisplayReclame(items[index].imageUrl, index);
        const std::optional<QString> path = co_await guard(this, downloading);
        if (!self)
            co_return;
        if (path)
            paths.push_back(*path);
        else
            complete = false;
    }
    const std::optional<QString> json =
        paths.isEmpty() ? std::nullopt
                        : std::optional<QString>(encodeKlantdisplayReclameAfbeeldingenJson(paths));
    auto storing = asOutcome(_database.run([locationId, json](AppDatabase& database) {
        LocalPosPresentationPrefsRepository(database).upsertKlantdisplayReclameConfig(locationId, json);
    }));
    const TaskOutcome<void> stored = co_await guard(this, storing);
    if (!self)
        co_return;
    if (stored && complete)
        _lastAdvertDownload = std::make_pair(listKey, paths);
    else
        _lastAdvertDownload.reset();
}

QCoro::Task<void> PortalSyncService::fetchAndApplyKioskScreensaverConfig(QString locationIdArgument) {
    const QString locationId = locationIdArgument;
    const QPointer<PortalSyncService> self(this);
    auto asking = portal_sync_adverts_detail::getLocationSettings(*_client, locationId);
    const std::optional<Json> answer = co_await guard(this, asking);
    if (!self || !answer)
        co_return;
    const auto value = answer->find("kioskScreensaverConfigJson");
    if (value == answer->end() || !value->is_string())
        co_return;
    const QString text = value->get<QString>();
    if (text.isEmpty())
        co_return;
    auto storing = asOutcome(_database.run([locationId, text](AppDatabase& database) {
        LocalPosPresentationPrefsRepository(database).upsertScreensaverConfig(locationId, text);
    }));
    co_await storing;
}

} // namespace venquil
