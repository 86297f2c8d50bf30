#pragma once

// What the shop's screens leave out of product slides for lack of time, as their players tell the main
// register. The players are not paired, so a note is only a hint: it must name a product slide of a bundle
// the register built for that screen, and agree with what the register knows of it (its number of products,
// its time and the pages that time allows); the only thing a note adds is how many rows the player showed
// and how many pages it needed. Notes are kept per screen, slide and player address, so one address never
// hides another's note; each address may write a bounded number a minute, a slide keeps the notes of a
// bounded number of addresses, and a note that is not repeated within `kLifetime` is forgotten (a player
// repeats its notes while it plays). Thread-safe: bundles are built on the signage reader, notes come on
// the event loop, the signage settings read them there.

#include <QString>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace venquil {

// What the register knows of one slide of a bundle it built.
struct SignageSlideFacts {
    QString id;
    QString title;    // empty: none
    qint64 items = 0; // products in the bundle's slide
    qint64 durationMs = 0;
    bool productSlide = false; // a product list or grid
};

// One count that a screen's players report: `shown` of `of` products of a slide, for lack of time.
struct SignageCut {
    qint64 screen = 0;
    QString slideId;
    QString slideTitle;
    qint64 shown = 0;
    qint64 of = 0;
    int players = 0; // addresses that report this count
};

class SignageCutNotes {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::minutes kLifetime{30};
    static constexpr int kNotesPerMinute = 30; // per address
    static constexpr std::size_t kAddressesPerSlide = 16;
    // The player's rule: a page shows at least this long, so a slide's time allows
    // max(1, duration / kMinPageMs) pages; its duration is durationMs, at least 2 s, 12 s when not positive.
    static constexpr qint64 kMinPageMs = 5000;
    static qint64 playedMs(qint64 durationMs);
    static qint64 pagesAllowed(qint64 durationMs);

    enum class Outcome {
        kept,         // a new or changed note: logged
        repeated,     // the same as this address's note: kept fresh
        unknownSlide, // no bundle of the screen holds that product slide
        mismatch,     // disagrees with what the register knows of the slide: not kept
        tooMany,      // over the address's notes a minute: not kept
    };

    // The slides of the bundle the register just built for the screen; notes of slides that are gone or
    // whose products or time changed are dropped.
    void bundleBuilt(qint64 screen, std::vector<SignageSlideFacts> slides);

    struct Note {
        qint64 screen = 1;
        QString slide;
        QString address;
        qint64 pages = 0; // pages the rows needed
        qint64 fits = 0;  // pages the time allows
        qint64 rows = 0;  // rows shown
        qint64 of = 0;    // products of the slide
        qint64 ms = 0;    // the slide's time
    };
    Outcome note(const Note& note, Clock::time_point at = Clock::now());

    // The counts reported now, by screen and then slide in the bundle's order, the smallest count first.
    std::vector<SignageCut> current(Clock::time_point at = Clock::now()) const;

private:
    struct Kept {
        qint64 rows = 0;
        qint64 pages = 0;
        Clock::time_point at;
    };
    using SlideKey = std::pair<qint64, QString>;

    mutable std::mutex _mutex;
    std::map<qint64, std::vector<SignageSlideFacts>> _slides;
    std::map<SlideKey, std::map<QString, Kept>> _notes;
    std::map<QString, std::deque<Clock::time_point>> _recent; // per address, the moments of its notes
};

} // namespace venquil
