/*
 * Tracks which product slides cannot show all their articles, from what the players report.
 * bundleBuilt supplies a screen's slides, polled records which addresses fetch it, and note keeps
 * a report only when it agrees with both; current then counts the reports that still hold. The
 * slides must be known before a poll is recorded, and a poll must be recorded before a note is
 * kept. One mutex covers the shared state: the entry points take it and the helpers expect it to
 * be held. Settled pollers, with their notes and slides, are saved to a file and read back by
 * keepIn.
 */
#include "services/signage/signage_cut_notes.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/json/peer_json.h"

#include <QFile>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <tuple>

namespace venquil {

namespace {

constexpr std::size_t kMostAddresses = 256; // addresses whose recent notes are counted
constexpr std::chrono::minutes kLogEvery{1};
// Limits routine saves; a caller that passes now to save skips the wait.
constexpr std::chrono::minutes kSaveEvery{1};
constexpr qint64 kMostFileBytes = 4 * 1024 * 1024;
constexpr std::size_t kMostSlides = 1000; // per screen, of the file

// Drops anything below a millisecond, so a time read back from the file can be slightly earlier
// than the one in memory.
qint64 msOf(SignageCutNotes::Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

SignageCutNotes::Clock::time_point atMs(qint64 ms) {
    return SignageCutNotes::Clock::time_point(std::chrono::milliseconds(ms));
}

} // namespace

qint64 SignageCutNotes::playedMs(qint64 durationMs) {
    // No duration, or a negative one, counts as 12000 ms, and a shorter time than 2000 ms is
    // raised to it: 0 gives 12000, 500 gives 2000, 8000 stays 8000.
    return std::max<qint64>(2000, durationMs > 0 ? durationMs : 12000);
}

qint64 SignageCutNotes::pagesAllowed(qint64 durationMs) {
    // The division rounds down, so a last page that would get less than kMinPageMs is not counted.
    // The result is at least 1, also when the whole slide is shorter than one page's minimum.
    return std::max<qint64>(1, playedMs(durationMs) / kMinPageMs);
}

void SignageCutNotes::bundleBuilt(qint64 screen, const std::set<qint64>& designScreens,
                                  std::vector<SignageSlideFacts> slides) {
    const std::lock_guard lock(_mutex);
    // Only the design's screens: a bundle asked for any other number shows the first screen's slides
    // under that number and keeps nothing.
    std::erase_if(_slides, [&](const auto& entry) { return !designScreens.contains(entry.first); });
    // Slides, pollers and notes are cleared together, so a screen that left the design keeps no
    // places or counts if its number returns later.
    std::erase_if(_pollers, [&](const auto& entry) { return !designScreens.contains(entry.first); });
    std::erase_if(_notes, [&](const auto& entry) { return !designScreens.contains(entry.first.first); });
    if (!designScreens.contains(screen))
        return;
    std::vector<SignageSlideFacts>& known = _slides[screen];
    // A note stays while its slide keeps its products and time.
    std::erase_if(_notes, [&](const auto& entry) {
        if (entry.first.first != screen)
            return false;
        // True when the slide has the same id, article count and duration in the old and the new
        // list and is still a product slide. Going from 20 to 21 articles therefore drops the
        // notes, while a new title alone keeps them.
        const auto same = [&](const SignageSlideFacts& old) {
            if (old.id != entry.first.second)
                return false;
            return std::any_of(slides.begin(), slides.end(), [&old](const SignageSlideFacts& now) {
                return now.id == old.id && now.items == old.items && now.durationMs == old.durationMs &&
                       now.productSlide;
            });
        };
        return !std::any_of(known.begin(), known.end(), same);
    });
    // Replaced last, because the comparison above needs the previous slides.
    known = std::move(slides);
}

std::vector<SignageOverMaximum> SignageCutNotes::overMaximum() const {
    const std::lock_guard lock(_mutex);
    std::vector<SignageOverMaximum> over;
    for (const auto& [screen, slides] : _slides)
        for (const SignageSlideFacts& slide : slides)
            if (slide.productSlide && slide.overMaximum > 0)
                over.push_back({screen, slide.id, slide.title, slide.overMaximum, slide.maximum});
    return over;
}

// Frees the places of addresses that stopped polling and removes their notes on this screen. Their
// notes on other screens stay, since places are held per screen. The caller holds _mutex.
void SignageCutNotes::forgetSilent(qint64 screen, Clock::time_point at) {
    const auto pollers = _pollers.find(screen);
    if (pollers == _pollers.end())
        return;
    std::set<QString> silent;
    std::erase_if(pollers->second, [&](const auto& entry) {
        if (holdsPlace(entry.second, at))
            return false;
        silent.insert(entry.first);
        return true;
    });
    if (silent.empty())
        return;
    for (auto& [key, byAddress] : _notes)
        if (key.first == screen)
            std::erase_if(byAddress, [&silent](const auto& entry) { return silent.contains(entry.first); });
}

void SignageCutNotes::polled(qint64 screen, const QString& address, Clock::time_point at) {
    const std::lock_guard lock(_mutex);
    if (!_slides.contains(screen))
        return;
    // Runs before the place count is tested, so a place that has just lapsed is available to a new
    // address in this same call. It can also drop the caller's own lapsed place, and the address
    // then starts again with a new first time.
    forgetSilent(screen, at);
    std::map<QString, Poller>& pollers = _pollers[screen];
    const auto mine = pollers.find(address);
    if (mine != pollers.end()) {
        // Read before last moves on, so the step to settled can be seen. That step is saved at
        // once; other polls follow the one-minute limit.
        const bool wasSettled = mine->second.settled();
        mine->second.last = at;
        save(at, !wasSettled && mine->second.settled());
    } else if (pollers.size() < kPollersPerScreen) { // a place frees only when an address stops polling
        pollers.emplace(address, Poller{at, at});
    }
}

// How long a silent address keeps its place depends on its state: a settled one has kSettledKept,
// another has kPollGrace. At exactly the limit the place is lost.
bool SignageCutNotes::holdsPlace(const Poller& poller, Clock::time_point at) {
    return at - poller.last < (poller.settled() ? std::chrono::duration_cast<Clock::duration>(kSettledKept)
                                                : std::chrono::duration_cast<Clock::duration>(kPollGrace));
}

// Returns null for an unknown address and also for one whose place has lapsed but is not yet
// erased, so const readers need no cleanup first. The pointer refers into _pollers and is valid
// only until that entry is removed.
const SignageCutNotes::Poller* SignageCutNotes::placeOf(qint64 screen, const QString& address,
                                                        Clock::time_point at) const {
    const auto pollers = _pollers.find(screen);
    if (pollers == _pollers.end())
        return nullptr;
    const auto mine = pollers->second.find(address);
    return mine != pollers->second.end() && holdsPlace(mine->second, at) ? &mine->second : nullptr;
}

bool SignageCutNotes::polls(qint64 screen, const QString& address, Clock::time_point at) const {
    const Poller* mine = placeOf(screen, address, at);
    // Stricter than holding a place: a settled address may keep its place through a silence, but
    // it must have polled within kPollGrace to count as polling now.
    return mine && at - mine->last < kPollGrace;
}

SignageCutNotes::Outcome SignageCutNotes::note(const Note& note, Clock::time_point at) {
    const std::lock_guard lock(_mutex);
    const auto screen = _slides.find(note.screen);
    if (screen == _slides.end())
        return Outcome::unknownSlide;
    const auto slide = std::find_if(screen->second.begin(), screen->second.end(),
                                    [&note](const SignageSlideFacts& s) { return s.id == note.slide; });
    if (slide == screen->second.end() || !slide->productSlide)
        return Outcome::unknownSlide;

    // The address's notes of the last minute.
    if (_recent.size() >= kMostAddresses && !_recent.contains(note.address)) {
        // Room is made first by dropping addresses without a note in the last minute. If all are
        // still active, one entry is removed anyway, so the table stays at 256 addresses; the
        // removed address starts a new count.
        std::erase_if(_recent, [at](const auto& entry) {
            return entry.second.empty() || at - entry.second.back() > std::chrono::minutes(1);
        });
        if (_recent.size() >= kMostAddresses)
            _recent.erase(_recent.begin());
    }
    std::deque<Clock::time_point>& recent = _recent[note.address];
    while (!recent.empty() && at - recent.front() > std::chrono::minutes(1))
        recent.pop_front();
    // Tested before the time is added, so refused notes do not lengthen the wait. Notes that fail
    // a later check do use up the allowance.
    if (recent.size() >= static_cast<std::size_t>(kNotesPerMinute))
        return Outcome::tooMany;
    recent.push_back(at);

    if (!polls(note.screen, note.address, at))
        return Outcome::notPolling;
    // Only what the register cannot know comes from the note, and only within what it does know.
    const qint64 allowed = pagesAllowed(slide->durationMs);
    // The slide's article count, played time and allowed pages must match the register's own
    // values exactly. With 20 articles and 3 pages allowed, rows may be 1 to 19 and pages 4 to 20;
    // showing all rows, or needing no more than 3 pages, is not a cut.
    if (note.of != slide->items || note.ms != playedMs(slide->durationMs) || note.fits != allowed ||
        note.rows < 1 || note.rows >= slide->items || note.pages <= allowed || note.pages > slide->items)
        return Outcome::mismatch;
    // Both fields zero means that no wider layout was reported. If either is set, both must hold:
    // the layout shows more rows than now, at most all articles, in 2 to kMostColumns columns.
    const bool wider = note.wider != 0 || note.widerColumns != 0;
    if (wider && (note.wider <= note.rows || note.wider > slide->items || note.widerColumns < 2 ||
                  note.widerColumns > kMostColumns))
        return Outcome::mismatch;

    // At most one note per polling address: bounded by the screen's pollers.
    std::map<QString, Kept>& byAddress = _notes[{note.screen, note.slide}];
    const auto mine = byAddress.find(note.address);
    if (mine != byAddress.end() && mine->second.rows == note.rows && mine->second.pages == note.pages &&
        mine->second.wider == note.wider && mine->second.widerColumns == note.widerColumns &&
        at - mine->second.at < kLifetime) {
        // The same report again only renews its lifetime, without a log line or a save. Once the
        // old note has expired, the same numbers count as a new one.
        mine->second.at = at;
        return Outcome::repeated;
    }
    byAddress[note.address] = Kept{note.rows, note.pages, note.wider, note.widerColumns, at};
    logKept(note, allowed, at);
    const Poller* poller = placeOf(note.screen, note.address, at);
    // A settled player's new note is saved immediately; for others the one-minute limit applies,
    // and save leaves their notes out of the file.
    save(at, poller && poller->settled());
    return Outcome::kept;
}

void SignageCutNotes::logKept(const Note& note, qint64 allowed, Clock::time_point at) {
    // At most one line a minute; notes in between are counted and mentioned in the next line.
    // After a line at 12:00:00, three notes before 12:01:00 are added to the line of the first
    // note after that.
    if (_loggedAt && at - *_loggedAt < kLogEvery) {
        ++_notLogged;
        return;
    }
    QString line =
        QStringLiteral("[signage] dia %1 op scherm %2 toont %3 van %4 artikelen: %5 pagina's passen "
                       "niet in %6 s (er passen er %7; gemeld door %8)")
            .arg(note.slide)
            .arg(note.screen)
            .arg(note.rows)
            .arg(note.of)
            .arg(note.pages)
            .arg(QString::number(static_cast<double>(note.ms) / 1000.0, 'f', note.ms % 1000 == 0 ? 0 : 1)
                     .replace(QLatin1Char('.'), QLatin1Char(',')))
            .arg(allowed)
            .arg(note.address);
    if (_notLogged > 0)
        line += QStringLiteral("; nog %1 nieuwe tellingen sinds de vorige regel").arg(_notLogged);
    vlog(line);
    _loggedAt = at;
    _notLogged = 0;
}

// Builds the list afresh from slides, pollers and notes, and skips expired entries without erasing
// them. A slide gives one result per distinct number of rows shown, so players with different
// layouts are listed separately.
std::vector<SignageCut> SignageCutNotes::current(Clock::time_point at) const {
    const std::lock_guard lock(_mutex);
    std::vector<SignageCut> cuts;
    for (const auto& [screen, slides] : _slides) {
        // A screen with a TV of its own counts only its TVs.
        bool hasTv = false;
        if (const auto pollers = _pollers.find(screen); pollers != _pollers.end())
            hasTv = std::any_of(pollers->second.begin(), pollers->second.end(), [at](const auto& entry) {
                // One settled poller that still holds its place is enough; from then on the
                // reports of unsettled addresses on this screen are passed over, and they count
                // again when no such poller is left.
                return entry.second.settled() && holdsPlace(entry.second, at);
            });
        for (const SignageSlideFacts& slide : slides) {
            const auto notes = _notes.find({screen, slide.id});
            if (notes == _notes.end())
                continue;
            // rows shown -> the count of the addresses that report it; a wider layout as the longest
            // polling of them says it.
            std::map<qint64, std::pair<SignageCut, Clock::time_point>> counts;
            for (const auto& [address, kept] : notes->second) {
                const Poller* poller = placeOf(screen, address, at);
                if (at - kept.at >= kLifetime || !poller || (hasTv && !poller->settled()))
                    continue;
                auto found = counts.find(kept.rows);
                if (found == counts.end())
                    found = counts.emplace(kept.rows, std::make_pair(SignageCut{}, poller->first)).first;
                SignageCut& cut = found->second.first;
                ++cut.players;
                // The wider layout comes from the address with the earliest first poll. If two
                // addresses both show 8 rows and began at 10:00 and 09:00, players is 2 and the
                // layout is that of 09:00. Equality is included so that the address that created
                // the entry fills in its own values.
                if (poller->first <= found->second.second) {
                    found->second.second = poller->first;
                    cut.widerShown = kept.wider;
                    cut.widerColumns = kept.widerColumns;
                }
            }
            for (const auto& [rows, counted] : counts) {
                const SignageCut& cut = counted.first;
                cuts.push_back({screen, slide.id, slide.title, rows, slide.items, cut.players, cut.widerShown,
                                cut.widerColumns});
            }
        }
    }
    return cuts;
}

// Writes the whole state anew each time and does nothing while no file is set. The caller holds
// _mutex, so the maps cannot change during the write.
void SignageCutNotes::save(Clock::time_point at, bool now) {
    if (_file.isEmpty() || (!now && _savedAt && at - *_savedAt < kSaveEvery))
        return;
    // Set before writing, so after a failure a routine save waits its full minute too, and does
    // not try again at every poll.
    _savedAt = at;
    using OJson = nlohmann::ordered_json;
    OJson pollers = OJson::array();
    OJson notes = OJson::array();
    OJson slides = OJson::array();
    for (const auto& [screen, byAddress] : _pollers) {
        bool anyTv = false;
        for (const auto& [address, poller] : byAddress) {
            if (!poller.settled() || !holdsPlace(poller, at))
                continue;
            anyTv = true;
            pollers.push_back({{"screen", screen},
                               {"address", address.toStdString()},
                               {"first", msOf(poller.first)},
                               {"last", msOf(poller.last)}});
            for (const auto& [key, kept] : _notes) {
                if (key.first != screen)
                    continue;
                const auto mine = kept.find(address);
                if (mine != kept.end())
                    notes.push_back({{"screen", screen},
                                     {"slide", key.second.toStdString()},
                                     {"address", address.toStdString()},
                                     {"rows", mine->second.rows},
                                     {"pages", mine->second.pages},
                                     {"wider", mine->second.wider},
                                     {"widerColumns", mine->second.widerColumns},
                                     {"at", msOf(mine->second.at)}});
            }
        }
        // Slides are stored only for screens with a settled poller. They are needed after a
        // restart: without them the pollers are not read back, and the first bundleBuilt could not
        // tell whether a note's slide is unchanged.
        if (const auto known = _slides.find(screen); anyTv && known != _slides.end())
            for (const SignageSlideFacts& slide : known->second)
                slides.push_back({{"screen", screen},
                                  {"id", slide.id.toStdString()},
                                  {"title", slide.title.toStdString()},
                                  {"items", slide.items},
                                  {"durationMs", slide.durationMs},
                                  {"productSlide", slide.productSlide}});
    }
    const OJson all = {{"pollers", pollers}, {"notes", notes}, {"slides", slides}};
    // QSaveFile replaces the old file only at commit, so a failed write leaves the previous one in
    // place. The state in memory is kept either way.
    QSaveFile file(_file);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::fromStdString(all.dump())) < 0 ||
        !file.commit())
        vlog(QStringLiteral("[signage] schermmeldingen niet bewaard in %1: %2")
                 .arg(_file, file.errorString()));
}

void SignageCutNotes::keepIn(const QString& path, Clock::time_point at) {
    const std::lock_guard lock(_mutex);
    // A repeated call with the same path must not load the file again, as that would append its
    // slides a second time.
    if (path == _file)
        return;
    _file = path;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    // Reads one byte past the limit, which is how a file that is too large is recognised without
    // loading it whole.
    const QByteArray bytes = file.read(kMostFileBytes + 1);
    if (bytes.size() > kMostFileBytes)
        return;
    // Written by this program, but read as any file from disk: checked before anything is taken.
    const Json parsed = parsePeerJson(bytes);
    if (!parsed.is_object())
        return;
    // A missing key or an unusable number gives nullopt. On an entry that is not an object, find
    // gives end, so the loops below can call this before they test is_object.
    const auto number = [](const Json& entry, const char* key) -> std::optional<qint64> {
        const auto found = entry.find(key);
        return found != entry.end() ? peerJsonInt64(*found) : std::nullopt;
    };
    const auto text = [](const Json& entry, const char* key) {
        const auto found = entry.find(key);
        return found != entry.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                          : QString();
    };
    const auto list = [&](const char* key) {
        const auto found = parsed.find(key);
        return found != parsed.end() && found->is_array() ? *found : Json::array();
    };
    // The order of the three loops matters: pollers are accepted only for screens with slides, and
    // notes only for addresses that hold a place.
    for (const Json& entry : list("slides")) {
        const auto screen = number(entry, "screen"), items = number(entry, "items"),
                   duration = number(entry, "durationMs");
        const auto product = entry.find("productSlide");
        if (!entry.is_object() || !screen || !items || !duration || text(entry, "id").isEmpty() ||
            _slides[*screen].size() >= kMostSlides)
            continue;
        // The file does not hold how far a slide is over its maximum; that comes back with the
        // next bundleBuilt for the screen.
        _slides[*screen].push_back({text(entry, "id"), text(entry, "title"), *items, *duration,
                                    product != entry.end() && product->is_boolean() && product->get<bool>()});
    }
    for (const Json& entry : list("pollers")) {
        const auto screen = number(entry, "screen"), first = number(entry, "first"),
                   last = number(entry, "last");
        if (!entry.is_object() || !screen || !first || !last || text(entry, "address").isEmpty() ||
            !_slides.contains(*screen))
            continue;
        std::map<QString, Poller>& pollers = _pollers[*screen];
        const Poller poller{atMs(*first), atMs(*last)};
        // The age is measured against the present, so an address that was silent too long while
        // the program was off gets no place, and its notes are then skipped as well.
        if (pollers.size() < kPollersPerScreen && holdsPlace(poller, at))
            pollers[text(entry, "address")] = poller;
    }
    for (const Json& entry : list("notes")) {
        const auto screen = number(entry, "screen"), rows = number(entry, "rows"),
                   pages = number(entry, "pages"), wider = number(entry, "wider"),
                   columns = number(entry, "widerColumns"), noted = number(entry, "at");
        const QString address = text(entry, "address");
        if (!entry.is_object() || !screen || !rows || !pages || !wider || !columns || !noted ||
            !placeOf(*screen, address, at))
            continue;
        // The note keeps its original time, so time spent switched off counts towards its lifetime
        // and current leaves it out once that has passed.
        _notes[{*screen, text(entry, "slide")}][address] =
            Kept{*rows, *pages, *wider, *columns, atMs(*noted)};
    }
}

} // namespace venquil
