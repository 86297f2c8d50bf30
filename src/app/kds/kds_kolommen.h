#pragma once

// The column area of the kitchen display: cards run top to bottom in columns of equal width, a card that
// no longer fits starts the next column, the columns scroll sideways and come to rest at a column start,
// and a strip under them counts the tickets left and right of the view. The area knows nothing of orders;
// these are its measures and rules as pure functions.

#include <QPointF>

#include <optional>
#include <vector>

namespace venquil {

inline constexpr double kKdsKolomTussenruimte = 12;
inline constexpr double kKdsKolomMarge = 12;
inline constexpr double kKdsKolomStrookHoogte = 48;
inline constexpr int kKdsKolommenVastMax = 6;
inline constexpr int kKdsKolommenAutoMax = 12;

// The columns on screen for an area `breedte` wide.
struct KdsKolomMaat {
    int opScherm = 1;        // columns on screen
    double kaartBreedte = 0; // the width of every column and card
    double stap = 0;         // column width plus gap: the distance between two column starts
    bool operator==(const KdsKolomMaat&) const = default;
};

// `kolommen` of 1 or more fixes the count (at most 6); otherwise as many columns of about `kolomBreedte`
// as fit, 1 to 12. The columns with their gaps and a margin at each side fill the width exactly.
KdsKolomMaat kdsKolomMaat(double breedte, int kolommen, double kolomBreedte);

// Columns in use: the highest reported column + 1, 0 when none.
int kdsKolommenInGebruik(const std::vector<int>& kolomVanKaart);
// The strip shows when more columns are in use than fit on screen.
bool kdsKolomStrookZichtbaar(int opScherm, int inGebruik);
// Below this width the strip's buttons show only their counts ("❮ 35", "3 ❯"), so that both fit.
inline constexpr double kKdsStrookCompactOnder = 360;
bool kdsKolomStrookCompact(double breedte);
// The height a card may take: the area height less the margins and the strip, at least 120.
double kdsKaartHoogteLimiet(double hoogte, bool strookZichtbaar);
// The height the cards are laid out in: the area height less the margins and the strip.
double kdsKolomLayoutHoogte(double hoogte, bool strookZichtbaar);

// Where the cards go: each card in order at the foot of the current column, or at the top of the next
// column when it does not fit below (a first card in a column always stays). Heights are limited to
// `hoogteMax`.
struct KdsKolomPlaatsing {
    std::vector<int> kolom;       // per card
    std::vector<QPointF> positie; // per card, inside the layout
    std::vector<double> hoogte;   // per card, as laid out
    int kolommen = 0;
    double breedte = 0; // of the whole layout
    bool operator==(const KdsKolomPlaatsing&) const = default;
};
KdsKolomPlaatsing kdsPlaatsKaarten(const std::vector<double>& kaartHoogtes, double kolomBreedte,
                                   double hoogteMax);

// The cards left of the view and right of it, by index.
struct KdsKolomStrook {
    std::vector<int> links;
    std::vector<int> rechts;
    bool operator==(const KdsKolomStrook&) const = default;
};
KdsKolomStrook kdsKolomStrook(const std::vector<int>& kolomVanKaart, int aantal, int eersteZichtbaar,
                              int opScherm);

// The first visible column at a scroll offset (nearest column start, halves away from zero).
int kdsEersteZichtbareKolom(double offset, double stap);
// The scroll offset of column k, within 0..maxOffset.
double kdsKolomOffset(int kolom, double stap, double maxOffset);
// The view that keeps the card `anker` in view after the columns changed (another width, card size, column
// count or placement): the card's column first, but no further than the last page allows (the offset within
// 0..maxOffset), and the first visible column at that offset. Without cards: the start.
struct KdsKolomAnker {
    int eersteKolom = 0;
    double offset = 0;
    bool operator==(const KdsKolomAnker&) const = default;
};
KdsKolomAnker kdsKolomAnker(const std::vector<int>& kolomVanKaart, int anker, double stap, double maxOffset);
// The first card of the first visible column (or of the first column after it that holds one); the last
// card when the column lies beyond them all, 0 without cards.
int kdsEersteKaartVanKolom(const std::vector<int>& kolomVanKaart, int kolom);
// The scroll range of the columns: their width with the two margins, less the width of the view.
double kdsKolomMaxOffset(double inhoudBreedte, double breedte);
// The column a wheel event moves to: one to the right for a notch downwards (or to the right), one to
// the left for a notch upwards; none without a delta. Takes Qt's angle deltas.
std::optional<int> kdsWielKolom(int eersteZichtbaar, double angleDeltaX, double angleDeltaY);

// The rest point of a fling. `landing` is where the plain scroll physics would stop (none: no motion
// proposed). Kind `vrij`: leave the motion to the plain physics; `stil`: stay where it is; `veer`: a
// spring to `doel`.
struct KdsKolomSnap {
    enum class Soort { vrij, stil, veer };
    Soort soort = Soort::vrij;
    double doel = 0;
    bool operator==(const KdsKolomSnap&) const = default;
};
inline constexpr double kKdsSnapTolerantieSnelheid = 20; // logical pixels per second
inline constexpr double kKdsSnapTolerantieAfstand = 1;
KdsKolomSnap kdsKolomSnap(double positie, double snelheid, double stap, std::optional<double> landing,
                          double minOffset, double maxOffset);
// Where a fling released at `snelheid` (pixels per second) would stop under a constant deceleration.
double kdsFlingLanding(double positie, double snelheid, double vertraging);

} // namespace venquil
