/*
 * Answers the signage routes with files, redirects and bundles, and wires up the objects that
 * supply them. Plain routes run a member function on the event loop and wrap its finished response
 * in a task. A bundle request instead goes through joinBuild, which puts a job on the reader
 * connection or joins a running one, and then waits for the shared future. Jobs never touch the
 * service itself: they carry copies of its values and a shared Board, through which the destructor
 * tells them to stop. Each finished build also hands its slide facts to the cut notes, against
 * which later note requests are checked.
 */
#include "services/signage/signage_http_service.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/signage/signage_bundle_builder.h"
#include "services/runtime/shared_build.h"
#include "services/signage/signage_cut_notes.h"
#include "services/signage/signage_design_store.h"
#include "services/signage/signage_design_sync_service.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace venquil {

namespace {

// A refused path and an absent file both get this answer, so a caller cannot tell one from the
// other.
LanHttpResponse notFound() {
    return LanHttpResponse::plain(404, SignageHttpService::kNotFound);
}

// Takes the response by value so that callers can move a filled one in and return the result
// directly. The header is appended, so headers set earlier, such as a content range, stay.
LanHttpResponse withHeaders(LanHttpResponse response, QByteArray contentType, QByteArray cacheControl) {
    response.contentType = std::move(contentType);
    response.headers.append({"cache-control", std::move(cacheControl)});
    return response;
}

// Turns a ready response into the task type a handler must return, which lets synchronous routes
// share the router with the bundle coroutine.
QCoro::Task<LanHttpResponse> answered(LanHttpResponse responseArgument) {
    // Copied into a local: GCC 12 may destroy class-type coroutine parameters twice.
    LanHttpResponse response = responseArgument;
    co_return response;
}

LanHttpResponse payloadTooLarge() {
    return LanHttpResponse::plain(413, "Payload Too Large");
}

// A request with a body is refused: these routes only read. Plain functions, no coroutine frames.
LanHttpHandler readOnly(std::function<LanHttpResponse(const LanHttpRequest&)> handler) {
    // The handler has returned its complete response before answered() is called, so its reference
    // to the request is not used after this lambda ends.
    return [handler](LanHttpRequest request) {
        return answered(request.body.isEmpty() ? handler(request) : payloadTooLarge());
    };
}

LanHttpHandler readOnlyTask(std::function<QCoro::Task<LanHttpResponse>(LanHttpRequest)> handler) {
    // Passes on the handler's own task without awaiting it, so this wrapper needs no coroutine
    // frame. The handler is not called at all when there is a body.
    return [handler](LanHttpRequest request) {
        return request.body.isEmpty() ? handler(std::move(request)) : answered(payloadTooLarge());
    };
}

// Works on the text alone, before the path is joined to the asset folder. Any ".." is refused,
// also inside a name such as "a..b.js", while "img/logo.png" passes.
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
    // With screens 1 and 2 in the design, number 7 becomes "Scherm 7" with the orientation, price
    // key and slides of the first screen in the list. A design without screens leaves those three
    // at their defaults.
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

// What a bundle request asks: the screen ("s", 1 without it) and the version the player has ("v").
struct BundleAsk {
    qint64 screenNumber = 1;
    std::optional<QString> version;
};

BundleAsk bundleAskFrom(const LanHttpRequest& request) {
    BundleAsk ask;
    // A missing "s" and an "s" without digits both end at screen 1: the first through the default
    // text here, the second inside screenNumberFrom.
    ask.screenNumber = SignageHttpService::screenNumberFrom(
        request.queryValue(QStringLiteral("s")).value_or(QStringLiteral("1")));
    ask.version = request.queryValue(QStringLiteral("v"));
    return ask;
}

// 304 without a body when the player already has this version, else the bundle.
LanHttpResponse bundleAnswer(const SignageBuiltBundle& bundle, const std::optional<QString>& version) {
    LanHttpResponse response;
    // The comparison comes after the build because the version is read from the built bundle. A
    // 304 therefore saves sending the body, not the building of it. A request without "v" gets the
    // full body.
    if (version && *version == bundle.version)
        response.status = 304;
    else
        response.body = bundle.body;
    // Browsers must not store the answer; the player's "v" parameter does the work of a cache
    // check instead.
    return withHeaders(std::move(response), "application/json; charset=utf-8", "no-store");
}

// What the notes of players are checked against: a built slide's id, title, products and time.
SignageSlideFacts slideFacts(const Json& slide) {
    SignageSlideFacts facts;
    // Gives an empty string for a missing key or a value that is not text, so an incomplete slide
    // does not make the conversion throw and fail the whole build.
    const auto text = [&slide](const char* key) {
        const auto found = slide.find(key);
        return found != slide.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                          : QString();
    };
    facts.id = text("id");
    facts.title = text("title").trimmed();
    const QString type = text("type");
    facts.productSlide = type == QStringLiteral("product_list") || type == QStringLiteral("product_grid");
    if (const auto items = slide.find("items"); items != slide.end() && items->is_array())
        facts.items = static_cast<qint64>(items->size());
    // Only a whole number is taken. A missing, textual or fractional duration leaves the field at
    // its default.
    if (const auto ms = slide.find("durationMs"); ms != slide.end() && ms->is_number_integer())
        facts.durationMs = ms->get<qint64>();
    return facts;
}

} // namespace

// One build of a screen's bundle, shared by the requests that wait for it and by its job on the reader.
struct SignageHttpService::Build : SharedBuild<SignageBuiltBundle> {};

// What the service and its builds' jobs share across the threads: the service's end, the counts, and the
// limit notes last logged per screen (so a design over a limit is logged once, not at every poll).
struct SignageHttpService::Board {
    // Set by the service's destructor on the event loop and read by jobs on the reader thread,
    // hence atomic. It is not set back to false.
    std::atomic<bool> stopping{false};
    std::atomic<qint64> cancelled{0};
    std::atomic<qint64> built{0};
    // Guards loggedNotes, which jobs change from the reader thread. The atomic counts do not need
    // it.
    std::mutex notesMutex;
    std::map<qint64, QStringList> loggedNotes;
    // What the players say they leave out, checked against the slides of each screen's last bundle.
    std::shared_ptr<SignageCutNotes> cuts;

    // Logs only a change. The same notes for a screen stay silent on the next poll, other notes
    // are logged again, and an empty list forgets the screen, so a design that goes over its limit
    // a second time is reported anew.
    void noteBounds(qint64 number, const QStringList& notes) {
        const std::lock_guard lock(notesMutex);
        const auto found = loggedNotes.find(number);
        if (notes.isEmpty()) {
            if (found != loggedNotes.end())
                loggedNotes.erase(found);
            return;
        }
        if (found != loggedNotes.end() && found->second == notes)
            return;
        // Bounds the memory: with 64 screens remembered, the next line to log first empties the
        // map. The cost is that screens still over a limit are logged once more.
        if (loggedNotes.size() >= 64) // screen numbers come from the network
            loggedNotes.clear();
        loggedNotes[number] = notes;
        vlog(QStringLiteral("[signage] bundel voor scherm %1 begrensd: %2")
                 .arg(number)
                 .arg(notes.join(QStringLiteral("; "))));
    }
};

SignageHttpService::SignageHttpService(std::shared_ptr<AppDatabase> reader, QString tenantId,
                                       QString locationId, std::shared_ptr<SignageDesignStore> store,
                                       AssetLoader assets, SignageBundleLimits limits,
                                       std::shared_ptr<SignageCutNotes> cuts)
    : _reader(std::move(reader)), _tenantId(std::move(tenantId)), _locationId(std::move(locationId)),
      _store(std::move(store)), _assets(std::move(assets)), _limits(limits),
      _board(std::make_shared<Board>()) {
    // From here on the pointer is set whichever way the service was constructed, so cuts() and the
    // jobs use it without a null check.
    _board->cuts = cuts ? std::move(cuts) : std::make_shared<SignageCutNotes>();
}

SignageCutNotes& SignageHttpService::cuts() const {
    return *_board->cuts;
}

// Jobs hold the board by shared pointer, so it outlives the service and they can still read this
// flag. A queued job sees it at its first check, inside the transaction.
SignageHttpService::~SignageHttpService() {
    _board->stopping = true;
}

// The first two counts are changed on the event loop only, the other two by jobs as well. Each
// atomic is loaded separately, so with a build in progress the four numbers need not belong to
// exactly the same moment.
SignageHttpService::BuildCounts SignageHttpService::buildCounts() const {
    return {_started, _joined, _board->cancelled.load(), _board->built.load()};
}

// Finished builds stay in the map until the next joinBuild clears them, so an entry alone does not
// mean that a build is running.
int SignageHttpService::waitingFor(qint64 screenNumber) const {
    const auto found = _builds.find(screenNumber);
    return found == _builds.end() || found->second->result.isFinished() ? 0 : found->second->waiting();
}

// Hands all callers of one screen the same future. The map and the counts are changed without a
// lock, which relies on being called from the event loop only.
QFuture<SignageBuiltBundle>
SignageHttpService::joinBuild(qint64 number, std::shared_ptr<const std::atomic<bool>> callerGone) {
    // Only running builds are kept: screen numbers come from the network.
    std::erase_if(_builds, [](const auto& entry) { return entry.second->result.isFinished(); });
    // A running build can still refuse a caller, in which case join returns false and a new build
    // is made below, taking over the map entry. callerGone is copied here because that path needs
    // it again.
    if (const auto running = _builds.find(number);
        running != _builds.end() && running->second->join(callerGone)) {
        ++_joined;
        return running->second->result;
    }
    // Read before anything is registered, so a throw leaves no half-made build in the map and does
    // not raise the started count.
    const std::optional<SignageDesign> stored = _store->stored(); // a value of the wrong kind fails here
    auto build = std::make_shared<Build>();
    // The first caller must be counted before the job starts. Otherwise the job's first check
    // could find nobody waiting and stop the build at once.
    build->join(std::move(callerGone));
    const std::shared_ptr<Board> board = _board;
    const std::weak_ptr<Build> weakBuild = build; // the job need not keep the build
    // True means stop. The service's end is checked first, then whether the build still exists,
    // then whether anyone waits for it. The combined return gives true for a vanished build and
    // false for one with waiters. Only a call that sets justStopped raises the count and logs.
    auto cancelled = [board, weakBuild, number] {
        if (board->stopping)
            return true;
        const std::shared_ptr<Build> held = weakBuild.lock();
        bool justStopped = false;
        if (!held || !held->stopWhenNobodyWaits(justStopped))
            return !held;
        if (justStopped) {
            ++board->cancelled;
            vlog(QStringLiteral("[signage] bundel voor scherm %1 gestopt: niemand wacht er nog op")
                     .arg(number));
        }
        return true;
    };
    // The job holds only values and the shared board; one read transaction, so the bundle shows one moment
    // of the register.
    build->result = _reader->run([tenantId = _tenantId, locationId = _locationId, stored, number,
                                  limits = _limits, cancelled, board](AppDatabase& reader) {
        SignageBundleBuilder builder(reader, tenantId, locationId);
        builder.setLimits(limits);
        // The builder gets the same check, so a build can also stop partway through its work and
        // not only before it begins.
        builder.setCancelCheck(cancelled);
        // Filled inside the transaction but declared outside it, because the notes and the result
        // below need it after the transaction has ended.
        std::set<qint64> designScreens;
        qint64 boundsOf = number; // the design's screen whose slides the bundle shows
        const Json bundle = reader.connection().transaction([&] {
            // Checked before the first query: a job that waited in the queue while its callers
            // left costs the database no reading. The exception leaves the job, so nothing below
            // runs and the build does not count as built.
            if (cancelled())
                throw SignageBuildCancelled();
            // Without a stored design one is made from the register's data, inside the same
            // transaction as the bundle, so both see the same data.
            const SignageDesign design = stored ? *stored : builder.autoDesign();
            for (const SignageScreen& screen : design.screens)
                designScreens.insert(screen.number);
            // Must follow the same choice as screenFor, which borrows the first screen's slides.
            // With screens 1 and 2 in the design, a request for 7 sets this to 1; with no screens
            // it stays 7.
            if (!designScreens.contains(number) && !design.screens.isEmpty())
                boundsOf = design.screens.first().number;
            return builder.buildBundle(design.branding, design.generated, screenFor(design, number));
        });
        // For a design without screens this is false and boundsOf still equals number, so the
        // condition below fails and no limit notes are recorded.
        const bool designScreen = designScreens.contains(number);
        // Logged under the design's screen: numbers the design lacks add no lines.
        if (designScreen || boundsOf != number)
            board->noteBounds(boundsOf, builder.boundNotes());
        std::vector<SignageSlideFacts> facts;
        if (const auto slides = bundle.find("slides"); slides != bundle.end() && slides->is_array())
            for (const Json& slide : *slides) {
                // Appended first and completed afterwards, so the lookup uses the id just read.
                // Slides without an entry in overMaximum keep the default values of both fields.
                facts.push_back(slideFacts(slide));
                if (const auto over = builder.overMaximum().find(facts.back().id);
                    over != builder.overMaximum().end()) {
                    facts.back().overMaximum = over->second.left;
                    facts.back().maximum = over->second.maximum;
                }
            }
        // Runs on the reader thread, for numbers outside the design too; the set of design screens
        // goes along so the notes can tell them apart.
        board->cuts->bundleBuilt(number, designScreens, std::move(facts));
        // Reached only when everything above succeeded, so cancelled and failed builds are not
        // included.
        ++board->built;
        // A bundle whose version is missing or not text is still returned, with an empty version.
        const auto version = bundle.find("bundleVersion");
        return SignageBuiltBundle{QByteArray::fromStdString(bundle.dump()),
                                  version != bundle.end() && version->is_string()
                                      ? QString::fromStdString(version->get<std::string>())
                                      : QString(),
                                  designScreen};
    });
    // Assignment, not insertion, because an entry for a build that refused the caller may still be
    // here and has to be replaced. No other request can come between the start of the job and this
    // line, as both happen in one turn of the event loop.
    _builds[number] = build;
    ++_started;
    return build->result;
}

// Most handlers capture this, so the router must not call them once the service is gone.
void SignageHttpService::registerRoutes(LanHttpRouter& router) {
    const auto open = LanHttpAccess::open;
    const auto redirect = readOnly(&SignageHttpService::redirectToFirstScreen);
    router.add(QStringLiteral("GET"), QStringLiteral("/signage"), redirect, open);
    router.add(QStringLiteral("GET"), QStringLiteral("/signage/"), redirect, open);
    router.add(QStringLiteral("GET"), QStringLiteral("/signage/<screen|s[0-9]+>"),
               readOnly([this](const LanHttpRequest& request) { return player(request); }), open);
    // The ".+" pattern also matches slashes, so files in subfolders are reached through this one
    // route. The path is therefore checked in asset().
    router.add(QStringLiteral("GET"), QStringLiteral("/signage/app/<path|.+>"),
               readOnly([this](const LanHttpRequest& request) { return asset(request); }), open);
    router.add(QStringLiteral("GET"), QStringLiteral("/signage/v1/bundle"),
               readOnlyTask([this](LanHttpRequest request) { return bundle(std::move(request)); }), open);
    router.add(QStringLiteral("GET"), QStringLiteral("/signage/v1/note"),
               readOnly([this](const LanHttpRequest& request) { return note(request); }), open);
    router.add(QStringLiteral("GET"), QStringLiteral("/signage/v1/media/<id>"),
               readOnly([this](const LanHttpRequest& request) { return media(request); }), open);
    router.add(QStringLiteral("GET"), QStringLiteral("/signage/v1/allergens/<name>"),
               readOnly([this](const LanHttpRequest& request) { return allergenIcon(request); }), open);
}

// Other characters are skipped, not refused: "s12" and "a1b2" both give 12, "-3" gives 3 and "0"
// gives 0. An empty text and a number too large for 64 bits both fail the conversion and give 1.
qint64 SignageHttpService::screenNumberFrom(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    return ok ? number : 1;
}

// Looks only at what follows the last dot, in lower case: "app.min.JS" is served as JavaScript. A
// name without a dot gets the general type.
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

// For a file of 1000 bytes: "bytes=0-99" gives 0..99, "bytes=900-" gives 900..999, "bytes=-200"
// gives 800..999 and "bytes=1000-" is unsatisfiable. "bytes=5-2" and "bytes=0-1,5-6" fall back to
// the whole file. A part that is returned lies within the file, with both ends included.
SignageHttpService::MediaRange SignageHttpService::mediaRangeOf(const QString& header, qint64 size) {
    MediaRange range;
    const QString text = header.trimmed();
    if (!text.startsWith(QStringLiteral("bytes="), Qt::CaseInsensitive))
        return range;
    const QString byteRange = text.mid(6).trimmed();
    const qsizetype dash = byteRange.indexOf(QLatin1Char('-'));
    if (dash < 0 || byteRange.contains(QLatin1Char(',')))
        return range;
    const auto digits = [](const QString& part, qint64& value) {
        // Eighteen digits always fit in a signed 64-bit number, so the conversion below cannot
        // overflow. On failure the caller's value stays as it was.
        if (part.isEmpty() || part.size() > 18)
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        value = part.toLongLong();
        return true;
    };
    const QString from = byteRange.left(dash).trimmed();
    const QString to = byteRange.mid(dash + 1).trimmed();
    qint64 first = 0;
    // The end for an open range such as "bytes=900-". For an empty file this is -1, but then any
    // first byte is at or past the size and the range is refused below.
    qint64 last = size - 1;
    if (from.isEmpty()) {
        qint64 suffix = 0;
        if (!digits(to, suffix))
            return range;
        // The last zero bytes, or the last bytes of an empty file, name nothing that could be
        // sent.
        if (suffix == 0 || size == 0)
            return {MediaRange::Kind::unsatisfiable};
        // A suffix longer than the file means all of it: the last 5000 bytes of 1000 start at 0,
        // not at -4000.
        first = std::max<qint64>(0, size - suffix);
    } else {
        if (!digits(from, first))
            return range;
        if (!to.isEmpty()) {
            // The order is compared before the end is cut to the file size. With 1000 bytes,
            // "bytes=1200-1300" passes here, is cut to 999 and is then refused as past the end;
            // cutting first would make it look malformed and send the whole file.
            if (!digits(to, last) || last < first)
                return range;
            last = std::min(last, size - 1);
        }
        if (first >= size)
            return {MediaRange::Kind::unsatisfiable};
    }
    return {MediaRange::Kind::part, first, last};
}

// The ":/" prefix addresses Qt's compiled-in resources, so nothing is read from the disk. No value
// means the resource could not be opened, which the routes answer with a 404, or a 500 for the
// player page.
std::optional<QByteArray> SignageHttpService::shippedAsset(const QString& path) {
    QFile file(QStringLiteral(":/") + path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

LanHttpResponse SignageHttpService::redirectToFirstScreen(const LanHttpRequest&) {
    LanHttpResponse response;
    response.status = 302;
    // A path without a host, so the browser stays on the address and port it already used.
    response.headers.append(qMakePair(QByteArrayLiteral("location"), QByteArrayLiteral("/signage/s1")));
    return response;
}

// The screen number reaches the page by replacing a placeholder in the HTML. It has been parsed to
// an integer first, so no other text from the address can end up in the markup.
LanHttpResponse SignageHttpService::player(const LanHttpRequest& request) const {
    const qint64 number = screenNumberFrom(request.param(QStringLiteral("screen")));
    const std::optional<QByteArray> page = _assets(QStringLiteral("assets/signage/index.html"));
    if (!page)
        return LanHttpResponse::plain(500, kPlayerMissing);
    QString html = QString::fromUtf8(*page);
    html.replace(QStringLiteral("__SIGNAGE_SCREEN__"), QString::number(number));
    LanHttpResponse response;
    response.body = html.toUtf8();
    // Here "no-cache" lets a browser keep the page but makes it ask again before using it, so a
    // newer player is picked up.
    return withHeaders(std::move(response), "text/html; charset=utf-8", "no-cache");
}

LanHttpResponse SignageHttpService::asset(const LanHttpRequest& request) const {
    const QString path = request.param(QStringLiteral("path"));
    if (path.isEmpty() || unsafeAssetPath(path))
        return notFound();
    const std::optional<QByteArray> bytes = _assets(QStringLiteral("assets/signage/app/") + path);
    if (!bytes)
        return notFound();
    LanHttpResponse response;
    response.body = *bytes;
    return withHeaders(std::move(response), mimeFor(path), "no-cache");
}

QCoro::Task<LanHttpResponse> SignageHttpService::bundle(LanHttpRequest requestArgument) {
    // Copied into locals, every awaited task named, the logic in plain functions: GCC 12 may destroy
    // class-type coroutine parameters twice and free temporaries of an awaited expression early.
    const LanHttpRequest request = requestArgument;
    const BundleAsk ask = bundleAskFrom(request);
    // Nothing of the service is used after the wait: a restarting hub may drop it meanwhile.
    QFuture<SignageBuiltBundle> building = joinBuild(ask.screenNumber, request.callerGone);
    // Copied before the wait, like the address below, so that recording the poll afterwards needs
    // neither the service nor its board.
    const std::shared_ptr<SignageCutNotes> cuts = _board->cuts;
    const QString address = request.peer.toString();
    // The build runs on the reader: while it does, this request holds no slot of the strangers' line.
    if (request.leaveLine)
        request.leaveLine();
    const SignageBuiltBundle built = co_await guard(_lifetime, building);
    // A TV that polls its screen keeps its notes alive.
    if (built.designScreen)
        cuts->polled(ask.screenNumber, address);
    co_return bundleAnswer(built, ask.version);
}

// The request's id serves only as a key for the store; the path that is opened is the one the
// store returns.
LanHttpResponse SignageHttpService::media(const LanHttpRequest& request) const {
    const std::optional<QString> path = _store->findMedia(request.param(QStringLiteral("id")));
    if (!path)
        return notFound();
    // Shared ownership keeps the file open after this method returns, for as long as the response
    // holds it as its body device.
    auto file = std::make_shared<QFile>(*path);
    if (!file->open(QIODevice::ReadOnly))
        return notFound();
    // Streamed by the server as the player reads it: memory stays flat whatever the file and the players. One
    // range of it is served on its own, so a browser can seek in a long video.
    const qint64 size = file->size();
    const MediaRange range = mediaRangeOf(request.header(QStringLiteral("range")), size);
    if (range.kind == MediaRange::Kind::unsatisfiable) {
        LanHttpResponse refused = LanHttpResponse::plain(416, "Bereik buiten het bestand");
        refused.headers.append({"content-range", "bytes */" + QByteArray::number(size)});
        return refused;
    }
    LanHttpResponse response;
    response.headers.append({QByteArrayLiteral("accept-ranges"), QByteArrayLiteral("bytes")});
    response.bodyLength = size;
    if (range.kind == MediaRange::Kind::part) {
        // The device must stand at the first byte of the range, since the length below counts from
        // its current position.
        if (!file->seek(range.first))
            return notFound();
        response.status = 206;
        // Both ends are included: 0..99 is 100 bytes. One less would cut off the last byte of each
        // part.
        response.bodyLength = range.last - range.first + 1;
        response.headers.append({"content-range", "bytes " + QByteArray::number(range.first) + '-' +
                                                      QByteArray::number(range.last) + '/' +
                                                      QByteArray::number(size)});
    }
    response.bodyDevice = std::move(file);
    // Browsers may reuse the file for a year without asking, which holds only as long as the
    // content behind a media id does not change.
    return withHeaders(std::move(response), mimeFor(QFileInfo(*path).fileName()),
                       "public, max-age=31536000, immutable");
}

// All parameters are checked before the notes are touched, so a malformed request changes nothing
// there.
LanHttpResponse SignageHttpService::note(const LanHttpRequest& request) const {
    SignageCutNotes::Note note;
    note.screen = screenNumberFrom(request.queryValue(QStringLiteral("s")).value_or(QStringLiteral("1")));
    note.slide = request.queryValue(QStringLiteral("slide")).value_or(QString());
    note.address = request.peer.toString();
    // Missing, non-numeric, negative and too large values all give no value, so each required
    // parameter needs just one test below.
    const auto count = [&request](const char* name, qint64 most) -> std::optional<qint64> {
        bool ok = false;
        const qint64 value =
            request.queryValue(QString::fromLatin1(name)).value_or(QString()).toLongLong(&ok);
        return ok && value >= 0 && value <= most ? std::optional<qint64>(value) : std::nullopt;
    };
    const auto pages = count("pages", 100000), fits = count("fits", 100000), rows = count("rows", 100000),
               of = count("of", 100000), ms = count("ms", 1'000'000'000'000'000);
    if (note.slide.isEmpty() || note.slide.size() > 200 || !pages || !fits || !rows || !of || !ms)
        return LanHttpResponse::plain(400, "Ongeldige melding");
    // Optional: what more columns than the design asks would show.
    const bool hasWider = request.queryValue(QStringLiteral("wider")).has_value() ||
                          request.queryValue(QStringLiteral("cols")).has_value();
    const auto wider = count("wider", 100000), columns = count("cols", 100000);
    // The two belong together: "wider" without "cols", or the reverse, is refused, and so is a
    // pair with one bad value. With neither present both fields become 0.
    if (hasWider && (!wider || !columns))
        return LanHttpResponse::plain(400, "Ongeldige melding");
    note.wider = wider.value_or(0);
    note.widerColumns = columns.value_or(0);
    note.pages = *pages;
    note.fits = *fits;
    note.rows = *rows;
    note.of = *of;
    note.ms = *ms;
    switch (_board->cuts->note(note)) {
    case SignageCutNotes::Outcome::unknownSlide:
        return notFound();
    case SignageCutNotes::Outcome::tooMany:
        return LanHttpResponse::plain(429, "Te veel meldingen");
    case SignageCutNotes::Outcome::kept:
    case SignageCutNotes::Outcome::repeated:
    case SignageCutNotes::Outcome::mismatch: // a player of another bundle, or a false note: nothing to redo
    case SignageCutNotes::Outcome::notPolling:
        break;
    }
    LanHttpResponse response;
    response.status = 204;
    // The empty content type fits an answer without a body.
    return withHeaders(std::move(response), {}, "no-store");
}

// Any slash is refused here, unlike in asset(), so only files directly in the allergens folder can
// be named.
LanHttpResponse SignageHttpService::allergenIcon(const LanHttpRequest& request) const {
    const QString name = request.param(QStringLiteral("name"));
    if (name.isEmpty() || name.contains(QStringLiteral("..")) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')))
        return notFound();
    const std::optional<QByteArray> bytes = _assets(QStringLiteral("assets/allergens/") + name);
    if (!bytes)
        return notFound();
    LanHttpResponse response;
    response.body = *bytes;
    // 86400 seconds is one day, so a browser may go on showing a replaced icon for that long.
    return withHeaders(std::move(response), mimeFor(name), "public, max-age=86400");
}

// These four are defaulted here and not in the header because the unique pointers need the
// complete sync service type, which the header only declares.
SignageServiceParts::SignageServiceParts() = default;
SignageServiceParts::SignageServiceParts(SignageServiceParts&&) noexcept = default;
// Members are replaced in declaration order, the service last. The old service shares the old
// reader and store, so both outlive the old sync, which holds only a reference to the store.
SignageServiceParts& SignageServiceParts::operator=(SignageServiceParts&&) noexcept = default;
// Members go in reverse order: the service, then the sync, then the store and the reader they
// refer to. Reordering the fields would break this.
SignageServiceParts::~SignageServiceParts() = default;

SignageServiceParts buildSignageService(CustomerApiClient* client, AppDatabase& database,
                                        const QString& locationId, const QString& tenantId,
                                        const QString& rootFolder, std::shared_ptr<SignageCutNotes> cuts) {
    // A given folder is used as it is; only the default path gets the "signage" subfolder added.
    const QString root = !rootFolder.isEmpty()
                             ? rootFolder
                             : QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                                   .filePath(QStringLiteral("signage"));
    // What the screens' TVs told is kept beside the design, across a restart.
    if (cuts)
        cuts->keepIn(QDir(root).filePath(QStringLiteral("cut-notes.json")));
    SignageServiceParts parts;
    parts.reader = database.openReader();
    // The store takes the reader by reference and the sync takes the store the same way, so both
    // are created first and kept in the returned parts.
    parts.store = std::make_shared<SignageDesignStore>(root, *parts.reader, tenantId, locationId);
    parts.sync = std::make_unique<SignageDesignSyncService>(client, locationId, *parts.store);
    parts.sync->start();
    // The service shares the reader and store made above, so bundles see the design that the sync
    // saves. cuts is moved only here, after its file was set; when it is null the service makes
    // its own notes, for which no file is set here.
    parts.service = std::make_unique<SignageHttpService>(parts.reader, tenantId, locationId, parts.store,
                                                         &SignageHttpService::shippedAsset,
                                                         SignageBundleLimits{}, std::move(cuts));
    return parts;
}

} // namespace venquil
