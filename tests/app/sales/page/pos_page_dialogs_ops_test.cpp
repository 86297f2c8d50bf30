/*
 * Runs the operations of the sales page that open dialogs, on a register with its own database and
 * controller. Hooks take the place of the side dialogs: they note that they ran and keep the
 * request they were given, and the tests then call the callbacks in that request as a dialog would
 * and look at the controller's state or the database. Other tests cover the sign-in guard, the
 * moment at which the actions panel closes and the confirmation for cancelling a sale in QML. A
 * new register and page are made for each test, with nobody signed in.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/page/pos_page_dialogs.h"
#include "app/sales/page/pos_side_dialog_hooks.h"
#include "core/repositories/money/customer_repository.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QCoroSignal>

namespace pos_page_dialogs_ops_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// What the guard says when an operation needs an operator and nobody is signed in. The tests tell
// a refusal from other results by this text.
const QString kOperatorNotice = QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken.");

// A dialog step that records that it ran and whether the actions panel was open at that moment, and
// completes at once.
struct StepLog {
    // Both lists grow together, so the same index in each belongs to the same step.
    QStringList ran;
    QList<bool> panelOpenDuring;
};

class PosPageDialogsOps : public ::testing::Test {
protected:
    void SetUp() override {
        reg.initialize();
        page = std::make_unique<PosShellPageState>(*reg.session, false);
        PosSideDialogHooks hooks;
        // Reads the panel at the moment the step runs. That is what separates an operation that
        // closes the panel first from one that closes it afterwards.
        const auto record = [this](const char* name) {
            log.ran.append(QString::fromLatin1(name));
            log.panelOpenDuring.append(page->actionsPanelOpen());
        };
        // The hooks finish without suspending, so the operation that opened one can run on to its
        // end without any input.
        hooks.customerPicker = [this, record](PosCustomerPickerRequest request) -> QCoro::Task<void> {
            record("customerPicker");
            // Kept in the fixture because the request, with its callbacks, is used after the hook
            // has returned.
            picker = std::move(request);
            co_return;
        };
        hooks.customerEditor = [this, record](PosCustomerEditorRequest request) -> QCoro::Task<void> {
            record("customerEditor");
            editor = std::move(request);
            co_return;
        };
        hooks.giftCardIssue = [this, record](PosGiftCardIssueRequest request) -> QCoro::Task<void> {
            record("giftCardIssue");
            giftCard = std::move(request);
            co_return;
        };
        hooks.linkedRetour = [this, record](PosLinkedRetourRequest request) -> QCoro::Task<void> {
            record("linkedRetour");
            retour = std::move(request);
            co_return;
        };
        // Just the fact that it ran matters here, so the request is dropped.
        hooks.cashJournal = [record](PosCashJournalRequest) -> QCoro::Task<void> {
            record("cashJournal");
            co_return;
        };
        hooks.onlineOrders = [this, record](PosOnlineOrdersRequest request) -> QCoro::Task<void> {
            record("onlineOrders");
            online = std::move(request);
            co_return;
        };
        page->setSideDialogHooks(hooks);
    }

    const PosShellState& state() { return reg.controller().state(); }
    // Empty when the page has not shown a notice yet.
    QString noticeText() const { return page->lastNotice() ? page->lastNotice()->text : QString(); }
    // Operations go on in the background after the call returns, so the tests wait for the
    // controller to be idle before they read its state. The result is false if that takes too
    // long.
    bool settled() {
        return reg.waitUntil([&] { return !state().isBusy(); });
    }
    // Writes straight to the database, without the controller, so the customer is there before any
    // dialog asks for the list.
    void addCustomer(const QString& id, const QString& firstName) {
        CustomerEntry customer;
        customer.id = id;
        customer.tenantId = venquil::testing::kSalesTenant;
        customer.name = firstName;
        customer.firstName = firstName;
        customer.locationId = venquil::testing::kSalesLocation;
        customer.isActive = true;
        customer.createdAt = customer.updatedAt = QDateTime::currentDateTimeUtc();
        reg.db.run([customer](AppDatabase& d) { CustomerRepository(d).create(customer); });
    }
    // Gives the sale one line from the register's own products and waits until the controller has
    // taken it in.
    void ringUpFirstProduct() {
        QCoro::waitFor(reg.controller().addProduct(state().products().first()));
        ASSERT_TRUE(settled());
        ASSERT_FALSE(state().receiptLines().isEmpty());
    }

    // Declared before the page, which holds a reference to its session: members are destroyed in
    // reverse order, so the page goes first.
    SalesRegister reg;
    std::unique_ptr<PosShellPageState> page;
    StepLog log;
    PosCustomerPickerRequest picker;
    PosCustomerEditorRequest editor;
    PosGiftCardIssueRequest giftCard;
    PosLinkedRetourRequest retour;
    PosOnlineOrdersRequest online;
};

// Runs the same table signed out and then signed in. Signed out, a guarded operation shows the
// notice, leaves the panel open and starts nothing. Signed in, the row's own rules for the step
// and the panel apply. Online orders may be opened without an operator, so that row is checked in
// full both times.
TEST_F(PosPageDialogsOps, TheGuardAndThePanelRulesOfEachOperation) {
    // closedBefore means that the panel is shut when the step runs, closedAfter that it is still
    // open then and shut at the end, and untouched that it stays open throughout.
    enum class Panel { closedBefore, closedAfter, untouched };
    const struct {
        const char* name;
        std::function<void(PosShellPageState&)> run;
        bool guarded;
        const char* step; // the dialog step it opens; nullptr for none
        Panel panel;
    } cases[] = {
        {"customer", [](PosShellPageState& p) { p._openCustomerPicker(); }, true, "customerPicker",
         Panel::closedBefore},
        {"online", [](PosShellPageState& p) { p._openOnlineOrders(); }, false, "onlineOrders",
         Panel::closedBefore},
        {"retour", [](PosShellPageState& p) { p._openLinkedRetourModal(); }, true, "linkedRetour",
         Panel::closedBefore},
        {"giftCard", [](PosShellPageState& p) { p._openGiftCardIssueDialog(); }, true, "giftCardIssue",
         Panel::closedBefore},
        {"journal", [](PosShellPageState& p) { p._openJournalThenClosePanel(); }, true, "cashJournal",
         Panel::closedAfter},
        {"armRetour", [](PosShellPageState& p) { p._armRetourAndClosePanel(); }, true, nullptr,
         Panel::closedAfter},
        {"cancelSale", [](PosShellPageState& p) { p._confirmAndVoidSaleOrder(); }, true, nullptr,
         Panel::untouched},
        {"park", [](PosShellPageState& p) { p._guardedParkOrder(); }, true, nullptr, Panel::untouched},
        {"printManagement", [](PosShellPageState& p) { p._openPrintManagement(); }, true, nullptr,
         Panel::untouched},
    };
    // Signed out has to come first, because the sign-in stays in force for the rest of the test.
    for (const bool signedIn : {false, true}) {
        if (signedIn)
            reg.signIn();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (signedIn ? " signed in" : " signed out"));
            log = {};
            // Replaces the notice of the previous row, so that an old guard text cannot pass for a
            // new one.
            page->_toonMelding(PosPageNotice{QStringLiteral("-")});
            // Opened again for each row, since the row before may have closed it.
            page->setActionsPanelOpen(true);
            c.run(*page);
            if (!signedIn && c.guarded) {
                EXPECT_EQ(noticeText(), kOperatorNotice);
                EXPECT_TRUE(page->actionsPanelOpen());
                EXPECT_TRUE(log.ran.isEmpty());
                EXPECT_FALSE(page->pageDialogs().questionOpen());
                continue;
            }
            EXPECT_NE(noticeText(), kOperatorNotice);
            ASSERT_TRUE(settled());
            if (c.step) {
                ASSERT_EQ(log.ran, QStringList{QString::fromLatin1(c.step)});
                // For the customer picker the panel must read closed during the step; for the
                // journal it must read open here and closed in the check below.
                EXPECT_EQ(log.panelOpenDuring.first(), c.panel != Panel::closedBefore);
            }
            EXPECT_EQ(page->actionsPanelOpen(), c.panel == Panel::untouched);
            // Clears a question that a row may have left open, so that it does not carry over into
            // the next one.
            page->pageDialogs().closeAll();
        }
    }
}

// With empty hooks there is nothing to open. The page then has to say so and must not count a
// dialog as open, so the depth is back at 0 after each operation.
TEST_F(PosPageDialogsOps, AMissingDialogStepSaysTheWindowDidNotOpen) {
    reg.signIn();
    page->setSideDialogHooks(PosSideDialogHooks{});
    const std::function<void(PosShellPageState&)> openers[] = {
        [](PosShellPageState& p) { p._openCustomerPicker(); },
        [](PosShellPageState& p) { p._openOnlineOrders(); },
        [](PosShellPageState& p) { p._openLinkedRetourModal(); },
        [](PosShellPageState& p) { p._openGiftCardIssueDialog(); },
        [](PosShellPageState& p) { p._openJournalThenClosePanel(); },
    };
    for (const auto& open : openers) {
        page->_toonMelding(PosPageNotice{QStringLiteral("-")});
        open(*page);
        ASSERT_TRUE(settled());
        EXPECT_EQ(noticeText(), QStringLiteral("Dit venster kon niet worden geopend."));
        EXPECT_EQ(page->modalDepth(), 0);
    }
    EXPECT_TRUE(log.ran.isEmpty());
}

TEST_F(PosPageDialogsOps, ParkedOrdersOpenWithAFreshListAndCloseOnTheSecondCall) {
    reg.signIn();
    page->setActionsPanelOpen(true);
    // The same call opens and closes the list. Opening also shuts the actions panel, and both
    // changes are waited for because they need not be done when the call returns.
    page->_guardedOpenParkedOrders();
    ASSERT_TRUE(reg.waitUntil([&] { return page->parkedOrdersPanelOpen(); }));
    EXPECT_FALSE(page->actionsPanelOpen());
    page->_guardedOpenParkedOrders();
    ASSERT_TRUE(reg.waitUntil([&] { return !page->parkedOrdersPanelOpen(); }));
}

// Follows one customer through the dialog's callbacks: load the list, link to the receipt, unlink,
// edit and save. The picker request stays usable throughout, as it would while the dialog is open.
TEST_F(PosPageDialogsOps, TheCustomerPickersCallbacksReachTheController) {
    addCustomer(QStringLiteral("cust-anna"), QStringLiteral("Anna"));
    reg.signIn();
    page->_openCustomerPicker();
    ASSERT_TRUE(settled());
    // An unset callback would throw when called, so it is checked before its first use.
    ASSERT_TRUE(picker.loadCustomers);
    // A new receipt has no customer linked to it.
    EXPECT_EQ(picker.activeCustomerId, std::nullopt);

    const std::vector<CustomerEntry> customers = QCoro::waitFor(picker.loadCustomers());
    ASSERT_EQ(customers.size(), 1u);
    QCoro::waitFor(picker.assignCustomer(QStringLiteral("cust-anna")));
    ASSERT_TRUE(settled());
    EXPECT_EQ(state().activeOrderCustomerId(), std::optional<QString>("cust-anna"));
    QCoro::waitFor(picker.clearCustomer());
    ASSERT_TRUE(settled());
    EXPECT_EQ(state().activeOrderCustomerId(), std::nullopt);

    // Editing: the editor's save updates the customer file; a stale copy is refused with its message.
    QCoro::waitFor(picker.editCustomer(customers.front()));
    ASSERT_EQ(log.ran.last(), "customerEditor");
    ASSERT_TRUE(editor.save);
    // Just the last name and city are filled in. The first name is still "Anna" after saving, so a
    // field left out of the edit keeps its stored value.
    PosCustomerEdit edit;
    edit.lastName = QStringLiteral("de Vries");
    edit.city = QStringLiteral("Utrecht");
    const PosCustomerSaveResult saved = QCoro::waitFor(editor.save(edit));
    EXPECT_EQ(saved, (PosCustomerSaveResult{true, std::nullopt}));
    // Read from the database and not from the controller, to show that the save was really
    // written.
    const std::optional<CustomerEntry> stored = reg.db.run(
        [](AppDatabase& d) { return CustomerRepository(d).findById(QStringLiteral("cust-anna")); });
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->lastName, std::optional<QString>("de Vries"));
    EXPECT_EQ(stored->firstName, std::optional<QString>("Anna"));
    EXPECT_EQ(stored->city, std::optional<QString>("Utrecht"));

    // The editor still works from the customer as it was loaded before the first save, so the same
    // edit is now based on an older copy and must not be written.
    const PosCustomerSaveResult stale = QCoro::waitFor(editor.save(edit));
    EXPECT_FALSE(stale.saved);
    ASSERT_TRUE(stale.message);
    EXPECT_FALSE(stale.message->isEmpty());
}

TEST_F(PosPageDialogsOps, GiftCardSaleAndReturnOnReceiptGoThroughTheController) {
    reg.signIn();
    page->_openGiftCardIssueDialog();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(giftCard.issue);
    EXPECT_EQ(giftCard.products, state().products());
    // The amount is in cents: 2500 becomes "Kadobon € 25,00" on the receipt.
    QCoro::waitFor(giftCard.issue(std::nullopt, 1, 2500));
    ASSERT_TRUE(settled());
    ASSERT_EQ(state().receiptLines().size(), 1);
    EXPECT_EQ(state().receiptLines().first().name, "Kadobon € 25,00");

    page->_openLinkedRetourModal();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(retour.lookup && retour.choose && retour.execute);
    // A receipt number that this register does not know gives no sale, but it does give a message
    // that the dialog can show.
    const LinkedRetourLookupResult none = QCoro::waitFor(retour.lookup(QStringLiteral("987654")));
    EXPECT_FALSE(none.sale);
    ASSERT_TRUE(none.message);
    EXPECT_FALSE(none.message->isEmpty());
}

// The list itself opens without an operator, but loading an order onto the receipt does not work
// without one.
TEST_F(PosPageDialogsOps, OnlineOrdersNeedAnOperatorForTheirActions) {
    page->_openOnlineOrders();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(online.settleAtRegister);
    EXPECT_EQ(online.tenantId, reg.deps->tenantId);
    EXPECT_EQ(online.deviceId, reg.deps->deviceId);
    // Nobody was signed in when the request was made, so it does not allow refunds.
    EXPECT_FALSE(online.refundAllowed);
    OnlineOrderDetail detail;
    detail.summary.id = QStringLiteral("online-1");
    detail.summary.customerName = QStringLiteral("Piet");
    // The order uses a product that the register really has, with its own price, so that the line
    // can be put on the receipt.
    const PosProductView product = state().products().first();
    OnlineOrderLine line;
    line.productId = product.id;
    line.name = product.name;
    line.quantity = 2;
    line.unitPriceCents = product.priceCents;
    line.lineTotalCents = 2 * product.priceCents;
    detail.lines.push_back(line);

    // Nobody signed in: the guard's notice and nothing loaded.
    EXPECT_FALSE(QCoro::waitFor(online.settleAtRegister(detail)));
    EXPECT_EQ(noticeText(), kOperatorNotice);
    EXPECT_TRUE(state().receiptLines().isEmpty());
    // Without an operator this callback gives back nothing either.
    EXPECT_EQ(QCoro::waitFor(online.cancelled(detail)), std::nullopt);

    reg.signIn();
    // The same request as before the sign-in. It works now because the operator is looked up when
    // the callback runs, not when the dialog was opened.
    EXPECT_TRUE(QCoro::waitFor(online.settleAtRegister(detail)));
    ASSERT_TRUE(settled());
    ASSERT_EQ(state().receiptLines().size(), 1);
    EXPECT_EQ(state().receiptLines().first().quantity, 2.0);
}

// Puts the dialogs layer alone on the screen; the test hands in the page as the required property.
const QByteArray kLayerSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                                "    required property PosShellPageState thePage\n"
                                "    PosDialogsLayer { page: thePage; anchors.fill: parent }\n}\n";

// Goes through the question twice on the same sale, first back and then confirm, so the second
// round also shows that the first left the sale usable.
TEST_F(PosPageDialogsOps, TheCancelSaleConfirmationKeepsOrVoidsTheSale) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // The operation is guarded, so without an operator the question would not appear.
    reg.signIn();
    ringUpFirstProduct();
    QmlScreenHarness screen(QSize(1280, 800));
    // The QML gets a plain pointer and the fixture keeps ownership. The screen is a local of this
    // test, so it is gone before the page is destroyed.
    ASSERT_TRUE(
        screen.loadInline(kLayerSource, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
        << screen.errors().toStdString();

    page->_confirmAndVoidSaleOrder();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("cancel-sale-confirm-button"); }));
    EXPECT_EQ(screen.property("pos-page-question-title", "text").toString(), "Verkoop annuleren?");
    EXPECT_EQ(screen.property("pos-page-question-text", "text").toString(),
              "Alle regels op deze bon worden verwijderd.");
    EXPECT_EQ(screen.property("cancel-sale-back-button", "text").toString(), "Terug");
    EXPECT_EQ(screen.property("cancel-sale-confirm-button", "text").toString(), "Annuleer verkoop");
    screen.settle();
    screen.saveScreenshot(QStringLiteral("cancel_sale_confirm"));
    ASSERT_TRUE(screen.click("cancel-sale-back-button"));
    ASSERT_TRUE(screen.waitFor([&] { return !page->pageDialogs().questionOpen(); }));
    ASSERT_TRUE(settled());
    // Going back keeps the line and leaves no dialog counted as open.
    EXPECT_EQ(state().receiptLines().size(), 1);
    EXPECT_EQ(page->modalDepth(), 0);

    page->_confirmAndVoidSaleOrder();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("cancel-sale-confirm-button"); }));
    ASSERT_TRUE(screen.click("cancel-sale-confirm-button"));
    // Waits for both: the lines can be gone while the controller is still busy, and the message
    // below is read once it has finished.
    ASSERT_TRUE(reg.waitUntil([&] { return state().receiptLines().isEmpty() && !state().isBusy(); }));
    EXPECT_EQ(state().feedbackMessage(), std::optional<QString>("Bon geannuleerd."));
    // Checked at the end, so that it covers QML errors from both rounds.
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

} // namespace pos_page_dialogs_ops_test
