// The journal supplement of a location report and the printing of the location reports: returns and cash
// movements per register, the completeness per register and its plain-text lines, and the titles and
// footers of the four location prints on a real register database.

#include "core/use_cases/reports/locatie_journaal_aanvulling.h"
#include "core/use_cases/reports/locatie_rapport_print.h"
#include "core/use_cases/reports/locatie_z_payload.h"

#include "core/database/app_database.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace locatie_journaal_aanvulling_test {

using namespace venquil;
using venquil::testing::TempAppDatabase;

// An empty type becomes sale_finalized, which is neither a return nor a cash movement, so such an
// entry matters only for the numbering of its chain.
FiscalJournalPosition entry(const QString& device, const QString& chain, qint64 number,
                            const QString& type = {}, const QString& payload = QStringLiteral("{}")) {
    FiscalJournalPosition e;
    e.deviceId = device;
    e.chainId = chain;
    e.sequenceNo = number;
    e.entryType = type.isEmpty() ? QStringLiteral("sale_finalized") : type;
    e.payloadJson = payload.toUtf8();
    return e;
}

// The reference points into the supplement, which must outlive it, so do not pass a temporary. An
// unknown device throws and fails the test at once.
const Json& rowOf(const Json& supplement, const QString& deviceId) {
    for (const Json& row : supplement["perKassa"])
        if (row["deviceId"] == deviceId.toStdString())
            return row;
    throw std::runtime_error("no row");
}

TEST(LocatieJournaalAanvullingTest, ReturnsCashAndCompleteness) {
    // Registers A and B test the numbering and C the amounts. B has two chains, and gaps are
    // counted within each one: 11 is missing from c2, while the jump from 3 to 10 between the
    // chains is no gap.
    const std::vector<FiscalJournalPosition> entries{
        entry("A", "c1", 5),
        entry("A", "c1", 6),
        entry("A", "c1", 8),
        entry("B", "c1", 1),
        entry("B", "c1", 2),
        entry("B", "c1", 3),
        entry("B", "c2", 10),
        entry("B", "c2", 12),
        entry("C", "c", 1, "sale_linked_retour_issued", R"({"amountCents": -1250})"),
        entry("C", "c", 2, "sale_linked_retour_issued", R"({"amountCents": 12.5})"),
        entry("C", "c", 3, "cash_drawer_movement", R"({"deltaCenten": -500})"),
        entry("C", "c", 4, "cash_drawer_movement", R"({"deltaCenten": 2000})"),
        entry("C", "c", 5, "cash_drawer_movement", "not json")};
    // C is in neither list of ids and still gets a row, because it has entries. D is listed in the
    // third argument but has no entries, and bar-twee is named only in the first.
    const Json out = buildLocatieJournaalAanvulling(
        {QStringLiteral("bar-twee")}, {{QStringLiteral("A"), QStringLiteral("Zaal")}},
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")},
        {{QStringLiteral("D"), QDateTime(QDate(2026, 3, 5), QTime(9, 30), Qt::UTC)}}, entries);
    // Only gaps between the first and last number seen count: of 5, 6, 8 the 7 is missing, while 1
    // to 4 are not held against the register.
    EXPECT_EQ(rowOf(out, "A")["ontbrekend"], 1);
    EXPECT_EQ(rowOf(out, "A")["laatsteVolgnummer"], 8);
    EXPECT_EQ(rowOf(out, "B")["laatsteVolgnummer"], 12);
    EXPECT_EQ(rowOf(out, "B")["ontbrekend"], 1);
    // Returns add up as positive amounts in whole cents: -1250 counts as 1250 and 12.5 as 13,
    // together 1263.
    EXPECT_EQ(rowOf(out, "C")["retourCenten"], 1263);
    // Cash movements keep their sign: -500 + 2000 = 1500. The entry whose payload is not JSON adds
    // nothing here but is still one of the three in aantal.
    EXPECT_EQ(rowOf(out, "C")["kasmutatieCenten"], 1500);
    EXPECT_EQ(out["retouren"]["aantal"], 2);
    EXPECT_EQ(out["kasmutaties"]["aantal"], 3);
    EXPECT_EQ(out["kasmutaties"]["saldoCenten"], 1500);
    // Without a given label the row is called "Kassa" plus the end of the id, so bar-twee becomes
    // "Kassa twee". No journal is known for it, hence a null last number rather than 0.
    const Json& twee = rowOf(out, "bar-twee");
    EXPECT_EQ(twee["label"], "Kassa twee");
    EXPECT_TRUE(twee["laatsteVolgnummer"].is_null());
    EXPECT_TRUE(twee["journaalOnbekend"].get<bool>());
    // An empty journal differs from an unknown one: D has 0 missing numbers and no
    // journaalOnbekend key, even though it is also reported as unreachable.
    const Json& d = rowOf(out, "D");
    EXPECT_EQ(d["label"], "Kassa D");
    EXPECT_EQ(d["ontbrekend"], 0);
    EXPECT_FALSE(d.contains("journaalOnbekend"));
    EXPECT_EQ(d["onbereikbaarSinds"], "2026-03-05T09:30:00.000Z");
    EXPECT_EQ(_kort(QStringLiteral("ab12")), QStringLiteral("ab12"));
    // By label, else id, code unit by code unit: "B" < "C" < "D" < "Zaal" < "bar-twee".
    QStringList order;
    // The sort falls back on the bare id, not on the printed name: as "Kassa twee" the last row
    // would have come before "Zaal".
    for (const Json& row : out["perKassa"])
        order.push_back(row["deviceId"].get<QString>());
    EXPECT_EQ(order, (QStringList{"B", "C", "D", "A", "bar-twee"}));
    // A repeated number counts once: 5, 5, 6 spans two numbers and holds two different ones, so
    // none is missing.
    _Kassa same{QStringLiteral("x"), 0, 0, 0, 0, {{QStringLiteral("c"), {5, 5, 6}}}};
    EXPECT_EQ(same.ontbrekend(), 0);
}

// The four location prints on a register database: title, footer and the register rows in the text.
TEST(LocatieRapportPrintTest, TitlesFootersAndStatusLines) {
    TempAppDatabase db;
    const QDateTime time(QDate(2026, 3, 5), QTime(22, 0), Qt::UTC);
    // Two registers have receipts, but only A is in the closing list, so Terras must print as "nog
    // niet afgesloten".
    Json payload = buildLocatieZPayloadUitBonnen(Json{{"locationName", "Zaak"}, {"dagStartUur", 0}}, time, {},
                                                 {Json{{"sourceDeviceId", "A"},
                                                       {"deviceLabel", "Bar"},
                                                       {"totalCents", 500},
                                                       {"createdAt", "2026-03-05T10:00:00.000Z"}},
                                                  Json{{"sourceDeviceId", "B"},
                                                       {"deviceLabel", "Terras"},
                                                       {"totalCents", 300},
                                                       {"createdAt", "2026-03-05T11:00:00.000Z"}}},
                                                 {QStringLiteral("A")});
    // Each register gives one of the status texts checked below: A lacks 6 (1 nr), B lacks 2, 3
    // and 4 (3 nrs), C is complete up to its only number 12, D has no entries and E is known
    // without a journal.
    payload["journaalAanvulling"] = buildLocatieJournaalAanvulling(
        {QStringLiteral("E")}, {},
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}, {},
        {entry("A", "c", 5), entry("A", "c", 7), entry("B", "c", 1), entry("B", "c", 5),
         entry("C", "c", 12)});
    const QString noot = QStringLiteral("Overzicht van alle kassa's op deze locatie. Dit is GEEN fiscale Z: "
                                        "elke kassa sluit zichzelf af met een "
                                        "eigen Z-rapport.");
    // Reads a stored print back by its id and returns the plain text. The checks inside apply to
    // every print in this test, so the Z, the supplement and the X all carry the same reportType
    // and kind as the overview.
    auto textOf = [&db](const QString& documentId) {
        return db.run([documentId](AppDatabase& d) {
            const auto text = d.connection().queryScalar<QString>(
                "SELECT payload_json FROM print_documents WHERE id = ?1", documentId);
            const Json payload = Json::parse(text.value_or(QString()).toStdString());
            EXPECT_EQ(payload["reportType"], "locatie_overzicht");
            EXPECT_EQ(payload["kind"], "pos_report");
            return payload["plainText"].get<QString>();
        });
    };
    const QString z = textOf(db.run(
        [&](AppDatabase& d) { return drukLocatieZRapportAf(d, UuidIdSource::instance(), time, payload); }));
    EXPECT_TRUE(z.contains(QStringLiteral("Z-RAPPORT LOCATIE")));
    // Only the first 30 characters are compared, so a line break later in the note does not
    // matter.
    EXPECT_TRUE(z.contains(noot.left(30)));
    EXPECT_TRUE(z.contains(QStringLiteral("nog niet afgesloten")));
    for (const char* status : {"journaal niet ontvangen", "1 nr ontbreken", "3 nrs ontbreken",
                               "compleet t/m nr 12", "geen boekingen"})
        EXPECT_TRUE(z.contains(QString::fromUtf8(status))) << status;
    for (const QString& line : z.split(QLatin1Char('\n'))) {
        // The status must close its line, which shows that it was neither cut off nor followed by
        // another column.
        if (line.contains(QStringLiteral("nog niet afgesloten"))) {
            EXPECT_TRUE(line.endsWith(QStringLiteral("nog niet afgesloten"))) << line.toStdString();
        }
    }
    // The supplement print reuses the same payload; the register that closed late comes in as a
    // separate label and ends up in the title.
    const QString aanvulling = textOf(db.run([&](AppDatabase& d) {
        return drukLocatieZAanvullingAf(d, UuidIdSource::instance(), QStringLiteral("Bar"), time, payload);
    }));
    EXPECT_TRUE(
        aanvulling.contains(QStringLiteral("Aanvulling locatie-afsluiting — Bar, alsnog afgesloten")));
    EXPECT_TRUE(aanvulling.contains(QStringLiteral("Aanvulling op het eerdere locatierapport")));
    const QString x = textOf(db.run(
        [&](AppDatabase& d) { return drukLocatieXUitBonnenAf(d, UuidIdSource::instance(), time, payload); }));
    EXPECT_TRUE(x.contains(QStringLiteral("X-RAPPORT LOCATIE")));
    EXPECT_TRUE(x.contains(QStringLiteral("Tussenstand")));

    LocatieOverzicht overzicht;
    overzicht.periodeIsVandaag = true;
    overzicht.devices = {
        KassaBijdrage{QStringLiteral("me"), QStringLiteral("Bar"), 2, 800, {}, {}, {}, true, true},
        KassaBijdrage{QStringLiteral("b"), QStringLiteral("Terras"), 0, 0, {}, {}, {}, true, false}};
    // Both entries carry the label 21%, which is the key in btwPerTarief. The second replaces the
    // first, so 21 cents are expected and not the sum of 31.
    overzicht.taxes = {{10, 100, QStringLiteral("21%")}, {21, 100, QStringLiteral("21%")}};
    const Json print =
        locatieOverzichtAfdrukPayload(QStringLiteral("Zaak"), overzicht, time, time.addSecs(-3600));
    // The label gets "(deze)" behind it for the first register only in print; the overview itself
    // keeps the plain name.
    EXPECT_EQ(print["perKassa"][0]["label"], "Bar (deze)");
    EXPECT_TRUE(print["perKassa"][0]["afgesloten"].get<bool>());
    EXPECT_FALSE(print["perKassa"][1]["afgesloten"].get<bool>());
    EXPECT_EQ(print["btwPerTarief"].size(), 1u);
    EXPECT_EQ(print["btwPerTarief"]["21%"]["btwCents"], 21);
    const QString printed = textOf(db.run([&](AppDatabase& d) {
        return drukLocatieOverzichtAf(d, UuidIdSource::instance(), QStringLiteral("Zaak"), time, overzicht,
                                      time, time.addSecs(-3600));
    }));
    EXPECT_TRUE(printed.contains(QStringLiteral("LET OP: mogelijk onvolledig")));
    // Never stored as a report.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT count(*) FROM report_journal").value_or(0);
    }),
              0);
}

} // namespace locatie_journaal_aanvulling_test
