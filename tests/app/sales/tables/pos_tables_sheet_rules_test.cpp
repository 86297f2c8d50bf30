// The rules of the tables sheet: which tables are listed and in what order, the states and colours of a
// table, what a tile shows, the sheet's texts and measures, and what a tap does.

#include "app/branding/venquil_app_theme.h"
#include "app/sales/tables/pos_tables_sheet.h"
#include "support/qstring_print.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_tables_sheet_rules_test {

// Defaults to a free table without a section; the other fields keep the defaults of the view, and
// a test sets those it needs.
PosTableView tafel(const char* id, const char* name, const char* status = "free",
                   std::optional<QString> section = std::nullopt) {
    PosTableView t;
    t.id = QString::fromLatin1(id);
    t.name = QString::fromLatin1(name);
    t.status = QString::fromLatin1(status);
    t.sectionId = std::move(section);
    return t;
}

// The name is the id in capitals, so a function that returns the name where the id is expected
// fails the comparison.
PosTableSectionView sectie(const char* id, bool isDefault = false) {
    PosTableSectionView s;
    s.id = QString::fromLatin1(id);
    s.name = s.id.toUpper();
    s.isDefault = isDefault;
    return s;
}

// Keeps the order of the list, so one comparison covers both which tables are listed and how they
// are sorted.
QStringList namen(const QList<PosTableView>& tables) {
    QStringList out;
    for (const PosTableView& t : tables)
        out.append(t.name);
    return out;
}

// The states have an order of precedence: disabled goes before active, active before occupied, and
// free is what remains. The first call sets all three flags and must still give the disabled
// colours.
TEST(PosTablesSheetRulesTest, ColoursByState) {
    const VenquilColorScheme scheme = venquilAppTheme(VenquilBrightness::light).colorScheme;
    const PosTafelKleuren uit = bepaalTafelKleuren(true, scheme, true, true);
    // Alpha runs to 255, so 128 is about half and the 89 of the text about 35 percent.
    EXPECT_EQ(qAlpha(uit.background), 128);
    // The mask drops the alpha byte, so the colour itself is compared with the scheme apart from
    // its transparency.
    EXPECT_EQ(uit.background & 0xFFFFFF, scheme.surfaceContainerHighest & 0xFFFFFF);
    EXPECT_EQ(qAlpha(uit.foreground), 89);
    EXPECT_EQ(uit.foreground & 0xFFFFFF, scheme.onSurface & 0xFFFFFF);
    EXPECT_EQ(bepaalTafelKleuren(true, scheme, true, false),
              (PosTafelKleuren{scheme.primaryContainer, scheme.onPrimaryContainer}));
    EXPECT_EQ(bepaalTafelKleuren(true, scheme, false, false), (PosTafelKleuren{0xFFFFF3E0, 0xFFBF360C}));
    EXPECT_EQ(bepaalTafelKleuren(false, scheme, false, false), (PosTafelKleuren{0xFFF1F8E9, 0xFF33691E}));
    EXPECT_EQ(posTafelBadgeKleur(true, false, 0xFF000000), 0xFFEF6C00u);
    EXPECT_EQ(posTafelBadgeKleur(false, false, 0xFF000000), 0xFF2E7D32u);
    // The passed colour matters only for a disabled table: its red, green and blue are kept and
    // its alpha becomes 102, which is 40 percent of 255. The two calls above ignore it.
    EXPECT_EQ(posTafelBadgeKleur(false, true, 0xFF102030), qRgba(0x10, 0x20, 0x30, 102));
}

TEST(PosTablesSheetRulesTest, SectionChoiceAndListedTables) {
    // The default section is deliberately not the first one, so that both rules give different
    // results.
    const QList<PosTableSectionView> sections{sectie("binnen"), sectie("terras", true)};
    // Start: the default section, else the first; none without sections.
    EXPECT_EQ(posTablesSheetSection(sections, std::nullopt), QStringLiteral("terras"));
    EXPECT_EQ(posTablesSheetSection({sectie("a"), sectie("b")}, std::nullopt), QStringLiteral("a"));
    // A remembered section does not survive when there are no sections at all.
    EXPECT_EQ(posTablesSheetSection({}, QStringLiteral("a")), std::nullopt);
    // A rebuild keeps a section that still exists, else starts over.
    EXPECT_EQ(posTablesSheetSection(sections, QStringLiteral("binnen")), QStringLiteral("binnen"));
    // The remembered section is gone, so the choice falls back to the default and not to the first
    // in the list.
    EXPECT_EQ(posTablesSheetSection(sections, QStringLiteral("weg")), QStringLiteral("terras"));

    // Names out of order, one with a letter after its number, one without a number, one table
    // without a section and one whose section is not in the list.
    const QList<PosTableView> tables{tafel("a", "10", "free", QStringLiteral("binnen")),
                                     tafel("b", "2", "free", QStringLiteral("binnen")),
                                     tafel("c", "1a", "free", QStringLiteral("binnen")),
                                     tafel("d", "5", "free", QStringLiteral("terras")),
                                     tafel("e", "Bar", "free"),
                                     tafel("f", "7", "free", QStringLiteral("weg"))};
    // Sorting goes by the number in the name: 1a counts as 1 and comes before 2, and 10 comes
    // after 2, where a text order would put it first.
    EXPECT_EQ(namen(posTablesSheetVisible(tables, QStringLiteral("binnen"))), (QStringList{"1a", "2", "10"}));
    EXPECT_EQ(namen(posTablesSheetVisible(tables, QStringLiteral("terras"))), (QStringList{"5"}));
    EXPECT_TRUE(posTablesSheetVisible(tables, QStringLiteral("leeg")).isEmpty());
    // Without a section filter every table is listed, including e and f, which appear under
    // neither existing section. Bar has no number and goes last.
    EXPECT_EQ(namen(posTablesSheetVisible(tables, std::nullopt)),
              (QStringList{"1a", "2", "5", "7", "10", "Bar"}));
    // "Nummer" searches all tables, exactly.
    EXPECT_EQ(posTafelMetNummer(tables, QStringLiteral("Bar"))->id, QStringLiteral("e"));
    // This table belongs to a section that no longer exists, so no tab would show it, but its
    // number still finds it.
    EXPECT_EQ(posTafelMetNummer(tables, QStringLiteral("7"))->id, QStringLiteral("f"));
    EXPECT_FALSE(posTafelMetNummer(tables, QStringLiteral("bar")).has_value());
    EXPECT_EQ(posTafelNietGevondenText(QStringLiteral("bar")),
              QStringLiteral("Tafel \"bar\" niet gevonden."));
}

TEST(PosTablesSheetRulesTest, StartStateAndTransferOnlyFromATableOrder) {
    PosTablesSheetInputs inputs;
    inputs.sections = {sectie("a")};
    inputs.isTableOrder = false;
    // Transfer is asked for without a table order and is refused, while the view mode and the
    // section are taken over as usual.
    PosTablesSheetViewState state = posTablesSheetStart(inputs, VenquilPosTableViewMode::plattegrond, true);
    EXPECT_EQ(state,
              (PosTablesSheetViewState{VenquilPosTableViewMode::plattegrond, false, QStringLiteral("a")}));
    inputs.isTableOrder = true;
    state = posTablesSheetStart(inputs, VenquilPosTableViewMode::tegels, true);
    EXPECT_TRUE(state.transferMode);
    // The other half of the rule: a table order alone does not start transfer mode, it has to be
    // asked for too.
    EXPECT_FALSE(posTablesSheetStart(inputs, VenquilPosTableViewMode::tegels, false).transferMode);
}

TEST(PosTablesSheetRulesTest, WhatATileShows) {
    // A fixed time is passed in, so the duration does not depend on the clock: 65 minutes earlier
    // gives "1u 5m".
    const QDateTime now(QDate(2026, 3, 14), QTime(20, 0));
    const std::vector<PosTableTileField> fields{PosTableTileField::klantnaam, PosTableTileField::saldo,
                                                PosTableTileField::duur, PosTableTileField::plaatsen};
    PosTableView bezet = tafel("t1", "4", "occupied");
    bezet.customerName = QStringLiteral("  Jansen ");
    // Amounts are in cents. Of 2500 there are 1000 paid, so the balance line shows 15,00 still
    // open out of 25,00.
    bezet.totalCents = 2500;
    bezet.paidCents = 1000;
    bezet.openedAt = now.addSecs(-65 * 60);
    bezet.capacity = 4;
    bezet.billNumbers = {1};
    EXPECT_EQ(posTafelKlantnaam(bezet, fields), QStringLiteral("Jansen"));
    // A single bill gets no count line, which leaves room for three field lines. The customer name
    // is trimmed and shown apart, so it is not among these lines although it is one of the fields.
    EXPECT_EQ(posTafelRegels(bezet, fields, now), (QStringList{"€ 15,00 van € 25,00", "1u 5m", "4 pers."}));
    // Two bills: the count first, then at most two field lines.
    bezet.billNumbers = {1, 2};
    // The count takes the first line and the fields are cut off after two, so "4 pers." drops out.
    EXPECT_EQ(posTafelRegels(bezet, fields, now),
              (QStringList{"2 rekeningen", "€ 15,00 van € 25,00", "1u 5m"}));
    // No fields: no customer name and only the bill count.
    EXPECT_EQ(posTafelKlantnaam(bezet, {}), std::nullopt);
    EXPECT_EQ(posTafelRegels(bezet, {}, now), (QStringList{"2 rekeningen"}));
    // A blank customer name is none.
    bezet.customerName = QStringLiteral("  ");
    EXPECT_EQ(posTafelKlantnaam(bezet, fields), std::nullopt);

    // A free table: only the lines that need no occupied table.
    PosTableView vrij = tafel("t2", "5");
    vrij.capacity = 2;
    // Name and amount are filled in although the table is free, to show that such leftovers do not
    // reach the tile.
    vrij.customerName = QStringLiteral("Oud");
    vrij.totalCents = 900;
    vrij.billPrintedAt = now;
    EXPECT_EQ(posTafelKlantnaam(vrij, fields), std::nullopt);
    // The lines follow the order of the given fields. The balance needs an occupied table and is
    // skipped; the seats and the printed bill are not bound to that.
    EXPECT_EQ(
        posTafelRegels(
            vrij, {PosTableTileField::saldo, PosTableTileField::plaatsen, PosTableTileField::rekening}, now),
        (QStringList{"2 pers.", "Rekening geprint"}));
}

TEST(PosTablesSheetRulesTest, TablesHeldElsewhereAndTheActiveTableInTransfer) {
    // Locked, but not by this register, is what counts as held elsewhere; the owner id only serves
    // the label.
    PosTableView elders = tafel("t1", "1", "occupied");
    elders.isLocked = true;
    elders.lockOwnerDeviceId = QStringLiteral("device-abcd1234");
    PosTableView eigen = tafel("t2", "2", "occupied");
    eigen.isLocked = true;
    eigen.isLockedByThisRegister = true;
    PosTableView zonderHouder = elders;
    zonderHouder.lockOwnerDeviceId.reset();

    // The register is named by the last four characters of the device id: device-abcd1234 becomes
    // 1234.
    EXPECT_EQ(posTafelInGebruikLabel(elders), QStringLiteral("In gebruik op Kassa 1234"));
    // Without a known owner the label still appears, and it ends in the space before the missing
    // number.
    EXPECT_EQ(posTafelInGebruikLabel(zonderHouder), QStringLiteral("In gebruik op Kassa "));
    EXPECT_EQ(posTafelInGebruikLabel(eigen), std::nullopt);
    const std::optional<QString> actief = QStringLiteral("t2");
    EXPECT_TRUE(posTafelUitgeschakeld(elders, actief, false));
    // A table locked by this register stays usable, also as the active one. It is disabled only in
    // transfer mode, as the line below shows, because a bill cannot move to the table it is on.
    EXPECT_FALSE(posTafelUitgeschakeld(eigen, actief, false));
    EXPECT_TRUE(posTafelUitgeschakeld(eigen, actief, true));
    EXPECT_FALSE(posTafelUitgeschakeld(tafel("t3", "3"), actief, true));
}

TEST(PosTablesSheetRulesTest, WhatATapDoes) {
    using T = PosTafelTik;
    // No owner id is set here: the lock alone is enough to block a tap.
    PosTableView elders = tafel("x", "1", "occupied");
    elders.isLocked = true;
    const PosTableView actief = tafel("a", "2", "occupied");
    const PosTableView ander = tafel("b", "3");
    const std::optional<QString> actiefId = QStringLiteral("a");
    struct Case {
        const PosTableView* table;
        bool transfer;
        bool tableOrder;
        bool lines;
        T expected;
    };
    // The flags are transfer, table order and lines. A table held elsewhere does nothing whatever
    // the flags are, then transfer decides, and booking needs lines without a table order. With a
    // table order the lines already belong to a table, so the tapped one is just opened.
    const Case cases[] = {
        {&elders, false, false, false, T::niets}, {&elders, true, true, true, T::niets},
        {&actief, true, true, true, T::niets},    {&ander, true, true, true, T::verhuizen},
        {&ander, false, false, false, T::openen}, {&ander, false, true, true, T::openen},
        {&ander, false, false, true, T::boeken},  {&actief, false, true, false, T::openen},
    };
    for (const Case& c : cases)
        EXPECT_EQ(posTafelTik(*c.table, actiefId, c.transfer, c.tableOrder, c.lines), c.expected)
            << c.table->id.toStdString() << c.transfer << c.tableOrder << c.lines;
    // A table found by its number: as a tap, without held-elsewhere or transfer mode.
    EXPECT_EQ(posTafelNummerActie(false, false), T::openen);
    EXPECT_EQ(posTafelNummerActie(true, true), T::openen);
    // The two flags are table order and lines, and booking is chosen only for lines of a direct
    // sale.
    EXPECT_EQ(posTafelNummerActie(false, true), T::boeken);
}

TEST(PosTablesSheetRulesTest, TextsAndMeasures) {
    // All three flags are set, and the transfer text wins; in the next call the active table wins
    // over the lines.
    EXPECT_EQ(posTablesSheetHint(true, true, true), QStringLiteral("Selecteer de doeltafel voor verhuizing"));
    EXPECT_EQ(posTablesSheetHint(false, true, true),
              QStringLiteral("Actieve tafel is geselecteerd — of open een andere"));
    EXPECT_EQ(posTablesSheetHint(false, false, false), QStringLiteral("Tik op een tafel om te openen"));
    EXPECT_EQ(posTablesSheetHint(false, false, true),
              QStringLiteral("Tik op een tafel om de aangeslagen items hierop te boeken"));
    EXPECT_EQ(posTablesSheetEmptyText(true), QStringLiteral("Geen tafels in deze wijk."));
    EXPECT_EQ(posTablesSheetEmptyText(false), QStringLiteral("Geen tafels beschikbaar."));
    EXPECT_EQ(posTablesSheetToggleTooltip(VenquilPosTableViewMode::tegels),
              QStringLiteral("Toon als plattegrond"));
    EXPECT_EQ(posTablesSheetToggleTooltip(VenquilPosTableViewMode::plattegrond),
              QStringLiteral("Toon als tegels"));

    struct Case {
        double screenWidth;
        std::size_t fields;
        double maxWidth;
        double height;
        double areaFactor;
    };
    // 599 and 600 are the two sides of the width limit. Below it a tile is 58 high plus 14 per
    // field, so three fields give 100; from 600 on it is 76 plus 16 per field, so two give 108.
    // Six fields give 124, the height for three, since more lines are not counted.
    const Case cases[] = {{599, 0, 120, 58, 0.62},
                          {599, 3, 120, 100, 0.62},
                          {600, 0, 185, 76, 0.5},
                          {1280, 2, 185, 108, 0.5},
                          {1280, 6, 185, 124, 0.5}};
    for (const Case& c : cases) {
        EXPECT_EQ(posTablesSheetMaxTileWidth(c.screenWidth), c.maxWidth) << c.screenWidth;
        EXPECT_EQ(posTablesSheetTileHeight(c.screenWidth, c.fields), c.height)
            << c.screenWidth << " " << c.fields;
        EXPECT_DOUBLE_EQ(posTablesSheetAreaMaxHeight(c.screenWidth, 1000), 1000 * c.areaFactor);
    }
    // Tiles share the row: never wider than the maximum, 6 apart.
    EXPECT_DOUBLE_EQ(posTablesSheetTileWidth(1248, 1280), (1248 - 6 * 6) / 7.0);
    // At 1248 six tiles would be 203 wide, over the maximum of 185, so seven share the row with
    // six gaps. A row of 100 is narrower than one full tile, and that single tile takes all of it.
    EXPECT_DOUBLE_EQ(posTablesSheetTileWidth(100, 1280), 100);
    // 376 is exactly two full tiles and one gap, so the maximum itself is still allowed and no
    // third column is started.
    EXPECT_DOUBLE_EQ(posTablesSheetTileWidth(185 * 2 + 6, 1280), 185);
    // The limit lies at 460: that width itself already has room for the actions side by side.
    EXPECT_TRUE(posTablesSheetActionsStacked(459));
    EXPECT_FALSE(posTablesSheetActionsStacked(460));
}

} // namespace pos_tables_sheet_rules_test
