/*
 * Checks the messages for the customer display while a sale runs, ends and makes room for the
 * next. The sender is given successive states through toon() and passes JSON text to a connection
 * of two callbacks, one telling whether there is a display and one taking the text;
 * FakeDisplayHost provides both and records their use. What is sent depends on the states shown
 * earlier, so the order of the toon() calls is part of each scenario. The hold on a finished
 * sale's result runs in real time and needs the event loop.
 */
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/klantendisplay_zender.h"
#include "core/json/qt_json.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace klantendisplay_zender_test {

using namespace venquil;

// A host that shows a display (or not) and keeps every text it was given.
struct FakeDisplayHost {
    bool shows = true;
    bool accepts = true;
    int asked = 0;
    QStringList texts;
    // Both callbacks capture this, so the host must outlive the senders that use its connection,
    // and a copied host would still report to the original. The fixture owns the host while the
    // senders are locals of a test.
    KlantendisplayVerbinding verbinding{[this] {
                                            ++asked;
                                            return shows;
                                        },
                                        [this](const QString& text) {
                                            // Recorded before the answer is given, so a refused
                                            // text is counted as well.
                                            texts.append(text);
                                            return accepts;
                                        }};

    // Needs at least one recorded text; there is no last element in an empty list.
    Json last() const { return Json::parse(texts.last().toStdString()); }
};

// The name also serves as id and as the single line id, so names must differ within one sale.
PosReceiptLineView line(const QString& name, double quantity, qint64 totalCents,
                        const QString& type = QStringLiteral("product")) {
    PosReceiptLineView view;
    view.id = name;
    view.name = name;
    view.lineType = type;
    view.quantity = quantity;
    view.totalCents = totalCents;
    view.lineIds = {name};
    return view;
}

// The total is given separately and not added up from the lines, so a caller has to keep the two
// in step.
PosShellState saleOf(QList<PosReceiptLineView> lines, qint64 totalCents) {
    return PosShellState().copyWith({.receiptLines = lines}).copyWith({.totalCents = totalCents});
}

class KlantendisplayZenderTest : public ::testing::Test {
protected:
    venquil::testing::TempAppDatabase db;
    FakeDisplayHost host;
};

TEST_F(KlantendisplayZenderTest, TheSameStateIsSentOnceAndTheMessageCarriesLinesTotalNameAndAdvertising) {
    KlantendisplayZender sender(db.database(), host.verbinding);
    PosReceiptLineView cola = line(QStringLiteral("Cola"), 2, 500);
    // A sub-line without an amount is sent without bedragCent, one of 20 cents with it. The sale
    // adds up to 500 + 20 - 100 = 420.
    PosOrderLineView ice;
    ice.name = QStringLiteral("IJs");
    PosOrderLineView lemon;
    lemon.name = QStringLiteral("Citroen");
    lemon.totalCents = 20;
    cola.children = {ice, lemon};
    const PosShellState state =
        saleOf({cola, line(QStringLiteral("Korting"), 1, -100, QStringLiteral("discount"))}, 420);

    sender.setReclameAfbeeldingen({QStringLiteral("/a.png")});
    sender.toon(state, QStringLiteral("Café De Hoek"));
    sender.toon(state, QStringLiteral("Café De Hoek"));
    ASSERT_EQ(host.texts.size(), 1);
    // Compared as raw text, so the key order and the notation 2.0 are fixed too, as is leaving out
    // the type of an ordinary product line.
    EXPECT_EQ(host.texts[0],
              QStringLiteral(
                  R"({"regels":[{"naam":"Cola","aantal":2.0,"totaalCent":500,"onder":[{"tekst":"IJs"},)"
                  R"({"tekst":"Citroen","bedragCent":20}]},{"naam":"Korting","aantal":1.0,)"
                  R"("totaalCent":-100,"soort":"discount"}],"totaalCent":420,"bedrijfsnaam":"Café De Hoek",)"
                  R"("reclameAfbeeldingen":["/a.png"]})"));

    // Advertising switched off changes the message; no company name leaves the key out.
    sender.setReclameAfbeeldingen({});
    sender.toon(state, std::nullopt);
    ASSERT_EQ(host.texts.size(), 2);
    EXPECT_FALSE(host.last().contains("reclameAfbeeldingen"));
    EXPECT_FALSE(host.last().contains("bedrijfsnaam"));
    // Three calls of toon() and one question: the sender remembers whether there is a display.
    EXPECT_EQ(host.asked, 1);
}

TEST_F(KlantendisplayZenderTest, AFinishedSaleShowsItsResultForTheResultTimeUnlessTheNextSaleStarts) {
    KlantendisplayZender sender(db.database(), host.verbinding);
    // Shortened so that the end of the hold can be awaited in the test.
    sender.setResultaatDuur(std::chrono::seconds(1));
    PosPaymentAttemptView cash;
    cash.method = QStringLiteral("cash");
    cash.status = QStringLiteral("completed");
    cash.amountCents = 2000;
    const PosShellState paying = saleOf({line(QStringLiteral("Menu"), 1, 1250)}, 1250)
                                     .copyWith({.checkoutAttempts = QList<PosPaymentAttemptView>{cash}})
                                     .copyWith({.checkoutPaidCents = 2000});
    sender.toon(paying, std::nullopt);
    // This state has no lines, total or payments of its own. The amounts in the result must
    // therefore come from the paying state shown before it, with 2000 - 1250 = 750 as change.
    const PosShellState done = PosShellState().copyWith({.lastReceiptSaleId = QStringLiteral("sale-1")});
    sender.toon(done, std::nullopt);
    const Json result = host.last();
    EXPECT_EQ(result.at("afgerekendTotaalCent"), 1250);
    EXPECT_EQ(result.at("totaalCent"), 1250);
    EXPECT_EQ(result.at("afgerekendBetaalwijze"), "Contant");
    EXPECT_EQ(result.at("afgerekendWisselgeldCent"), 750);
    EXPECT_TRUE(result.at("regels").empty());
    EXPECT_TRUE(sender.houdtResultaatVast());

    // An empty sale keeps the result; after the result time the ordinary message follows by itself.
    const int sent = host.texts.size();
    // The same sale id with an empty sale is no new result, so nothing is sent.
    sender.toon(done, std::nullopt);
    EXPECT_EQ(host.texts.size(), sent);
    // The hold ends through the event loop, so events are processed while waiting, for 5 seconds
    // at most.
    QDeadlineTimer deadline(5000);
    while (sender.houdtResultaatVast() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(sender.houdtResultaatVast());
    EXPECT_EQ(host.last(), Json::parse(R"({"regels":[],"totaalCent":0})"));

    // The next sale: a new result, then a line ends the hold at once.
    sender.toon(done.copyWith({.lastReceiptSaleId = QStringLiteral("sale-2")}), std::nullopt);
    EXPECT_EQ(host.last().at("afgerekendBetaalwijze"), "Contant");
    ASSERT_TRUE(sender.houdtResultaatVast());
    // The sale id stays sale-2, so it is the new line that ends the hold here.
    sender.toon(saleOf({line(QStringLiteral("Thee"), 1, 300)}, 300)
                    .copyWith({.lastReceiptSaleId = QStringLiteral("sale-2")}),
                std::nullopt);
    EXPECT_FALSE(sender.houdtResultaatVast());
    EXPECT_EQ(host.last().at("totaalCent"), 300);
    sender.dispose();
}

TEST_F(KlantendisplayZenderTest, PaymentMethodLabels) {
    // The last pair stands for a method without a label of its own, which falls back to the
    // general word.
    const std::pair<const char*, const char*> labels[] = {{"cash", "Contant"},
                                                          {"card", "Pin"},
                                                          {"voucher", "Bon"},
                                                          {"account", "Op rekening"},
                                                          {"cheque", "Betaald"}};
    for (const auto& [method, label] : labels)
        EXPECT_EQ(KlantendisplayZender::betaalwijzeNaam(QString::fromLatin1(method)),
                  QString::fromLatin1(label));
}

TEST_F(KlantendisplayZenderTest, WithoutADisplayNothingIsSentAndARefusedTextIsSentAgain) {
    const PosShellState state = saleOf({line(QStringLiteral("Cola"), 1, 250)}, 250);
    host.shows = false;
    {
        // Has its own scope and sender because the answer about the display is remembered: a
        // sender that heard no would not notice the change to yes below.
        KlantendisplayZender sender(db.database(), host.verbinding);
        sender.toon(state, std::nullopt);
        sender.toon(saleOf({}, 0), std::nullopt);
        EXPECT_TRUE(host.texts.isEmpty());
        EXPECT_EQ(host.asked, 1);
    }
    host.shows = true;
    host.accepts = false;
    KlantendisplayZender sender(db.database(), host.verbinding);
    sender.toon(state, std::nullopt);
    // A refused text does not count as sent. If it did, the same state would be taken for a repeat
    // below and the display would stay behind.
    EXPECT_EQ(sender.laatstVerzonden(), std::nullopt);
    host.accepts = true;
    sender.toon(state, std::nullopt);
    EXPECT_EQ(host.texts.size(), 2);
    EXPECT_EQ(host.texts[0], host.texts[1]);

    // A program without a channel has no display.
    const KlantendisplayVerbinding none;
    KlantendisplayZender unconnected(db.database(), none);
    unconnected.toon(state, std::nullopt);
    EXPECT_FALSE(unconnected.aanwezig());
}

} // namespace klantendisplay_zender_test
