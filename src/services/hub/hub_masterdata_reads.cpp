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

#include <algorithm>
#include <mutex>

namespace venquil {

// The counts of answers in flight, shared by the tickets (which may end on the LAN thread).
struct HubMasterdataReads::Board {
    std::mutex mutex;
    std::map<QString, int> perDevice;
    int total = 0;
    Limits limits;
};

class HubMasterdataReads::Ticket {
public:
    Ticket(std::shared_ptr<Board> board, QString caller)
        : _board(std::move(board)), _caller(std::move(caller)) {}
    ~Ticket() {
        const std::lock_guard lock(_board->mutex);
        --_board->total;
        const auto found = _board->perDevice.find(_caller);
        if (found != _board->perDevice.end() && --found->second <= 0)
            _board->perDevice.erase(found);
    }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;

private:
    std::shared_ptr<Board> _board;
    QString _caller;
};

// One build, shared by the requests that wait for it and by its job on the reader.
struct HubMasterdataReads::Build : SharedBuild<HubReadPage> {};

namespace hub_masterdata_reads_detail {

// An answer's body as the LAN thread reads it in chunks; the ticket goes with it.
class TicketBody : public QBuffer {
public:
    TicketBody(const QByteArray& body, std::shared_ptr<HubMasterdataReads::Ticket> ticket)
        : _ticket(std::move(ticket)) {
        setData(body);
        open(QIODevice::ReadOnly);
    }

private:
    std::shared_ptr<HubMasterdataReads::Ticket> _ticket;
};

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

std::shared_ptr<HubMasterdataReads::Ticket>
HubMasterdataReads::admit(const QString& caller, std::optional<LanHttpResponse>& refusal) {
    refusal.reset();
    const std::lock_guard lock(_board->mutex);
    int& mine = _board->perDevice[caller];
    if (mine >= _board->limits.perDevice) {
        refusal = hub_masterdata_reads_detail::refusedWith(429, "te_veel_verzoeken");
        return nullptr;
    }
    if (_board->total >= _board->limits.total) {
        if (mine == 0)
            _board->perDevice.erase(caller);
        refusal = busy();
        return nullptr;
    }
    ++mine;
    ++_board->total;
    return std::make_shared<Ticket>(_board, caller);
}

QFuture<HubReadPage>
HubMasterdataReads::join(const QString& key, std::shared_ptr<const std::atomic<bool>> callerGone, Read read) {
    // Only running builds are kept: keys come from the network.
    std::erase_if(_builds, [](const auto& entry) { return entry.second->result.isFinished(); });
    if (const auto running = _builds.find(key);
        running != _builds.end() && running->second->join(callerGone)) {
        ++_joined;
        return running->second->result;
    }
    if (static_cast<int>(_builds.size()) >= _board->limits.builds)
        return QtFuture::makeExceptionalFuture<HubReadPage>(std::make_exception_ptr(HubAnswerStopped()));
    auto build = std::make_shared<Build>();
    build->join(std::move(callerGone));
    const std::weak_ptr<Build> weakBuild = build;
    const std::shared_ptr<HubRegisterDatabase> link = _link;
    // The job holds the build weakly: a build nobody keeps (its callers and the map let go) stops too.
    auto stop = [weakBuild, link] {
        if (link->isCut())
            return true;
        const std::shared_ptr<Build> held = weakBuild.lock();
        return !held || held->nobodyWaits();
    };
    build->result = _link->readLong([read = std::move(read), stop](AppDatabase& reader) {
        if (stop())
            throw HubAnswerStopped();
        return read(reader, stop);
    });
    _builds[key] = build;
    ++_started;
    return build->result;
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

QCoro::Task<LanHttpResponse>
serveHubMasterdataRead(HubMasterdataReads& reads, std::shared_ptr<HubRegisterDatabase> linkArgument,
                       const AsyncLifetime& lifetime, LanHttpRequest requestArgument, QString keyArgument,
                       HubMasterdataReads::Read readArgument, std::function<void(int)> derivedArgument) {
    const std::shared_ptr<HubRegisterDatabase> link = linkArgument;
    const LanHttpRequest request = requestArgument;
    const QString key = keyArgument;
    const HubMasterdataReads::Read read = readArgument;
    const std::function<void(int)> derivedOnRequest = derivedArgument;
    std::optional<LanHttpResponse> refusal;
    std::shared_ptr<HubMasterdataReads::Ticket> ticket = reads.admit(request.caller, refusal);
    if (!ticket)
        co_return *refusal;
    for (int round = 0; round < 2; ++round) {
        auto building = asOutcome(reads.join(key, request.callerGone, read));
        const TaskOutcome<HubReadPage> built = co_await guard(lifetime, building);
        if (!built && built.holds<HubAnswerStopped>())
            co_return HubMasterdataReads::busy();
        built.rethrow();
        if (built->missingPins.empty())
            co_return HubMasterdataReads::answer(built->body, ticket);
        if (round > 0)
            break;
        auto deriving = deriveHubSharedPinsNow(link, built->missingPins);
        const int derived = co_await guard(lifetime, deriving);
        if (derived > 0 && derivedOnRequest)
            derivedOnRequest(derived);
    }
    co_return HubMasterdataReads::busy();
}

} // namespace venquil
