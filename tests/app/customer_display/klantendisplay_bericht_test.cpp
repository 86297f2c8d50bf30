/*
 * Checks the customer display message in both directions between its struct and JSON text. Reading
 * is tested on hand-written JSON, first for what rejects a whole message and then for what is
 * filled in, cut off or skipped. Writing is compared as exact text, and the written messages are
 * read back and must equal the originals.
 */
#include "app/customer_display/klantendisplay_bericht.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace klantendisplay_bericht_test {

using namespace venquil;

// Takes UTF-8 text; an empty optional means that the message as a whole was rejected.
std::optional<KlantendisplayBericht> lees(const char* text) {
    return KlantendisplayBericht::vanJson(QString::fromUtf8(text));
}

// One scalar of the wrong type rejects the whole message, however deep it sits: a true for
// bedragCent two lists down is enough. Empty or malformed text gives none as well.
TEST(KlantendisplayBerichtTest, ReadingGivesNoneForAnythingButAnObjectWithRightlyTypedScalars) {
    for (const char* text : {"[]", "null", "x", "", R"({"totaalCent":"12"})", R"({"bedrijfsnaam":5})",
                             R"({"regels":[{"naam":5}]})", R"({"regels":[{"aantal":"2"}]})",
                             R"({"regels":[{"onder":[{"bedragCent":true}]}]})",
                             R"({"uitgelicht":{"prijsCent":"1"}})", R"({"wachtOpPinCent":[1]})"})
        EXPECT_EQ(lees(text), std::nullopt) << text;

    const std::optional<KlantendisplayBericht> leeg = lees("{}");
    ASSERT_TRUE(leeg);
    EXPECT_EQ(*leeg, KlantendisplayBericht{});
    // The line list and the total are written even when empty or zero, while unset optional fields
    // are left out.
    EXPECT_EQ(leeg->toJson(), QStringLiteral(R"({"regels":[],"totaalCent":0})"));
}

TEST(KlantendisplayBerichtTest, DefaultsTruncationAndLenientLists) {
    const auto cola = lees(R"({"regels":[{"naam":"Cola"}]})");
    ASSERT_TRUE(cola);
    ASSERT_EQ(cola->regels.size(), 1);
    // A line without these keys counts as one product. Writing drops soort again when it is
    // "product" but keeps aantal, as the decimal 1.0.
    EXPECT_EQ(cola->regels[0].aantal, 1.0);
    EXPECT_EQ(cola->regels[0].soort, QStringLiteral("product"));
    EXPECT_EQ(QString::fromStdString(cola->regels[0].toMap().dump()),
              QStringLiteral(R"({"naam":"Cola","aantal":1.0,"totaalCent":0})"));

    // List entries of the wrong kind are skipped, so 1 and "x" vanish and only Thee remains.
    // Fractions are cut towards zero: 12.9 becomes 12 and -3.7 becomes -3, not -4. Unknown keys
    // are ignored, and null or a non-object uitgelicht reads as not set.
    const auto gemengd = lees(R"({"regels":[1,"x",{"naam":"Thee","aantal":2}],"totaalCent":12.9,)"
                              R"("afgerekendTotaalCent":-3.7,"reclameAfbeeldingen":["/a.png",4,"/b.png"],)"
                              R"("uitgelicht":"geen object","onbekend":true,"wachtOpPinCent":null})");
    ASSERT_TRUE(gemengd);
    EXPECT_EQ(gemengd->regels.size(), 1);
    EXPECT_EQ(gemengd->regels[0].aantal, 2.0);
    EXPECT_EQ(gemengd->totaalCent, 12);
    EXPECT_EQ(gemengd->afgerekendTotaalCent, -3);
    EXPECT_EQ(gemengd->reclameAfbeeldingen,
              (QStringList{QStringLiteral("/a.png"), QStringLiteral("/b.png")}));
    EXPECT_EQ(gemengd->uitgelicht, std::nullopt);
    EXPECT_EQ(gemengd->wachtOpPinCent, std::nullopt);

    // A list key holding something else gives an empty list and does not reject the message.
    const auto geenLijsten = lees(R"({"regels":{"naam":"x"},"reclameAfbeeldingen":"a"})");
    ASSERT_TRUE(geenLijsten);
    EXPECT_TRUE(geenLijsten->regels.isEmpty());
    EXPECT_TRUE(geenLijsten->reclameAfbeeldingen.isEmpty());
}

TEST(KlantendisplayBerichtTest, WritingKeepsTheKeyOrderAndOmissionsAndReadsBackFieldByField) {
    KlantendisplayBericht vol;
    // Kaas has no amount, so its bedragCent must be missing from the text, while Ham writes 50.
    // The lines of 675 and -100 add up to the total of 575.
    vol.regels = {{QStringLiteral("Tosti"),
                   1.5,
                   675,
                   QStringLiteral("product"),
                   {{QStringLiteral("Kaas"), std::nullopt}, {QStringLiteral("Ham"), 50}}},
                  {QStringLiteral("Korting"), 1.0, -100, QStringLiteral("discount"), {}}};
    vol.totaalCent = 575;
    vol.bedrijfsnaam = QStringLiteral("Café ’t Hoekje");
    vol.afgerekendTotaalCent = 575;
    vol.afgerekendBetaalwijze = QStringLiteral("Contant");
    vol.afgerekendWisselgeldCent = 425;
    vol.uitgelicht = KlantendisplayUitgelicht{QStringLiteral("Tosti"),
                                              450,
                                              QStringLiteral("http://x/t.jpg"),
                                              {QStringLiteral("Gluten"), QStringLiteral("Melk")}};
    vol.wachtOpPinCent = 575;
    vol.apparaatModel = QStringLiteral("D3 PRO");
    vol.reclameAfbeeldingen = {QStringLiteral("/r/1.png")};
    // Compared as text, so a changed key order fails even though the JSON would mean the same.
    EXPECT_EQ(
        vol.toJson(),
        QStringLiteral(
            R"({"regels":[{"naam":"Tosti","aantal":1.5,"totaalCent":675,"onder":[{"tekst":"Kaas"},)"
            R"({"tekst":"Ham","bedragCent":50}]},{"naam":"Korting","aantal":1.0,"totaalCent":-100,)"
            R"("soort":"discount"}],"totaalCent":575,"bedrijfsnaam":"Café ’t Hoekje",)"
            R"("afgerekendTotaalCent":575,"afgerekendBetaalwijze":"Contant","afgerekendWisselgeldCent":425,)"
            R"("uitgelicht":{"naam":"Tosti","prijsCent":450,"fotoUrl":"http://x/t.jpg",)"
            R"("allergenen":["Gluten","Melk"]},"wachtOpPinCent":575,"apparaatModel":"D3 PRO",)"
            R"("reclameAfbeeldingen":["/r/1.png"]})"));

    KlantendisplayBericht zonderAllergenen;
    // An empty allergen list is left out, but an empty photo address is still written.
    zonderAllergenen.uitgelicht = KlantendisplayUitgelicht{QStringLiteral("Cola"), 250, QString(), {}};
    EXPECT_EQ(zonderAllergenen.toJson(),
              QStringLiteral(R"({"regels":[],"totaalCent":0,"uitgelicht":{"naam":"Cola","prijsCent":250,)"
                             R"("fotoUrl":""}})"));

    // Fields left out in writing must return as their defaults for this to hold, such as "product"
    // for the Tosti line.
    for (const KlantendisplayBericht& bericht : {vol, zonderAllergenen, KlantendisplayBericht{}})
        EXPECT_EQ(KlantendisplayBericht::vanJson(bericht.toJson()), bericht);
}

} // namespace klantendisplay_bericht_test
