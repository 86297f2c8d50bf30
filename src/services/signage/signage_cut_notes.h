#pragma once

// What the shop's screens leave out of product slides for lack of time, as their players tell the main
// register. The players are not paired, so a note is only a hint: it must name a product slide of a bundle
// the register built for that screen, and agree with what the register knows of it (its number of products,
// its time and the pages that time allows); the only thing a note adds is how many rows the player showed
// and how many pages it needed. Only the design's own screens keep notes (a bundle asked for any other
// number forgets nothing), and only an address that polls the screen's bundle may note one of its slides: a
// note lives while its address polls (at least every `kPollGrace`) and repeats it within `kLifetime`. Notes
// are kept per screen, slide and player address, so one address never hides another's note; a screen takes
// the polls of a bounded number of addresses, and a place goes to a new one only when an address stopped
// polling, so nothing new pushes out the note of a TV that still plays. An address that has polled the
// screen for `kSettledAfter` is the screen's own TV: it keeps its place and its notes while it is off (for
// `kSettledKept`, a night and a closed day), and once a screen has such a TV only the notes of its TVs
// are counted, so strangers polling like a TV neither take its place nor replace its count. What the
// screen's TVs hold (their places, notes and the slides they note) is kept in a file (`keepIn`) across a
// restart. Each address may write a bounded number a minute; the log gets at most one line a minute for
// new counts, with the number folded into it. Thread-safe: bundles are built on the signage reader, polls
// and notes come on the event loop, the signage settings read them there.

#include <QString>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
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
    // Products of its source beyond the slide's maximum (`maximum`), not in the bundle.
    qint64 overMaximum = 0;
    qint64 maximum = 0;
};

// A product slide of a screen whose source holds `left` products more than its maximum lets in.
struct SignageOverMaximum {
    qint64 screen = 0;
    QString slideId;
    QString slideTitle;
    qint64 left = 0;
    qint64 maximum = 0;
};

// One count that a screen's players report: `shown` of `of` products of a slide, for lack of time.
struct SignageCut {
    qint64 screen = 0;
    QString slideId;
    QString slideTitle;
    qint64 shown = 0;
    qint64 of = 0;
    int players = 0; // addresses that poll the screen and report this count
    // What those players say more columns than the design asks would show (0: none said).
    qint64 widerShown = 0;
    qint64 widerColumns = 0;
};

class SignageCutNotes {
public:
    // The wall clock: what is kept across a restart holds its moments.
    using Clock = std::chrono::system_clock;
    static constexpr std::chrono::minutes kLifetime{30};
    static constexpr int kNotesPerMinute = 30; // per address
    // A player asks for its bundle every 30 s; an address that has not for this long no longer plays.
    static constexpr std::chrono::seconds kPollGrace{120};
    // Addresses whose polls a screen keeps (and so whose notes its slides keep).
    static constexpr std::size_t kPollersPerScreen = 64;
    // Polling a screen this long makes an address the screen's TV, whose place is kept this long silent.
    static constexpr std::chrono::minutes kSettledAfter{30};
    static constexpr std::chrono::hours kSettledKept{36};
    static constexpr qint64 kMostColumns = 64; // of a note's wider layout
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
        notPolling,   // the address does not poll that screen's bundle: not kept
    };

    // The slides of the bundle the register just built for the screen, and the numbers of the design's
    // screens. Screens no longer in the design are forgotten; a number the design lacks is not kept. Notes of
    // slides that are gone or whose products or time changed are dropped.
    void bundleBuilt(qint64 screen, const std::set<qint64>& designScreens,
                     std::vector<SignageSlideFacts> slides);
    // The address was answered the bundle of the screen (a screen of the design that was built).
    void polled(qint64 screen, const QString& address, Clock::time_point at = Clock::now());

    struct Note {
        qint64 screen = 1;
        QString slide;
        QString address;
        qint64 pages = 0; // pages the rows needed
        qint64 fits = 0;  // pages the time allows
        qint64 rows = 0;  // rows shown
        qint64 of = 0;    // products of the slide
        qint64 ms = 0;    // the slide's time
        // Rows that `widerColumns` columns (more than the design asks) would show; 0 when the player says
        // none.
        qint64 wider = 0;
        qint64 widerColumns = 0;
    };
    Outcome note(const Note& note, Clock::time_point at = Clock::now());

    // The counts reported now, by screen and then slide in the bundle's order, the smallest count first.
    // Once a screen has a TV of its own (see kSettledAfter), only its TVs' counts.
    std::vector<SignageCut> current(Clock::time_point at = Clock::now()) const;
    // The product slides of the screens' last bundles that leave products beyond their maximum out, by
    // screen and then slide in the bundle's order.
    std::vector<SignageOverMaximum> overMaximum() const;

    // Keeps what the screens' TVs hold in `file` from now on, and takes what it holds (once: a later
    // call with the same file changes nothing).
    void keepIn(const QString& file, Clock::time_point at = Clock::now());

private:
    struct Poller {
        Clock::time_point first;
        Clock::time_point last;
        bool settled() const { return last - first >= kSettledAfter; }
    };
    struct Kept {
        qint64 rows = 0;
        qint64 pages = 0;
        qint64 wider = 0;
        qint64 widerColumns = 0;
        Clock::time_point at;
    };
    using SlideKey = std::pair<qint64, QString>;

    // Drops the screen's addresses that stopped polling (a TV: for kSettledKept), with their notes.
    void forgetSilent(qint64 screen, Clock::time_point at);
    static bool holdsPlace(const Poller& poller, Clock::time_point at);
    // Whether the address polls the screen now (a note comes from a player that plays).
    bool polls(qint64 screen, const QString& address, Clock::time_point at) const;
    const Poller* placeOf(qint64 screen, const QString& address, Clock::time_point at) const;
    void logKept(const Note& note, qint64 allowed, Clock::time_point at);
    // Writes the TVs' part to the file: at once when `now`, else at most once a minute.
    void save(Clock::time_point at, bool now);

    mutable std::mutex _mutex;
    std::map<qint64, std::vector<SignageSlideFacts>> _slides;
    std::map<qint64, std::map<QString, Poller>> _pollers; // per screen, each address's polls
    std::map<SlideKey, std::map<QString, Kept>> _notes;
    std::map<QString, std::deque<Clock::time_point>> _recent; // per address, the moments of its notes
    std::optional<Clock::time_point> _loggedAt;               // the last line of a new count
    qint64 _notLogged = 0;                                    // new counts since, folded into the next line
    QString _file;
    std::optional<Clock::time_point> _savedAt;
};

} // namespace venquil
