#pragma once

// The signage routes of the main register's hub HTTP server: the player page of a screen number, the
// player's own files, a screen's bundle, the media fetched from the cloud and the allergen icons. Browsers on
// the shop's screens are not paired devices, so the routes are open; they answer GET (and HEAD) only and
// serve nothing but menu data, the shipped player files and icons, and the store's media. No listener of its
// own: the routes live on the hub server's port under its limits. Nothing is cached: every bundle request
// reads the design and the database again (a player sends its last version to get 304). Event loop only.

#include "core/runtime/owner_guard.h"
#include "services/network/http/lan_http_router.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace venquil {

class AppDatabase;
class CustomerApiClient;
class SignageDesignStore;
class SignageDesignSyncService;

class SignageHttpService {
public:
    // The bytes of a shipped asset by its path ("assets/signage/index.html"); none when there is none.
    using AssetLoader = std::function<std::optional<QByteArray>(const QString& path)>;

    static constexpr const char* kNotFound = "Niet gevonden";
    static constexpr const char* kPlayerMissing = "Speler-bestanden ontbreken in deze build.";

    SignageHttpService(AppDatabase& database, QString tenantId, QString locationId,
                       std::shared_ptr<SignageDesignStore> store, AssetLoader assets);
    ~SignageHttpService();

    // Adds the six GET routes as open routes.
    void registerRoutes(LanHttpRouter& router);

    // The digits of the text as a whole number; 1 when there are none or too many.
    static qint64 screenNumberFrom(const QString& text);
    // The content type of a file name by its extension; "application/octet-stream" for any other.
    static QByteArray mimeFor(const QString& name);
    // The assets shipped as Qt resources (":/assets/…").
    static std::optional<QByteArray> shippedAsset(const QString& path);

    // The routes that only read files answer at once; the bundle is built on the database worker.
    static LanHttpResponse redirectToFirstScreen(const LanHttpRequest& request);
    LanHttpResponse player(const LanHttpRequest& request) const;
    LanHttpResponse asset(const LanHttpRequest& request) const;
    QCoro::Task<LanHttpResponse> bundle(LanHttpRequest request);
    LanHttpResponse media(const LanHttpRequest& request) const;
    LanHttpResponse allergenIcon(const LanHttpRequest& request) const;

private:
    AppDatabase& _database;
    QString _tenantId;
    QString _locationId;
    std::shared_ptr<SignageDesignStore> _store;
    AssetLoader _assets;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

// The service with its store ("signage" in the application-support folder) and its started design pull
// (none without a customer API client). Keep both; stop the sync before replacing them.
struct SignageServiceParts {
    std::shared_ptr<SignageDesignStore> store;
    std::unique_ptr<SignageDesignSyncService> sync;
    std::unique_ptr<SignageHttpService> service;

    SignageServiceParts();
    SignageServiceParts(SignageServiceParts&&) noexcept;
    SignageServiceParts& operator=(SignageServiceParts&&) noexcept;
    ~SignageServiceParts();
};
SignageServiceParts buildSignageService(CustomerApiClient* client, AppDatabase& database,
                                        const QString& locationId, const QString& tenantId,
                                        const QString& rootFolder = {});

} // namespace venquil
