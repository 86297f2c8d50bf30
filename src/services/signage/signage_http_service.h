#pragma once

// The signage routes of the main register's hub HTTP server: the player page of a screen number, the
// player's own files, a screen's bundle, the media fetched from the cloud and the allergen icons. Browsers on
// the shop's screens are not paired devices, so the routes are open; they answer GET (and HEAD) only and
// serve nothing but menu data, the shipped player files and icons, and the store's media. No listener of its
// own: the routes live on the hub server's port under its limits. Nothing is cached: every bundle request
// reads the design and the database again (a player sends its last version to get 304). Event loop only.
//
// The sale comes first: bundles are built on a read-only connection of their own (the reader, a worker
// thread beside the register's), never on the register's worker. A screen has at most one build at a time;
// its requests that come meanwhile get that build's bundle (each with its own 304 check), and a build whose
// callers all left stops. A build asks no more than `SignageBundleLimits` of the database. Media files go
// out in chunks as the player reads them, never whole in memory.

#include "core/runtime/owner_guard.h"
#include "core/signage/signage_bundle_builder.h"
#include "services/network/http/lan_http_router.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace venquil {

class AppDatabase;
class CustomerApiClient;
class SignageDesignStore;
class SignageCutNotes;
class SignageDesignSyncService;

// A built bundle as its callers answer it: the JSON text, encoded once, its "bundleVersion", and whether
// its screen is one of the design's (only those keep their players' notes).
struct SignageBuiltBundle {
    QByteArray body;
    QString version;
    bool designScreen = false;
};

class SignageHttpService {
public:
    // The bytes of a shipped asset by its path ("assets/signage/index.html"); none when there is none.
    using AssetLoader = std::function<std::optional<QByteArray>(const QString& path)>;

    static constexpr const char* kNotFound = "Niet gevonden";
    static constexpr const char* kPlayerMissing = "Speler-bestanden ontbreken in deze build.";

    // Bundles so far: builds started, requests that joined a running build, builds stopped because
    // nobody waited any more, builds finished.
    struct BuildCounts {
        qint64 started = 0;
        qint64 joined = 0;
        qint64 cancelled = 0;
        qint64 built = 0;
    };

    // `reader`: a read-only connection to the register database (AppDatabase::openReader); the store reads
    // its automatic design through the same one. `cuts`: where the players' notes go (none: its own).
    SignageHttpService(std::shared_ptr<AppDatabase> reader, QString tenantId, QString locationId,
                       std::shared_ptr<SignageDesignStore> store, AssetLoader assets,
                       SignageBundleLimits limits = {}, std::shared_ptr<SignageCutNotes> cuts = {});
    // Builds still queued or running stop at their next row.
    ~SignageHttpService();

    AppDatabase& reader() const { return *_reader; }
    // The players' notes of what they leave out, with the slides of each screen's last bundle.
    SignageCutNotes& cuts() const;
    BuildCounts buildCounts() const;
    // Requests waiting for the running build of a screen; 0 when none runs.
    int waitingFor(qint64 screenNumber) const;

    // Adds the seven GET routes as open routes.
    void registerRoutes(LanHttpRouter& router);

    // The digits of the text as a whole number; 1 when there are none or too many.
    static qint64 screenNumberFrom(const QString& text);
    // The content type of a file name by its extension; "application/octet-stream" for any other.
    static QByteArray mimeFor(const QString& name);
    // What a media request's "range" header asks of a file of `size` bytes: the whole file (no header, or one
    // this service does not serve in parts: another unit, several ranges, a malformed one), the bytes
    // first..last, or a range that lies past the file's end (416).
    struct MediaRange {
        enum class Kind { whole, part, unsatisfiable };
        Kind kind = Kind::whole;
        qint64 first = 0;
        qint64 last = 0;
    };
    static MediaRange mediaRangeOf(const QString& header, qint64 size);
    // The assets shipped as Qt resources (":/assets/…").
    static std::optional<QByteArray> shippedAsset(const QString& path);

    // The routes that only read files answer at once; the bundle is built on the database worker.
    static LanHttpResponse redirectToFirstScreen(const LanHttpRequest& request);
    LanHttpResponse player(const LanHttpRequest& request) const;
    LanHttpResponse asset(const LanHttpRequest& request) const;
    QCoro::Task<LanHttpResponse> bundle(LanHttpRequest request);
    LanHttpResponse media(const LanHttpRequest& request) const;
    // A player's note that a slide of its last bundle did not fit in its time (?s=&slide=&pages=&fits=&rows=
    // &of=&ms=), a hint kept per address that polls the screen (SignageCutNotes): 204, also for a note that
    // disagrees with the bundle or comes from an address that does not poll it (not kept); 404 for a product
    // slide no bundle of the design's screen holds; 429 over the address's notes a minute; 400 when
    // malformed.
    LanHttpResponse note(const LanHttpRequest& request) const;
    LanHttpResponse allergenIcon(const LanHttpRequest& request) const;

private:
    struct Build;
    struct Board;
    // The running build of the screen, joined, or a new one.
    QFuture<SignageBuiltBundle> joinBuild(qint64 screenNumber,
                                          std::shared_ptr<const std::atomic<bool>> callerGone);

    std::shared_ptr<AppDatabase> _reader;
    QString _tenantId;
    QString _locationId;
    std::shared_ptr<SignageDesignStore> _store;
    AssetLoader _assets;
    SignageBundleLimits _limits;
    std::shared_ptr<Board> _board;
    std::map<qint64, std::shared_ptr<Build>> _builds;
    qint64 _started = 0;
    qint64 _joined = 0;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

// The service with its reader of the register database, its store ("signage" in the application-support
// folder) and its started design pull (none without a customer API client). Keep them; stop the sync before
// replacing them.
struct SignageServiceParts {
    std::shared_ptr<AppDatabase> reader;
    std::shared_ptr<SignageDesignStore> store;
    std::unique_ptr<SignageDesignSyncService> sync;
    std::unique_ptr<SignageHttpService> service;

    SignageServiceParts();
    SignageServiceParts(SignageServiceParts&&) noexcept;
    SignageServiceParts& operator=(SignageServiceParts&&) noexcept;
    ~SignageServiceParts();
};
// `cuts`: where the players' notes go, kept across rebuilds by its owner (none: the service's own).
SignageServiceParts buildSignageService(CustomerApiClient* client, AppDatabase& database,
                                        const QString& locationId, const QString& tenantId,
                                        const QString& rootFolder = {},
                                        std::shared_ptr<SignageCutNotes> cuts = {});

} // namespace venquil
