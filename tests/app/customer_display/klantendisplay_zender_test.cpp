/*
 * Checks the sender that turns the state of a till into JSON texts for the customer display. A
 * fake host stands behind the connection: it says whether a display is present and which model it
 * is, and records each text it is handed. Tests build shell states, pass them to toon and inspect
 * what was recorded. The order of the calls matters, because the sender remembers the last text
 * sent, the sale being paid, a result it is holding and the allergens it looked up. When allergens
 * must come from the database, toon finishes later and the test waits on its future.
 */
#include "app/customer_display/klantendisplay_zender.h"
#include "app/pos_shell/pos_shell_state.h"
#include "core/json/qt_json.h"
#include "core/repositories/catalogue/allergen_repository.h"
#include "support/loopback_wait.h"
#include "support/qstring_print.h"
#include "support/sales_fixtures.h"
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
    // With false the text still lands in texts, so a test can see that the sender tried.
    bool accepts = true;
    int asked = 0;
    int modelAsked = 0;
    // While this is empty the message has no apparaatModel key.
    std::optional<QString> model;
    QStringList texts;
    // The callbacks capture this, so the host must outlive each sender that uses the connection. A
    // copied host would go on counting and recording in the original.
    KlantendisplayVerbinding verbinding{[this] {
                                            ++asked;
                                            return shows;
                                        },
                                        [this](const QString& text) {
                                            texts.append(text);
                                            return accepts;
                                        },
                                        [this] {
                                            ++modelAsked;
                                            return model;
                                        }};

    // Needs at least one recorded text, since last() may not be called on an empty list.
    Json last() const { return Json::parse(texts.last().toStdString()); }
};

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

// Order lines and products stay empty, so such a state gives no highlighted article and no
// allergen lookup. That is why tests using it can read the host directly after toon, without
// waiting on the future.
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
    PosOrderLineView ice;
    // The ice gets no amount, so its sub-line is sent as text alone, while the lemon of 20 cents
    // gets a bedragCent. The total of 420 is 500 - 100 + 20.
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
    // Compares the raw text instead of parsed JSON, which also fixes the order of the keys and the
    // way a quantity is written (2 as 2.0). Only the discount carries a soort.
    EXPECT_EQ(host.texts[0],
              QStringLiteral(
                  R"({"regels":[{"naam":"Cola","aantal":2.0,"totaalCent":500,"onder":[{"tekst":"IJs"},)"
                  R"({"tekst":"Citroen","bedragCent":20}]},{"naam":"Korting","aantal":1.0,)"
                  R"("totaalCent":-100,"soort":"discount"}],"totaalCent":420,"bedrijfsnaam":"Café De Hoek",)"
                  R"("reclameAfbeeldingen":["/a.png"]})"));

    // Advertising switched off changes the message; no company name leaves the key out.
    sender.setReclameAfbeeldingen({});
    sender.toon(state, std::nullopt);
    // Two texts, not three: switching the advertising off sends nothing by itself, and the change
    // goes out with the next toon.
    ASSERT_EQ(host.texts.size(), 2);
    EXPECT_FALSE(host.last().contains("reclameAfbeeldingen"));
    EXPECT_FALSE(host.last().contains("bedrijfsnaam"));
    EXPECT_EQ(host.asked, 1);
}

TEST_F(KlantendisplayZenderTest, AFinishedSaleShowsItsResultForTheResultTimeUnlessTheNextSaleStarts) {
    KlantendisplayZender sender(db.database(), host.verbinding);
    sender.setResultaatDuur(std::chrono::seconds(1));
    PosPaymentAttemptView cash;
    cash.method = QStringLiteral("cash");
    cash.status = QStringLiteral("completed");
    cash.amountCents = 2000;
    const PosShellState paying = saleOf({line(QStringLiteral("Menu"), 1, 1250)}, 1250)
                                     .copyWith({.checkoutAttempts = QList<PosPaymentAttemptView>{cash}})
                                     .copyWith({.checkoutPaidCents = 2000});
    // This call has to come before the finished state. That state is empty, so the total, the
    // method and the change of 2000 - 1250 = 750 can only come from what the sender remembered
    // here.
    sender.toon(paying, std::nullopt);
    // An empty bill with a new lastReceiptSaleId marks the sale as finished.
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
    sender.toon(done, std::nullopt);
    EXPECT_EQ(host.texts.size(), sent);
    // The hold ends through the event loop, so the test has to process events itself. The limit of
    // 5 seconds turns a hold that does not end into a failure instead of a hang.
    QDeadlineTimer deadline(5000);
    while (sender.houdtResultaatVast() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(sender.houdtResultaatVast());
    // The result keys are gone, but regels stays in the message as an empty list.
    EXPECT_EQ(host.last(), Json::parse(R"({"regels":[],"totaalCent":0})"));

    // The next sale, paid by card: its own result, then a line ends the hold at once.
    PosPaymentAttemptView card;
    card.method = QStringLiteral("card");
    card.status = QStringLiteral("completed");
    card.amountCents = 480;
    sender.toon(saleOf({line(QStringLiteral("Koffie"), 2, 480)}, 480)
                    .copyWith({.checkoutAttempts = QList<PosPaymentAttemptView>{card}})
                    .copyWith({.checkoutPaidCents = 480}),
                std::nullopt);
    // The id differs from sale-1, which makes this a new result and not a repeat of the one
    // already shown.
    sender.toon(done.copyWith({.lastReceiptSaleId = QStringLiteral("sale-2")}), std::nullopt);
    EXPECT_EQ(host.last().at("afgerekendBetaalwijze"), "Pin");
    EXPECT_EQ(host.last().at("afgerekendTotaalCent"), 480);
    // 480 paid on 480 leaves no change, and the key is then left out rather than sent as 0.
    EXPECT_FALSE(host.last().contains("afgerekendWisselgeldCent"));
    ASSERT_TRUE(sender.houdtResultaatVast());
    // The id stays sale-2, so it is the line that ends the hold and not a changed id.
    sender.toon(saleOf({line(QStringLiteral("Thee"), 1, 300)}, 300)
                    .copyWith({.lastReceiptSaleId = QStringLiteral("sale-2")}),
                std::nullopt);
    EXPECT_FALSE(sender.houdtResultaatVast());
    EXPECT_EQ(host.last().at("totaalCent"), 300);
    sender.dispose();
}

TEST_F(KlantendisplayZenderTest, PaymentMethodLabels) {
    // A method without a label of its own, here cheque, gives the general Betaald.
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
        // The inner scope ends this sender before shows changes. It has kept the answer that there
        // is no display, so the second half needs a new one.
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
    // A refused text does not count as sent. If it did, the equal text of the next call would be
    // held back as a duplicate and the display would miss it.
    EXPECT_EQ(sender.laatstVerzonden(), std::nullopt);
    host.accepts = true;
    sender.toon(state, std::nullopt);
    EXPECT_EQ(host.texts.size(), 2);
    EXPECT_EQ(host.texts[0], host.texts[1]);

    // A program without a channel has no display.
    const KlantendisplayVerbinding none;
    // A default connection has no callbacks to call, so toon must return without using them.
    KlantendisplayZender unconnected(db.database(), none);
    unconnected.toon(state, std::nullopt);
    EXPECT_FALSE(unconnected.aanwezig());
}

// A bill line made of one order line of a product, with the product's photo.
struct Artikel {
    // The three parts are linked by ids: the receipt line lists the id of the order line, and the
    // order line names the product that has the photo.
    PosReceiptLineView receipt;
    PosOrderLineView order;
    PosProductView product;
};

Artikel artikel(const QString& id, const QString& name, qint64 priceCents, const QString& photo,
                const QString& lineType = QStringLiteral("product")) {
    Artikel a;
    a.order.id = QStringLiteral("ol-") + id;
    // Another type of line gets no product id, and saleOf then leaves its product out of the
    // catalogue.
    a.order.productId = lineType == QLatin1String("product") ? std::optional<QString>(id) : std::nullopt;
    a.order.lineType = lineType;
    a.order.name = name;
    a.order.quantity = 1;
    a.order.unitPriceCents = priceCents;
    a.order.totalCents = priceCents;
    a.receipt = line(name, 1, priceCents, lineType);
    a.receipt.lineIds = {a.order.id};
    a.product.id = id;
    a.product.name = name;
    a.product.imageUrl = photo;
    return a;
}

// Unlike the overload above, this one adds up the total itself and also fills the order lines and
// products that a highlighted article needs. Cola, Tosti and Korting give 250 + 450 - 50 = 650.
PosShellState saleOf(const QList<Artikel>& artikelen) {
    QList<PosReceiptLineView> receipt;
    QList<PosOrderLineView> lines;
    QList<PosProductView> products;
    qint64 total = 0;
    for (const Artikel& a : artikelen) {
        receipt.append(a.receipt);
        lines.append(a.order);
        if (a.order.productId)
            products.append(a.product);
        total += a.order.totalCents;
    }
    return PosShellState()
        .copyWith({.products = products, .lines = lines, .receiptLines = receipt})
        .copyWith({.totalCents = total});
}

PosPaymentAttemptView attempt(const char* method, const char* status, qint64 amountCents) {
    PosPaymentAttemptView view;
    view.method = QString::fromLatin1(method);
    view.status = QString::fromLatin1(status);
    view.amountCents = amountCents;
    return view;
}

TEST_F(KlantendisplayZenderTest, TheLastMainArticleWithAPhotoIsHighlightedWithItsAllergensInCatalogueOrder) {
    db.run([](AppDatabase& d) {
        venquil::testing::seedProduct(d, venquil::testing::sampleProduct(QStringLiteral("p-tosti")));
        // The codes are saved in another order than the message must show, so the check below
        // proves that the order comes from the catalogue and not from the way they were stored.
        ProductAllergenRepository(d).saveCodesForProduct(
            {QStringLiteral("melk"), QStringLiteral("sesam"), QStringLiteral("gluten")},
            QStringLiteral("p-tosti"), QStringLiteral("tenant-1"));
    });
    host.model = QStringLiteral("D3 PRO");
    KlantendisplayZender sender(db.database(), host.verbinding);
    // A photo address of only spaces counts as no photo.
    const Artikel cola = artikel(QStringLiteral("p-cola"), QStringLiteral("Cola"), 250, QStringLiteral("  "));
    const Artikel tosti = artikel(QStringLiteral("p-tosti"), QStringLiteral("Tosti"), 450,
                                  QStringLiteral(" http://img/tosti.jpg "));
    const Artikel korting =
        artikel(QStringLiteral("k"), QStringLiteral("Korting"), -50, QString(), QStringLiteral("discount"));

    // The last main article has no photo: nothing highlighted, even though an earlier one has.
    venquil::testing::settled(sender.toon(saleOf({tosti, cola}), std::nullopt));
    // The article is chosen first and its photo checked afterwards, so the photo of the tosti is
    // not used in place of the missing one.
    EXPECT_FALSE(host.last().contains("uitgelicht"));
    EXPECT_EQ(host.last().at("apparaatModel"), "D3 PRO");

    // A discount after the main article does not change it; the allergens come from the database once.
    venquil::testing::settled(sender.toon(saleOf({cola, tosti, korting}), std::nullopt));
    EXPECT_EQ(host.last().at("uitgelicht"),
              Json::parse(R"({"naam":"Tosti","prijsCent":450,"fotoUrl":"http://img/tosti.jpg",)"
                          R"("allergenen":["Gluten","Melk","Sesamzaad"]})"));
    // With the stored codes removed, the three allergens further on can only come from the
    // sender's cache.
    db.run([](AppDatabase& d) {
        ProductAllergenRepository(d).saveCodesForProduct({}, QStringLiteral("p-tosti"),
                                                         QStringLiteral("tenant-1"));
    });
    // Nothing has to be looked up now, so the text has been sent by the time toon returns.
    const QFuture<void> cached = sender.toon(saleOf({tosti}), std::nullopt);
    EXPECT_TRUE(cached.isFinished());
    EXPECT_EQ(host.last().at("uitgelicht").at("allergenen").size(), 3u);
    EXPECT_EQ(host.modelAsked, 1);

    EXPECT_EQ(KlantendisplayZender::laatsteHoofdartikel({}, {}), std::nullopt);
}

TEST_F(KlantendisplayZenderTest, AFailedAllergenLookupShowsNoneAndCachesNothing) {
    // Without its table the allergen query fails, while the rest of the database stays usable.
    db.run([](AppDatabase& d) { d.connection().execute("DROP TABLE product_allergens"); });
    KlantendisplayZender sender(db.database(), host.verbinding);
    const Artikel tosti =
        artikel(QStringLiteral("p-tosti"), QStringLiteral("Tosti"), 450, QStringLiteral("t.jpg"));
    venquil::testing::settled(sender.toon(saleOf({tosti}), std::nullopt));
    ASSERT_EQ(host.texts.size(), 1);
    EXPECT_FALSE(host.last().at("uitgelicht").contains("allergenen"));
    EXPECT_FALSE(host.last().contains("apparaatModel"));
    // An unfinished future means a new lookup has started, so the failure was not kept as an empty
    // answer. With cached allergens the future would be finished on return, as in the test above.
    EXPECT_FALSE(sender.toon(saleOf({tosti}), std::nullopt).isFinished());
}

TEST_F(KlantendisplayZenderTest, ACardWaitCarriesItsAmountAndEndsAHeldResult) {
    KlantendisplayZender sender(db.database(), host.verbinding);
    const PosShellState sale = saleOf({line(QStringLiteral("Menu"), 1, 1250)}, 1250);
    // A wait needs a card payment, the status created or in_progress, and an amount above 0. Each
    // of the last three rows breaks one of these conditions.
    const struct {
        PosPaymentAttemptView attempt;
        std::optional<qint64> wacht;
    } cases[] = {{attempt("card", "in_progress", 500), 500},
                 {attempt("card", "created", 1250), 1250},
                 {attempt("cash", "in_progress", 500), std::nullopt},
                 {attempt("card", "in_progress", 0), std::nullopt},
                 {attempt("card", "completed", 500), std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(KlantendisplayZender::wachtOpPinVan(
                      sale.copyWith({.checkoutAttempts = QList<PosPaymentAttemptView>{c.attempt}})),
                  c.wacht);

    sender.toon(sale.copyWith(
                    {.checkoutAttempts = QList<PosPaymentAttemptView>{attempt("card", "in_progress", 500)}}),
                std::nullopt);
    EXPECT_EQ(host.last().at("wachtOpPinCent"), 500);

    // During a held result an empty sale keeps it, a card wait on an empty bill ends it.
    sender.toon(PosShellState().copyWith({.lastReceiptSaleId = QStringLiteral("s-1")}), std::nullopt);
    ASSERT_TRUE(sender.houdtResultaatVast());
    // The bill is still empty and the id unchanged, so the open card payment of 300 is the one
    // difference that can end the hold.
    sender.toon(
        PosShellState()
            .copyWith({.lastReceiptSaleId = QStringLiteral("s-1")})
            .copyWith({.checkoutAttempts = QList<PosPaymentAttemptView>{attempt("card", "created", 300)}}),
        std::nullopt);
    EXPECT_FALSE(sender.houdtResultaatVast());
    EXPECT_EQ(host.last().at("wachtOpPinCent"), 300);
}

TEST_F(KlantendisplayZenderTest, ARefundAfterASaleShowsItsOwnAmountNeverThePreviousCustomers) {
    KlantendisplayZender sender(db.database(), host.verbinding);
    // With 0 seconds the result is sent but not held, so the next sale can follow without waiting.
    sender.setResultaatDuur(std::chrono::seconds(0));
    sender.toon(
        saleOf({line(QStringLiteral("Menu"), 1, 1250)}, 1250)
            .copyWith({.checkoutAttempts = QList<PosPaymentAttemptView>{attempt("card", "completed", 1250)}})
            .copyWith({.checkoutPaidCents = 1250}),
        std::nullopt);
    sender.toon(PosShellState().copyWith({.lastReceiptSaleId = QStringLiteral("s-1")}), std::nullopt);
    EXPECT_EQ(host.last(), Json::parse(R"({"regels":[],"totaalCent":1250,"afgerekendTotaalCent":1250,)"
                                       R"("afgerekendBetaalwijze":"Pin"})"));
    EXPECT_FALSE(sender.houdtResultaatVast());

    // A refund of € 3,00 in cash.
    sender.toon(
        saleOf({line(QStringLiteral("Retour"), -1, -300)}, -300)
            .copyWith({.lastReceiptSaleId = QStringLiteral("s-1")})
            .copyWith({.checkoutAttempts = QList<PosPaymentAttemptView>{attempt("cash", "completed", -300)}})
            .copyWith({.checkoutPaidCents = -300}),
        std::nullopt);
    // Paid and total are both -300, so there is no change to send, and the amounts keep their
    // minus sign.
    sender.toon(PosShellState().copyWith({.lastReceiptSaleId = QStringLiteral("s-2")}), std::nullopt);
    EXPECT_EQ(host.last(), Json::parse(R"({"regels":[],"totaalCent":-300,"afgerekendTotaalCent":-300,)"
                                       R"("afgerekendBetaalwijze":"Contant"})"));

    // A € 0 sale without a completed attempt after that: no amount, "Betaald".
    sender.toon(PosShellState().copyWith({.lastReceiptSaleId = QStringLiteral("s-3")}), std::nullopt);
    // No bill was shown between s-2 and s-3. The sender must have dropped the -300 and the cash
    // method after the refund, or they would appear in this result.
    EXPECT_EQ(host.last(), Json::parse(R"({"regels":[],"totaalCent":0,"afgerekendTotaalCent":0,)"
                                       R"("afgerekendBetaalwijze":"Betaald"})"));

    sender.setResultaatDuur(std::chrono::seconds(500));
    // The result time is capped at 120 seconds.
    EXPECT_EQ(sender.resultaatDuur(), std::chrono::seconds(120));
}

} // namespace klantendisplay_zender_test
