/*
 * Covers the text lines on a table tile, from the stored field list to the finished strings.
 * Parsing turns comma-separated names into fields, serialising turns them back, and
 * kiesTafelRegels combines the fields with the table's data and a given moment into lines.
 * Durations are formatted by a separate helper that is also tested alone.
 */
#include "core/settings/venquil_pos_table_tile_fields.h"

#include <gtest/gtest.h>

#include <vector>

using namespace venquil;

namespace venquil_pos_table_tile_fields_test {

using F = PosTableTileField;
using namespace std::chrono_literals;

namespace {

QStringList texts(const std::vector<TafelRegel>& lines) {
    QStringList out;
    for (const auto& line : lines)
        out.append(line.tekst);
    return out;
}

// A fixed moment passed in as the current time, so the elapsed times below never depend on the
// real clock.
const QDateTime kNow = QDateTime(QDate(2026, 3, 29), QTime(14, 0), Qt::LocalTime);

TafelRegelGegevens occupied() {
    TafelRegelGegevens g;
    g.bezet = true;
    g.plaatsen = 4;
    g.klantnaam = QStringLiteral("  Fam. de Vries ");
    g.openstaandCents = 1250;
    g.totaalCents = 4000;
    g.geopendOp = kNow.addSecs(-65 * 60);
    g.laatsteActiviteitOp = kNow.addSecs(-10 * 60);
    return g;
}

} // namespace

TEST(PosTableTileFields, Parse) {
    struct Case {
        std::optional<QString> text;
        std::vector<F> expected;
    };
    // Absent text means the default fields, but empty text means none. Names match exactly after
    // trimming, so "Saldo" and "onbekend" drop out, and the second "duur" is ignored while the
    // first keeps its place.
    const std::vector<Case> cases = {
        {std::nullopt, {F::klantnaam, F::saldo, F::duur}},
        {"", {}},
        {"   ", {}},
        {"duur, Saldo ,klantnaam,duur,onbekend", {F::duur, F::klantnaam}},
        {" rekening , plaatsen,,laatsteActiviteit ", {F::rekening, F::plaatsen, F::laatsteActiviteit}},
        {",", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseTafelVelden(c.text), c.expected) << c.text.value_or("<absent>").toStdString();
}

TEST(PosTableTileFields, SerialiseRoundTrips) {
    EXPECT_EQ(serialiseerTafelVelden(defaultPosTableTileFields()), "klantnaam,saldo,duur");
    EXPECT_EQ(serialiseerTafelVelden({}), "");
    const std::vector<F> all = {F::rekening, F::plaatsen, F::klantnaam,
                                F::saldo,    F::duur,     F::laatsteActiviteit};
    EXPECT_EQ(serialiseerTafelVelden(all), "rekening,plaatsen,klantnaam,saldo,duur,laatsteActiviteit");
    EXPECT_EQ(parseTafelVelden(serialiseerTafelVelden(all)), all);
}

TEST(PosTableTileFields, Duration) {
    struct Case {
        std::chrono::milliseconds duration;
        const char* expected;
    };
    // Time is cut down to whole minutes, so 59m 59s stays "59m". Anything under a minute, negative
    // values included, becomes "net", and a full hour omits the zero minutes.
    const std::vector<Case> cases = {
        {30s, "net"},     {-5min, "net"},    {59min + 59s, "59m"}, {60min, "1u"},
        {65min, "1u 5m"}, {125min, "2u 5m"}, {0ms, "net"},         {1min, "1m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatteerTafelDuur(c.duration), c.expected) << c.duration.count();
}

TEST(PosTableTileFields, Lines) {
    TafelRegelGegevens partlyPaid = occupied();
    partlyPaid.deelsBetaald = true;

    // Leaves bezet unset while filling in name, amount and opening time, to show that a free table
    // does not display them.
    TafelRegelGegevens freeWithBill;
    freeWithBill.plaatsen = 6;
    freeWithBill.klantnaam = QStringLiteral("Oud");
    freeWithBill.openstaandCents = 500;
    freeWithBill.geopendOp = kNow.addSecs(-600);
    freeWithBill.rekeningGeprint = true;

    TafelRegelGegevens blankName = occupied();
    blankName.klantnaam = QStringLiteral("   ");
    blankName.plaatsen = 0;
    blankName.geopendOp.reset();

    struct Case {
        const char* name;
        TafelRegelGegevens gegevens;
        std::vector<F> fields;
        QStringList expected;
    };
    // At most three lines come out, in the order of the fields, so the fourth field, duur, is
    // dropped in that case. A field without text takes no line: rekening gives nothing while the
    // bill is not printed.
    const std::vector<Case> cases = {
        {"default fields", occupied(), defaultPosTableTileFields(), {"Fam. de Vries", "€ 12,50", "1u 5m"}},
        {"partly paid", partlyPaid, {F::saldo}, {"€ 12,50 van € 40,00"}},
        {"only three lines",
         occupied(),
         {F::plaatsen, F::klantnaam, F::saldo, F::duur},
         {"4 pers.", "Fam. de Vries", "€ 12,50"}},
        {"last activity", occupied(), {F::laatsteActiviteit, F::rekening}, {"10m geleden"}},
        {"free table",
         freeWithBill,
         {F::plaatsen, F::klantnaam, F::saldo, F::duur, F::rekening},
         {"6 pers.", "Rekening geprint"}},
        {"empty texts give no line", blankName, {F::plaatsen, F::klantnaam, F::duur, F::saldo}, {"€ 12,50"}},
        {"no fields", occupied(), {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(kiesTafelRegels(c.gegevens, c.fields, kNow)), c.expected) << c.name;
}

} // namespace venquil_pos_table_tile_fields_test
