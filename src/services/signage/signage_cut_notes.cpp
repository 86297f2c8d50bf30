#include "services/signage/signage_cut_notes.h"

#include "core/diagnostics/pilot_diag.h"

#include <algorithm>
#include <tuple>

namespace venquil {

namespace {

constexpr std::size_t kMostAddresses = 256; // addresses whose recent notes are counted
constexpr std::chrono::minutes kLogEvery{1};

} // namespace

qint64 SignageCutNotes::playedMs(qint64 durationMs) {
    return std::max<qint64>(2000, durationMs > 0 ? durationMs : 12000);
}

qint64 SignageCutNotes::pagesAllowed(qint64 durationMs) {
    return std::max<qint64>(1, playedMs(durationMs) / kMinPageMs);
}

void SignageCutNotes::bundleBuilt(qint64 screen, const std::set<qint64>& designScreens,
                                  std::vector<SignageSlideFacts> slides) {
    const std::lock_guard lock(_mutex);
    // Only the design's screens: a bundle asked for any other number shows the first screen's slides
    // under that number and keeps nothing.
    std::erase_if(_slides, [&](const auto& entry) { return !designScreens.contains(entry.first); });
    std::erase_if(_pollers, [&](const auto& entry) { return !designScreens.contains(entry.first); });
    std::erase_if(_notes, [&](const auto& entry) { return !designScreens.contains(entry.first.first); });
    if (!designScreens.contains(screen))
        return;
    std::vector<SignageSlideFacts>& known = _slides[screen];
    // A note stays while its slide keeps its products and time.
    std::erase_if(_notes, [&](const auto& entry) {
        if (entry.first.first != screen)
            return false;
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
    known = std::move(slides);
}

void SignageCutNotes::forgetSilent(qint64 screen, Clock::time_point at) {
    const auto pollers = _pollers.find(screen);
    if (pollers == _pollers.end())
        return;
    std::set<QString> silent;
    std::erase_if(pollers->second, [&](const auto& entry) {
        if (at - entry.second < kPollGrace)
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
    forgetSilent(screen, at);
    std::map<QString, Clock::time_point>& pollers = _pollers[screen];
    const auto mine = pollers.find(address);
    if (mine != pollers.end())
        mine->second = at;
    else if (pollers.size() < kPollersPerScreen) // a place frees only when an address stops polling
        pollers.emplace(address, at);
}

bool SignageCutNotes::polls(qint64 screen, const QString& address, Clock::time_point at) const {
    const auto pollers = _pollers.find(screen);
    if (pollers == _pollers.end())
        return false;
    const auto mine = pollers->second.find(address);
    return mine != pollers->second.end() && at - mine->second < kPollGrace;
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
        std::erase_if(_recent, [at](const auto& entry) {
            return entry.second.empty() || at - entry.second.back() > std::chrono::minutes(1);
        });
        if (_recent.size() >= kMostAddresses)
            _recent.erase(_recent.begin());
    }
    std::deque<Clock::time_point>& recent = _recent[note.address];
    while (!recent.empty() && at - recent.front() > std::chrono::minutes(1))
        recent.pop_front();
    if (recent.size() >= static_cast<std::size_t>(kNotesPerMinute))
        return Outcome::tooMany;
    recent.push_back(at);

    if (!polls(note.screen, note.address, at))
        return Outcome::notPolling;
    // Only what the register cannot know comes from the note, and only within what it does know.
    const qint64 allowed = pagesAllowed(slide->durationMs);
    if (note.of != slide->items || note.ms != playedMs(slide->durationMs) || note.fits != allowed ||
        note.rows < 1 || note.rows >= slide->items || note.pages <= allowed || note.pages > slide->items)
        return Outcome::mismatch;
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
        mine->second.at = at;
        return Outcome::repeated;
    }
    byAddress[note.address] = Kept{note.rows, note.pages, note.wider, note.widerColumns, at};
    logKept(note, allowed, at);
    return Outcome::kept;
}

void SignageCutNotes::logKept(const Note& note, qint64 allowed, Clock::time_point at) {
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

std::vector<SignageCut> SignageCutNotes::current(Clock::time_point at) const {
    const std::lock_guard lock(_mutex);
    std::vector<SignageCut> cuts;
    for (const auto& [screen, slides] : _slides)
        for (const SignageSlideFacts& slide : slides) {
            const auto notes = _notes.find({screen, slide.id});
            if (notes == _notes.end())
                continue;
            std::map<qint64, SignageCut> counts; // rows shown -> the count of the addresses that report it
            for (const auto& [address, kept] : notes->second) {
                if (at - kept.at >= kLifetime || !polls(screen, address, at))
                    continue;
                SignageCut& cut = counts[kept.rows];
                ++cut.players;
                if (kept.wider > cut.widerShown) {
                    cut.widerShown = kept.wider;
                    cut.widerColumns = kept.widerColumns;
                }
            }
            for (const auto& [rows, cut] : counts)
                cuts.push_back({screen, slide.id, slide.title, rows, slide.items, cut.players, cut.widerShown,
                                cut.widerColumns});
        }
    return cuts;
}

} // namespace venquil
