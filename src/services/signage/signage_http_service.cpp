#include "services/signage/signage_http_service.h"

#include "core/database/app_database.h"
#include "core/signage/signage_bundle_builder.h"
#include "services/signage/signage_design_store.h"
#include "services/signage/signage_design_sync_service.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace venquil {

namespace {

LanHttpResponse notFound() {
    return LanHttpResponse::plain(404, SignageHttpService::kNotFound);
}

LanHttpResponse withHeaders(LanHttpResponse response, QByteArray contentType, QByteArray cacheControl) {
    response.contentType = std::move(contentType);
    response.headers.append({"cache-control", std::move(cacheControl)});
    return response;
}

// A request with a body is refused: these routes only read.
LanHttpHandler readOnly(SignageHttpService* service,
                        QCoro::Task<LanHttpResponse> (SignageHttpService::*handler)(LanHttpRequest)) {
    return [service, handler](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
        if (!request.body.isEmpty())
            co_return LanHttpResponse::plain(413, "Payload Too Large");
        co_return co_await (service->*handler)(std::move(request));
    };
}

bool unsafeAssetPath(const QString& path) {
    if (path.contains(QStringLiteral("..")) || path.contains(QLatin1Char('\\')) ||
        path.startsWith(QLatin1Char('/')))
        return true;
    // A drive letter ("C:").
    return path.size() >= 2 && path.at(1) == QLatin1Char(':');
}

// The design's screen of that number, else that number and name over the first screen's slides.
SignageScreen screenFor(const SignageDesign& design, qint64 number) {
    const std::optional<SignageScreen> found = design.screen(number);
    if (found)
        return *found;
    SignageScreen screen;
    screen.number = number;
    screen.name = QStringLiteral("Scherm ") + QString::number(number);
    if (!design.screens.isEmpty()) {
        screen.orientation = design.screens.first().orientation;
        screen.priceKey = design.screens.first().priceKey;
        screen.slides = design.screens.first().slides;
    }
    return screen;
}

} // namespace

SignageHttpService::SignageHttpService(AppDatabase& database, QString tenantId, QString locationId,
                                       std::shared_ptr<SignageDesignStore> store, AssetLoader assets)
    : _database(database), _tenantId(std::move(tenantId)), _locationId(std::move(locationId)),
      _store(std::move(store)), _assets(std::move(assets)) {}

SignageHttpService::~SignageHttpService() = default;

void SignageHttpService::registerRoutes(LanHttpRouter& router) {
    const auto open = LanHttpAccess::open;
    router.add(QStringLiteral("GET"), QStringLiteral("/signage"),
               readOnly(this, &SignageHttpService::redirectToFirstScreen), open);
    router.add(QStringLiteral("GET"), QStringLiteral("/signage/"),
               readOnly(this, &SignageHttpService::redirectToFirstScreen), open);
    router.add(QStringLiteral("GET"), QStringLiteral("/signage/<screen|s[0-9]+>"),
               readOnly(this, &SignageHttpService::player), open);
    router.add(QStringLiteral("GET"), QStringLiteral("/signage/app/<path|.+>"),
               readOnly(this, &SignageHttpService::asset), open);
    router.add(QStringLiteral("GET"), QStringLiteral("/signage/v1/bundle"),
               readOnly(this, &SignageHttpService::bundle), open);
    router.add(QStringLiteral("GET"), QStringLiteral("/signage/v1/media/<id>"),
               readOnly(this, &SignageHttpService::media), open);
    router.add(QStringLiteral("GET"), QStringLiteral("/signage/v1/allergens/<name>"),
               readOnly(this, &SignageHttpService::allergenIcon), open);
}

qint64 SignageHttpService::screenNumberFrom(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    return ok ? number : 1;
}

QByteArray SignageHttpService::mimeFor(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return "application/octet-stream";
    const QString extension = name.mid(dot + 1).toLower();
    static const std::pair<const char*, const char*> types[] = {
        {"html", "text/html; charset=utf-8"},
        {"js", "application/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json; charset=utf-8"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"webp", "image/webp"},
        {"gif", "image/gif"},
        {"svg", "image/svg+xml"},
        {"mp4", "video/mp4"},
        {"webm", "video/webm"},
        {"woff2", "font/woff2"}};
    for (const auto& [ext, type] : types)
        if (extension == QLatin1String(ext))
            return type;
    return "application/octet-stream";
}

std::optional<QByteArray> SignageHttpService::shippedAsset(const QString& path) {
    QFile file(QStringLiteral(":/") + path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QCoro::Task<LanHttpResponse> SignageHttpService::redirectToFirstScreen(LanHttpRequest) {
    LanHttpResponse response;
    response.status = 302;
    response.headers.append(qMakePair(QByteArrayLiteral("location"), QByteArrayLiteral("/signage/s1")));
    co_return response;
}

QCoro::Task<LanHttpResponse> SignageHttpService::player(LanHttpRequest request) {
    const qint64 number = screenNumberFrom(request.param(QStringLiteral("screen")));
    const std::optional<QByteArray> page = _assets(QStringLiteral("assets/signage/index.html"));
    if (!page)
        co_return LanHttpResponse::plain(500, kPlayerMissing);
    QString html = QString::fromUtf8(*page);
    html.replace(QStringLiteral("__SIGNAGE_SCREEN__"), QString::number(number));
    LanHttpResponse response;
    response.body = html.toUtf8();
    co_return withHeaders(std::move(response), "text/html; charset=utf-8", "no-cache");
}

QCoro::Task<LanHttpResponse> SignageHttpService::asset(LanHttpRequest request) {
    const QString path = request.param(QStringLiteral("path"));
    if (path.isEmpty() || unsafeAssetPath(path))
        co_return notFound();
    const std::optional<QByteArray> bytes = _assets(QStringLiteral("assets/signage/app/") + path);
    if (!bytes)
        co_return notFound();
    LanHttpResponse response;
    response.body = *bytes;
    co_return withHeaders(std::move(response), mimeFor(path), "no-cache");
}

QCoro::Task<LanHttpResponse> SignageHttpService::bundle(LanHttpRequest request) {
    const qint64 number =
        screenNumberFrom(request.queryValue(QStringLiteral("s")).value_or(QStringLiteral("1")));
    const std::shared_ptr<SignageDesignStore> store = _store;
    const SignageDesign design = co_await store->load();
    const SignageScreen screen = screenFor(design, number);
    // Built on the database worker, never on the event loop.
    const QString tenant = _tenantId;
    const QString location = _locationId;
    const SignageBranding branding = design.branding;
    const bool generated = design.generated;
    const Json built =
        co_await _database.run([tenant, location, branding, generated, screen](AppDatabase& d) {
            return SignageBundleBuilder(d, tenant, location).buildBundle(branding, generated, screen);
        });
    LanHttpResponse response;
    const std::optional<QString> version = request.queryValue(QStringLiteral("v"));
    if (version && built.at("bundleVersion").get<std::string>() == version->toStdString())
        response.status = 304;
    else
        response.body = QByteArray::fromStdString(built.dump());
    co_return withHeaders(std::move(response), "application/json; charset=utf-8", "no-store");
}

QCoro::Task<LanHttpResponse> SignageHttpService::media(LanHttpRequest request) {
    const std::optional<QString> path = _store->findMedia(request.param(QStringLiteral("id")));
    if (!path)
        co_return notFound();
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        co_return notFound();
    LanHttpResponse response;
    response.body = file.readAll(); // the server writes its "content-length"
    co_return withHeaders(std::move(response), mimeFor(QFileInfo(*path).fileName()),
                          "public, max-age=31536000, immutable");
}

QCoro::Task<LanHttpResponse> SignageHttpService::allergenIcon(LanHttpRequest request) {
    const QString name = request.param(QStringLiteral("name"));
    if (name.isEmpty() || name.contains(QStringLiteral("..")) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')))
        co_return notFound();
    const std::optional<QByteArray> bytes = _assets(QStringLiteral("assets/allergens/") + name);
    if (!bytes)
        co_return notFound();
    LanHttpResponse response;
    response.body = *bytes;
    co_return withHeaders(std::move(response), mimeFor(name), "public, max-age=86400");
}

SignageServiceParts::SignageServiceParts() = default;
SignageServiceParts::SignageServiceParts(SignageServiceParts&&) noexcept = default;
SignageServiceParts& SignageServiceParts::operator=(SignageServiceParts&&) noexcept = default;
SignageServiceParts::~SignageServiceParts() = default;

SignageServiceParts buildSignageService(CustomerApiClient* client, AppDatabase& database,
                                        const QString& locationId, const QString& tenantId,
                                        const QString& rootFolder) {
    const QString root = !rootFolder.isEmpty()
                             ? rootFolder
                             : QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                                   .filePath(QStringLiteral("signage"));
    SignageServiceParts parts;
    parts.store = std::make_shared<SignageDesignStore>(root, database, tenantId, locationId);
    parts.sync = std::make_unique<SignageDesignSyncService>(client, locationId, *parts.store);
    parts.sync->start();
    parts.service = std::make_unique<SignageHttpService>(database, tenantId, locationId, parts.store,
                                                         &SignageHttpService::shippedAsset);
    return parts;
}

} // namespace venquil
