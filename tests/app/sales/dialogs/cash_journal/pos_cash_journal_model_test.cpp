// The open cash journal's model over recorded actions: the tabs with and without a main register, the
// sizes for the window, the busy flag around one action, the detail of a sale and of an order, and the
// e-mail prompt (cancel, empty, malformed and sent as typed).

#include "app/sales/dialogs/cash_journal/pos_cash_journal_model.h"

#include "support/qstring_print.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pos_cash_journal_model_test {

using namespace venquil;

struct Recorded {
    QStringList calls;
    // While set, a reprint waits for it.
    std::shared_ptr<QPromise<void>> gate;
    std::optional<PosCashJournalSaleDetailView> detail;
};

QCoro::Task<void> recordedReprint(std::shared_ptr<Recorded> recorded, QString call) {
    const QString entry = call;
    recorded->calls.append(entry);
    if (recorded->gate) {
        QFuture<void> waiting = recorded->gate->future();
        co_await waiting;
    }
}

QCoro::Task<std::optional<PosCashJournalSaleDetailView>> recordedDetail(std::shared_ptr<Recorded> recorded,
                                                                        QString call) {
    const QString entry = call;
    recorded->calls.append(entry);
    co_return recorded->detail;
}

PosCashJournalActions recordingActions(const std::shared_ptr<Recorded>& recorded) {
    PosCashJournalActions actions;
    actions.reprint = [recorded](QString id) { return recordedReprint(recorded, "reprint " + id); };
    actions.reprintNetwork = [recorded](QString id) { return recordedReprint(recorded, "network " + id); };
    actions.loadSaleDetail = [recorded](QString id) { return recordedDetail(recorded, "sale " + id); };
    actions.loadOrderDetail = [recorded](QString id) { return recordedDetail(recorded, "order " + id); };
    actions.sendEmail = [recorded](QString id, QString address) {
        return recordedReprint(recorded, "email " + id + " [" + address + "]");
    };
    return actions;
}

PosCashJournalLists someLists(bool withNetwork) {
    PosCashJournalLists lists;
    PosCashJournalSaleView sale;
    sale.saleId = "sale-1";
    sale.createdAt = QDateTime(QDate(2026, 3, 7), QTime(9, 5));
    sale.receiptNumberText = QStringLiteral("1-4");
    lists.sales = {sale};
    PosCashJournalOrderView parked;
    parked.orderId = "order-p";
    parked.status = "parked";
    parked.createdAt = QDateTime(QDate(2026, 3, 7), QTime(10, 0));
    PosCashJournalOrderView cancelled = parked;
    cancelled.orderId = "order-c";
    cancelled.status = "cancelled";
    lists.parked = {parked};
    lists.cancelled = {cancelled};
    if (withNetwork)
        lists.network = QList<PosNetworkSaleView>{};
    return lists;
}

class CashJournalModel : public ::testing::Test {
protected:
    std::shared_ptr<Recorded> recorded = std::make_shared<Recorded>();
    PosCashJournalModel journal{someLists(true), recordingActions(recorded)};
};

TEST(CashJournalModelTabs, ThreeTabsWithoutAMainRegisterFourWithOne) {
    PosCashJournalModel alone(someLists(false), {});
    EXPECT_EQ(alone.tabLabels(), (QStringList{"Omzet", "Geparkeerd", "Geannuleerd"}));
    EXPECT_EQ(alone.emptyTexts().size(), 3);
    alone.setCurrentTab(3);
    EXPECT_EQ(alone.currentTab(), 0);

    PosCashJournalModel satellite(someLists(true), {});
    EXPECT_EQ(satellite.tabLabels().value(3), "Alle kassa's");
    EXPECT_TRUE(satellite.networkRows().isEmpty());
    EXPECT_EQ(satellite.emptyTexts().value(3), "Nog geen bonnen van het netwerk bij de hoofdkassa.");
    satellite.setCurrentTab(3);
    EXPECT_EQ(satellite.currentTab(), 3);

    // The window decides the layout and the sizes.
    QSignalSpy layout(&satellite, &PosCashJournalModel::layoutChanged);
    satellite.setWindowWidth(600);
    satellite.setWindowHeight(500);
    EXPECT_EQ(layout.count(), 2);
    EXPECT_TRUE(satellite.compact());
    EXPECT_EQ(satellite.tabLabels().value(3), "Alle kassa's"); // the same name as on a wide window
    EXPECT_EQ(satellite.tabLabelSize(), 12.5);
    EXPECT_EQ(satellite.contentWidth(), 536);
    EXPECT_EQ(satellite.contentHeight(), 288);
    EXPECT_EQ(satellite.detailWidth(), 520);
    EXPECT_EQ(satellite.detailHeight(), 288);
    EXPECT_EQ(satellite.insetHorizontal(), 8);
    satellite.setWindowWidth(1024);
    satellite.setWindowHeight(768);
    EXPECT_EQ(satellite.contentWidth(), 560);
    EXPECT_EQ(satellite.contentHeight(), 460);
    EXPECT_EQ(satellite.insetVertical(), 24);
}

TEST_F(CashJournalModel, OneActionAtATimeWhileBusy) {
    recorded->gate = std::make_shared<QPromise<void>>();
    recorded->gate->start();
    journal.printSale("sale-1");
    EXPECT_TRUE(journal.busy());
    // The other buttons do nothing while the reprint runs.
    journal.printNetworkSale("n-1");
    journal.openSale("sale-1");
    journal.emailSale("sale-1");
    EXPECT_EQ(recorded->calls, QStringList{"reprint sale-1"});
    EXPECT_FALSE(journal.emailOpen());
    EXPECT_FALSE(journal.detailOpen());

    recorded->gate->finish();
    recorded->gate.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !journal.busy(); }));
    QCoro::waitFor(journal.printNetworkSaleFlow("n-1"));
    EXPECT_EQ(recorded->calls, (QStringList{"reprint sale-1", "network n-1"}));
}

TEST_F(CashJournalModel, TheDetailOfASaleAndOfAnOrder) {
    PosCashJournalSaleDetailView detail;
    detail.id = "sale-1";
    detail.totalCents = 1250;
    recorded->detail = detail;
    QSignalSpy detailChanges(&journal, &PosCashJournalModel::detailChanged);

    // An unknown row opens nothing.
    QCoro::waitFor(journal.openSaleFlow("sale-x"));
    EXPECT_FALSE(journal.detailOpen());

    QCoro::waitFor(journal.openSaleFlow("sale-1"));
    EXPECT_TRUE(journal.detailOpen());
    EXPECT_TRUE(journal.detailIsSale());
    EXPECT_EQ(journal.detailTitle(), "Bon 07-03-2026 09:05 · Bonnr. 1-4");
    EXPECT_TRUE(journal.detail().value("found").toBool());
    EXPECT_EQ(detailChanges.count(), 1);
    // The detail's print and e-mail work on the sale.
    QCoro::waitFor(journal.printSaleFlow(journal.detailId()));
    journal.emailDetail();
    EXPECT_TRUE(journal.emailOpen());
    journal.closeDetail();
    EXPECT_FALSE(journal.detailOpen());
    EXPECT_FALSE(journal.emailOpen());

    // An order that is gone: "not found", without print or e-mail.
    recorded->detail.reset();
    QCoro::waitFor(journal.openOrderFlow("order-c"));
    EXPECT_TRUE(journal.detailOpen());
    EXPECT_FALSE(journal.detailIsSale());
    EXPECT_EQ(journal.detailTitle(), "Bon 07-03-2026 10:00");
    EXPECT_FALSE(journal.detail().value("found").toBool());
    journal.printDetail();
    EXPECT_EQ(recorded->calls, (QStringList{"sale sale-1", "reprint sale-1", "order order-c"}));
}

TEST_F(CashJournalModel, TheEmailPrompt) {
    // "Annuleren" sends nothing.
    journal.emailSale("sale-1");
    ASSERT_TRUE(journal.emailOpen());
    journal.setEmailAddress("klant@voorbeeld.nl");
    journal.cancelEmail();
    EXPECT_FALSE(journal.emailOpen());

    // A malformed address stays in the prompt with the reason; nothing is sent.
    journal.emailSale("sale-1");
    EXPECT_EQ(journal.emailAddress(), "");
    journal.setEmailAddress("klant@voorbeeld");
    QCoro::waitFor(journal.sendEmailFlow());
    EXPECT_TRUE(journal.emailOpen());
    EXPECT_FALSE(journal.emailError().isEmpty());
    EXPECT_EQ(journal.emailAddress(), "klant@voorbeeld");

    // A good address is handed over as typed, spaces included.
    journal.setEmailAddress(" klant@voorbeeld.nl ");
    QCoro::waitFor(journal.sendEmailFlow());
    EXPECT_FALSE(journal.emailOpen());
    EXPECT_EQ(journal.emailError(), "");

    // An empty field still goes to the controller, which refuses it with its own message.
    journal.emailSale("sale-1");
    QCoro::waitFor(journal.sendEmailFlow());
    EXPECT_EQ(recorded->calls, (QStringList{"email sale-1 [ klant@voorbeeld.nl ]", "email sale-1 []"}));
}

TEST_F(CashJournalModel, ClosingEndsTheDetailAndThePrompt) {
    QCoro::waitFor(journal.openSaleFlow("sale-1"));
    journal.emailSale("sale-1");
    QSignalSpy closed(&journal, &PosCashJournalModel::closed);
    journal.close();
    journal.close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(journal.detailOpen());
    EXPECT_FALSE(journal.emailOpen());
    // Nothing starts once closed.
    journal.printSale("sale-1");
    EXPECT_EQ(recorded->calls, QStringList{"sale sale-1"});
}

} // namespace pos_cash_journal_model_test
