/*
 * Serves master-data pages to devices on the network while bounding how many answers and reads run
 * at once. For each request serveHubMasterdataRead takes a ticket from admit(), lets join() share
 * a running build or start one on a reader of the register link, and has answer() wrap the
 * finished text in a body device. The ticket moves into that body, so a slot is held until the
 * body is gone, not just until the read ends. The board's counts and line are guarded by its
 * mutex; the map of builds is not, so join() must stay on one thread.
 */
#include "services/hub/hub_masterdata_reads.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/runtime/owner_guard.h"
#include "services/hub/hub_masterdata_events.h"
#include "services/hub/hub_register_database.h"
#include "services/runtime/shared_build.h"
#include "services/runtime/task_outcome.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace venquil {

// The counts of answers in flight, shared by the tickets (which may end on the LAN thread), and the line
// of devices refused for the hub's bounds, in the order they were first refused.
struct HubMasterdataReads::Board {
    struct InLine {
        QString caller;
        std::chrono::steady_clock::time_point lastAsked;
    };
    // Held for every use of the counts and the line. The limits are set once, in the constructor.
    std::mutex mutex;
    std::map<QString, int> perDevice;
    int total = 0;
    std::vector<InLine> line;
    Limits limits;
};

// One admitted answer: admit() counts it up and the destructor counts it down. It shares ownership
// of the board, so it may outlive the HubMasterdataReads that gave it. A copy would free the same
// slot twice, hence none is allowed.
class HubMasterdataReads::Ticket {
public:
    Ticket(std::shared_ptr<Board> board, QString caller)
        : _board(std::move(board)), _caller(std::move(caller)) {}
    ~Ticket() {
        const std::lock_guard lock(_board->mutex);
        --_board->total;
        const auto found = _board->perDevice.find(_caller);
        // The entry goes when its count reaches zero, so the map does not keep growing with
        // devices that once asked.
        if (found != _board->perDevice.end() && --found->second <= 0)
            _board->perDevice.erase(found);
    }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;

private:
    std::shared_ptr<Board> _board;
    QString _caller;
};

// One build, shared by the requests that wait for it and by its job on the reader; the device that started
// it and what it reads.
struct HubMasterdataReads::Build : SharedBuild<HubReadPage> {
    QString owner;
    QString family;
    int limit = 0;
    // Set when the ask that started the build had a cut; without it, only asks for the very same
    // page may join.
    bool cuttable = false;
};

namespace hub_masterdata_reads_detail {

// An answer's body as the LAN thread reads it in chunks; the ticket goes with it.
class TicketBody : public QBuffer {
public:
    TicketBody(const QByteArray& body, std::shared_ptr<HubMasterdataReads::Ticket> ticket)
        : _ticket(std::move(ticket)) {
        // The data must be set before opening: QBuffer ignores setData while it is open.
        // QByteArray shares its bytes, so this copies no page.
        setData(body);
        open(QIODevice::ReadOnly);
    }

private:
    std::shared_ptr<HubMasterdataReads::Ticket> _ticket;
};

// A body of the first `keep` bytes of a shared page's text and then a rest of its own, read by the LAN
// thread in chunks; nothing of the page is copied.
class CutBody : public QIODevice {
public:
    CutBody(const QByteArray& body, const HubPageCut& cut, std::shared_ptr<HubMasterdataReads::Ticket> ticket)
        : _body(body), _keep(std::clamp<qsizetype>(cut.keep, 0, body.size())), _rest(cut.rest),
          _ticket(std::move(ticket)) {
        open(QIODevice::ReadOnly);
    }
    // The exact total of both parts: it also becomes the response's bodyLength, so it must match
    // what readData can deliver.
    qint64 size() const override { return _keep + _rest.size(); }
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 at = pos();
        qint64 done = 0;
        // One read may span both parts. With 10 bytes kept, a rest of 3, position 8 and room for
        // 8: 2 bytes come from the page, inRest is 8 + 2 - 10 = 0, then 3 come from the rest, and
        // 5 is returned.
        if (at < _keep) {
            done = std::min<qint64>(maxSize, _keep - at);
            std::memcpy(data, _body.constData() + at, static_cast<std::size_t>(done));
        }
        const qint64 inRest = at + done - _keep;
        if (done < maxSize && inRest >= 0 && inRest < _rest.size()) {
            const qint64 more = std::min<qint64>(maxSize - done, _rest.size() - inRest);
            std::memcpy(data + done, _rest.constData() + inRest, static_cast<std::size_t>(more));
            done += more;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray _body;
    qsizetype _keep;
    QByteArray _rest;
    std::shared_ptr<HubMasterdataReads::Ticket> _ticket;
};

// The retry-after header tells the device to ask again after one second; it goes with both the 429
// for a device's own bound and the 503 for the hub's.
LanHttpResponse refusedWith(int status, const char* error) {
    LanHttpResponse response = LanHttpResponse::json(status, Json{{"error", error}});
    response.headers.append({QByteArrayLiteral("retry-after"), QByteArrayLiteral("1")});
    return response;
}

} // namespace hub_masterdata_reads_detail

HubMasterdataReads::HubMasterdataReads(std::shared_ptr<HubRegisterDatabase> link)
    : HubMasterdataReads(std::move(link), Limits{}) {}

HubMasterdataReads::HubMasterdataReads(std::shared_ptr<HubRegisterDatabase> link, Limits limits)
    : _link(std::move(link)), _board(std::make_shared<Board>()) {
    _board->limits = limits;
}

HubMasterdataReads::~HubMasterdataReads() = default;

// Gives a ticket, or null with the refusal filled in. A device over its own bound gets 429 and no
// place in line; when the hub is full, or its free slots are owed to others, it gets 503 and keeps
// a place. With a total of 4, 3 in flight and one device ahead, 3 + 1 >= 4 refuses although a slot
// is free.
std::shared_ptr<HubMasterdataReads::Ticket>
HubMasterdataReads::admit(const QString& caller, std::optional<LanHttpResponse>& refusal) {
    refusal.reset();
    const std::lock_guard lock(_board->mutex);
    // Creates an entry of zero for a device not seen yet, which is why the refusal for a full hub
    // erases it again.
    int& mine = _board->perDevice[caller];
    if (mine >= _board->limits.perDevice) {
        refusal = hub_masterdata_reads_detail::refusedWith(429, "te_veel_verzoeken");
        return nullptr;
    }
    // The free slots go to the devices ahead in line first.
    if (_board->total + aheadInLine(caller) >= _board->limits.total) {
        if (mine == 0)
            _board->perDevice.erase(caller);
        waitInLine(caller);
        refusal = busy();
        return nullptr;
    }
    // Counted under the same lock as the checks, so two requests cannot both take the last slot.
    // The place in line stays: join() removes it once the device has a page to wait for, so a
    // refusal there does not send it to the back.
    ++mine;
    ++_board->total;
    return std::make_shared<Ticket>(_board, caller);
}

// Call with the board's mutex held; it does not lock. Devices that have not asked within turnKept
// are dropped first, so one that gave up does not hold back the rest. With A, B and C in line, B
// has 1 ahead and a device not in line has 3.
int HubMasterdataReads::aheadInLine(const QString& caller) {
    const auto now = std::chrono::steady_clock::now();
    const auto kept = _board->limits.turnKept;
    std::erase_if(_board->line, [&](const Board::InLine& entry) { return now - entry.lastAsked > kept; });
    int ahead = 0;
    for (const Board::InLine& entry : _board->line) {
        if (entry.caller == caller)
            return ahead;
        ++ahead;
    }
    return ahead;
}

// Call with the mutex held. A device already in line keeps its place and only its time is renewed,
// so asking often gains nothing.
void HubMasterdataReads::waitInLine(const QString& caller) {
    const auto now = std::chrono::steady_clock::now();
    for (Board::InLine& entry : _board->line)
        if (entry.caller == caller) {
            entry.lastAsked = now;
            return;
        }
    _board->line.push_back(Board::InLine{caller, now});
}

void HubMasterdataReads::servedFromLine(const QString& caller) {
    std::erase_if(_board->line, [&](const Board::InLine& entry) { return entry.caller == caller; });
}

// Looks for a running build to share before starting one. Sharing costs no reader, so it is bound
// neither by the limit on builds nor by the line. A refusal leaves an empty result, so the caller
// must look at refusal before using the page.
HubMasterdataReads::Joined HubMasterdataReads::join(const QString& caller, const HubMasterdataAsk& ask,
                                                    std::shared_ptr<const std::atomic<bool>> callerGone,
                                                    std::optional<LanHttpResponse>& refusal) {
    refusal.reset();
    // Only running builds are kept: keys come from the network.
    std::erase_if(_builds, [](const auto& entry) { return entry.second->result.isFinished(); });
    // Family f with limit 50 gives f|50: asks with the same key must read the same page, since
    // they share one result.
    const QString key = ask.family + QStringLiteral("|") + QString::number(ask.limit);
    // The same page, else the nearest longer page of the family that a cut serves.
    std::vector<std::shared_ptr<Build>> candidates;
    if (const auto same = _builds.find(key); same != _builds.end())
        candidates.push_back(same->second);
    if (ask.cut) {
        std::vector<std::shared_ptr<Build>> longer;
        for (const auto& [runningKey, running] : _builds)
            if (running->cuttable && running->family == ask.family && running->limit > ask.limit)
                longer.push_back(running);
        // The shortest page that is long enough comes first. For a limit of 50 with pages of 500
        // and 100 running, the one of 100 is tried before the one of 500.
        std::sort(longer.begin(), longer.end(),
                  [](const auto& a, const auto& b) { return a->limit < b->limit; });
        candidates.insert(candidates.end(), longer.begin(), longer.end());
    }
    // A build may decline a new waiter; the next candidate is then tried, and a new build is the
    // last resort. The limit handed back is that of the build, which tells the caller whether to
    // cut.
    for (const std::shared_ptr<Build>& running : candidates)
        if (running->join(callerGone)) {
            ++_joined;
            const std::lock_guard lock(_board->mutex);
            servedFromLine(caller);
            return Joined{running->result, running->limit};
        }
    {
        const std::lock_guard lock(_board->mutex);
        // One build of its own a device at a time: its other pages wait for it.
        const bool ownRunning = std::any_of(_builds.begin(), _builds.end(),
                                            [&](const auto& entry) { return entry.second->owner == caller; });
        // Refused without a place in line, since this wait is for the device's own build and not
        // for other devices.
        if (ownRunning) {
            refusal = hub_masterdata_reads_detail::refusedWith(429, "te_veel_verzoeken");
            return {};
        }
        // A free build goes to the devices ahead in line first.
        if (static_cast<int>(_builds.size()) + aheadInLine(caller) >= _board->limits.builds) {
            // With 2 builds allowed, 1 running and 1 device ahead, 1 + 1 >= 2 refuses, which
            // leaves the free build to that device.
            waitInLine(caller);
            refusal = busy();
            return {};
        }
        servedFromLine(caller);
    }
    auto build = std::make_shared<Build>();
    build->owner = caller;
    build->family = ask.family;
    build->limit = ask.limit;
    build->cuttable = static_cast<bool>(ask.cut);
    // The first waiter is entered before the job is queued; otherwise the job could find nobody
    // waiting and stop at once.
    build->join(std::move(callerGone));
    const std::weak_ptr<Build> weakBuild = build;
    // The job holds the build weakly: a build nobody keeps (its callers and the map let go) stops too. It
    // holds the link's cut, not the link, so that the link never goes on its own reader's thread.
    auto stop = [weakBuild, cut = _link->cutFlag()] {
        if (cut->load())
            return true;
        const std::shared_ptr<Build> held = weakBuild.lock();
        return !held || held->nobodyWaits();
    };
    // Asked once before reading, as the callers may have left while the job stood in the queue;
    // read gets the same stop to ask along the way.
    auto job = [read = ask.read, stop](AppDatabase& reader) {
        if (stop())
            throw HubAnswerStopped();
        return read(reader, stop);
    };
    build->result = ask.feed ? _link->readFeed(std::move(job)) : _link->readLong(std::move(job));
    _builds[key] = build;
    ++_started;
    return Joined{build->result, ask.limit};
}

LanHttpResponse HubMasterdataReads::answer(const QByteArray& body, const HubPageCut& cut,
                                           std::shared_ptr<Ticket> ticket) {
    LanHttpResponse response;
    response.status = 200;
    response.contentType = "application/json; charset=utf-8";
    auto device = std::make_shared<hub_masterdata_reads_detail::CutBody>(body, cut, std::move(ticket));
    // Read the size before the device is moved into the response; after the move the pointer is
    // null.
    response.bodyLength = device->size();
    response.bodyDevice = std::move(device);
    return response;
}

LanHttpResponse HubMasterdataReads::answer(const QByteArray& body, std::shared_ptr<Ticket> ticket) {
    LanHttpResponse response;
    response.status = 200;
    response.contentType = "application/json; charset=utf-8";
    response.bodyLength = body.size();
    response.bodyDevice = std::make_shared<hub_masterdata_reads_detail::TicketBody>(body, std::move(ticket));
    return response;
}

LanHttpResponse HubMasterdataReads::busy() {
    return hub_masterdata_reads_detail::refusedWith(503, "hub_bezet");
}

int HubMasterdataReads::inFlight() const {
    const std::lock_guard lock(_board->mutex);
    return _board->total;
}

// Derives the PINs one after another on the thread pool and stores each through a short job on the
// register link, so the slow derivation never holds the database. A PIN that fails is logged and
// passed over, and the others still go on. The result may therefore be lower than the number asked
// for, down to 0.
QCoro::Task<int> deriveHubSharedPinsNow(std::shared_ptr<HubRegisterDatabase> linkArgument,
                                        std::vector<HubSharedPinToDerive> missingArgument) {
    const std::shared_ptr<HubRegisterDatabase> link = linkArgument;
    const std::vector<HubSharedPinToDerive> missing = missingArgument;
    int derived = 0;
    for (const HubSharedPinToDerive& user : missing) {
        const QString pin = user.pin;
        auto deriving = asOutcome(QtConcurrent::run([pin] { return deriveHubSharedPin(pin); }));
        // unguarded: a free function that holds only the link and values
        const TaskOutcome<HubSharedPin> shared = co_await deriving;
        if (!shared) {
            vlog(QStringLiteral("[hub] PIN-verifier van %1 niet af te leiden: %2")
                     .arg(user.userId, shared.errorMessage()));
            continue;
        }
        const QString userId = user.userId;
        const HubSharedPin form = shared.value();
        auto storing = asOutcome(link->run([userId, pin, form](AppDatabase& database) {
            return storeDerivedHubSharedPin(database, userId, pin, form);
        }));
        // unguarded: a free function that holds only the link and values
        const TaskOutcome<bool> stored = co_await storing;
        if (!stored)
            vlog(QStringLiteral("[hub] PIN-verifier van %1 niet opgeslagen: %2")
                     .arg(userId, stored.errorMessage()));
        else
            ++derived;
    }
    co_return derived;
}

// Takes one request from admission to answer. The ticket is held across every wait, deriving PINs
// included, so the request counts against the bounds all that time; each early return lets it go.
QCoro::Task<LanHttpResponse>
serveHubMasterdataRead(HubMasterdataReads& reads, std::shared_ptr<HubRegisterDatabase> linkArgument,
                       const AsyncLifetime& lifetime, LanHttpRequest requestArgument,
                       HubMasterdataAsk askArgument, std::function<void(int)> derivedArgument) {
    const std::shared_ptr<HubRegisterDatabase> link = linkArgument;
    const LanHttpRequest request = requestArgument;
    const HubMasterdataAsk ask = askArgument;
    const std::function<void(int)> derivedOnRequest = derivedArgument;
    std::optional<LanHttpResponse> refusal;
    std::shared_ptr<HubMasterdataReads::Ticket> ticket = reads.admit(request.caller, refusal);
    if (!ticket)
        co_return *refusal;
    // Two rounds at most: the first may find PINs without a shared form, which are derived before
    // the page is read again. By then the first build has finished and join() drops it, so the
    // second round does not get the same incomplete page back.
    for (int round = 0; round < 2; ++round) {
        const HubMasterdataReads::Joined joined =
            reads.join(request.caller, ask, request.callerGone, refusal);
        if (refusal)
            co_return *refusal;
        auto building = asOutcome(joined.page);
        const TaskOutcome<HubReadPage> built = co_await guard(lifetime, building);
        // A stopped build is answered as busy, so the device can ask again; any other error is
        // thrown on to the caller by rethrow().
        if (!built && built.holds<HubAnswerStopped>())
            co_return HubMasterdataReads::busy();
        built.rethrow();
        if (built->missingPins.empty()) {
            // A page built for this very limit goes out whole. A longer one is cut, and the shared
            // text stays untouched for the other requests that wait for it.
            if (joined.limit == ask.limit || !ask.cut)
                co_return HubMasterdataReads::answer(built->body, ticket);
            co_return HubMasterdataReads::answer(built->body, ask.cut(built.value(), ask.limit), ticket);
        }
        // Forms still missing after the second read end in the busy answer below instead of
        // another derivation.
        if (round > 0)
            break;
        auto deriving = deriveHubSharedPinsNow(link, built->missingPins);
        const int derived = co_await guard(lifetime, deriving);
        if (derived > 0 && derivedOnRequest)
            derivedOnRequest(derived);
    }
    co_return HubMasterdataReads::busy();
}

namespace hub_masterdata_reads_detail {

HubPageCut whole(const HubReadPage& page) {
    return HubPageCut{page.body.size(), QByteArray()};
}

} // namespace hub_masterdata_reads_detail

// Cuts a longer snapshot page to limit events, but never between events with the same time, so the
// result may hold more than limit. A limit of zero or less, or one that reaches the number of
// events, keeps the page whole.
HubPageCut hubSnapshotCut(const HubReadPage& page, int limit) {
    const HubEventMarks& marks = page.marks;
    const auto count = static_cast<int>(marks.ends.size());
    if (limit <= 0 || limit >= count)
        return hub_masterdata_reads_detail::whole(page);
    int last = limit - 1;
    // With times 10, 20, 20, 30 and limit 2, last moves from index 1 to 2 and three events are
    // kept. With 10, 20, 20 it reaches the end, and the page stays whole with its own tail.
    while (last + 1 < count && marks.changedAtMs[last + 1] == marks.changedAtMs[limit - 1])
        ++last;
    if (last + 1 == count)
        return hub_masterdata_reads_detail::whole(page);
    return HubPageCut{marks.ends[last], hubMasterdataAnswerEnd(page.tail)};
}

// Cuts a changes page at exactly limit events, also between events of the same time, because the
// cursor names the row id besides the time.
HubPageCut hubChangesCut(const HubReadPage& page, int limit) {
    const HubEventMarks& marks = page.marks;
    const auto count = static_cast<int>(marks.ends.size());
    if (limit <= 0 || limit >= count)
        return hub_masterdata_reads_detail::whole(page);
    const int last = limit - 1;
    // Works on a copy, as the page is shared. Its cursor points past the longer page, so it is
    // replaced by the time and id of the last event kept; left alone, it would skip the events cut
    // off. With limit 2 the cursor comes from index 1.
    Json tail = page.tail.is_object() ? page.tail : Json::object();
    tail["cursor"] =
        Json{{"since", jsonUtcTime(QDateTime::fromMSecsSinceEpoch(marks.changedAtMs[last], Qt::UTC))},
             {"afterId", marks.ids[last]}};
    return HubPageCut{marks.ends[last], hubMasterdataAnswerEnd(tail)};
}

} // namespace venquil
