/*
 * Pulls the signage design from the customer API, at the start and then on a timer, and brings the
 * media folder in line with the server's list. `pullOnce` saves a usable design through the store
 * before it runs `syncMedia`, which passes each missing file to `download`. The object can go away
 * during an await, so `pullOnce` and `syncMedia` check a QPointer before they touch members again.
 * Failures of a pull are logged and the next tick tries again.
 */
#include "services/signage/signage_design_sync_service.h"
#include "core/runtime/owner_guard.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/json/qt_json.h"
#include "core/signage/signage_design.h"
#include "services/customer_api/customer_api_client.h"
#include "services/runtime/task_outcome.h"
#include "services/signage/signage_design_store.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace venquil {

namespace {

// An id becomes a file name in the media folder, so it may not lead to another one. An empty id
// passes here; the caller rejects it. `findMedia` of the store refuses the same patterns.
bool veiligeNaam(const QString& id) {
    return !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\')) &&
           !id.contains(QStringLiteral(".."));
}

// A missing or null value gives an empty text, which makes `syncMedia` skip the entry. Any other
// type throws, which ends the whole media sync before its clean-up and reaches `pullOnce` as a
// failed outcome.
QString getrimdeTekst(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw std::invalid_argument(std::string(key) + " is geen tekst");
    return QString::fromStdString(it->get<std::string>()).trimmed();
}

} // namespace

SignageDesignSyncService::SignageDesignSyncService(CustomerApiClient* client, QString locationId,
                                                   SignageDesignStore& store, QObject* parent)
    : QObject(parent), _client(client), _locationId(std::move(locationId)), _store(store),
      _network(std::make_unique<QNetworkAccessManager>()) {
    _timer.setInterval(kPullIntervalSeconds * 1000);
    // The task is dropped on purpose: a QCoro task starts at once and runs on without its handle.
    connect(&_timer, &QTimer::timeout, this, [this] { [[maybe_unused]] auto pull = pullOnce(); });
}

SignageDesignSyncService::~SignageDesignSyncService() = default;

void SignageDesignSyncService::start() {
    if (!_client)
        return;
    // The timer first fires after a full interval, so the first pull is started here.
    [[maybe_unused]] auto pull = pullOnce();
    if (!_timer.isActive())
        _timer.start();
}

void SignageDesignSyncService::stop() {
    // Stops new pulls only; one that is already running goes on to its end.
    _timer.stop();
}

CustomerApiHeaders SignageDesignSyncService::locationHeaders() const {
    CustomerApiHeaders headers;
    headers.insert(QByteArrayLiteral("x-location-id"), _locationId.toUtf8());
    return headers;
}

// For a full address only the path counts: one ending in "Poster.JPG?v=2" gives "jpg". Without a
// scheme the whole text is used, so "Poster.JPG?v=2" yields "jpg?v=2", which the pattern refuses.
// The pattern also refuses a dot in a folder name: "/v1.2/poster" yields "2/poster". An empty
// result means that the file is stored under its bare id.
QString SignageDesignSyncService::mediaExtension(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString path = parsed.isValid() && !parsed.scheme().isEmpty() ? parsed.path() : url;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == path.size() - 1)
        return {};
    const QString extension = path.mid(dot + 1).toLower();
    static const QRegularExpression kPattern(QStringLiteral("^[a-z0-9]{2,5}$"));
    return kPattern.match(extension).hasMatch() ? extension : QString();
}

QCoro::Task<bool> SignageDesignSyncService::pullOnce() {
    if (!_client || _pulling)
        co_return false;
    // Keeps a timer tick from starting a second pull beside a slow one. Each path below must reach
    // the reset at the end, unless the object itself is gone.
    _pulling = true;
    const QPointer<SignageDesignSyncService> self(this);
    bool stored = false;
    auto asking = asOutcome<std::exception>(
        [this] { return _client->get(QString::fromLatin1(kConfigPath), locationHeaders()); });
    const TaskOutcome<std::optional<Json>> answered = co_await guard(this, asking);
    if (!self)
        co_return false;
    const std::optional<Json> answer = answered ? answered.value() : std::nullopt;
    if (!answered)
        vlog(QStringLiteral("[signage] ophalen mislukt: %1").arg(answered.errorMessage()));
    std::optional<SignageDesign> read;
    if (answer && answer->is_object()) {
        const auto configured = answer->find("configured");
        const auto design = answer->find("design");
        if (configured != answer->end() && configured->is_boolean() && configured->get<bool>() &&
            design != answer->end() && design->is_object()) {
            const TaskOutcome<SignageDesign> parsed =
                outcomeOf<std::exception>([&design] { return SignageDesign::fromJson(*design); });
            if (parsed)
                read = parsed.value();
            else
                vlog(QStringLiteral("[signage] ophalen mislukt: %1").arg(parsed.errorMessage()));
        }
    }
    // A design without screens never replaces the stored one, since the store treats such a file
    // as unusable.
    if (read && !read->screens.isEmpty()) {
        const TaskOutcome<void> saved = outcomeOf<std::exception>([&] { _store.save(*read); });
        if (saved) {
            auto syncing = asOutcome<std::exception>([this] { return syncMedia(); });
            const TaskOutcome<void> synced = co_await guard(this, syncing);
            if (!synced)
                vlog(QStringLiteral("[signage] ophalen mislukt: %1").arg(synced.errorMessage()));
            // True when the design was saved and the media sync did not throw. A single download
            // that returns false does not change this.
            stored = synced.ok();
        } else {
            vlog(QStringLiteral("[signage] ophalen mislukt: %1").arg(saved.errorMessage()));
        }
    }
    if (self)
        _pulling = false;
    co_return stored;
}

QCoro::Task<void> SignageDesignSyncService::syncMedia() {
    if (!_client)
        co_return;
    const QPointer<SignageDesignSyncService> self(this);
    auto asking = _client->get(QString::fromLatin1(kMediaPath), locationHeaders());
    const std::optional<Json> answer = co_await guard(this, asking);
    if (!self || !answer || !answer->is_object())
        co_return;
    const auto media = answer->find("media");
    // Leaving here keeps the files on disk: without a list nothing is removed. An empty list does
    // go on, and then the clean-up removes the media files.
    if (media == answer->end() || !media->is_array())
        co_return;
    const QString folder = _store.mediaDirectory();
    QDir().mkpath(folder);
    QSet<QString> wanted;
    for (const Json& entry : *media) {
        if (!entry.is_object())
            continue;
        const QString mediaId = getrimdeTekst(entry, "mediaId");
        const QString url = getrimdeTekst(entry, "url");
        if (mediaId.isEmpty() || url.isEmpty() || !veiligeNaam(mediaId))
            continue;
        const QString extension = mediaExtension(url);
        const QString name = extension.isEmpty() ? mediaId : mediaId + QLatin1Char('.') + extension;
        // Noted before the download, so the name counts as wanted whether or not the fetch
        // succeeds. After a failure the target is still missing and the next pull tries again.
        wanted.insert(name);
        const QString target = QDir(folder).filePath(name);
        if (QFileInfo::exists(target))
            continue; // never fetched twice
        auto downloading = download(url, target);
        co_await guard(this, downloading);
        if (!self)
            co_return;
    }
    // Runs only after the whole list was walked, because `wanted` is complete only then. Partial
    // downloads are passed over.
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        if (!file.fileName().endsWith(QStringLiteral(".deel")) && !wanted.contains(file.fileName()))
            QFile::remove(file.filePath());
}

QCoro::Task<bool> SignageDesignSyncService::download(QString url, QString target) {
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return false;
    // The content grows under another name, so the existence check in `syncMedia` never takes a
    // half-written file for a finished one.
    const QString partial = target + QStringLiteral(".deel");
    auto file = std::make_shared<QFile>(partial);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return false;
    QNetworkRequest request(address);
    request.setTransferTimeout(kDownloadTimeoutMs);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        _network->get(request), [](QNetworkReply* r) { r->deleteLater(); });
    auto written = std::make_shared<qint64>(0);
    auto failed = std::make_shared<bool>(false);
    QNetworkReply* raw = reply.get();
    const auto take = [raw, file, written, failed] {
        // Each chunk goes straight to disk, so a large file is not held in memory. The size is
        // counted from the bytes received, whatever length the server announced.
        const QByteArray chunk = raw->readAll();
        *written += chunk.size();
        // The flag is set before `abort`, because `abort` emits `finished` itself and the waiting
        // code must then find the failure.
        if (*written > kMaxMediaBytes || file->write(chunk) != chunk.size()) {
            *failed = true;
            raw->abort();
        }
    };
    connect(raw, &QNetworkReply::readyRead, raw, take);
    // A reply that has already finished does not emit the signal again, so waiting for it would
    // not end.
    if (!raw->isFinished()) {
        auto finished = qCoro(raw, &QNetworkReply::finished);
        co_await guard(this, finished);
    }
    // Takes the bytes that no `readyRead` has delivered yet; this last chunk can still break the
    // size limit, so `failed` is read again below.
    if (!*failed)
        take();
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = !*failed && raw->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
    file->close();
    if (!ok)
        co_return false; // only the ".deel" file stays
    // `QFile::rename` does not overwrite, so an existing target has to go first.
    QFile::remove(target);
    co_return QFile::rename(partial, target);
}

} // namespace venquil
