// Parking and session hand-over through the controller: park and resume, the main register's reports, the
// sign-out preparation and the session transfer.

#include "app/pos_shell/pos_shell_controller.h"

#include "core/domain/sales/customer_entry.h"
#include "core/domain/sales/order_entries.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "pos_shell_controller_fixture.h"
#include "support/qstring_print.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_shell_controller_parking_test {

using Kind = PosLogoutPreparationResult::Kind;

// Helpers for following one order through parking. Tests compare the stored status from the
// database with what the shell state shows, because the two may differ on purpose, as after a
// session transfer.
class PosParkingTest : public venquil::pos_shell_controller_fixture::ExampleShopController {
protected:
    // Read from the shell state, so this is the list the operator sees and not a query on the
    // orders table.
    QStringList parkedIds() const {
        QStringList ids;
        for (const auto& parked : state().parkedOrders())
            ids.append(parked.orderId);
        return ids;
    }

    // Puts an existing order into a starting status directly, past the controller's own rules. The
    // id must exist, as the lookup is dereferenced unchecked.
    void setStatus(const QString& orderId, const QString& status) {
        db.run([orderId, status](AppDatabase& d) {
            OrderFoundationRepository orders(d);
            OrderFoundationEntry o = *orders.findById(orderId);
            o.status = status;
            orders.update(o);
        });
    }

    // An open direct sale without lines, opened by linking a customer.
    QString openEmptySale() {
        // One test opens two empty sales, so the customer is created only when not there yet.
        db.run([](AppDatabase& d) {
            CustomerEntry customer;
            customer.id = QStringLiteral("cust-p");
            customer.tenantId = venquil::testing::kSalesTenant;
            customer.name = QStringLiteral("Peters");
            customer.isActive = true;
            customer.createdAt = customer.updatedAt = venquil::testing::salesCommandTime();
            if (!CustomerRepository(d).findById(customer.id))
                CustomerRepository(d).create(customer);
        });
        QCoro::waitFor(controller->assignCustomerToActiveOrder(QStringLiteral("cust-p")));
        EXPECT_TRUE(state().lines().isEmpty());
        return activeOrder();
    }
};

TEST_F(PosParkingTest, AParkedSaleLeavesTheBillAndComesBackWithItsFirstLineSelected) {
    PosShellController& c = started();
    tap("prod-tosti");
    tap("prod-cola");
    // The id is kept before parking, since afterwards the state has no active order to ask for it.
    const QString orderId = activeOrder();
    QCoro::waitFor(c.parkCurrentOrder());
    EXPECT_EQ(error(), QString());
    EXPECT_EQ(feedback(), QStringLiteral("Bon geparkeerd."));
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
    EXPECT_TRUE(state().lines().isEmpty());
    EXPECT_EQ(order(orderId)->status, QStringLiteral("parked"));
    EXPECT_EQ(parkedIds(), QStringList{orderId});

    // The main register in emergency mode: nothing changes.
    hubBlocks = true;
    // Refused before anything is touched: the order stays parked and can be resumed once the main
    // register is reachable again.
    QCoro::waitFor(c.resumeParkedOrder(orderId));
    EXPECT_EQ(feedback(),
              QStringLiteral("Noodmodus: geparkeerde bonnen zijn niet beschikbaar via de hoofdkassa."));
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
    EXPECT_EQ(order(orderId)->status, QStringLiteral("parked"));

    hubBlocks = false;
    QCoro::waitFor(c.resumeParkedOrder(orderId));
    EXPECT_EQ(error(), QString());
    EXPECT_EQ(feedback(), QStringLiteral("Geparkeerde bon hervat."));
    EXPECT_EQ(activeOrder(), orderId);
    ASSERT_EQ(state().lines().size(), 2);
    // Resuming selects a line by itself; nothing was tapped since the order came back.
    EXPECT_EQ(state().selectedLineId(), std::optional<QString>(state().lines().first().id));
    EXPECT_EQ(state().activeOrderType(), std::optional<QString>("direct_sale"));
    EXPECT_GT(state().totalCents(), 0);
    EXPECT_TRUE(parkedIds().isEmpty());
    EXPECT_EQ(order(orderId)->status, QStringLiteral("open"));
}

TEST_F(PosParkingTest, TheMainRegistersReportsMoveOnlyParkedOrOpenOrders) {
    PosShellController& c = started();
    tap("prod-cola");
    const QString orderId = activeOrder();
    struct Case {
        const char* before;
        bool finalized;
        const char* after;
    };
    // A finalized report moves an open or parked order to "transferred"; one that is not finalized
    // brings it back to "open". A cancelled order is left alone even when reported as finalized.
    const Case cases[] = {{"open", true, "transferred"},
                          {"open", false, "open"},
                          {"parked", false, "open"},
                          {"parked", true, "transferred"},
                          {"cancelled", true, "cancelled"}};
    for (const Case& k : cases) {
        setStatus(orderId, QString::fromLatin1(k.before));
        // Read after setStatus, so that the helper's own write does not count as a change by the
        // controller.
        const qint64 version = order(orderId)->version;
        QCoro::waitFor(c.markParkedOrderTransferred(orderId, k.finalized));
        EXPECT_EQ(order(orderId)->status, QString::fromLatin1(k.after)) << k.before << k.finalized;
        // The version rises by one only when the status really changes: parked to open gives +1,
        // open to open gives 0. A needless write would show up here.
        EXPECT_EQ(order(orderId)->version, version + (QString::fromLatin1(k.before) == k.after ? 0 : 1));
    }
    // A report on an order this register does not know is ignored without an error.
    QCoro::waitFor(c.markParkedOrderTransferred(QStringLiteral("no-such-order"), true));
    EXPECT_EQ(error(), QString());
}

TEST_F(PosParkingTest, SignOutDropsAnUntouchedSaleAndParksOneWithArticles) {
    PosShellController& c = started();
    // With no active order there is nothing to park. The default result is also what the
    // successful cases below return, so they differ only in what happened to the order.
    EXPECT_EQ(QCoro::waitFor(c.prepareSessionBeforePosLogout()), PosLogoutPreparationResult{});

    // Digits typed on the keypad are no sale: cleared, and the empty order is dropped.
    const QString typed = openEmptySale();
    c.handleMultiplierKeypadKey(QStringLiteral("4"));
    EXPECT_EQ(QCoro::waitFor(c.prepareSessionBeforePosLogout()), PosLogoutPreparationResult{});
    EXPECT_EQ(state().pendingQuantity(), QString());
    EXPECT_EQ(order(typed)->status, QStringLiteral("cancelled"));
    EXPECT_EQ(state().activeOrderId(), std::nullopt);

    // An armed return on an empty sale parks it.
    const QString armed = openEmptySale();
    // The order has no lines here either, but the armed return counts as work in progress. That is
    // why it is parked and not cancelled like the one before.
    c.setPendingReturnSale();
    EXPECT_EQ(QCoro::waitFor(c.prepareSessionBeforePosLogout()), PosLogoutPreparationResult{});
    EXPECT_EQ(order(armed)->status, QStringLiteral("parked"));
    EXPECT_EQ(feedback(), QStringLiteral("Bon geparkeerd voor afmelden."));

    tap("prod-cola");
    const QString sale = activeOrder();
    EXPECT_EQ(QCoro::waitFor(c.prepareSessionBeforePosLogout()), PosLogoutPreparationResult{});
    EXPECT_EQ(order(sale)->status, QStringLiteral("parked"));
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
    EXPECT_TRUE(parkedIds().contains(sale));
}

// A sale with money on it may not be parked. The sign-out has to report this and leave everything
// as it was, so the operator can settle the payment first.
TEST_F(PosParkingTest, ASignOutWhoseParkFailsKeepsTheOperatorAndTheSale) {
    PosShellController& c = started();
    tap("prod-cola");
    const QString orderId = activeOrder();
    // The payment is written straight to the database, so the refusal has to come from the stored
    // attempt and not from anything the screen remembers.
    db.run([orderId](AppDatabase& d) {
        PaymentAttemptEntry attempt;
        attempt.id = QStringLiteral("attempt-p");
        attempt.orderId = orderId;
        attempt.amountCents = 325;
        attempt.currency = QStringLiteral("EUR");
        attempt.method = QStringLiteral("card");
        attempt.provider = QStringLiteral("manual");
        attempt.status = QStringLiteral("completed");
        attempt.idempotencyKey = QStringLiteral("attempt-p");
        attempt.createdAt = attempt.updatedAt = venquil::testing::salesCommandTime();
        PaymentAttemptRepository(d).create(attempt);
    });
    const QString paid =
        QStringLiteral("Op deze bon is al betaald. Maak de betaling eerst ongedaan of rond de verkoop af.");
    // The caller gets the reason in the result, and the same text is set as the error on the
    // screen.
    EXPECT_EQ(QCoro::waitFor(c.prepareSessionBeforePosLogout()),
              (PosLogoutPreparationResult{Kind::failed, paid}));
    EXPECT_EQ(error(), paid);
    EXPECT_EQ(activeOrder(), orderId);
    EXPECT_EQ(order(orderId)->status, QStringLiteral("open"));
    // A busy flag left on after the failure would keep the operator from finishing the sale.
    EXPECT_FALSE(state().isBusy());

    // Handed over to another register, the paid sale stays open here too.
    QCoro::waitFor(c.parkForSessionTransfer());
    EXPECT_EQ(order(orderId)->status, QStringLiteral("open"));
}

TEST_F(PosParkingTest, ASessionTransferParksOnlyASaleWithLinesAndLeavesTheScreen) {
    PosShellController& c = started();
    const QString empty = openEmptySale();
    QCoro::waitFor(c.parkForSessionTransfer());
    // Unlike a sign-out, which cancels an untouched sale, the transfer leaves the empty order
    // open.
    EXPECT_EQ(order(empty)->status, QStringLiteral("open"));

    tap("prod-cola");
    const QString orderId = activeOrder();
    // The version is compared instead of the text, because a repeated message would leave the text
    // the same.
    const qint64 version = state().feedbackVersion();
    QCoro::waitFor(c.parkForSessionTransfer());
    EXPECT_EQ(order(orderId)->status, QStringLiteral("parked"));
    // The order is parked in the database while the screen still shows it as active. Code that
    // runs after a transfer cannot take the active order to be open.
    EXPECT_EQ(activeOrder(), orderId);
    EXPECT_EQ(state().feedbackVersion(), version);
    EXPECT_EQ(error(), QString());

    // A user switch with a direct sale leaves it untouched.
    QCoro::waitFor(c.resumeParkedOrder(orderId));
    // The order was resumed just before, since the transfer had parked it; otherwise "open" could
    // not be the outcome of leaving it untouched.
    QCoro::waitFor(c.parkOutgoingWorkForUserSwitch(QStringLiteral("user-manager")));
    EXPECT_EQ(order(orderId)->status, QStringLiteral("open"));
}

} // namespace pos_shell_controller_parking_test
