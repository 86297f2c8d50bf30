// The return sheet's rules and its model, driven with given lookup, choice and confirmation steps: the
// receipt-number check and the physical keys, the three steps, the tickable lines and what each gives back,
// the refund tiles of a cash or card sale, and the confirmation's outcomes.

#include "app/controls/input/pos_form_text_controller.h"
#include "app/sales/dialogs/returns/pos_linked_retour_rules.h"
#include "app/sales/dialogs/returns/pos_linked_retour_sheet_model.h"
#include "support/qstring_print.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <stdexcept>

namespace pos_linked_retour_sheet_test {

using namespace venquil;

// Makes one line of sale-1. The other ids are derived from the given one, so "a" yields "ol-a" and
// "prod-a". The total is taken as given and not worked out from quantity and unit price, which is
// how the discount can have a unit price of 100 and a total of -100.
SaleLineEntry line(const char* id, const char* type, const char* name, double quantity, qint64 unitPriceCents,
                   qint64 totalCents, std::optional<QString> parent = std::nullopt) {
    SaleLineEntry entry;
    entry.id = QString::fromLatin1(id);
    entry.saleId = QStringLiteral("sale-1");
    entry.sourceOrderLineId = QStringLiteral("ol-") + entry.id;
    entry.parentSaleLineId = std::move(parent);
    entry.productId = QStringLiteral("prod-") + entry.id;
    entry.lineType = QString::fromLatin1(type);
    entry.name = QString::fromUtf8(name);
    entry.quantity = quantity;
    entry.unitPriceCents = unitPriceCents;
    entry.totalCents = totalCents;
    entry.taxRatePercentBasisPoints = 0;
    return entry;
}

// The default amount of 765 matches the total of receipt(). The payment's id comes from its method
// alone, so two cash payments in one sale both get the id "pay-cash".
SalePaymentEntry payment(const char* method, const char* status, qint64 amountCents = 765) {
    SalePaymentEntry entry;
    entry.id = QStringLiteral("pay-") + QString::fromLatin1(method);
    entry.saleId = QStringLiteral("sale-1");
    entry.paymentMethodId = QString::fromLatin1(method);
    entry.amountCents = amountCents;
    entry.paymentStatus = QString::fromLatin1(status);
    return entry;
}

// Receipt 5-12 of 14 March: two lemonades with an option, a deposit and a discount; 1.5 of a cake; a
// coffee with quantity 0; a loose option line.
LinkedRetourLookupResult receipt(QList<SalePaymentEntry> payments = {payment("cash", "recorded")}) {
    LinkedRetourLookupResult result;
    SaleEntry sale;
    sale.id = QStringLiteral("sale-1");
    sale.orderId = QStringLiteral("order-1");
    sale.orderTypeSnapshot = QStringLiteral("direct_sale");
    sale.deviceNumber = 5;
    sale.receiptNumber = 12;
    sale.receiptSeries = QStringLiteral("kassa");
    sale.status = QStringLiteral("finalized");
    // 765 is 500 + 50 + 15 - 100 for the lemonades and their children plus 300 for the cake. The
    // loose option's 50 is not part of it.
    sale.totalCents = 765;
    // Set in the system time zone, so that the expected dates and times in local time hold on a
    // machine in whatever zone.
    sale.createdAt = QDateTime(QDate(2026, 3, 14), QTime(9, 5), QTimeZone::systemTimeZone());
    result.sale = sale;
    // The order matters: a test below picks lines by position, where 2 is the deposit, 5 the
    // coffee and 6 the loose option. The children point to their article through the parent id
    // "a"; "loose" has no parent.
    result.saleLines = {
        line("a", "product", "Limonade", 2, 250, 500),
        line("a-opt", "modifier", "Extra ijs", 1, 50, 50, QStringLiteral("a")),
        line("a-dep", "deposit", "Statiegeld", 1, 15, 15, QStringLiteral("a")),
        line("a-disc", "discount", "Korting", 1, 100, -100, QStringLiteral("a")),
        line("b", "normal", "Taart", 1.5, 200, 300),
        line("c", "product", "Koffie", 0, 300, 0),
        line("loose", "modifier", "Losse optie", 1, 50, 50),
    };
    result.salePayments = std::move(payments);
    return result;
}

// The sheet over steps that answer at once with what the test put in place, and record their calls.
struct SheetFixture {
    // The three steps capture this, so a fixture must stay where it was built: after a move they
    // would still read and write the old object. The answers and switches are read at each call,
    // which lets a test change them between two searches on the same sheet.
    SheetFixture() {
        sheet = std::make_unique<PosLinkedRetourSheetModel>(
            [this](QString textArgument) -> QCoro::Task<LinkedRetourLookupResult> {
                const QString text = textArgument;
                // Noted before the throw and the wait, so failed and still running lookups count
                // as well.
                lookups << text;
                if (lookupThrows)
                    throw std::runtime_error("weg");
                // With a wait of 0 the coroutine never suspends and the lookup is finished when
                // the call returns. That is why most tests can check the sheet straight after
                // search() without running the event loop.
                if (lookupWaitMs > 0)
                    co_await QCoro::sleepFor(std::chrono::milliseconds(lookupWaitMs));
                // Read after the wait, through the captured this. The fixture and the lambda
                // itself must therefore outlive a lookup that is still sleeping.
                LinkedRetourLookupResult answer = lookupAnswer;
                co_return answer;
            },
            [this](QString saleIdArgument) -> QCoro::Task<LinkedRetourLookupResult> {
                const QString saleId = saleIdArgument;
                choices << saleId;
                LinkedRetourLookupResult answer = chooseAnswer;
                co_return answer;
            },
            [this](LinkedRetourSelection selectionArgument) -> QCoro::Task<std::optional<QString>> {
                const LinkedRetourSelection selection = selectionArgument;
                // Recorded before the throw, so a confirmation that fails is counted too.
                confirmed.push_back(selection);
                if (confirmThrows)
                    throw std::runtime_error("kapot");
                // No value means the return was booked; a text is the refusal that the sheet
                // shows.
                std::optional<QString> answer = confirmAnswer;
                co_return answer;
            });
    }

    // Replaces the whole number instead of adding to it, and also works from the select step,
    // where it loads the sale again. The outcome is there on return only while lookupWaitMs is 0.
    void typeAndSearch(const QString& text) {
        sheet->setBonnummer(text);
        sheet->search();
    }
    // Collects one field of each row, in row order. Booleans come out as "true" or "false", and a
    // field name that does not exist gives empty texts rather than an error, so a typing mistake
    // shows up as a failed comparison.
    QStringList rowTexts(const char* field) const {
        QStringList texts;
        for (const QVariant& row : sheet->rows())
            texts << row.toMap().value(QString::fromLatin1(field)).toString();
        return texts;
    }
    // Hands the key press directly to the sheet, without a window or focus. The result tells
    // whether the sheet took the key; false means it is passed on.
    bool key(int code, const QString& text = QString()) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
        return sheet->fysiekeToets(event);
    }

    LinkedRetourLookupResult lookupAnswer = receipt();
    LinkedRetourLookupResult chooseAnswer = receipt();
    std::optional<QString> confirmAnswer;
    bool lookupThrows = false;
    bool confirmThrows = false;
    // Above 0 the lookup really suspends, and the test must then run the event loop to let it
    // finish.
    int lookupWaitMs = 0;
    QStringList lookups;
    QStringList choices;
    std::vector<LinkedRetourSelection> confirmed;
    // Declared last and so destroyed first, while the fields that its steps refer to still exist.
    std::unique_ptr<PosLinkedRetourSheetModel> sheet;
};

const QString kMalformed = QStringLiteral("Vul het bonnummer in zoals op de bon, bijvoorbeeld 37 of 5-2.");

// Together with the accepted numbers below, these cases fix the limits: 999 passes before the dash
// and 1234 does not, nine digits pass as the receipt number and ten do not, and zero is refused on
// either form.
TEST(LinkedRetourSheet, MalformedNumbersAreRefusedBeforeAnyLookup) {
    for (const char* typed : {"", "0", "5-0", "1234-5", "5-", "-2", "12a", "1234567890"}) {
        SCOPED_TRACE(typed);
        // A new sheet for each text, so an error left by the previous one cannot make the check
        // pass.
        SheetFixture f;
        f.typeAndSearch(QString::fromLatin1(typed));
        EXPECT_EQ(f.sheet->searchError(), kMalformed);
        EXPECT_TRUE(f.lookups.isEmpty());
        EXPECT_EQ(f.sheet->stepName(), "search");
    }
    for (const char* typed : {"37", "5-2", " 5 - 2 ", "999-123456789"}) {
        SCOPED_TRACE(typed);
        // No value means the number is accepted. Spaces around the dash are allowed as well.
        EXPECT_EQ(linkedRetourBonnummerWeigering(QString::fromLatin1(typed)), std::nullopt);
    }
    // The trimmed text is what is looked up.
    SheetFixture f;
    f.typeAndSearch(QStringLiteral("  5-2 "));
    EXPECT_EQ(f.lookups, QStringList{"5-2"});
}

TEST(LinkedRetourSheet, PhysicalKeysTypeOnlyOnTheSearchStepWhileNothingLiesOverIt) {
    SheetFixture f;
    bool onTop = true;
    // The sheet asks the gate again for each key, so changing onTop takes effect at the next
    // press. The lambda holds a reference, so onTop has to live as long as keys are sent.
    f.sheet->setKeyGate([&onTop] { return onTop; });
    EXPECT_TRUE(f.key(Qt::Key_Backspace)); // on an empty field: taken, nothing changes
    EXPECT_EQ(f.sheet->bonnummer(), "");
    // The field goes through "5", "5-", "5-3", "5-" and ends as "5-2"; the letter in between
    // leaves no trace.
    EXPECT_TRUE(f.key(Qt::Key_5, "5"));
    EXPECT_TRUE(f.key(Qt::Key_Minus, "-"));
    EXPECT_FALSE(f.key(Qt::Key_A, "a")); // passed on
    EXPECT_TRUE(f.key(Qt::Key_3, "3"));
    EXPECT_TRUE(f.key(Qt::Key_Backspace));
    EXPECT_TRUE(f.key(Qt::Key_2, "2"));
    EXPECT_EQ(f.sheet->bonnummer(), "5-2");

    onTop = false; // another dialog over the sheet takes the keys
    EXPECT_FALSE(f.key(Qt::Key_7, "7"));
    EXPECT_FALSE(f.key(Qt::Key_Return));
    EXPECT_TRUE(f.lookups.isEmpty());

    onTop = true;
    // Key_Enter is the one on the number pad and Key_Return the main one; both have to start the
    // search.
    EXPECT_TRUE(f.key(Qt::Key_Enter));
    EXPECT_EQ(f.lookups, QStringList{"5-2"});
    ASSERT_EQ(f.sheet->stepName(), "select");
    // On the select step digits and Return are passed on, so the number stays as typed and no
    // second lookup starts.
    EXPECT_FALSE(f.key(Qt::Key_4, "4"));
    EXPECT_FALSE(f.key(Qt::Key_Return));
    EXPECT_EQ(f.sheet->bonnummer(), "5-2");
    EXPECT_EQ(f.lookups.size(), 1);
}

TEST(LinkedRetourSheet, EnterWhileALookupRunsStartsNoSecondOne) {
    SheetFixture f;
    // Long enough to keep the first lookup running while the second Return and the direct search()
    // arrive.
    f.lookupWaitMs = 100;
    f.sheet->setBonnummer(QStringLiteral("12"));
    EXPECT_TRUE(f.key(Qt::Key_Return));
    EXPECT_TRUE(f.sheet->busy());
    EXPECT_EQ(f.sheet->searchButtonText(), "Zoeken…");
    // The key is still taken, although it starts nothing.
    EXPECT_TRUE(f.key(Qt::Key_Return));
    // Called directly as well, because the guard has to be in the search itself and not just in
    // the key handling.
    f.sheet->search();
    // A lookup that never ends then fails the checks below after three seconds instead of hanging
    // the test.
    QDeadlineTimer deadline(3000);
    // The sleep inside the lookup ends through a timer, which fires only while events are
    // processed.
    while (f.sheet->busy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(f.lookups.size(), 1);
    EXPECT_EQ(f.sheet->stepName(), "select");
    EXPECT_EQ(f.sheet->searchButtonText(), "Bon zoeken");
}

TEST(LinkedRetourSheet, TheSaleShowsItsReturnableLinesWithWhatEachGivesBack) {
    SheetFixture f;
    f.typeAndSearch(QStringLiteral("5-12"));
    ASSERT_EQ(f.sheet->stepName(), "select");
    EXPECT_EQ(f.sheet->headerTitle(), "Bon 5-12");
    EXPECT_EQ(f.sheet->receiptTitle(), "Bon 5-12");
    EXPECT_EQ(f.sheet->receiptDate(), "14-03-2026");
    EXPECT_EQ(f.sheet->totalText(), "€ 7,65");
    // Options, deposits, discounts and quantity-0 articles get no row; the option and deposit are added to
    // their article, the discount subtracted.
    EXPECT_EQ(f.rowTexts("name"), (QStringList{"Limonade", "Taart"}));
    EXPECT_EQ(f.rowTexts("key"), (QStringList{"retour-regel-a", "retour-regel-b"}));
    // The detail gives the article's own unit price, without its children. Quantities have a
    // decimal point, while amounts have a comma.
    EXPECT_EQ(f.rowTexts("detail"), (QStringList{"2 × € 2,50", "1.5 × € 2,00"}));
    // Limonade gives back 500 + 50 + 15 - 100 = 465 cents. The loose option has no article to be
    // added to, so its 50 appears nowhere.
    EXPECT_EQ(f.rowTexts("amount"), (QStringList{"€ 4,65", "€ 3,00"}));
    // Each row starts ticked, so confirming straight away returns all that is shown.
    EXPECT_EQ(f.rowTexts("checked"), (QStringList{"true", "true"}));
    EXPECT_TRUE(f.sheet->confirmEnabled());

    // Another register's receipt names that register in the title.
    f.lookupAnswer.otherRegisterName = QStringLiteral("Bar (kassa 2)");
    f.typeAndSearch(QStringLiteral("5-12"));
    EXPECT_EQ(f.sheet->headerTitle(), "Bon 5-12 · Bar (kassa 2)");

    // Unticking every line disables the confirmation.
    f.sheet->setChecked(0, false);
    EXPECT_TRUE(f.sheet->confirmEnabled());
    f.sheet->setChecked(1, false);
    EXPECT_FALSE(f.sheet->hasSelection());
    EXPECT_FALSE(f.sheet->confirmEnabled());
    // Called although the button is disabled: the model has to refuse an empty selection itself,
    // before the confirmation step runs.
    f.sheet->confirm();
    EXPECT_EQ(f.sheet->confirmError(), "Selecteer minimaal één artikel.");
    EXPECT_TRUE(f.confirmed.empty());

    // A sale with only options, discounts and quantity-0 articles shows no rows.
    f.lookupAnswer.saleLines = {f.lookupAnswer.saleLines[2], f.lookupAnswer.saleLines[5],
                                f.lookupAnswer.saleLines[6]};
    // What is left is the deposit, now without its article, the coffee with quantity 0 and the
    // loose option. The sale is still found, but there is nothing to tick and so nothing to
    // confirm.
    f.typeAndSearch(QStringLiteral("5-12"));
    EXPECT_TRUE(f.sheet->rows().isEmpty());
    EXPECT_FALSE(f.sheet->confirmEnabled());
}

TEST(LinkedRetourSheet, TheRefundTilesFollowHowTheSaleWasPaid) {
    // mspFlag is passed in as the lookup's cardRefundPossible, and pinTile is the expected answer.
    // A card original follows from that flag or from a pin or card payment that is "recorded" or
    // "completed"; a "pending" one does not count. The payment line is less strict: it names the
    // pending card too, and each method once in order of first appearance, so cash, card, cash
    // reads "Contant + PIN".
    const struct {
        const char* name;
        QList<SalePaymentEntry> payments;
        bool mspFlag;
        bool pinTile;
        const char* paymentLine;
    } cases[] = {
        {"cash", {payment("cash", "recorded")}, false, false, "Contant"},
        {"pin booked", {payment("pin", "completed")}, false, true, "PIN"},
        {"card not booked",
         {payment("card", "pending"), payment("cash", "recorded")},
         false,
         false,
         "PIN + Contant"},
        {"card and cash",
         {payment("cash", "recorded"), payment("card", "recorded"), payment("cash", "completed")},
         false,
         true,
         "Contant + PIN"},
        {"provider flag", {payment("voucher", "recorded")}, true, true, "Contant"},
        {"no payments", {}, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SheetFixture f;
        f.lookupAnswer = receipt(c.payments);
        f.lookupAnswer.cardRefundPossible = c.mspFlag;
        f.typeAndSearch(QStringLiteral("12"));
        ASSERT_EQ(f.sheet->stepName(), "select");
        EXPECT_EQ(f.sheet->hasMspOriginal(), c.pinTile);
        // With a card original the card is preselected, otherwise cash; the provider follows the
        // method.
        EXPECT_EQ(f.sheet->refundMethodId(), c.pinTile ? "card" : "cash");
        EXPECT_EQ(f.sheet->refundProviderId(), c.pinTile ? "multisafepay" : "manual");
        EXPECT_EQ(f.sheet->cashTileText(),
                  c.pinTile ? "Origineel via PIN; contant teruggeven" : "Contant terugbetalen");
        EXPECT_EQ(f.sheet->paymentLine(), QString::fromLatin1(c.paymentLine));
        // Without a card original the card tile cannot be chosen.
        f.sheet->kiesTerugbetaling(QStringLiteral("card"));
        EXPECT_EQ(f.sheet->refundMethodId(), c.pinTile ? "card" : "cash");
        f.sheet->kiesTerugbetaling(QStringLiteral("cash"));
        // Cash can be chosen in each case, and choosing it must also switch the provider back, or
        // a cash refund would go out under the card provider.
        EXPECT_EQ(f.sheet->refundProviderId(), "manual");
    }
}

// A register without a portal cannot refund by card: a card sale is offered (and preselected) cash only,
// while the cash tile still says the original was paid by card.
TEST(LinkedRetourSheet, WithoutACardRefundOnlyCashIsOfferedAndChosen) {
    SheetFixture f;
    f.lookupAnswer = receipt({payment("pin", "completed")});
    f.lookupAnswer.cardRefundAvailable = false;
    f.typeAndSearch(QStringLiteral("12"));
    ASSERT_EQ(f.sheet->stepName(), "select");
    // How the sale was paid and whether the card tile is shown are separate answers; the missing
    // card refund changes only the second.
    EXPECT_TRUE(f.sheet->hasMspOriginal());
    EXPECT_FALSE(f.sheet->showPinTile());
    EXPECT_EQ(f.sheet->refundMethodId(), "cash");
    EXPECT_EQ(f.sheet->refundProviderId(), "manual");
    EXPECT_EQ(f.sheet->cashTileText(), "Origineel via PIN; contant teruggeven");
    // The choice is ignored even though there is a card original, so hiding the tile is not the
    // only protection.
    f.sheet->kiesTerugbetaling(QStringLiteral("card"));
    EXPECT_EQ(f.sheet->refundMethodId(), "cash");
}

TEST(LinkedRetourSheet, TheConfirmationHandsOverTheTickedLinesAndClosesOnlyOnSuccess) {
    SheetFixture f;
    f.lookupAnswer = receipt({payment("card", "completed")});
    f.typeAndSearch(QStringLiteral("12"));
    // Row 1 is the cake, which leaves only the lemonades ticked.
    f.sheet->setChecked(1, false);
    f.sheet->reasonInput().setText(QStringLiteral("  kapot glas  "));
    QSignalSpy closed(f.sheet.get(), &PosLinkedRetourSheetModel::closed);

    // Refused: the message above the button, still on the select step with the same ticks.
    f.confirmAnswer = QStringLiteral("Van Limonade kan nog maar 1 terug.");
    f.sheet->confirm();
    // An ASSERT, because front() on an empty vector is undefined.
    ASSERT_EQ(f.confirmed.size(), 1u);
    // A reference into the vector, valid only until the next confirm() adds an entry and may move
    // the others. It is not used after that.
    const LinkedRetourSelection& sent = f.confirmed.front();
    EXPECT_EQ(sent.sale.id, "sale-1");
    EXPECT_EQ(sent.paymentMethodId, "card");
    EXPECT_EQ(sent.paymentProviderId, "multisafepay");
    EXPECT_EQ(sent.reason, std::optional<QString>("kapot glas"));
    QStringList sentLines;
    for (const LinkedRetourLineInput& input : sent.lines)
        sentLines << input.originSaleLineId;
    // A ticked article brings its child lines along, the discount included, so that what is booked
    // adds up to the amount on its row. The cake, the coffee and the loose option stay out.
    EXPECT_EQ(sentLines, (QStringList{"a", "a-opt", "a-dep", "a-disc"}));
    EXPECT_EQ(f.sheet->confirmError(), "Van Limonade kan nog maar 1 terug.");
    EXPECT_EQ(f.sheet->stepName(), "select");
    EXPECT_EQ(f.sheet->checked(), (QList<bool>{true, false}));
    // The sheet must be free again after a refusal, or the next attempt could not start.
    EXPECT_FALSE(f.sheet->processing());
    EXPECT_EQ(closed.count(), 0);

    // A confirmation that throws.
    f.confirmThrows = true;
    f.sheet->confirm();
    EXPECT_EQ(f.sheet->confirmError(), "Onverwachte fout. Probeer opnieuw.");
    EXPECT_EQ(closed.count(), 0);

    // Booked to the card: closes with what the ticked line and its children give back.
    f.confirmThrows = false;
    f.confirmAnswer.reset();
    // A reason of only spaces has to be sent as no reason, not as an empty text.
    f.sheet->reasonInput().setText(QStringLiteral("   "));
    f.sheet->confirm();
    EXPECT_EQ(f.confirmed.back().reason, std::nullopt);
    EXPECT_EQ(closed.count(), 1);
    // 465 is 500 + 50 + 15 - 100, the same amount as on the row; the unticked cake's 300 is left
    // out.
    EXPECT_EQ(f.sheet->resultCents(), std::optional<qint64>(465));
    f.sheet->confirm(); // closed: nothing more is booked
    // The refused, the failed and the booked confirmation make three; the call after closing adds
    // none.
    EXPECT_EQ(f.confirmed.size(), 3u);

    // Booked in cash: closes without an amount.
    SheetFixture cash;
    cash.typeAndSearch(QStringLiteral("12"));
    QSignalSpy cashClosed(cash.sheet.get(), &PosLinkedRetourSheetModel::closed);
    cash.sheet->confirm();
    EXPECT_EQ(cashClosed.count(), 1);
    EXPECT_EQ(cash.sheet->resultCents(), std::nullopt);
    EXPECT_EQ(cash.confirmed.front().paymentMethodId, "cash");
    // The article "a" with its three children, plus the cake. The coffee and the loose option have
    // no row and so are not sent.
    EXPECT_EQ(cash.confirmed.front().lines.size(), 5u);
}

TEST(LinkedRetourSheet, LookupsLeadToTheChoiceTheSaleOrAMessage) {
    SheetFixture f;
    LinkedRetourKandidaat own{QStringLiteral("sale-own"), QStringLiteral("37"), QStringLiteral("Deze kassa"),
                              QDateTime(QDate(2026, 3, 14), QTime(9, 5), QTimeZone::systemTimeZone()), 1250};
    LinkedRetourKandidaat other{
        QStringLiteral("sale-bar"), QStringLiteral("37"), QStringLiteral("Bar (kassa 2)"),
        QDateTime(QDate(2026, 3, 2), QTime(17, 40), QTimeZone::systemTimeZone()), 350};
    // A result without a sale but with candidates is what leads to the choice step.
    f.lookupAnswer = LinkedRetourLookupResult{};
    f.lookupAnswer.candidates = {own, other};
    f.typeAndSearch(QStringLiteral("37"));
    ASSERT_EQ(f.sheet->stepName(), "kiezen");
    const QVariantList cards = f.sheet->candidates();
    ASSERT_EQ(cards.size(), 2);
    // The key holds the sale's id, because both candidates have the same receipt number 37.
    EXPECT_EQ(cards[0].toMap().value("key").toString(), "retour-kandidaat-sale-own");
    EXPECT_EQ(cards[0].toMap().value("titel").toString(), "Bon 37 · Deze kassa");
    EXPECT_EQ(cards[0].toMap().value("onderregel").toString(), "14-03 09:05 · € 12,50");
    EXPECT_EQ(cards[1].toMap().value("titel").toString(), "Bon 37 · Bar (kassa 2)");
    EXPECT_EQ(cards[1].toMap().value("onderregel").toString(), "02-03 17:40 · € 3,50");

    // "Ander bonnummer" goes back with the typed number kept.
    f.sheet->anderBonnummer();
    EXPECT_EQ(f.sheet->stepName(), "search");
    EXPECT_TRUE(f.sheet->candidates().isEmpty());
    EXPECT_EQ(f.sheet->bonnummer(), "37");

    // A chosen candidate gives the sale; the back button returns to the search.
    f.typeAndSearch(QStringLiteral("37"));
    // The id goes to the choice step, which answers with a full sale like a lookup does.
    f.sheet->kies(QStringLiteral("sale-bar"));
    EXPECT_EQ(f.choices, QStringList{"sale-bar"});
    EXPECT_EQ(f.sheet->stepName(), "select");
    f.sheet->terug();
    EXPECT_EQ(f.sheet->stepName(), "search");

    // A candidate that is a table receipt stays on the search with the refusal.
    f.chooseAnswer.sale->orderTypeSnapshot = QStringLiteral("table");
    f.typeAndSearch(QStringLiteral("37"));
    f.sheet->kies(QStringLiteral("sale-own"));
    EXPECT_EQ(f.sheet->stepName(), "search");
    EXPECT_EQ(f.sheet->searchError(),
              "Bon 12 is een tafelbon. Een afgerekende tafel haal je terug met \"Tafel terughalen\".");

    // No sale: the lookup's message, or "Bon niet gevonden." without one; a lookup that throws keeps the
    // step.
    f.lookupAnswer = LinkedRetourLookupResult{};
    f.lookupAnswer.message = QStringLiteral("Bon niet gevonden. Controleer het bonnummer.");
    f.typeAndSearch(QStringLiteral("38"));
    EXPECT_EQ(f.sheet->searchError(), "Bon niet gevonden. Controleer het bonnummer.");
    f.lookupAnswer.message.reset();
    f.typeAndSearch(QStringLiteral("38"));
    EXPECT_EQ(f.sheet->searchError(), "Bon niet gevonden.");
    // The exception has to end in a message and a sheet that is no longer busy, so that the same
    // number can be searched again.
    f.lookupThrows = true;
    f.typeAndSearch(QStringLiteral("38"));
    EXPECT_EQ(f.sheet->searchError(), "Fout bij ophalen bon. Probeer opnieuw.");
    EXPECT_EQ(f.sheet->stepName(), "search");
    EXPECT_FALSE(f.sheet->busy());
}

TEST(LinkedRetourSheet, TheSheetIsDraggedBetweenHalfAndAlmostFullAndDraggedAway) {
    SheetFixture f;
    QSignalSpy closed(f.sheet.get(), &PosLinkedRetourSheetModel::closed);
    EXPECT_DOUBLE_EQ(f.sheet->sheetFraction(), 0.85);
    // While dragging, the height stops at 0.95. The second argument true stands for letting go.
    f.sheet->sleepNaar(0.99, false);
    EXPECT_DOUBLE_EQ(f.sheet->sheetFraction(), 0.95);
    f.sheet->sleepNaar(0.4, true);
    // Let go at 0.4, the sheet goes back to its lowest height of 0.5 and stays open; let go at
    // 0.3, it closes. The limit between the two is not fixed by this test.
    EXPECT_DOUBLE_EQ(f.sheet->sheetFraction(), 0.5);
    EXPECT_EQ(closed.count(), 0);
    f.sheet->sleepNaar(0.3, true);
    EXPECT_EQ(closed.count(), 1);
    // Dragging away gives no amount, just like a booking in cash, so an empty result alone does
    // not tell the two apart.
    EXPECT_EQ(f.sheet->resultCents(), std::nullopt);
}

// Whole quantities lose their decimals, and others keep only the digits they need, without zeros
// at the end.
TEST(LinkedRetourSheet, QuantitiesShowWholeOrWithADecimalPoint) {
    EXPECT_EQ(linkedRetourAantal(2.0), "2");
    EXPECT_EQ(linkedRetourAantal(1.5), "1.5");
    EXPECT_EQ(linkedRetourAantal(0.25), "0.25");
    EXPECT_EQ(linkedRetourAantal(12.0), "12");
}

} // namespace pos_linked_retour_sheet_test
