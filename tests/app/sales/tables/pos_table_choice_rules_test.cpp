// The rules of the bill dialog, the target-table list, the pager question and the split sheet.

#include "app/sales/tables/pos_table_choice.h"
#include "core/use_cases/sales/tables/split_order_lines_command.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_table_choice_rules_test {

// Feeds hand-built bills, tables, pager settings and receipt lines to the free functions behind
// the table dialogs, and compares what comes back with the exact texts, keys and numbers the
// dialogs would show. Small builders set the few fields a test cares about and leave the rest at
// their defaults. The tests share no state and need no register or database, so they can run in
// any order. Amounts go in as cents and come out as Dutch euro texts, so 1250 becomes "€ 12,50".
PosTafelRekening bill(qint64 number, qint64 total, qint64 paid = 0,
                      std::optional<QString> customer = std::nullopt) {
    return PosTafelRekening{number, total, paid, customer};
}

// Flattens each tile to one string, so that a whole list is compared at once and a mismatch prints
// readably. A missing customer prints as a dash, while an empty name would print as nothing, which
// keeps the two apart.
QStringList describe(const QList<PosRekeningTegel>& tiles) {
    QStringList texts;
    for (const PosRekeningTegel& tile : tiles)
        texts << QStringLiteral("%1 %2 %3 %4 [%5] =%6")
                     .arg(tile.key, tile.label, tile.bezet ? QStringLiteral("bezet") : QStringLiteral("vrij"),
                          tile.klantnaam.value_or(QStringLiteral("-")),
                          tile.regels.join(QStringLiteral("; ")))
                     .arg(tile.answer);
    return texts;
}

TEST(PosRekeningTegels, OneTilePerBillAndANewBillTile) {
    // Bill 3 has 800 - 300 = 500 cents open, and the paid part is added only when there is one.
    // The new bill gets 4, one above the highest number: the gap at 2 is not filled, and counting
    // the bills would have given 3, which is taken. The customer name is trimmed.
    EXPECT_EQ(describe(posRekeningTegels(QStringLiteral("5"),
                                         {bill(1, 1250, 0, QStringLiteral("  Jansen ")), bill(3, 800, 300)})),
              (QStringList{QStringLiteral("rekening-kies-1 5-1 bezet Jansen [€ 12,50] =1"),
                           QStringLiteral("rekening-kies-3 5-3 bezet - [€ 5,00; betaald € 3,00] =3"),
                           QStringLiteral("rekening-kies-nieuw + 5-4 vrij - [Nieuwe rekening] =0")}));
    // Without bills the numbering starts at 1. The new-bill tile answers 0, which is how the
    // caller tells it from an existing bill.
    EXPECT_EQ(describe(posRekeningTegels(QStringLiteral("5"), {})),
              QStringList{QStringLiteral("rekening-kies-nieuw + 5-1 vrij - [Nieuwe rekening] =0")});
    // Paid in full, and overpaid, show nothing open.
    EXPECT_EQ(describe(posRekeningTegels(QStringLiteral("T"), {bill(1, 1000, 1000), bill(2, 1000, 1200)}))
                  .mid(0, 2),
              (QStringList{QStringLiteral("rekening-kies-1 T-1 bezet - [€ 0,00; betaald € 10,00] =1"),
                           QStringLiteral("rekening-kies-2 T-2 bezet - [€ 0,00; betaald € 12,00] =2")}));
    // The optional third argument replaces the standard "table-number" label; it gets the whole
    // bill, so a caller can build the label from its number.
    const auto label = [](const PosTafelRekening& b) {
        return QStringLiteral("Bij 7-") + QString::number(b.tableBillNumber);
    };
    EXPECT_EQ(posRekeningTegels(QStringLiteral("7"), {bill(2, 0)}, label).first().label,
              QStringLiteral("Bij 7-2"));
}

TEST(PosRekeningInhoudBreedte, AtMostFourTilesPerRowAndNeverWiderThanTheScreenAllows) {
    // A tile takes 150 with 10 between tiles, and the new-bill tile counts too: 1 bill gives 2
    // tiles, 2 * 150 + 10 = 310. Five bills give 6 tiles, capped at 4 per row: 4 * 150 + 3 * 10 =
    // 630. The content stays 128 narrower than the screen, so 758 just fits the 630 and 700 leaves
    // 572.
    const struct {
        int bills;
        double screen;
        double width;
    } cases[] = {{0, 1280, 150}, {1, 1280, 310}, {3, 1280, 630}, {5, 758, 630}, {5, 700, 572}};
    for (const auto& c : cases)
        EXPECT_EQ(posRekeningInhoudBreedte(c.bills, c.screen), c.width)
            << c.bills << " bills on " << c.screen;
    EXPECT_EQ(posRekeningTegelKleuren(true), (PosRekeningTegelKleuren{0xFFFFF3E0u, 0xFFBF360Cu}));
    EXPECT_EQ(posRekeningTegelKleuren(false), (PosRekeningTegelKleuren{0xFFF1F8E9u, 0xFF33691Eu}));
}

// The two lock flags are separate: held by another register means locked is true and own is false.
// The defaults give an unlocked table without money on it.
PosTableView table(const QString& id, const QString& status, qint64 total = 0, qint64 paid = 0,
                   bool locked = false, bool own = false) {
    PosTableView view;
    view.id = id;
    view.name = QStringLiteral("Tafel ") + id;
    view.status = status;
    view.totalCents = total;
    view.paidCents = paid;
    view.isLocked = locked;
    view.isLockedByThisRegister = own;
    return view;
}

TEST(PosDoelTafels, OtherTablesNotHeldElsewhereWithTheirState) {
    // One table for each rule: an ordinary occupied one, the source table itself, one held by
    // another register, and one held by this register that is also overpaid.
    const QList<PosTableView> tables = {
        table(QStringLiteral("1"), QStringLiteral("occupied"), 2500, 500),
        table(QStringLiteral("2"), QStringLiteral("free")),
        table(QStringLiteral("3"), QStringLiteral("occupied"), 900, 0, true, false),
        table(QStringLiteral("4"), QStringLiteral("occupied"), 900, 1200, true, true)};
    // Table 2 is the source and table 3 is locked elsewhere, so 1 and 4 remain in input order. A
    // lock of this register does not exclude a table.
    const QList<PosDoelTafelRij> rows = posDoelTafels(tables, QStringLiteral("2"));
    // Fatal on purpose: the lines below index into the list.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (PosDoelTafelRij{QStringLiteral("1"), QStringLiteral("Tafel 1"),
                                        QStringLiteral("Bezet · € 20,00")}));
    // 900 - 1200 is negative, and the open amount is held at zero.
    EXPECT_EQ(rows[1], (PosDoelTafelRij{QStringLiteral("4"), QStringLiteral("Tafel 4"),
                                        QStringLiteral("Bezet · € 0,00")}));
    // Without a source table nothing is left out for being the source, so free table 2 is now the
    // second row. A free table shows no amount.
    EXPECT_EQ(posDoelTafels(tables, std::nullopt)[1].ondertitel, QStringLiteral("Vrij"));
    EXPECT_TRUE(posDoelTafels({tables[2]}, std::nullopt).isEmpty());
}

TEST(PosPagerVraag, ModeAndPrinterRolesDecide) {
    // Both table values are tried for each mode, because directSalesOnly is the one mode where the
    // table changes the outcome.
    const struct {
        VenquilBuzzerMode mode;
        bool table;
        bool asks;
    } modes[] = {{VenquilBuzzerMode::off, false, false},
                 {VenquilBuzzerMode::off, true, false},
                 {VenquilBuzzerMode::directSalesOnly, false, true},
                 {VenquilBuzzerMode::directSalesOnly, true, false},
                 {VenquilBuzzerMode::everyOrder, false, true},
                 {VenquilBuzzerMode::everyOrder, true, true}};
    for (const auto& c : modes)
        EXPECT_EQ(posPagerModusVraagt(c.mode, c.table), c.asks) << int(c.mode) << c.table;

    const QStringList keys{QStringLiteral("bar")};
    // An empty key list sets no condition, so the question is asked even when no roles were found.
    EXPECT_TRUE(posPagerRollenVragen({}, QSet<QString>{}));
    // One matching role is enough; the extra "keuken" does not matter.
    EXPECT_TRUE(posPagerRollenVragen(keys, QSet<QString>{QStringLiteral("keuken"), QStringLiteral("bar")}));
    EXPECT_FALSE(posPagerRollenVragen(keys, QSet<QString>{QStringLiteral("keuken")}));
    // An empty set is a lookup that worked and found nothing, which means no question. It must not
    // be confused with the missing set below.
    EXPECT_FALSE(posPagerRollenVragen(keys, QSet<QString>{}));
    // A failed lookup asks anyway.
    EXPECT_TRUE(posPagerRollenVragen(keys, std::nullopt));
}

// The id is the order line ids joined with "|", so one receipt line can stand for several order
// lines. The split sheet uses that id as its key, as in "a|b".
PosReceiptLineView receiptLine(const QString& name, double quantity, QStringList ids, bool weighed = false) {
    PosReceiptLineView line;
    line.id = ids.join(QLatin1Char('|'));
    line.name = name;
    line.quantity = quantity;
    line.lineIds = ids;
    line.isWeightLine = weighed;
    return line;
}

PosOrderLineView orderLine(const QString& id, double quantity) {
    PosOrderLineView line;
    line.id = id;
    line.quantity = quantity;
    return line;
}

TEST(PosSplitSheet, LinesModesAndSelections) {
    // Cola covers two order lines, Kaas is sold by weight and Retour has a negative quantity: the
    // three kinds the split rules treat differently.
    const QList<PosReceiptLineView> receipt = {
        receiptLine(QStringLiteral("Cola"), 3, {QStringLiteral("a"), QStringLiteral("b")}),
        receiptLine(QStringLiteral("Kaas"), 0.25, {QStringLiteral("c")}, true),
        receiptLine(QStringLiteral("Retour"), -1, {QStringLiteral("d")})};
    const QList<PosSplitRegel> rows = posSplitRegels(receipt);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0],
              (PosSplitRegel{QStringLiteral("a|b"), QStringLiteral("Cola"), QStringLiteral("3"), 3, true}));
    // A weighed line can't be divided, so its maximum is 1 whatever it weighs; the text shows the
    // weight with three decimals.
    EXPECT_EQ(rows[1], (PosSplitRegel{QStringLiteral("c"), QStringLiteral("Kaas"), QStringLiteral("0,250 kg"),
                                      1, false}));
    // A negative line keeps its row but has nothing to choose.
    EXPECT_EQ(rows[2].maximum, 0);

    QStringList tableModes;
    for (const PosSplitModus& mode : posSplitModi(true))
        tableModes << mode.mode + QLatin1Char('=') + mode.label;
    EXPECT_EQ(tableModes,
              (QStringList{QStringLiteral("nieuwe_rekening=Nieuwe rekening"),
                           QStringLiteral("afrekenen=Afrekenen"), QStringLiteral("verhuizen=Verhuizen")}));
    // Without a table there is no new bill to split to, so the list starts at "afrekenen".
    EXPECT_EQ(posSplitModi(false).size(), 2);
    EXPECT_EQ(posSplitModi(false).first().mode, QStringLiteral("afrekenen"));

    // Two of three Cola: one from each order line in turn (1 + 1 of 2); the weighed line goes whole.
    const QList<PosOrderLineView> lines = {
        orderLine(QStringLiteral("a"), 1), orderLine(QStringLiteral("b"), 2),
        orderLine(QStringLiteral("c"), 0.25), orderLine(QStringLiteral("d"), -1)};
    // The choice of 1 for d yields no selection, since that line's maximum is 0. For c the chosen
    // 1 means the whole line, so its real quantity of 0.25 comes back.
    const QList<SplitLineSelection> chosen = posSplitSelecties(
        receipt, lines, {{QStringLiteral("a|b"), 2}, {QStringLiteral("c"), 1}, {QStringLiteral("d"), 1}});
    QStringList texts;
    for (const SplitLineSelection& s : chosen)
        texts << s.orderLineId + QLatin1Char('=') + QString::number(s.quantity);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("a=1"), QStringLiteral("b=1"), QStringLiteral("c=0.25")}));
    EXPECT_TRUE(posSplitSelecties(receipt, lines, {}).isEmpty());
}

} // namespace pos_table_choice_rules_test
