#pragma once

// The master-data reads of the hub's routes (the snapshot and the changes feed), built where the sale
// never waits for them: on the link's reader for long reads (HubRegisterDatabase::readLong), one event at a
// time into the answer's text there, so the event loop only hands the finished bytes on. Requests that ask
// the same while a build of it runs get that build's answer, one body shared by all of them; a build whose
// callers all left stops at its next row. Answers in flight (from the request until its body is sent or its
// connection ends) are bounded per device and in all, and so are the builds: over a bound the route
// answers 429 (the device) or 503 (the hub), both with "Retry-After".
//
// Admission, joining and answers on the event loop; the counts are shared with the LAN thread, where an
// answer's body ends.

#include "core/hub/hub_shared_pins.h"
#include "services/network/http/lan_http_message.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class AsyncLifetime;
class HubRegisterDatabase;

// What a long read gives: the answer's text, or the users whose shared PIN form must be derived first
// (then the text is empty).
struct HubReadPage {
    QByteArray body;
    std::vector<HubSharedPinToDerive> missingPins;
};

class HubMasterdataReads {
public:
    struct Limits {
        // Answers in flight of one device, and of all devices together.
        int perDevice = 2;
        int total = 24;
        // Builds running or waiting on the reader at once (requests that join one count once).
        int builds = 4;
    };
    // What an answer in flight holds; the slot is given back when the last holder lets go.
    class Ticket;
    // `job` runs on the reader; it asks `stop` between rows and gives up once that says so.
    using Read = std::function<HubReadPage(AppDatabase& reader, const std::function<bool()>& stop)>;

    explicit HubMasterdataReads(std::shared_ptr<HubRegisterDatabase> link);
    HubMasterdataReads(std::shared_ptr<HubRegisterDatabase> link, Limits limits);
    ~HubMasterdataReads();
    HubMasterdataReads(const HubMasterdataReads&) = delete;
    HubMasterdataReads& operator=(const HubMasterdataReads&) = delete;

    // A slot for one answer to `caller`, or the refusal to answer instead: 429 {"error":
    // "te_veel_verzoeken"} when the device has its share in flight, 503 {"error": "hub_bezet"} when all
    // devices together have; both with "Retry-After: 1".
    std::shared_ptr<Ticket> admit(const QString& caller, std::optional<LanHttpResponse>& refusal);
    // The page of `key`: the running build of the same key (joined), else a new one of `read`. A failed
    // future (HubAnswerStopped) when the builds are at their bound.
    QFuture<HubReadPage> join(const QString& key, std::shared_ptr<const std::atomic<bool>> callerGone,
                              Read read);
    // 200 with the JSON text as a body that the LAN thread sends in chunks; it keeps the ticket until then.
    static LanHttpResponse answer(const QByteArray& body, std::shared_ptr<Ticket> ticket);
    // 503 {"error": "hub_bezet"} with "Retry-After: 1".
    static LanHttpResponse busy();

    // Answers in flight now (all devices), builds started and builds joined since the start.
    int inFlight() const;
    qint64 buildsStarted() const { return _started; }
    qint64 buildsJoined() const { return _joined; }

private:
    struct Board;
    struct Build;

    std::shared_ptr<HubRegisterDatabase> _link;
    std::shared_ptr<Board> _board;
    std::map<QString, std::shared_ptr<Build>> _builds; // running builds by key
    qint64 _started = 0;
    qint64 _joined = 0;
};

// Derives the shared PIN forms a read found missing (on a pool thread, one after another) and stores each
// with a short register job, so the register worker never runs a derivation for the LAN; how many it
// derived. Holds only the link and values; the caller awaits it guarded.
QCoro::Task<int> deriveHubSharedPinsNow(std::shared_ptr<HubRegisterDatabase> link,
                                        std::vector<HubSharedPinToDerive> missing);

// A master-data route's whole answer: a slot for the caller (else the refusal), the page of `key` built by
// `read` (joined), the shared PIN forms the read found missing derived (once, then read again; reported to
// `derivedOnRequest`), and the answer; 503 "hub_bezet" when the builds are at their bound or a form is
// still missing after that. Every await is guarded by `lifetime`, the owner of `reads`.
QCoro::Task<LanHttpResponse> serveHubMasterdataRead(HubMasterdataReads& reads,
                                                    std::shared_ptr<HubRegisterDatabase> link,
                                                    const AsyncLifetime& lifetime, LanHttpRequest request,
                                                    QString key, HubMasterdataReads::Read read,
                                                    std::function<void(int)> derivedOnRequest);

} // namespace venquil
