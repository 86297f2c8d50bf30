// The return sheet on the screen, over the real page and controller of the example shop: a cash sale of two
// lines is returned through the three steps (number typed on the on-screen and the physical keys, lines
// ticked, refund tile, confirmation), a number used twice asks which receipt, and a return to the card ends
// with the card refund notice.

#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/dialogs/returns/pos_linked_retour_rules.h"
#include "app/sales/dialogs/returns/pos_linked_retour_sheet_model.h"
#include "app/sales/page/pos_display_formats.h"
#include "app/sales/page/pos_side_dialog_hooks.h"
#include "core/domain/sales/bonnummer.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QTest>

namespace pos_linked_retour_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// The page is a required property and must be supplied at creation, which loadInline does through
// its property map.
const QByteArray kRetourLayer = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                                "    required property PosShellPageState thePage\n"
                                "    PosRetourCustomerLayer { page: thePage; anchors.fill: parent }\n}\n";

// Each test starts with a signed-in operator, a loaded layer and the sheet still closed. The
// helpers drive the sheet by object name, as an operator would, while the page and the database
// are read directly to check what the taps led to.
class LinkedRetourScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the bodies can use the screen
        // without checking for it.
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "no GUI application";
        // Receipts are numbered once the register has its number.
        reg.db.run([](AppDatabase& d) {
            DeviceReceiptSequenceRepository(d).configureDeviceNumber(1, venquil::testing::kSalesLocation);
        });
        reg.signIn();
        reg.initialize();
        page = std::make_unique<PosShellPageState>(*reg.session, false);
        // Weighed products and open prices would need input from the operator, and a free product
        // would add nothing to the refund. What remains can be sold by addProduct alone.
        for (const PosProductView& product : state().products())
            if (!product.isWeightBased && !product.allowOpenPrice && product.priceCents > 0)
                products << product;
        // sellTwoLines takes products[0] and products[1] without checking the size itself.
        ASSERT_GE(products.size(), 2);
        screen = std::make_unique<QmlScreenHarness>(QSize(1280, 800));
        ASSERT_TRUE(
            screen->loadInline(kRetourLayer, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
            << screen->errors().toStdString();
    }

    const PosShellState& state() { return reg.controller().state(); }
    bool settled() {
        return reg.waitUntil([&] { return !state().isBusy(); });
    }

    // One each of the first two products, paid in cash; the sale as stored.
    SaleEntry sellTwoLines() {
        // Goes through the controller's own checkout, so the return works on a sale as the
        // register stores it and not on a hand-made row.
        PosShellController& c = reg.controller();
        QCoro::waitFor(c.addProduct(products[0]));
        QCoro::waitFor(c.addProduct(products[1]));
        // Read before the checkout, while the order is still the active one; it is the key by
        // which the stored sale is found afterwards.
        const QString orderId = state().activeOrderId().value_or(QString());
        QCoro::waitFor(c.openCheckout());
        c.applyQuickCashAmount();
        QCoro::waitFor(c.selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                        QStringLiteral("manual")));
        // These are EXPECT checks because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_EQ(state().errorMessage(), std::nullopt);
        QCoro::waitFor(c.finishCheckoutResult());
        EXPECT_TRUE(settled());
        // A sale that is not found becomes an empty entry. The callers therefore assert that the
        // receipt number is not empty before they use it.
        return reg.db.run([orderId](AppDatabase& d) { return SalesRepository(d).findByOrderId(orderId); })
            .value_or(SaleEntry{});
    }

    // Opens the sheet by the page's own step and reports success only once the number field is
    // visible, so that keys can be tapped right after it.
    bool openSheet() {
        page->_openLinkedRetourModal();
        return screen->waitFor([&] { return screen->isShown(QStringLiteral("retour-bonnummer")); });
    }
    QString text(const char* name) { return screen->property(QString::fromLatin1(name), "text").toString(); }
    // Clicks one key per character and stops at the first that cannot be clicked: "10" clicks
    // onscreen-key-1 and then onscreen-key-0. The letters of the text dialog follow the same
    // naming, so this types words too.
    bool tapKeys(const QString& keys) {
        for (const QChar key : keys)
            if (!screen->click(QStringLiteral("onscreen-key-") + key))
                return false;
        return true;
    }
    // Events go straight to the window and are handled before sendEvent returns, so the field can
    // be read on the next line. sendEvent takes no ownership, which is why both events can live on
    // the stack. Keys that type no character, such as Return and Backspace, leave the text empty.
    void physicalKey(Qt::Key key, const QString& keyText = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, keyText);
        QCoreApplication::sendEvent(&screen->view(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, keyText);
        QCoreApplication::sendEvent(&screen->view(), &release);
    }

    // The order matters on destruction, which runs from the bottom up: the screen goes before the
    // page it shows, and the page before the register whose session it uses.
    SalesRegister reg;
    std::unique_ptr<PosShellPageState> page;
    QList<PosProductView> products;
    std::unique_ptr<QmlScreenHarness> screen;
};

TEST_F(LinkedRetourScreen, ACashSaleOfTwoLinesIsReturnedThroughTheThreeSteps) {
    const SaleEntry sale = sellTwoLines();
    const QString number = BonnummerVanVerkoop::bonnummer(sale).value_or(QString());
    ASSERT_FALSE(number.isEmpty());
    // The lines are read back from the database because their ids are part of the row names on the
    // screen.
    const std::vector<SaleLineEntry> stored =
        reg.db.run([id = sale.id](AppDatabase& d) { return SalesRepository(d).listSaleLines(id); });
    const QList<SaleLineEntry> allLines(stored.begin(), stored.end());
    const std::vector<SaleLineEntry> lines = linkedRetourRetourneerbareRegels(allLines);
    // Both lines can be returned, so the sheet has to show exactly these two rows.
    ASSERT_EQ(lines.size(), 2u);

    ASSERT_TRUE(openSheet());
    EXPECT_EQ(page->modalDepth(), 1);
    EXPECT_EQ(text("retour-titel"), "Retour op bon");
    screen->settle();
    screen->saveScreenshot(QStringLiteral("retour_1_search"));

    // A malformed number is refused under the field; nothing is looked up.
    ASSERT_TRUE(tapKeys(QStringLiteral("0")));
    ASSERT_TRUE(screen->click(QStringLiteral("retour-zoeken")));
    // Read without a wait: the refusal appears in the same step as the click.
    EXPECT_EQ(text("retour-bonnummer-error"),
              "Vul het bonnummer in zoals op de bon, bijvoorbeeld 37 of 5-2.");
    screen->settle();
    screen->saveScreenshot(QStringLiteral("retour_1_search_error"));

    // The on-screen keys and the physical keys type into the same field; a letter is passed on.
    ASSERT_TRUE(screen->click(QStringLiteral("onscreen-key-back")));
    // The lone zero is gone, so what is typed next starts from an empty field.
    EXPECT_EQ(text("retour-bonnummer"), "");
    physicalKey(Qt::Key_A, QStringLiteral("a"));
    // The digit keys have consecutive codes, so Key_0 plus the digit's value gives the key: '3'
    // gives Key_3. This holds for digits only, as digitValue is -1 for any other character.
    for (const QChar c : number)
        physicalKey(Qt::Key(Qt::Key_0 + c.digitValue()), QString(c));
    // The letter typed first left no trace in the field.
    EXPECT_EQ(text("retour-bonnummer"), number);
    // Return starts the search, just as the search button and the on-screen enter key do.
    physicalKey(Qt::Key_Return);
    ASSERT_TRUE(screen->waitFor([&] { return screen->isShown(QStringLiteral("retour-bevestigen")); }));

    // The select step: the receipt and one row per line, all ticked; only the cash tile, chosen.
    EXPECT_EQ(text("retour-kop-titel"), QStringLiteral("Bon ") + number);
    EXPECT_EQ(text("retour-bon-betaling"), "Contant");
    EXPECT_EQ(text("retour-bon-totaal"), formatEuroNl(sale.totalCents));
    // What the rows give back adds up to the receipt's total.
    qint64 refunded = 0;
    for (const SaleLineEntry& line : lines) {
        const QString key = QStringLiteral("retour-regel-") + line.id;
        ASSERT_TRUE(screen->isShown(key)) << key.toStdString();
        EXPECT_TRUE(screen->property(key + QStringLiteral("-vink"), "checked").toBool());
        // The expected amount comes from the return rules, which look at the line among all lines
        // of the receipt, and is compared with what the row shows.
        const qint64 back = linkedRetourTerugTeGevenCents(allLines, line);
        EXPECT_EQ(screen->property(key + QStringLiteral("-bedrag"), "text").toString(), formatEuroNl(back));
        refunded += back;
    }
    EXPECT_EQ(refunded, sale.totalCents);
    // The sale was paid in cash, so there is no card payment to refund to.
    EXPECT_FALSE(screen->isShown(QStringLiteral("retour-terugbetaling-pin")));
    EXPECT_EQ(text("retour-terugbetaling-contant-tekst"), "Contant terugbetalen");
    EXPECT_TRUE(screen->isShown(QStringLiteral("retour-terugbetaling-contant-vink")));
    screen->settle();
    screen->saveScreenshot(QStringLiteral("retour_3_select"));

    // Unticking both disables the confirmation; ticking them again enables it.
    for (const SaleLineEntry& line : lines)
        ASSERT_TRUE(screen->click(QStringLiteral("retour-regel-") + line.id + QStringLiteral("-vink")));
    // With no line ticked there is nothing to return.
    EXPECT_FALSE(screen->property(QStringLiteral("retour-bevestigen"), "enabled").toBool());
    for (const SaleLineEntry& line : lines)
        ASSERT_TRUE(screen->click(QStringLiteral("retour-regel-") + line.id + QStringLiteral("-vink")));
    EXPECT_TRUE(screen->property(QStringLiteral("retour-bevestigen"), "enabled").toBool());
    ASSERT_TRUE(screen->click(QStringLiteral("retour-terugbetaling-contant")));

    // The reason through its text dialog.
    ASSERT_TRUE(screen->click(QStringLiteral("retour-reden")));
    // The dialog's keys can be tapped only once it is shown.
    ASSERT_TRUE(screen->waitFor([&] { return screen->isShown(QStringLiteral("text-input-dialog")); }));
    ASSERT_TRUE(tapKeys(QStringLiteral("kapot")));
    ASSERT_TRUE(screen->click(QStringLiteral("text-input-confirm")));
    // Waits until the dialog is gone altogether and not just hidden, so that the next click
    // reaches the sheet and not the dialog above it.
    ASSERT_TRUE(
        screen->waitFor([&] { return screen->findObject(QStringLiteral("text-input-dialog")) == nullptr; }));
    EXPECT_EQ(text("retour-reden-value"), "kapot");

    ASSERT_TRUE(screen->click(QStringLiteral("retour-bevestigen")));
    // The sheet has to be closed and the controller idle before feedback and database are read;
    // either one alone could come too early.
    ASSERT_TRUE(reg.waitUntil([&] { return page->linkedRetourSheet() == nullptr && !state().isBusy(); }));
    EXPECT_EQ(state().feedbackMessage(),
              std::optional<QString>(QStringLiteral("Retour bon ") + number + QStringLiteral(" verwerkt.")));
    const std::vector<SaleEntry> returns = reg.db.run(
        [id = sale.id](AppDatabase& d) { return SalesRepository(d).findLinkedRetoursBySaleId(id); });
    ASSERT_EQ(returns.size(), 1u);
    // The return is a sale of its own, linked to the first, with the opposite sign: a receipt of
    // 900 cents gives a return of -900.
    EXPECT_EQ(returns[0].totalCents, -sale.totalCents);
    // The depth is waited for because it can drop a moment after the sheet itself is gone.
    EXPECT_TRUE(reg.waitUntil([&] { return page->modalDepth() == 0; }));
    // A cash return shows no card refund notice.
    QObject* notice = page->property("cardRefundNotice").value<QObject*>();
    // The notice object exists even when it is not shown, so "no notice" means that its open
    // property is false, not that the pointer is null.
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->property("open").toBool());

    // The same receipt again: shown as returned at once (nothing ticked, no way to tick it, the message
    // above the button, which cannot be used).
    ASSERT_TRUE(openSheet());
    ASSERT_TRUE(tapKeys(number));
    // This time the on-screen enter key starts the search, where the first round used Return.
    ASSERT_TRUE(screen->click(QStringLiteral("onscreen-key-enter")));
    ASSERT_TRUE(screen->waitFor([&] { return screen->isShown(QStringLiteral("retour-bevestigen")); }));
    // The receipt is found and shown, but the refusal is already there before anything is
    // confirmed.
    EXPECT_EQ(text("retour-bevestig-fout"), linkedRetourBonAlTeruggeboekt());
    EXPECT_FALSE(screen->property(QStringLiteral("retour-bevestigen"), "enabled").toBool());
    for (const SaleLineEntry& line : lines) {
        const QString key = QStringLiteral("retour-regel-") + line.id;
        EXPECT_FALSE(screen->property(key + QStringLiteral("-vink"), "checked").toBool());
        EXPECT_FALSE(screen->property(key + QStringLiteral("-vink"), "enabled").toBool());
        EXPECT_EQ(screen->property(key + QStringLiteral("-detail"), "text").toString(),
                  linkedRetourAlTeruggeboektDetail());
    }
    screen->settle();
    screen->saveScreenshot(QStringLiteral("retour_3_select_refused"));
    // A narrow window for the screenshot of the layout at that width.
    screen->view().resize(699, 720);
    screen->settle();
    screen->saveScreenshot(QStringLiteral("retour_3_select_refused_699"));
    // The wide size comes back before the tap at (5, 5), which has to land beside the sheet.
    screen->view().resize(1280, 800);
    // A tap beside the sheet closes it.
    QTest::mouseClick(&screen->view(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(reg.waitUntil([&] { return page->linkedRetourSheet() == nullptr; }));
    EXPECT_TRUE(screen->errors().isEmpty()) << screen->errors().toStdString();
}

TEST_F(LinkedRetourScreen, ANumberUsedTwiceAsksWhichReceipt) {
    // Two sales with their own ids and order ids but the same receipt number, which is what makes
    // the lookup ambiguous.
    for (const char* id : {"sale-ochtend", "sale-middag"}) {
        SaleEntry sale;
        sale.id = QString::fromLatin1(id);
        sale.tenantId = venquil::testing::kSalesTenant;
        sale.locationId = venquil::testing::kSalesLocation;
        sale.orderId = QStringLiteral("order-") + sale.id;
        sale.receiptNumber = 77;
        sale.status = QStringLiteral("finalized");
        sale.settlementType = QStringLiteral("immediate");
        sale.paymentStatus = QStringLiteral("paid");
        // The total also tells the two apart below: 450 cents is the sale of an hour ago, 1250
        // cents the one of a minute ago.
        sale.totalCents = sale.id.endsWith(QLatin1String("ochtend")) ? 450 : 1250;
        sale.currencyCode = QStringLiteral("EUR");
        sale.createdAt = QDateTime::currentDateTime().addSecs(sale.totalCents == 450 ? -3600 : -60);
        sale.version = 1;
        // Only the sale itself is stored, without lines or payments; the last step relies on that.
        reg.db.run([sale](AppDatabase& d) { SalesRepository(d).createSale(sale); });
    }
    ASSERT_TRUE(openSheet());
    ASSERT_TRUE(tapKeys(QStringLiteral("77")));
    ASSERT_TRUE(screen->click(QStringLiteral("retour-zoeken")));
    ASSERT_TRUE(
        screen->waitFor([&] { return screen->isShown(QStringLiteral("retour-kandidaat-sale-middag")); }));
    // Both cards must be offered, not only the newest.
    EXPECT_TRUE(screen->isShown(QStringLiteral("retour-kandidaat-sale-ochtend")));
    screen->settle();
    screen->saveScreenshot(QStringLiteral("retour_2_kiezen"));

    // "Ander bonnummer" keeps the number; the newest card leads to its receipt.
    ASSERT_TRUE(screen->click(QStringLiteral("retour-ander-bonnummer")));
    EXPECT_EQ(text("retour-bonnummer"), "77");
    // The kept number is searched again without retyping, and it has to lead to the same choice.
    ASSERT_TRUE(screen->click(QStringLiteral("retour-zoeken")));
    ASSERT_TRUE(
        screen->waitFor([&] { return screen->isShown(QStringLiteral("retour-kandidaat-sale-middag")); }));
    ASSERT_TRUE(screen->click(QStringLiteral("retour-kandidaat-sale-middag")));
    ASSERT_TRUE(screen->waitFor([&] { return screen->isShown(QStringLiteral("retour-kop-titel")); }));
    EXPECT_EQ(text("retour-kop-titel"), "Bon 77");
    // The total proves which receipt was opened, since both are "Bon 77": 1250 cents reads as €
    // 12,50, where the other would show € 4,50.
    EXPECT_EQ(text("retour-bon-totaal"), "€ 12,50");
    // A receipt without article lines offers nothing to confirm.
    EXPECT_FALSE(screen->property(QStringLiteral("retour-bevestigen"), "enabled").toBool());
    // From the receipt the way back leads to the number field, not to the choice between the
    // cards.
    ASSERT_TRUE(screen->click(QStringLiteral("retour-terug")));
    EXPECT_TRUE(screen->isShown(QStringLiteral("retour-bonnummer")));
    EXPECT_TRUE(screen->errors().isEmpty()) << screen->errors().toStdString();
}

TEST_F(LinkedRetourScreen, AReturnToTheCardEndsWithTheCardRefundNotice) {
    // The page's own step over a card-paid receipt whose booking succeeds.
    LinkedRetourLookupResult found;
    // The receipt lives in memory only. Its lookup and booking are replaced below, so nothing is
    // read from or written to the sales tables.
    SaleEntry sale;
    sale.id = QStringLiteral("sale-pin");
    sale.receiptNumber = 41;
    sale.status = QStringLiteral("finalized");
    sale.totalCents = 465;
    sale.createdAt = QDateTime::currentDateTime();
    // A copy is stored, so the sale's fields have to be filled in before this line.
    found.sale = sale;
    SaleLineEntry article;
    article.id = QStringLiteral("l1");
    article.saleId = sale.id;
    article.lineType = QStringLiteral("product");
    article.name = QStringLiteral("Limonade");
    // Three at 155 cents make 465, the same as the sale's total and its payment, so the whole
    // amount can go back to the card.
    article.quantity = 3;
    article.unitPriceCents = 155;
    article.totalCents = 465;
    found.saleLines = {article};
    // This completed payment is what makes the sheet offer the card tile, which the cash sale did
    // not have.
    SalePaymentEntry pin;
    pin.paymentMethodId = QStringLiteral("pin");
    pin.paymentStatus = QStringLiteral("completed");
    pin.amountCents = 465;
    found.salePayments = {pin};
    // The booking step below writes to this list by reference, so it has to stay alive for as long
    // as the sheet can book.
    QStringList booked;
    PosLinkedRetourRequest request;
    // Gives the same receipt whatever number is typed. It awaits nothing, so the answer is ready
    // at once.
    request.lookup = [found](QString) -> QCoro::Task<LinkedRetourLookupResult> {
        LinkedRetourLookupResult answer = found;
        co_return answer;
    };
    // Gives the same receipt as the lookup. With a single match the test goes straight from the
    // number to the select step.
    request.choose = [found](QString) -> QCoro::Task<LinkedRetourLookupResult> {
        LinkedRetourLookupResult answer = found;
        co_return answer;
    };
    // Records how the refund was asked for instead of booking it. The empty optional means that
    // there is no error, so the page carries on as after a successful return.
    request.execute = [&booked](SaleEntry, QString methodArgument, QString providerArgument,
                                QList<LinkedRetourLineInput>,
                                std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
        const QString method = methodArgument;
        const QString provider = providerArgument;
        booked << method + QLatin1Char('/') + provider;
        co_return std::nullopt;
    };
    // The task is kept in a variable and not waited for, because the test itself has to tap the
    // sheet that it shows.
    [[maybe_unused]] auto showing = page->_showLinkedRetourSheet(request);
    ASSERT_TRUE(screen->waitFor([&] { return screen->isShown(QStringLiteral("retour-bonnummer")); }));
    // The lookup ignores the number, but the field still has to hold a well-formed one for the
    // search to start.
    ASSERT_TRUE(tapKeys(QStringLiteral("41")));
    ASSERT_TRUE(screen->click(QStringLiteral("onscreen-key-enter")));
    ASSERT_TRUE(screen->waitFor([&] { return screen->isShown(QStringLiteral("retour-terugbetaling-pin")); }));
    // The card tile is chosen beforehand, as the receipt was paid by card. Cash stays possible,
    // with a text that points out the difference.
    EXPECT_TRUE(screen->isShown(QStringLiteral("retour-terugbetaling-pin-vink")));
    EXPECT_EQ(text("retour-terugbetaling-contant-tekst"), "Origineel via PIN; contant teruggeven");
    EXPECT_EQ(text("retour-regel-l1-detail"), "3 × € 1,55");
    screen->settle();
    screen->saveScreenshot(QStringLiteral("retour_3_select_pin"));

    ASSERT_TRUE(screen->click(QStringLiteral("retour-bevestigen")));
    QObject* notice = page->property("cardRefundNotice").value<QObject*>();
    ASSERT_NE(notice, nullptr);
    // The notice opens after the booking has returned, so this wait also covers the booking and
    // the closing of the sheet.
    ASSERT_TRUE(reg.waitUntil([&] { return notice->property("open").toBool(); }));
    // Exactly one booking was made. The receipt's payment method "pin" reaches the booking step as
    // method "card" together with its provider.
    EXPECT_EQ(booked, QStringList{"card/multisafepay"});
    EXPECT_EQ(page->linkedRetourSheet(), nullptr);
    // Only the start is compared, which holds the amount: 465 cents reads as € 4,65. The rest of
    // the text can change without breaking this test.
    EXPECT_TRUE(
        notice->property("tekst").toString().startsWith(QStringLiteral("€ 4,65 gaat terug op de pas")))
        << notice->property("tekst").toString().toStdString();
    // The notice is known here only as a QObject, so its closing function is called by name.
    QMetaObject::invokeMethod(notice, "sluit");
    EXPECT_TRUE(reg.waitUntil([&] { return !notice->property("open").toBool(); }));
}

// The keypad's own keys: "←" removes the last digit and what is typed next follows the rest; the red "✕"
// closes the sheet, as a tap beside it does.
TEST_F(LinkedRetourScreen, BackspaceEditsTheNumberAndTheRedKeyClosesTheSheet) {
    // A real sale is needed because the loop below has to find a receipt before it can go back
    // from it.
    const SaleEntry sale = sellTwoLines();
    const QString number = BonnummerVanVerkoop::bonnummer(sale).value_or(QString());
    ASSERT_FALSE(number.isEmpty());
    ASSERT_TRUE(openSheet());

    // Back from a found receipt: the number stands selected, and the next digit starts a new number, on
    // the screen's keys and on the physical ones.
    for (const bool physical : {false, true}) {
        // Names the round in a failure message, since both run the same lines.
        SCOPED_TRACE(physical);
        // Each round starts with an empty field: the first because the sheet has just opened, the
        // second because the round before it ends by removing its only digit.
        ASSERT_TRUE(tapKeys(number));
        ASSERT_TRUE(screen->click(QStringLiteral("retour-zoeken")));
        ASSERT_TRUE(screen->waitFor([&] { return screen->isShown(QStringLiteral("retour-terug")); }));
        ASSERT_TRUE(screen->click(QStringLiteral("retour-terug")));
        ASSERT_TRUE(screen->waitFor([&] { return screen->isShown(QStringLiteral("retour-bonnummer")); }));
        EXPECT_EQ(text("retour-bonnummer"), number);
        // The selection is kept in the sheet's model and shown by the field. Both are checked, as
        // they could drift apart.
        EXPECT_TRUE(page->linkedRetourSheet()->numberSelected());
        EXPECT_EQ(screen->property(QStringLiteral("retour-bonnummer"), "selectedText").toString(), number);
        if (physical)
            physicalKey(Qt::Key_9, QStringLiteral("9"));
        else
            ASSERT_TRUE(tapKeys(QStringLiteral("9")));
        // The digit replaces the selected number instead of following it: after "1" the field
        // holds "9", not "19".
        EXPECT_EQ(text("retour-bonnummer"), "9");
        EXPECT_EQ(page->linkedRetourSheet()->bonnummer(), QStringLiteral("9"));
        // The first digit uses up the selection, so the keys after it edit the number again.
        EXPECT_FALSE(page->linkedRetourSheet()->numberSelected());
        ASSERT_TRUE(screen->click(QStringLiteral("onscreen-key-back")));
        EXPECT_EQ(text("retour-bonnummer"), "");
    }

    ASSERT_TRUE(tapKeys(QStringLiteral("10")));
    EXPECT_EQ(text("retour-bonnummer"), "10");
    ASSERT_TRUE(screen->click(QStringLiteral("onscreen-key-back")));
    EXPECT_EQ(text("retour-bonnummer"), "1");
    // The model holds the number that the search uses, so it is compared along with the text on
    // the screen.
    EXPECT_EQ(page->linkedRetourSheet()->bonnummer(), QStringLiteral("1"));
    // Typing goes on after what is left: "10" became "1", and "20" makes it "120".
    ASSERT_TRUE(tapKeys(QStringLiteral("20")));
    EXPECT_EQ(text("retour-bonnummer"), "120");
    EXPECT_EQ(page->linkedRetourSheet()->bonnummer(), QStringLiteral("120"));
    // A search that finds nothing keeps the number; "←" and new digits still edit it.
    ASSERT_TRUE(screen->click(QStringLiteral("retour-zoeken")));
    ASSERT_TRUE(settled());
    // The search is asynchronous, so the message under the field shows that it has finished
    // without a receipt.
    ASSERT_TRUE(screen->waitFor([&] { return text("retour-bonnummer-error") != ""; }));
    // Nothing is selected after a search without result, so each tap removes one digit: "120",
    // "12", "1". The 5 then makes "15".
    ASSERT_TRUE(screen->click(QStringLiteral("onscreen-key-back")));
    ASSERT_TRUE(screen->click(QStringLiteral("onscreen-key-back")));
    ASSERT_TRUE(tapKeys(QStringLiteral("5")));
    EXPECT_EQ(text("retour-bonnummer"), "15");
    EXPECT_EQ(page->linkedRetourSheet()->bonnummer(), QStringLiteral("15"));
    // The physical keys and the on-screen keys edit the same number, in either order.
    physicalKey(Qt::Key_3, QStringLiteral("3"));
    EXPECT_EQ(text("retour-bonnummer"), "153");
    // From "153" back to "15", and the 7 makes "157".
    ASSERT_TRUE(screen->click(QStringLiteral("onscreen-key-back")));
    ASSERT_TRUE(tapKeys(QStringLiteral("7")));
    EXPECT_EQ(text("retour-bonnummer"), "157");
    // The physical key removes the 7 that was tapped on the screen, and the tapped 2 then makes
    // "152".
    physicalKey(Qt::Key_Backspace);
    ASSERT_TRUE(tapKeys(QStringLiteral("2")));
    EXPECT_EQ(text("retour-bonnummer"), "152");
    EXPECT_EQ(page->linkedRetourSheet()->bonnummer(), QStringLiteral("152"));
    screen->settle();
    screen->saveScreenshot(QStringLiteral("retour_1_search_keys"));
    screen->view().resize(699, 720);
    screen->settle();
    screen->saveScreenshot(QStringLiteral("retour_1_search_keys_699"));
    // The wide size is restored before the close key is clicked.
    screen->view().resize(1280, 800);

    ASSERT_TRUE(screen->click(QStringLiteral("onscreen-key-close")));
    ASSERT_TRUE(reg.waitUntil([&] { return page->linkedRetourSheet() == nullptr; }));
    // Closing by the key also has to give back the modal layer, or the page would still count as
    // covered.
    EXPECT_TRUE(reg.waitUntil([&] { return page->modalDepth() == 0; }));
    EXPECT_TRUE(screen->errors().isEmpty()) << screen->errors().toStdString();
}

} // namespace pos_linked_retour_screen_test
