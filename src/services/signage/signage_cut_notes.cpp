#include "services/signage/signage_cut_notes.h"

#include "core/diagnostics/pilot_diag.h"

#include <algorithm>
#include <tuple>

namespace venquil {

namespace {

constexpr std::size_t kMostAddresses = 256; // addresses whose recent notes are counted
constexpr std::size_t kMostScreens = 64;    // screen numbers come from the network

} // namespace

qint64 SignageCutNotes::playedMs(qint64 durationMs) {
    return std::max<qint64>(2000, durationMs > 0 ? durationMs : 12000);
}

qint64 SignageCutNotes::pagesAllowed(qint64 durationMs) {
    return std::max<qint64>(1, playedMs(durationMs) / kMinPageMs);
}

void SignageCutNotes::bundleBuilt(qint64 screen, std::vector<SignageSlideFacts> slides) {
    const std::lock_guard lock(_mutex);
    if (_slides.size() >= kMostScreens && !_slides.contains(screen))
        _slides.erase(_slides.begin());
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

    // Only what the register cannot know comes from the note, and only within what it does know.
    const qint64 allowed = pagesAllowed(slide->durationMs);
    if (note.of != slide->items || note.ms != playedMs(slide->durationMs) || note.fits != allowed ||
        note.rows < 1 || note.rows >= slide->items || note.pages <= allowed || note.pages > slide->items)
        return Outcome::mismatch;

    std::map<QString, Kept>& byAddress = _notes[{note.screen, note.slide}];
    const auto mine = byAddress.find(note.address);
    if (mine != byAddress.end() && mine->second.rows == note.rows && mine->second.pages == note.pages &&
        at - mine->second.at < kLifetime) {
        mine->second.at = at;
        return Outcome::repeated;
    }
    if (mine == byAddress.end() && byAddress.size() >= kAddressesPerSlide)
        byAddress.erase(
            std::min_element(byAddress.begin(), byAddress.end(),
                             [](const auto& a, const auto& b) { return a.second.at < b.second.at; }));
    byAddress[note.address] = Kept{note.rows, note.pages, at};
    vlog(QStringLiteral("[signage] dia %1 op scherm %2 toont %3 van %4 artikelen: %5 pagina's passen niet in "
                        "%6 s (er passen er %7; gemeld door %8)")
             .arg(note.slide)
             .arg(note.screen)
             .arg(note.rows)
             .arg(note.of)
             .arg(note.pages)
             .arg(QString::number(static_cast<double>(note.ms) / 1000.0, 'f', note.ms % 1000 == 0 ? 0 : 1)
                      .replace(QLatin1Char('.'), QLatin1Char(',')))
             .arg(allowed)
             .arg(note.address));
    return Outcome::kept;
}

std::vector<SignageCut> SignageCutNotes::current(Clock::time_point at) const {
    const std::lock_guard lock(_mutex);
    std::vector<SignageCut> cuts;
    for (const auto& [screen, slides] : _slides)
        for (const SignageSlideFacts& slide : slides) {
            const auto notes = _notes.find({screen, slide.id});
            if (notes == _notes.end())
                continue;
            std::map<qint64, int> counts; // rows shown -> addresses
            for (const auto& [address, kept] : notes->second)
                if (at - kept.at < kLifetime)
                    ++counts[kept.rows];
            for (const auto& [rows, players] : counts)
                cuts.push_back({screen, slide.id, slide.title, rows, slide.items, players});
        }
    return cuts;
}

} // namespace venquil
