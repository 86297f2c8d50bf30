// The column area's measures and rules: the column count and width, the placement of cards in columns,
// the strip's groups, the first visible column, the wheel and the snapping of a fling; and the state object
// that the column area's screen binds to.

#include "app/kds/kds_card_rows.h"
#include "app/kds/kds_kolom_scherm_state.h"
#include "app/kds/kds_kolommen.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QVariantMap>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_kolommen_rules_test {

TEST(KdsKolommenMaat, AutomaticAndFixedColumnCounts) {
    // 1 000 wide, preferred 336: floor(988 / 348) = 2 columns of 482, stride 494.
    EXPECT_EQ(kdsKolomMaat(1000, 0, 336), (KdsKolomMaat{2, 482, 494}));
    // A fixed count holds (at most 6); 0 or less is automatic; a narrow area still has one column.
    EXPECT_EQ(kdsKolomMaat(1000, 8, 336).opScherm, 6);
    EXPECT_EQ(kdsKolomMaat(1000, 3, 336).opScherm, 3);
    EXPECT_DOUBLE_EQ(kdsKolomMaat(1000, 3, 336).kaartBreedte, (1000 - 24 - 24) / 3.0);
    EXPECT_EQ(kdsKolomMaat(1000, -1, 336).opScherm, 2);
    EXPECT_EQ(kdsKolomMaat(200, 0, 336).opScherm, 1);
    EXPECT_DOUBLE_EQ(kdsKolomMaat(200, 0, 336).kaartBreedte, 176);
    EXPECT_EQ(kdsKolomMaat(10000, 0, 336).opScherm, 12);
    // A larger card scale makes fewer, wider columns.
    EXPECT_EQ(kdsKolomMaat(1280, 0, 336 * 1.5).opScherm, 2);
    EXPECT_EQ(kdsKolomMaat(1280, 0, 336).opScherm, 3);
}

TEST(KdsKolommenMaat, HeightLimitMakesRoomForTheStrip) {
    EXPECT_DOUBLE_EQ(kdsKaartHoogteLimiet(700, false), 676);
    EXPECT_DOUBLE_EQ(kdsKaartHoogteLimiet(700, true), 628);
    EXPECT_DOUBLE_EQ(kdsKaartHoogteLimiet(100, true), 120);
    EXPECT_FALSE(kdsKolomStrookZichtbaar(3, 3));
    EXPECT_TRUE(kdsKolomStrookZichtbaar(3, 4));
    EXPECT_EQ(kdsKolommenInGebruik({}), 0);
    EXPECT_EQ(kdsKolommenInGebruik({0, 0, 1, 2}), 3);
    // A narrow area's strip shows only the counts.
    EXPECT_TRUE(kdsKolomStrookCompact(201));
    EXPECT_FALSE(kdsKolomStrookCompact(360));
}

TEST(KdsKolommenPlaatsing, CardsFillAColumnBeforeTheNext) {
    // 300 + 12 + 300 fits in 700; the third starts column 1 at the top because 624 + 300 > 700.
    const KdsKolomPlaatsing drie = kdsPlaatsKaarten({300, 300, 300}, 336, 700);
    EXPECT_EQ(drie.kolom, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(drie.positie, (std::vector<QPointF>{{0, 0}, {0, 312}, {348, 0}}));
    EXPECT_EQ(drie.kolommen, 2);
    EXPECT_DOUBLE_EQ(drie.breedte, 2 * 336 + 12);

    // A card taller than the column stays first in its column, limited to the height; the next one moves on.
    const KdsKolomPlaatsing hoog = kdsPlaatsKaarten({100, 900, 50}, 300, 700);
    EXPECT_EQ(hoog.kolom, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(hoog.hoogte, (std::vector<double>{100, 700, 50}));
    const KdsKolomPlaatsing eersteHoog = kdsPlaatsKaarten({900}, 300, 700);
    EXPECT_EQ(eersteHoog.kolom, (std::vector<int>{0}));
    EXPECT_EQ(eersteHoog.positie[0], QPointF(0, 0));

    // Exactly filling the column still fits.
    EXPECT_EQ(kdsPlaatsKaarten({344, 344}, 300, 700).kolom, (std::vector<int>{0, 0}));

    const KdsKolomPlaatsing leeg = kdsPlaatsKaarten({}, 336, 700);
    EXPECT_EQ(leeg.kolommen, 0);
    EXPECT_DOUBLE_EQ(leeg.breedte, 0);
    EXPECT_TRUE(leeg.kolom.empty());
}

TEST(KdsKolommenStrook, CountsTheTicketsOutsideTheView) {
    // Three columns on screen, cards in columns 0 to 4, first visible column 0.
    const std::vector<int> kolommen = {0, 0, 1, 2, 3, 3, 4};
    const KdsKolomStrook begin = kdsKolomStrook(kolommen, 7, 0, 3);
    EXPECT_TRUE(begin.links.empty());
    EXPECT_EQ(begin.rechts, (std::vector<int>{4, 5, 6}));
    const KdsKolomStrook midden = kdsKolomStrook(kolommen, 7, 1, 3);
    EXPECT_EQ(midden.links, (std::vector<int>{0, 1}));
    EXPECT_EQ(midden.rechts, (std::vector<int>{6}));
    // Only cards both counted and reported take part.
    EXPECT_EQ(kdsKolomStrook(kolommen, 5, 0, 3).rechts, (std::vector<int>{4}));

    // Pressing the right button jumps a page of columns: from column 0 to column 3.
    EXPECT_DOUBLE_EQ(kdsKolomOffset(0 + 3, 494, 10000), 3 * 494);
    EXPECT_DOUBLE_EQ(kdsKolomOffset(-3, 494, 10000), 0);
    EXPECT_DOUBLE_EQ(kdsKolomOffset(9, 494, 1000), 1000);
}

TEST(KdsKolommenScroll, FirstVisibleColumnWheelAndSnapping) {
    EXPECT_EQ(kdsEersteZichtbareKolom(0, 494), 0);
    EXPECT_EQ(kdsEersteZichtbareKolom(246, 494), 0);
    EXPECT_EQ(kdsEersteZichtbareKolom(247, 494), 1); // half a stride rounds up
    EXPECT_EQ(kdsEersteZichtbareKolom(1000, 0), 0);

    // A notch downwards (Qt: negative) moves one column right, upwards one left; no delta: nothing.
    EXPECT_EQ(kdsWielKolom(2, 0, -120), 3);
    EXPECT_EQ(kdsWielKolom(2, 0, 120), 1);
    EXPECT_EQ(kdsWielKolom(2, -120, 0), 3);
    EXPECT_EQ(kdsWielKolom(2, 0, 0), std::nullopt);

    using Soort = KdsKolomSnap::Soort;
    const double s = 100;
    const double max = 1000;
    // Towards later columns from 0.2 strides, proposed landing 1.4: rests at 1 stride.
    EXPECT_EQ(kdsKolomSnap(20, 500, s, 140, 0, max), (KdsKolomSnap{Soort::veer, 100}));
    // From 1.1 strides with a landing that rounds to 1: the next column start, 2 strides.
    EXPECT_EQ(kdsKolomSnap(110, 500, s, 120, 0, max), (KdsKolomSnap{Soort::veer, 200}));
    // Towards earlier columns the same, mirrored.
    EXPECT_EQ(kdsKolomSnap(290, -500, s, 280, 0, max), (KdsKolomSnap{Soort::veer, 200}));
    // Slower than the tolerance: the nearest column start.
    EXPECT_EQ(kdsKolomSnap(160, 5, s, 161, 0, max), (KdsKolomSnap{Soort::veer, 200}));
    // Already at a column start: stays.
    EXPECT_EQ(kdsKolomSnap(200.4, 5, s, 200.4, 0, max).soort, Soort::stil);
    // At the ends, without a stride, the plain physics decide.
    EXPECT_EQ(kdsKolomSnap(0, -300, s, -50, 0, max).soort, Soort::vrij);
    EXPECT_EQ(kdsKolomSnap(max, 300, s, 1200, 0, max).soort, Soort::vrij);
    EXPECT_EQ(kdsKolomSnap(50, 300, 0, 90, 0, max).soort, Soort::vrij);
    // The target stays within the scroll range.
    EXPECT_EQ(kdsKolomSnap(950, 900, s, 1400, 0, 980), (KdsKolomSnap{Soort::veer, 980}));

    EXPECT_DOUBLE_EQ(kdsFlingLanding(100, 1000, 1000), 600);
    EXPECT_DOUBLE_EQ(kdsFlingLanding(100, -1000, 1000), -400);
}

// The state places the cards once the round of changes is done.
void placed() {
    QCoreApplication::sendPostedEvents();
}

TEST(KdsKolomSchermState, PlacesReportedCardsAndShowsTheStripWhenColumnsOverflow) {
    KdsKolomSchermState state;
    QSignalSpy changed(&state, &KdsKolomSchermState::changed);
    state.setBreedte(1000);
    state.setHoogte(724); // cards up to 700 high without a strip
    state.setAantal(5);
    EXPECT_EQ(state.opScherm(), 2);
    EXPECT_DOUBLE_EQ(state.kaartBreedte(), 482);
    EXPECT_DOUBLE_EQ(state.kaartHoogteLimiet(), 700);
    EXPECT_FALSE(state.strookZichtbaar());

    for (int i = 0; i < 4; ++i)
        state.setKaartHoogte(i, 300);
    EXPECT_TRUE(state.kolomIndeling().isEmpty()); // not yet placed
    placed();
    // Two columns in use (the fifth card has no height yet): the strip is still hidden.
    EXPECT_EQ(state.kolomIndeling(), (QVariantList{0, 0, 1, 1, 1}));
    EXPECT_FALSE(state.strookZichtbaar());
    state.setKaartHoogte(4, 300);
    placed();
    // The fifth card opens column 2: the strip shows and takes 48 from the columns.
    EXPECT_TRUE(state.strookZichtbaar());
    EXPECT_DOUBLE_EQ(state.kaartHoogteLimiet(), 652);
    EXPECT_EQ(state.kolomIndeling(), (QVariantList{0, 0, 1, 1, 2}));
    EXPECT_EQ(state.rechts(), (QVariantList{4}));
    EXPECT_TRUE(state.links().isEmpty());
    EXPECT_EQ(state.linksAantal(), 0);
    EXPECT_EQ(state.rechtsEerste(), 4);
    EXPECT_EQ(state.rechtsAantal(), 1);
    EXPECT_DOUBLE_EQ(state.inhoudBreedte(), 3 * 482 + 2 * 12);
    EXPECT_EQ(state.posities()[2].toMap()["x"].toDouble(), 494);
    EXPECT_EQ(state.posities()[1].toMap()["y"].toDouble(), 312);

    // Scrolling one stride: column 1 first, the first two cards to the left.
    state.bijScroll(494);
    EXPECT_EQ(state.eersteZichtbareKolom(), 1);
    EXPECT_EQ(state.links(), (QVariantList{0, 1}));
    EXPECT_TRUE(state.rechts().isEmpty());
    EXPECT_EQ(state.linksAantal(), 2);
    EXPECT_EQ(state.rechtsAantal(), 0);
    EXPECT_EQ(state.wielKolom(0, -120), 2);
    EXPECT_EQ(state.wielKolom(0, 0), -1000000);

    // No cards: no columns and no strip.
    state.setAantal(0);
    placed();
    EXPECT_TRUE(state.kolomIndeling().isEmpty());
    EXPECT_FALSE(state.strookZichtbaar());
    EXPECT_DOUBLE_EQ(state.inhoudBreedte(), 0);
    EXPECT_GT(changed.count(), 0);

    const QVariantMap snap = state.snap(20, 500, 1e9, 10000);
    EXPECT_EQ(snap["soort"].toString(), "veer");
}

// Over card rows: a card not built stands in the layout with its row's estimate, a height a card told
// moves with its row when a ticket before it goes, and only the cards of the columns on screen and one
// column at each side are in the window of rows to build.
TEST(KdsKolomSchermState, CardRowsGiveTheEstimatesAndTheWindowOfCardsToBuild) {
    KdsCardRows rows;
    const auto row = [](int i) {
        return KdsCardRow{QStringLiteral("o%1").arg(i), QVariantMap{{QStringLiteral("v"), i}}, {}, 300};
    };
    std::vector<KdsCardRow> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back(row(i));
    rows.setRows(twenty, {});
    KdsKolomSchermState state;
    state.setBreedte(1000); // two columns on screen
    state.setHoogte(724);   // two 300-high cards a column
    state.setKaarten(&rows);
    placed();
    EXPECT_EQ(state.aantal(), 20);
    EXPECT_EQ(state.plaatsing().kolommen, 10);
    // Columns 0..2 (the view and one to the right): cards 0..5.
    EXPECT_EQ(state.venster(), std::make_pair(0, 5));
    EXPECT_EQ(state.inBeeld()->rowCount(), 6);
    EXPECT_EQ(state.inBeeld()->data(state.inBeeld()->index(5, 0), KdsKaartVenster::kaartIndexRole).toInt(),
              5);

    // Card 1 tells its real height: it no longer fits under card 0 (312 + 380 > 652), nor does card 2 under
    // it, and the columns after move on by one.
    state.setKaartHoogte(1, 380);
    placed();
    EXPECT_EQ(state.kolomIndeling().mid(0, 4), (QVariantList{0, 1, 2, 2}));
    EXPECT_EQ(state.plaatsing().kolommen, 11);
    // Scrolled to column 4 (first visible): columns 3..6 are in the window.
    state.bijScroll(4 * 494);
    const auto [first, last] = state.venster();
    EXPECT_EQ(state.kolomIndeling().at(first).toInt(), 3);
    EXPECT_EQ(state.kolomIndeling().at(last).toInt(), 6);
    EXPECT_EQ(state.inBeeld()->rowCount(), last - first + 1);
    EXPECT_EQ(state.inBeeld()->data(state.inBeeld()->index(0, 0), KdsKaartVenster::kaartIndexRole).toInt(),
              first);

    // Ticket 0 goes: the told height moves with its row to index 0.
    twenty.erase(twenty.begin());
    rows.setRows(twenty, {});
    placed();
    EXPECT_EQ(state.aantal(), 19);
    EXPECT_EQ(state.plaatsing().hoogte.front(), 380);
    EXPECT_EQ(state.plaatsing().hoogte.at(1), 300);
    EXPECT_EQ(state.inBeeld()->data(state.inBeeld()->index(0, 0), KdsKaartVenster::kaartIndexRole).toInt(),
              state.venster().first);
}

TEST(KdsKolommenScroll, TheAnchorCardStaysInViewWithinTheRange) {
    const std::vector<int> kolommen = {0, 0, 1, 2, 2, 3, 4, 5};
    // The first card of a column; past the last column the last card; none without cards.
    EXPECT_EQ(kdsEersteKaartVanKolom(kolommen, 2), 3);
    EXPECT_EQ(kdsEersteKaartVanKolom(kolommen, 0), 0);
    EXPECT_EQ(kdsEersteKaartVanKolom(kolommen, 9), 7);
    EXPECT_EQ(kdsEersteKaartVanKolom({}, 3), 0);
    // The anchor's column first, at its column start.
    EXPECT_EQ(kdsKolomAnker(kolommen, 3, 100, 400), (KdsKolomAnker{2, 200}));
    // No further than the last page: the range ends at column 4 when six columns are in use and two show.
    EXPECT_EQ(kdsKolomAnker(kolommen, 7, 100, 400), (KdsKolomAnker{4, 400}));
    // An anchor beyond the cards is the last card; no cards or no stride: the start.
    EXPECT_EQ(kdsKolomAnker(kolommen, 40, 100, 400), (KdsKolomAnker{4, 400}));
    EXPECT_EQ(kdsKolomAnker({}, 3, 100, 400), (KdsKolomAnker{0, 0}));
    EXPECT_EQ(kdsKolomAnker(kolommen, 3, 0, 400), (KdsKolomAnker{0, 0}));
    // The range: six columns of 88 with their gaps and margins in a view of 212 (two columns).
    EXPECT_DOUBLE_EQ(kdsKolomMaxOffset(6 * 88 + 5 * 12, 2 * 88 + 12 + 24), 4 * 100);
    EXPECT_DOUBLE_EQ(kdsKolomMaxOffset(88, 500), 0);
}

// Scrolled to the last page, the view narrows, widens and loses a card: the state moves the view so that
// the first card it showed stays first (within the range), and a scroll never changes the measures that
// the region's content width binds to.
TEST(KdsKolomSchermState, AChangeOfWidthWhileScrolledKeepsTheFirstCardInView) {
    KdsKolomSchermState state;
    state.setBreedte(1000); // two columns of 482, stride 494
    state.setHoogte(724);   // two 300-high cards a column
    state.setAantal(20);
    for (int i = 0; i < 20; ++i)
        state.setKaartHoogte(i, 300);
    placed();
    ASSERT_EQ(state.plaatsing().kolommen, 10);
    QSignalSpy verschuif(&state, &KdsKolomSchermState::verschuif);
    QSignalSpy maat(&state, &KdsKolomSchermState::maatChanged);
    QSignalSpy zicht(&state, &KdsKolomSchermState::zichtChanged);

    // To the last page, as the region reports it: columns 8 and 9, cards 16 to 19.
    state.bijScroll(state.maxOffset());
    EXPECT_DOUBLE_EQ(state.maxOffset(), 8 * 494);
    EXPECT_EQ(state.eersteZichtbareKolom(), 8);
    EXPECT_EQ(state.linksAantal(), 16);
    EXPECT_EQ(maat.count(), 0);
    EXPECT_GT(zicht.count(), 0);
    EXPECT_EQ(verschuif.count(), 0);

    // 700 wide: one column of 676, stride 688; the first card shown (16) stays first, in column 8.
    state.setBreedte(700);
    ASSERT_EQ(verschuif.count(), 1);
    EXPECT_DOUBLE_EQ(verschuif.takeFirst().at(0).toDouble(), 8 * 688);
    EXPECT_DOUBLE_EQ(state.offset(), 8 * 688);
    EXPECT_EQ(state.eersteZichtbareKolom(), 8);
    EXPECT_EQ(state.venster().first, 14); // from column 7
    // The region reports the offset it was given: nothing moves again.
    state.bijScroll(8 * 688);
    EXPECT_EQ(verschuif.count(), 0);

    // Back to 1000: the last page again (card 16 in column 8, the range ends there).
    state.setBreedte(1000);
    ASSERT_EQ(verschuif.count(), 1);
    EXPECT_DOUBLE_EQ(verschuif.takeFirst().at(0).toDouble(), 8 * 494);
    EXPECT_EQ(state.eersteZichtbareKolom(), 8);

    // A taller view: three cards a column, seven columns in use; card 16 in column 5, the last page.
    state.setHoogte(1036);
    placed();
    EXPECT_EQ(state.plaatsing().kolommen, 7);
    EXPECT_EQ(state.eersteZichtbareKolom(), 5);
    EXPECT_DOUBLE_EQ(state.offset(), 5 * 494);
    EXPECT_LE(state.offset(), state.maxOffset());
    verschuif.clear();

    // The last cards go: the view stays while the range holds it, then keeps to the shorter range.
    state.setAantal(19);
    placed();
    EXPECT_EQ(state.plaatsing().kolommen, 7);
    EXPECT_EQ(verschuif.count(), 0);
    state.setAantal(10);
    placed();
    EXPECT_EQ(state.plaatsing().kolommen, 4);
    ASSERT_EQ(verschuif.count(), 1);
    EXPECT_DOUBLE_EQ(state.offset(), 2 * 494);
    EXPECT_EQ(state.eersteZichtbareKolom(), 2);
}

} // namespace kds_kolommen_rules_test
