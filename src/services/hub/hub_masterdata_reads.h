#pragma once

// The master-data reads of the hub's routes (the snapshot and the changes feed), built where the sale
// never waits for them: on the link's reader for long reads (HubRegisterDatabase::readLong; the change feed's
// pages on a reader of their own, readFeed), one event at a
// time into the answer's text there, so the event loop only hands the finished bytes on. Requests that ask
// the same while a build of it runs get that build's answer, one body shared by all of them, and a request
// for fewer rows of the same (another limit) gets its first events, cut from the running build nearest to
// it; a build whose callers all left stops at its next row. Answers in flight (from the request until its
// body is sent or its connection ends) are bounded per device and in all, and so are the builds: over a
// bound the route answers 429 (the device) or 503 (the hub), both with "Retry-After".
//
// The bounds are shared by turns: a device refused for the hub's bound waits in line (while it keeps asking
// again within a few seconds), and a free place goes to the devices in line before anyone behind them, so
// a device that waits its "Retry-After" is served before one already served asks again. One device has at
// most one build of its own running.
//
// Admission, joining and answers on the event loop; the counts are shared with the LAN thread, where an
// answer's body ends.

#include "core/hub/hub_shared_pins.h"
#include "services/hub/hub_masterdata_events.h"
#include "services/network/http/lan_http_message.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <atomic>
#include <chrono>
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
    // Where each event of `body` ends, and the answer's members after the events that a page cut from it
    // keeps (the epoch): what a request for fewer rows takes from this page.
    HubEventMarks marks;
    Json tail = Json::object();
};

// What an answer of fewer rows takes from a longer page: the first `keep` bytes of its body, then `rest`.
struct HubPageCut {
    qsizetype keep = 0;
    QByteArray rest;
};

class HubMasterdataReads;

// One request for a master-data page: what it asks apart from the limit (`family`, which names the reads
// whose pages are cut from each other), its limit, how its page is read, and how a page of fewer rows is
// cut from a longer one of its family (none: never from another limit's page).
struct HubMasterdataAsk {
    QString family;
    int limit = 0;
    std::function<HubReadPage(AppDatabase& reader, const std::function<bool()>& stop)> read;
    std::function<HubPageCut(const HubReadPage& page, int limit)> cut;
    // Read on the change feed's reader (a page of changes) instead of the long reads' (a snapshot).
    bool feed = false;
};

class HubMasterdataReads {
public:
    struct Limits {
        // Answers in flight of one device, and of all devices together.
        int perDevice = 2;
        int total = 24;
        // Builds running or waiting on the reader at once (requests that join one count once).
        int builds = 4;
        // How long a refused device keeps its place in line without asking again.
        std::chrono::milliseconds turnKept = std::chrono::seconds(5);
    };
    // What an answer in flight holds; the slot is given back when the last holder lets go.
    class Ticket;

    explicit HubMasterdataReads(std::shared_ptr<HubRegisterDatabase> link);
    HubMasterdataReads(std::shared_ptr<HubRegisterDatabase> link, Limits limits);
    ~HubMasterdataReads();
    HubMasterdataReads(const HubMasterdataReads&) = delete;
    HubMasterdataReads& operator=(const HubMasterdataReads&) = delete;

    // A slot for one answer to `caller`, or the refusal to answer instead: 429 {"error":
    // "te_veel_verzoeken"} when the device has its share in flight, 503 {"error": "hub_bezet"} when all
    // devices together have or the free slots belong to devices ahead in line (the caller then waits in
    // line); both with "Retry-After: 1".
    std::shared_ptr<Ticket> admit(const QString& caller, std::optional<LanHttpResponse>& refusal);
    // A page for `caller`'s `ask`: its family's running build of the same limit or the nearest larger one
    // it can be cut from (joined), else a new build of `ask.read`, which `limit` then names. Refused
    // (`refusal` set, an invalid future) with 429 when the caller has a build of its own running, and with
    // 503 when the builds are at their bound or the free ones belong to devices ahead in line.
    struct Joined {
        QFuture<HubReadPage> page;
        int limit = 0; // the limit of the build joined
    };
    Joined join(const QString& caller, const HubMasterdataAsk& ask,
                std::shared_ptr<const std::atomic<bool>> callerGone, std::optional<LanHttpResponse>& refusal);
    // 200 with the JSON text (its first `cut.keep` bytes, then `cut.rest`) as a body that the LAN thread
    // sends in chunks; it keeps the ticket until then.
    static LanHttpResponse answer(const QByteArray& body, std::shared_ptr<Ticket> ticket);
    static LanHttpResponse answer(const QByteArray& body, const HubPageCut& cut,
                                  std::shared_ptr<Ticket> ticket);
    // 503 {"error": "hub_bezet"} with "Retry-After: 1".
    static LanHttpResponse busy();

    // Answers in flight now (all devices), builds started and builds joined since the start.
    int inFlight() const;
    qint64 buildsStarted() const { return _started; }
    qint64 buildsJoined() const { return _joined; }

private:
    struct Board;
    struct Build;
    // How many devices wait in line ahead of `caller` (all of them when it is not in line); forgets those
    // that stopped asking. Under the board's lock.
    int aheadInLine(const QString& caller);
    void waitInLine(const QString& caller);
    void servedFromLine(const QString& caller);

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
                                                    HubMasterdataAsk ask,
                                                    std::function<void(int)> derivedOnRequest);

// How a snapshot of `limit` rows is cut from a longer one: its first `limit` events and the events after
// them that changed at the same moment as the last of those (as the snapshot's own limit counts).
HubPageCut hubSnapshotCut(const HubReadPage& page, int limit);
// How a change page of `limit` rows is cut from a longer one: its first `limit` events, with the cursor
// after the last of them.
HubPageCut hubChangesCut(const HubReadPage& page, int limit);

} // namespace venquil
