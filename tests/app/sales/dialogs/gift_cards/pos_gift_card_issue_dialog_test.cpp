// The gift-card issue dialog: reading the value, the article list, the checks and messages, the count,
// the mode switch, handing over and closing (also when the action fails), and the dialog on the sales
// page through the page operation and the real controller, with the value typed on the keypad.

#include "app/sales/sales_page_fixture.h"

#include "app/controls/input/pos_form_text_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/dialogs/gift_cards/pos_gift_card_issue_dialog.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QCoroFuture>
#include <QPromise>
#include <QSignalSpy>

#include <stdexcept>

namespace pos_gift_card_issue_dialog_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// Fills in the id and the name, the two fields these tests look at. The name is read as UTF-8, the
// id as Latin-1.
PosProductView product(const char* id, const char* name) {
    PosProductView p;
    p.id = QString::fromLatin1(id);
    p.name = QString::fromUtf8(name);
    return p;
}

// What the action was handed.
struct Handed {
    // No value means a card for a free amount; otherwise it is the id of the article the card is
    // bound to.
    std::optional<QString> linkedProductId;
    qint64 quantity = 0;
    // The value of one card, not of the whole number: two cards of € 12,50 arrive as quantity 2
    // and 1250 cents.
    qint64 valueCents = 0;
};

TEST(PosGiftCardIssueRules, ValueTextInCents) {
    struct Case {
        const char* text;
        qint64 cents;
    };
    // Comma and point both separate decimals, and spaces around the text are dropped. "19,999" is
    // 1999,9 cents and rounds to 2000. Text that is not a number gives 0, also when digits come
    // first, as in "12,5x". A minus sign is kept, so "-5" gives -500. "nan" has its own row
    // because Qt's number parsing accepts that word.
    const Case cases[] = {{"12,5", 1250}, {"12.50", 1250}, {" 7 ", 700}, {"0,01", 1},  {"19,999", 2000},
                          {"abc", 0},     {"", 0},         {"12,5x", 0}, {"-5", -500}, {"nan", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(posGiftCardIssueValueCents(QString::fromLatin1(c.text)), c.cents) << c.text;
}

TEST(PosGiftCardIssueRules, ArticlesByNameInCharacterOrderAndTheButtonLabel) {
    // Sorting compares character codes, so capitals come before small letters: "Zalm" stands
    // before "appel". The ids are in another order, which shows that they play no part.
    const QList<PosProductView> sorted = posGiftCardIssueSelectableProducts(
        {product("b", "bier"), product("a", "Appel"), product("z", "Zalm"), product("k", "appel")});
    QStringList names;
    for (const PosProductView& p : sorted)
        names.append(p.name);
    EXPECT_EQ(names, (QStringList{"Appel", "Zalm", "appel", "bier"}));
    // The number is added to the label from two cards on; a single card keeps the plain text.
    EXPECT_EQ(posGiftCardIssueAddLabel(1), QStringLiteral("Op de bon"));
    EXPECT_EQ(posGiftCardIssueAddLabel(3), QStringLiteral("Op de bon (3)"));
}

class PosGiftCardIssueDialog : public ::testing::Test {
protected:
    // Builds a fresh dialog, by default with an action that records what it is given. Each call
    // replaces the model before it, so a reference from an earlier make() must not be used any
    // more.
    PosGiftCardIssueDialogModel& make(PosGiftCardIssueDialogModel::AddToSale action = {}) {
        if (!action)
            action = [this](std::optional<QString> linked, qint64 quantity,
                            qint64 cents) -> QCoro::Task<void> {
                // This coroutine never suspends, so the record is already in `handed` when
                // addToSale() returns and the tests can check it without waiting.
                handed.push_back({linked, quantity, cents});
                co_return;
            };
        // Handed in as Wijn, Bier on purpose: the dialog's own list has them the other way round,
        // which the index checks rely on.
        model = std::make_unique<PosGiftCardIssueDialogModel>(
            QList<PosProductView>{product("p-wijn", "Wijn"), product("p-bier", "Bier")}, std::move(action));
        return *model;
    }
    // Sets the text from outside. A test that needs the effect of an edit on the messages calls
    // valueEdited() itself.
    void type(const char* text) { model->valueController().setText(QString::fromUtf8(text)); }

    // Declared before the model, so it is destroyed after it: the default action writes into this
    // list.
    std::vector<Handed> handed;
    std::unique_ptr<PosGiftCardIssueDialogModel> model;
};

TEST_F(PosGiftCardIssueDialog, ChecksTheArticleAndTheValueWithTheirMessages) {
    PosGiftCardIssueDialogModel& dialog = make();
    EXPECT_EQ(dialog.texts().value("title").toString(), QStringLiteral("Kadobon uitgeven"));
    EXPECT_EQ(dialog.contentWidth(), 360);

    // Free amount, letters: only the amount message; the edit clears it.
    type("abc");
    // "abc" is read as 0 cents, and that counts as no amount. In free mode no article is asked
    // for, so that message stays empty.
    dialog.addToSale();
    EXPECT_EQ(dialog.amountErrorText(), QStringLiteral("Voer een bedrag in."));
    EXPECT_EQ(dialog.productErrorText(), QString());
    dialog.valueEdited();
    EXPECT_EQ(dialog.amountErrorText(), QString());

    // Article mode without an article: both with an empty value, only the article with a value.
    dialog.setArticleSpecific(true);
    // Both checks run on every attempt; the missing article does not hide the missing amount.
    dialog.addToSale();
    EXPECT_EQ(dialog.productErrorText(), QStringLiteral("Kies een artikel."));
    EXPECT_EQ(dialog.amountErrorText(), QStringLiteral("Voer een bedrag in."));
    type("10");
    // With a value of 10 the new attempt takes the amount message away and leaves the one about
    // the article.
    dialog.addToSale();
    EXPECT_EQ(dialog.productErrorText(), QStringLiteral("Kies een artikel."));
    EXPECT_EQ(dialog.amountErrorText(), QString());
    // After three refused attempts nothing has reached the action and the dialog is still open.
    EXPECT_TRUE(handed.empty());
    EXPECT_FALSE(dialog.isClosed());

    // Choosing an article clears its message; the list is sorted.
    EXPECT_EQ(dialog.products().first().toMap().value("name").toString(), QStringLiteral("Bier"));
    dialog.chooseProduct(QStringLiteral("p-onbekend"));
    // An id that is not in the list selects nothing; -1 stands for no selection.
    EXPECT_EQ(dialog.selectedProductIndex(), -1);
    dialog.chooseProduct(QStringLiteral("p-wijn"));
    EXPECT_EQ(dialog.productErrorText(), QString());
    // The index counts in the sorted list: Bier is 0 and Wijn is 1, although Wijn was handed in
    // first.
    EXPECT_EQ(dialog.selectedProductIndex(), 1);
}

TEST_F(PosGiftCardIssueDialog, SwitchingModeForgetsArticleValueAndMessages) {
    PosGiftCardIssueDialogModel& dialog = make();
    dialog.setArticleSpecific(true);
    // Pressed with nothing filled in, to raise the messages first; otherwise their absence after
    // the switch would prove nothing.
    dialog.addToSale();
    dialog.chooseProduct(QStringLiteral("p-bier"));
    type("12,50");
    dialog.setArticleSpecific(false);
    EXPECT_FALSE(dialog.articleSpecific());
    EXPECT_EQ(dialog.selectedProductId(), std::nullopt);
    EXPECT_EQ(dialog.valueController().text(), QString());
    EXPECT_EQ(dialog.amountErrorText(), QString());
    EXPECT_EQ(dialog.productErrorText(), QString());
}

TEST_F(PosGiftCardIssueDialog, CountStaysBetweenOneAndTen) {
    PosGiftCardIssueDialogModel& dialog = make();
    EXPECT_EQ(dialog.count(), 1);
    EXPECT_FALSE(dialog.canDecrement());
    // At the lower limit a further step down is ignored, even when it is called while the button
    // is disabled.
    dialog.decrement();
    EXPECT_EQ(dialog.count(), 1);
    // From 1, twelve steps would lead to 13; the count stops at 10.
    for (int i = 0; i < 12; ++i)
        dialog.increment();
    EXPECT_EQ(dialog.count(), 10);
    EXPECT_FALSE(dialog.canIncrement());
    EXPECT_EQ(dialog.addLabel(), QStringLiteral("Op de bon (10)"));
    // One step down to 9 makes adding possible again.
    dialog.decrement();
    EXPECT_TRUE(dialog.canIncrement());
}

TEST_F(PosGiftCardIssueDialog, HandsOverValueCountAndArticleThenCloses) {
    PosGiftCardIssueDialogModel& dialog = make();
    // Attached before the hand-over, because the dialog closes within the addToSale() call itself.
    QSignalSpy closed(&dialog, &PosGiftCardIssueDialogModel::closed);
    // An article-bound card: the article goes along.
    dialog.setArticleSpecific(true);
    dialog.chooseProduct(QStringLiteral("p-bier"));
    type("12,5");
    dialog.increment();
    dialog.addToSale();
    ASSERT_EQ(handed.size(), 1u);
    // The article id, two cards and 1250 cents for each of them arrive as three separate values.
    EXPECT_EQ(handed[0].linkedProductId, QStringLiteral("p-bier"));
    EXPECT_EQ(handed[0].quantity, 2);
    EXPECT_EQ(handed[0].valueCents, 1250);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(dialog.isClosed());
    EXPECT_FALSE(dialog.busy());
    // Once closed nothing more is handed over.
    dialog.addToSale();
    // A closed dialog ignores the button, so a late second press cannot put the cards on the bill
    // twice.
    EXPECT_EQ(handed.size(), 1u);

    // A free amount goes without article.
    PosGiftCardIssueDialogModel& free = make();
    // make() has replaced the first dialog, so `dialog` may not be used from here on. `handed`
    // belongs to the fixture and still holds the first record, which makes this one the second.
    type("25");
    free.addToSale();
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[1].linkedProductId, std::nullopt);
    EXPECT_EQ(handed[1].quantity, 1);
    EXPECT_EQ(handed[1].valueCents, 2500);
}

TEST_F(PosGiftCardIssueDialog, BusyWhileTheActionRunsAndOpenAgainAfterItFailed) {
    // The action waits until the test lets it go on.
    QPromise<void> release;
    release.start();
    // The action captures this future by reference, so it has to live until the action has resumed
    // and ended; the test makes that happen before it returns.
    const QFuture<void> released = release.future();
    bool fail = true;
    PosGiftCardIssueDialogModel& dialog =
        make([&released, &fail](std::optional<QString>, qint64, qint64) -> QCoro::Task<void> {
            // Suspends here until release.finish(), which keeps the dialog in its busy state for
            // as long as the test needs it.
            co_await released;
            if (fail)
                throw std::runtime_error("database weg");
        });
    type("5");
    dialog.addToSale();
    // addToSale() has returned although its action is still waiting; being busy is what bridges
    // that time.
    EXPECT_TRUE(dialog.busy());
    // Nothing else is taken while it runs.
    dialog.cancel();
    // While busy, cancelling, counting and switching mode are all ignored. Closing now would take
    // the dialog away from an action whose outcome is still unknown.
    dialog.increment();
    dialog.setArticleSpecific(true);
    EXPECT_FALSE(dialog.isClosed());
    EXPECT_EQ(dialog.count(), 1);
    EXPECT_FALSE(dialog.articleSpecific());

    release.finish();
    // Attaching after finish() is early enough: the waiting coroutine resumes from the event loop,
    // and that runs inside changes.wait().
    QSignalSpy changes(&dialog, &PosGiftCardIssueDialogModel::changed);
    ASSERT_TRUE(changes.wait(2000));
    // The exception does not leave the dialog stuck: it is idle, still open and has kept the typed
    // value, so the user can try again.
    EXPECT_FALSE(dialog.busy());
    EXPECT_FALSE(dialog.isClosed());
    EXPECT_EQ(dialog.valueController().text(), QStringLiteral("5"));

    // "Annuleren" closes without handing anything over.
    QSignalSpy closed(&dialog, &PosGiftCardIssueDialogModel::closed);
    // The same call that was ignored while the action ran is now taken, and it closes the dialog
    // once.
    dialog.cancel();
    EXPECT_EQ(closed.count(), 1);
}

// ---- On the sales page ----

const QByteArray kIssueLayerSource =
    "import QtQuick\nimport Venquil.Sales\nItem {\n"
    "    required property PosShellPageState thePage\n"
    "    PosParkedGiftCardLayer { page: thePage; anchors.fill: parent }\n}\n";

TEST(PosGiftCardIssueScreen, IssuesCardsOnTheBillThroughTheController) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    // Built after the register and before the screen, so that the screen, whose QML holds a
    // pointer to this page, is destroyed first.
    PosShellPageState page(*reg.session, false);
    QmlScreenHarness screen;
    ASSERT_TRUE(
        screen.loadInline(kIssueLayerSource, {{QStringLiteral("thePage"), QVariant::fromValue(&page)}}))
        << screen.errors().toStdString();

    page._openGiftCardIssueDialog();
    // Opening is asynchronous on the screen, so the title is awaited before anything is read or
    // clicked.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("gift-card-issue-title")); }));
    EXPECT_EQ(page.modalDepth(), 1);
    screen.settle();
    EXPECT_EQ(screen.property(QStringLiteral("gift-card-issue-title"), "text").toString(),
              QStringLiteral("Kadobon uitgeven"));
    // The dialog starts in free-amount mode, where the article list is not shown.
    EXPECT_FALSE(screen.isShown(QStringLiteral("gift-card-issue-product")));
    screen.saveScreenshot(QStringLiteral("gift-card-issue-dialog"));

    // Without a value: the message under the field.
    ASSERT_TRUE(screen.click(QStringLiteral("gift-card-issue-add")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("gift-card-issue-value-error")); }));
    EXPECT_EQ(screen.property(QStringLiteral("gift-card-issue-value-error"), "text").toString(),
              QStringLiteral("Voer een bedrag in."));

    // Article mode shows the list and its message.
    ASSERT_TRUE(screen.click(QStringLiteral("gift-card-issue-mode-article")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("gift-card-issue-product")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("gift-card-issue-add")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("gift-card-issue-product-error")); }));
    EXPECT_EQ(screen.property(QStringLiteral("gift-card-issue-product-error"), "text").toString(),
              QStringLiteral("Kies een artikel."));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("gift-card-issue-dialog-article-errors"));
    ASSERT_TRUE(screen.click(QStringLiteral("gift-card-issue-mode-free")));
    // Waits for the list to go, so the value is entered after the switch; switching mode empties
    // the value.
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("gift-card-issue-product")); }));

    // € 25,00 typed on the keypad, three cards.
    ASSERT_TRUE(screen.click(QStringLiteral("gift-card-issue-value")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("price-input-dialog")); }));
    // The keypad counts in cents without a comma key: 2, 5, 0, 0 makes 2500, shown as € 25,00.
    for (const char* key : {"2", "5", "0", "0"})
        ASSERT_TRUE(screen.click(QStringLiteral("price-input-%1").arg(QString::fromLatin1(key))));
    ASSERT_TRUE(screen.click(QStringLiteral("price-input-confirm")));
    // The keypad has to be gone before the dialog below it is read and clicked again.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.findObject(QStringLiteral("price-input-dialog")) == nullptr; }));
    // The first "value" belongs to the field's own name, the second is the suffix for the text it
    // shows.
    EXPECT_EQ(screen.property(QStringLiteral("gift-card-issue-value-value"), "text").toString(),
              QStringLiteral("€ 25,00"));
    // The message from the first attempt has disappeared through entering an amount, without
    // another press on the add button.
    EXPECT_FALSE(screen.isShown(QStringLiteral("gift-card-issue-value-error")));
    // The count starts at 1, so two presses make 3.
    ASSERT_TRUE(screen.click(QStringLiteral("gift-card-issue-count-plus")));
    ASSERT_TRUE(screen.click(QStringLiteral("gift-card-issue-count-plus")));
    EXPECT_EQ(screen.property(QStringLiteral("gift-card-issue-count"), "text").toString(),
              QStringLiteral("3"));
    EXPECT_EQ(screen.property(QStringLiteral("gift-card-issue-add"), "text").toString(),
              QStringLiteral("Op de bon (3)"));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("gift-card-issue-dialog-filled"));

    ASSERT_TRUE(screen.click(QStringLiteral("gift-card-issue-add")));
    ASSERT_TRUE(screen.waitFor(
        [&] { return screen.findObject(QStringLiteral("gift-card-issue-dialog")) == nullptr; }));
    // The dialog being gone says nothing yet about the bill, so the controller's idle state and
    // the new line are awaited separately.
    ASSERT_TRUE(reg.waitUntil([&] {
        return !reg.controller().state().isBusy() && reg.controller().state().receiptLines().size() == 1;
    }));
    const PosReceiptLineView line = reg.controller().state().receiptLines().first();
    // Three equal cards make one line with quantity 3, and the name carries the value of a single
    // card.
    EXPECT_EQ(line.name, QStringLiteral("Kadobon € 25,00"));
    EXPECT_DOUBLE_EQ(line.quantity, 3);
    EXPECT_TRUE(screen.waitFor([&] { return page.giftCardIssueDialog() == nullptr; }));
    // An ASSERT, because the next part opens the dialog again and needs a page without open
    // dialogs.
    ASSERT_TRUE(screen.waitFor([&] { return page.modalDepth() == 0; }));

    // "Annuleren" closes without a line.
    page._openGiftCardIssueDialog();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("gift-card-issue-cancel")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("gift-card-issue-cancel")));
    ASSERT_TRUE(
        screen.waitFor([&] { return page.giftCardIssueDialog() == nullptr && page.modalDepth() == 0; }));
    // Still the one line from before: the cancelled dialog added nothing.
    EXPECT_EQ(reg.controller().state().receiptLines().size(), 1);
}

// Needs no screen, so it also runs without a GUI. It covers the page being destroyed while the
// issue step is still waiting for its dialog.
TEST(PosGiftCardIssueScreen, TheStepEndsWhenThePageGoesWithTheDialogOpen) {
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    // Held by pointer so that the page can be destroyed in the middle of the test, while the
    // register lives on.
    auto page = std::make_unique<PosShellPageState>(*reg.session, false);
    page->_openGiftCardIssueDialog();
    ASSERT_TRUE(reg.waitUntil([&] { return page->giftCardIssueDialog() != nullptr; }));
    // A QPointer becomes null when its object is destroyed, so it can be asked afterwards whether
    // the dialog still exists.
    QPointer<QObject> dialog(page->giftCardIssueDialog());
    EXPECT_EQ(page->modalDepth(), 1);
    page.reset();
    // Checked without running the event loop: the dialog must be gone when the page's destructor
    // has returned, not at some later turn.
    EXPECT_TRUE(dialog.isNull());
    // The register outlives the page, so its state can still be read; the broken-off step has left
    // no line on the bill.
    EXPECT_TRUE(reg.controller().state().receiptLines().isEmpty());
}

} // namespace pos_gift_card_issue_dialog_test
