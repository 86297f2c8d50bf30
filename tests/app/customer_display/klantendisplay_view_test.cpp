/*
 * Checks a customer display at three levels: the formatting and layout rules, the state object
 * that turns JSON messages into display values, and the QML screen rendered offscreen. The screen
 * tests share a fixture that owns one app state. The view is loaded with a pointer to that state,
 * JSON text goes in through ontvang, and the visible items are read back by name. Pictures and
 * list rows appear some frames later, so these tests wait for a condition before they compare
 * texts.
 */
#include "app/customer_display/klantendisplay_app.h"
#include "app/customer_display/klantendisplay_view.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace klantendisplay_view_test {

using namespace venquil;
using namespace venquil::klantendisplay;
using venquil::testing::QmlScreenHarness;

TEST(KlantendisplayViewRules, AmountsQuantitiesLabelsAndTextScale) {
    // Amounts come in as whole cents and get a decimal comma, two padded decimals (5 gives 0,05)
    // and no thousands separator. The minus goes before the euro sign with a space between them.
    const std::pair<qint64, const char*> bedragen[] = {
        {1250, "€ 12,50"}, {5, "€ 0,05"}, {-305, "- € 3,05"}, {123456, "€ 1234,56"}, {0, "€ 0,00"}};
    for (const auto& [cents, tekst] : bedragen)
        EXPECT_EQ(euroTekst(cents), QString::fromUtf8(tekst));
    // The sign left out is the euro sign; the minus stays.
    EXPECT_EQ(zonderTeken(1250), QStringLiteral("12,50"));
    EXPECT_EQ(zonderTeken(-305), QStringLiteral("- 3,05"));

    // Quantities use a decimal point where amounts use a comma, and trailing zeros are dropped.
    const std::pair<double, const char*> aantallen[] = {{2.0, "2 x"}, {1.5, "1.5 x"}, {0.5, "0.5 x"},
                                                        {1, "1 x"},   {-1, "-1 x"},   {0.125, "0.125 x"}};
    for (const auto& [aantal, tekst] : aantallen)
        EXPECT_EQ(aantalTekst(aantal), QString::fromUtf8(tekst));

    // Ordinary products and unknown kinds both give an empty text, so a kind that has no label
    // here shows nothing rather than its raw code.
    EXPECT_EQ(soortLabel(QStringLiteral("gift_card")), QStringLiteral("Kadobon"));
    EXPECT_EQ(soortLabel(QStringLiteral("own_use")), QStringLiteral("Eigen gebruik"));
    EXPECT_EQ(soortLabel(QStringLiteral("product")), QString());
    EXPECT_EQ(soortLabel(QStringLiteral("iets")), QString());

    // The remark needs a total that is not zero and differs from the amount asked: 500 of 1250
    // gives a text, 1250 of 1250 and 500 of 0 give none.
    EXPECT_EQ(deelVanTekst(500, 1250), QStringLiteral("Deel van € 12,50 totaal"));
    EXPECT_EQ(deelVanTekst(1250, 1250), QString());
    EXPECT_EQ(deelVanTekst(500, 0), QString());
    EXPECT_EQ(bevatTekst({QStringLiteral("Gluten"), QStringLiteral("Melk")}),
              QStringLiteral("Bevat: Gluten, Melk"));

    // A known model decides before the size does: 300 alone gives 1.8, but D3 PRO makes it 1.3.
    // Surrounding spaces are ignored, and a space or underscore inside the name matches equally.
    EXPECT_DOUBLE_EQ(tekstSchaal(QStringLiteral("  D3 PRO "), 300), 1.3);
    EXPECT_DOUBLE_EQ(tekstSchaal(QStringLiteral("D3_PRO"), 1080), 1.3);
    EXPECT_DOUBLE_EQ(tekstSchaal(std::nullopt, 480), 1.6);
    EXPECT_DOUBLE_EQ(tekstSchaal(std::nullopt, 300), 1.8);
    EXPECT_DOUBLE_EQ(tekstSchaal(QStringLiteral("T2"), 1080), 1.0);
    // Size 0 gives the neutral 1.0, although it is below the 300 that gives 1.8, so a missing size
    // does not enlarge the text.
    EXPECT_DOUBLE_EQ(tekstSchaal(std::nullopt, 0), 1.0);

    // Both limits are inclusive and both must hold: 700 wide and 600 high. The 800 by 480 screen
    // in the tests below is therefore compact because of its height.
    EXPECT_TRUE(isBreed(700, 600));
    EXPECT_FALSE(isBreed(699, 800));
    EXPECT_FALSE(isBreed(1280, 599));
}

// Fixes which layout wins when several apply. The card wait wins with all other flags set, and a
// highlighted article goes before advertising. A wide screen puts advertising beside the receipt
// lines; a compact one shows it only when there are no lines, result or article. With no flags set
// the receipt is the fallback.
TEST(KlantendisplayViewRules, TheFirstContentRuleThatApplies) {
    const struct {
        InhoudVraag vraag;
        Inhoud inhoud;
    } cases[] = {
        {{.breed = true,
          .wachtOpPin = true,
          .uitgelicht = true,
          .regels = true,
          .resultaat = true,
          .reclame = true},
         Inhoud::WachtOpPin},
        {{.breed = true, .uitgelicht = true, .reclame = true}, Inhoud::BonMetUitgelicht},
        {{.breed = true, .regels = true, .reclame = true}, Inhoud::BonMetReclame},
        {{.breed = true, .regels = true}, Inhoud::Bon},
        {{.reclame = true}, Inhoud::Reclame},
        {{.regels = true, .reclame = true}, Inhoud::Bon},
        {{.resultaat = true, .reclame = true}, Inhoud::Bon},
        {{.uitgelicht = true, .regels = true, .reclame = true}, Inhoud::UitgelichtBoven},
        {{}, Inhoud::Bon},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inhoudNaam(kiesInhoud(c.vraag)), inhoudNaam(c.inhoud));
}

// Drives the state without a screen. The steps build on each other, because the rotation index
// carries over from one message to the next.
TEST(KlantendisplayAppStateTest, InvalidTextKeepsThePictureAndTheRotationFollowsTheList) {
    KlantendisplayAppState state;
    EXPECT_EQ(state.totaalTekst(), QStringLiteral("€ 0,00"));
    state.ontvang(QStringLiteral(R"({"regels":[{"naam":"Cola","aantal":2}],"totaalCent":500,)"
                                 R"("reclameAfbeeldingen":["/r/a.png","/r/b.png"]})"));
    EXPECT_EQ(state.totaalTekst(), QStringLiteral("€ 5,00"));
    EXPECT_TRUE(state.reclameRoteert());
    state.volgendeReclame();
    EXPECT_EQ(state.reclameIndex(), 1);
    EXPECT_EQ(state.reclameBron(), QUrl::fromLocalFile(QStringLiteral("/r/b.png")));

    // Not a message: nothing changes. The same list again: the rotation goes on where it was.
    for (const char* text : {"x", "[]", R"({"totaalCent":"9"})"})
        state.ontvang(QString::fromUtf8(text));
    // The three texts fail in different ways: not JSON, no object, and a total of the wrong type.
    // The last one shows that a bad field discards the message instead of being read as zero.
    EXPECT_EQ(state.totaalTekst(), QStringLiteral("€ 5,00"));
    state.ontvang(QStringLiteral(R"({"totaalCent":700,"reclameAfbeeldingen":["/r/a.png","/r/b.png"]})"));
    // The total went from 500 to 700 but the list stayed equal, so the index is still 1. With two
    // images the next step wraps it to 0.
    EXPECT_EQ(state.reclameIndex(), 1);
    state.volgendeReclame();
    EXPECT_EQ(state.reclameIndex(), 0);

    // One image stops the timer and shows it; a result without advertising and back restarts at the first.
    state.ontvang(QStringLiteral(R"({"reclameAfbeeldingen":["/r/c.png"]})"));
    EXPECT_FALSE(state.reclameRoteert());
    EXPECT_EQ(state.reclameBron(), QUrl::fromLocalFile(QStringLiteral("/r/c.png")));
    state.ontvang(QStringLiteral(R"({"reclameAfbeeldingen":["/r/a.png","/r/b.png"]})"));
    // Moves to index 1 so that the check for index 0 at the end proves a restart; without this
    // step an index that was not reset would pass too.
    state.volgendeReclame();
    // Leaving the list out of a message clears the one kept from the message before.
    state.ontvang(QStringLiteral(R"({"afgerekendTotaalCent":700})"));
    EXPECT_FALSE(state.reclameRoteert());
    EXPECT_TRUE(state.reclameBron().isEmpty());
    state.ontvang(QStringLiteral(R"({"reclameAfbeeldingen":["/r/a.png","/r/b.png"]})"));
    EXPECT_EQ(state.reclameIndex(), 0);
    EXPECT_TRUE(state.reclameRoteert());
}

// The display screen offscreen, fed through the app state as the channel feeds it.
class KlantendisplayScreenTest : public ::testing::Test {
protected:
    // A skip or a failed ASSERT in SetUp keeps the test body from running, so no screen is loaded
    // without a QGuiApplication.
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        ASSERT_TRUE(dir.isValid());
        foto = beeld(QStringLiteral("tosti.png"), QColor(0xE0, 0x9A, 0x3C), QSize(400, 300));
        reclameA = beeld(QStringLiteral("reclame-a.png"), QColor(0x2E, 0x7D, 0xE4), QSize(800, 450));
        reclameB = beeld(QStringLiteral("reclame-b.png"), QColor(0x2E, 0xE4, 0x7D), QSize(800, 450));
    }

    QString beeld(const QString& naam, const QColor& kleur, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so the fill is needed for a defined picture.
        image.fill(kleur);
        const QString path = dir.filePath(naam);
        image.save(path);
        return path;
    }

    // The view gets a bare pointer to the fixture's state and does not own it. Tests keep the
    // screen in a local variable, so it is gone before the state is destroyed.
    bool load(QmlScreenHarness& screen) {
        return screen.load(QUrl(QStringLiteral("qrc:/qt/qml/Venquil/CustomerDisplay/KlantendisplayView.qml")),
                           {{QStringLiteral("appState"), QVariant::fromValue(&state)}});
    }

    QString tekst(const QmlScreenHarness& screen, const char* name) const {
        return screen.property(QString::fromLatin1(name), "text").toString();
    }

    // The lines add up to the total: 500 + 675 - 100 = 1075, so the 50 cents of the sub-line is
    // not added on top. The company name has spaces around it that the screen must not show. The
    // photo is passed as a file URL, while advertising images are plain paths.
    QString saleMetArtikel() const {
        return QStringLiteral(
                   R"({"regels":[{"naam":"Cola","aantal":2.0,"totaalCent":500},)"
                   R"({"naam":"Tosti ham kaas","aantal":1.5,"totaalCent":675,"onder":[{"tekst":"Extra kaas",)"
                   R"("bedragCent":50},{"tekst":"Zonder ui"}]},{"naam":"Korting","aantal":1.0,)"
                   R"("totaalCent":-100,"soort":"discount"}],"totaalCent":1075,"bedrijfsnaam":" Café De Hoek ",)"
                   R"("uitgelicht":{"naam":"Tosti ham kaas","prijsCent":450,"fotoUrl":"%1",)"
                   R"("allergenen":["Gluten","Melk"]}})")
            .arg(QUrl::fromLocalFile(foto).toString());
    }

    QTemporaryDir dir;
    QString foto, reclameA, reclameB;
    KlantendisplayAppState state;
};

TEST_F(KlantendisplayScreenTest, WideShowsTheStartPictureThenTheReceiptWithTheHighlightedArticle) {
    QmlScreenHarness screen(QSize(1280, 800));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    EXPECT_TRUE(screen.isShown(QStringLiteral("klantendisplay-welkom")));
    EXPECT_EQ(tekst(screen, "klantendisplay-welkom"), QStringLiteral("Welkom"));
    EXPECT_EQ(tekst(screen, "klantendisplay-totaal-label"), QStringLiteral("Totaal"));
    EXPECT_EQ(tekst(screen, "klantendisplay-totaal"), QStringLiteral("€ 0,00"));
    EXPECT_FALSE(screen.isShown(QStringLiteral("klantendisplay-reclame")));
    screen.saveScreenshot(QStringLiteral("klantendisplay-start-1280"));

    // The photo loads asynchronously and the list lays out its rows over the next frames: wait for both.
    state.ontvang(saleMetArtikel());
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.isShown(QStringLiteral("klantendisplay-uitgelicht-foto")) &&
               !tekst(screen, "klantendisplay-regel-label-2").isEmpty();
    }));
    EXPECT_EQ(state.inhoud(), QStringLiteral("bonMetUitgelicht"));
    EXPECT_EQ(tekst(screen, "klantendisplay-bedrijfsnaam"), QStringLiteral("Café De Hoek"));
    EXPECT_EQ(tekst(screen, "klantendisplay-regel-aantal-0"), QStringLiteral("2 x"));
    EXPECT_EQ(tekst(screen, "klantendisplay-regel-aantal-1"), QStringLiteral("1.5 x"));
    EXPECT_EQ(tekst(screen, "klantendisplay-regel-bedrag-1"), QStringLiteral("€ 6,75"));
    // Rows count from 0. Row 2 is a discount and gets a label; row 0 has no kind, so its label
    // must be hidden.
    EXPECT_EQ(tekst(screen, "klantendisplay-regel-label-2"), QStringLiteral("Korting"));
    EXPECT_FALSE(screen.isShown(QStringLiteral("klantendisplay-regel-label-0")));
    EXPECT_EQ(tekst(screen, "klantendisplay-totaal"), QStringLiteral("€ 10,75"));
    EXPECT_EQ(tekst(screen, "klantendisplay-uitgelicht-prijs"), QStringLiteral("€ 4,50"));
    EXPECT_EQ(tekst(screen, "klantendisplay-uitgelicht-bevat"), QStringLiteral("Bevat: Gluten, Melk"));
    EXPECT_FALSE(screen.isShown(QStringLiteral("klantendisplay-welkom")));
    screen.saveScreenshot(QStringLiteral("klantendisplay-bon-artikel-1280"));

    // Lines and advertising without an article: the advertising on the right.
    state.ontvang(
        QStringLiteral(R"({"regels":[{"naam":"Cola","aantal":1.0,"totaalCent":250}],"totaalCent":250,)"
                       R"("reclameAfbeeldingen":["%1","%2"]})")
            .arg(reclameA, reclameB));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("klantendisplay-reclame")); }));
    EXPECT_EQ(state.inhoud(), QStringLiteral("bonMetReclame"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("klantendisplay-regel-naam-0")));
    screen.saveScreenshot(QStringLiteral("klantendisplay-bon-reclame-1280"));
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

TEST_F(KlantendisplayScreenTest, ResultAndCardWaitReplaceTheReceipt) {
    // Runs the same sequence on a wide and a compact screen. The state belongs to the fixture, so
    // the second screen opens with the card wait left by the first pass, and the result message
    // has to replace it.
    for (const QSize size : {QSize(1280, 800), QSize(800, 480)}) {
        QmlScreenHarness screen(size);
        ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
        const QString maat = QString::number(size.width());

        state.ontvang(QStringLiteral(R"({"regels":[],"totaalCent":1250,"afgerekendTotaalCent":1250,)"
                                     R"("afgerekendBetaalwijze":"Contant","afgerekendWisselgeldCent":750})"));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("klantendisplay-resultaat")); }));
        EXPECT_EQ(tekst(screen, "klantendisplay-resultaat-totaal"), QStringLiteral("€ 12,50"));
        EXPECT_EQ(tekst(screen, "klantendisplay-resultaat-betaalwijze"), QStringLiteral("Contant"));
        EXPECT_EQ(tekst(screen, "klantendisplay-resultaat-wisselgeld"), QStringLiteral("€ 7,50"));
        EXPECT_TRUE(screen.isShown(QStringLiteral("klantendisplay-resultaat-wisselgeld-label")));
        EXPECT_FALSE(screen.isShown(QStringLiteral("klantendisplay-totaal")));
        screen.saveScreenshot(QStringLiteral("klantendisplay-resultaat-") + maat);

        // Without change the change row is hidden.
        state.ontvang(QStringLiteral(
            R"({"totaalCent":1250,"afgerekendTotaalCent":1250,"afgerekendBetaalwijze":"Pin"})"));
        // The result is already visible from the previous message, so waiting for visibility would
        // return at once with the old text. The new payment method is awaited instead.
        ASSERT_TRUE(screen.waitForProperty(QStringLiteral("klantendisplay-resultaat-betaalwijze"), "text",
                                           QStringLiteral("Pin")));
        EXPECT_FALSE(screen.isShown(QStringLiteral("klantendisplay-resultaat-wisselgeld")));

        // The card wait wins over lines, result and advertising; a part payment names the total.
        state.ontvang(
            QStringLiteral(R"({"regels":[{"naam":"Menu"}],"totaalCent":1250,"afgerekendTotaalCent":1,)"
                           R"("wachtOpPinCent":500,"reclameAfbeeldingen":["%1"]})")
                .arg(reclameA));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("klantendisplay-wacht-op-pin")); }));
        EXPECT_EQ(tekst(screen, "klantendisplay-wacht-bedrag"), QStringLiteral("€ 5,00"));
        EXPECT_EQ(tekst(screen, "klantendisplay-wacht-tekst"), QStringLiteral("Betaal op de pinautomaat"));
        EXPECT_EQ(tekst(screen, "klantendisplay-wacht-deel"), QStringLiteral("Deel van € 12,50 totaal"));
        EXPECT_FALSE(screen.isShown(QStringLiteral("klantendisplay-bonkant")));
        EXPECT_FALSE(screen.isShown(QStringLiteral("klantendisplay-reclame")));
        screen.saveScreenshot(QStringLiteral("klantendisplay-pin-") + maat);

        // The card amount now equals the total, so deelVanTekst gives an empty text and the remark
        // has to disappear while the card wait goes on.
        state.ontvang(QStringLiteral(R"({"totaalCent":1250,"wachtOpPinCent":1250})"));
        ASSERT_TRUE(
            screen.waitFor([&] { return !screen.isShown(QStringLiteral("klantendisplay-wacht-deel")); }));
        EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
    }
}

TEST_F(KlantendisplayScreenTest, CompactShowsAdvertisingAloneUntilTheFirstLineThenTheStripAndReceipt) {
    QmlScreenHarness screen(QSize(800, 480));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    // No model has been received, so the 480 of the screen size decides the scale.
    EXPECT_DOUBLE_EQ(state.tekstSchaal(), 1.6);
    state.ontvang(
        QStringLiteral(R"({"totaalCent":0,"bedrijfsnaam":"Café","reclameAfbeeldingen":["%1","%2"]})")
            .arg(reclameA, reclameB));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("klantendisplay-reclame")); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("klantendisplay-bonkant")));
    screen.saveScreenshot(QStringLiteral("klantendisplay-reclame-800"));

    state.ontvang(
        QStringLiteral(R"({"regels":[{"naam":"Cola","aantal":1.0,"totaalCent":250}],"totaalCent":250,)"
                       R"("bedrijfsnaam":"Café","reclameAfbeeldingen":["%1","%2"]})")
            .arg(reclameA, reclameB));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("klantendisplay-regel-naam-0")); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("klantendisplay-reclame")));
    // The company name is shown on wide screens only.
    EXPECT_FALSE(screen.isShown(QStringLiteral("klantendisplay-bedrijfsnaam")));

    state.ontvang(saleMetArtikel());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("klantendisplay-strook-foto")); }));
    EXPECT_EQ(tekst(screen, "klantendisplay-strook-naam"), QStringLiteral("Tosti ham kaas"));
    EXPECT_EQ(tekst(screen, "klantendisplay-strook-bevat"), QStringLiteral("Bevat: Gluten, Melk"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("klantendisplay-regel-naam-0")));
    screen.saveScreenshot(QStringLiteral("klantendisplay-strook-800"));

    // A long receipt follows its newest line.
    QString regels;
    // Thirty rows are more than fit on this screen. A list that fits is at its end without
    // scrolling and would pass the check below for nothing. Thirty times 100 cents gives the total
    // of 3000.
    for (int i = 0; i < 30; ++i)
        regels += QStringLiteral(R"({"naam":"Artikel %1","aantal":1.0,"totaalCent":100},)").arg(i);
    // JSON allows no comma after the last element; with it the text would not parse and the
    // previous receipt would stay.
    regels.chop(1);
    state.ontvang(QStringLiteral(R"({"regels":[%1],"totaalCent":3000})").arg(regels));
    QQuickItem* lijst = screen.find(QStringLiteral("klantendisplay-regels"));
    ASSERT_NE(lijst, nullptr);
    EXPECT_TRUE(screen.waitFor([&] { return lijst->property("atYEnd").toBool(); }));
    screen.saveScreenshot(QStringLiteral("klantendisplay-lange-bon-800"));
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

} // namespace klantendisplay_view_test
