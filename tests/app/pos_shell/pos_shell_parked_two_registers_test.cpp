// A direct sale parked on one register of a location and resumed and paid on the other, through their
// controllers: the main register keeps the location's list, both registers show the parked order until it
// is resumed, it is resumed once only and its sale is paid where it was resumed.

#include "app/pos_shell/pos_shell_controller.h"

#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "pos_shell_two_registers_fixture.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace venquil;

namespace pos_shell_parked_two_registers_test {

using venquil::pos_shell_two_registers_fixture::ScenarioRegister;

class PosParkedTwoRegistersTest : public venquil::pos_shell_two_registers_fixture::TwoRegisters {
protected:
    static void tap(ScenarioRegister& reg, const QString& productId) {
        for (const PosProductView& product : reg.controller->state().products()) {
            if (product.id != productId)
                continue;
            QCoro::waitFor(reg.controller->addProduct(product, PosAddProductOptions{}));
            EXPECT_EQ(reg.controller->state().errorMessage(), std::nullopt);
            return;
        }
        ADD_FAILURE() << "no product " << productId.toStdString();
    }

    static bool lists(ScenarioRegister& reg, const QString& orderId) {
        QCoro::waitFor(reg.controller->refreshParkedOrders());
        const QList<PosParkedOrderView>& parked = reg.controller->state().parkedOrders();
        return std::any_of(parked.begin(), parked.end(),
                           [&](const PosParkedOrderView& p) { return p.orderId == orderId; });
    }

    static QString feedback(const ScenarioRegister& reg) {
        return reg.controller->state().feedbackMessage().value_or(QString());
    }

    // Parks a sale of two products on `from`; its order id and total.
    static std::pair<QString, qint64> parkTwoProducts(ScenarioRegister& from) {
        tap(from, QStringLiteral("prod-cola"));
        tap(from, QStringLiteral("prod-koffie"));
        const QString orderId = from.controller->state().activeOrderId().value_or(QString());
        const qint64 total = from.controller->state().totalCents();
        EXPECT_GT(total, 0);
        QCoro::waitFor(from.controller->parkCurrentOrder());
        EXPECT_EQ(feedback(from), QStringLiteral("Bon geparkeerd."));
        EXPECT_TRUE(from.controller->state().lines().isEmpty());
        return {orderId, total};
    }

    // Resumes on `to`, checks the bill came along whole and pays it in cash; the sale's id.
    static QString resumeAndPay(ScenarioRegister& to, const QString& orderId, qint64 totalCents) {
        PosShellController& c = *to.controller;
        QCoro::waitFor(c.resumeParkedOrder(orderId));
        EXPECT_EQ(feedback(to), QStringLiteral("Geparkeerde bon hervat."))
            << c.state().errorMessage().value_or(QString()).toStdString();
        EXPECT_EQ(c.state().activeOrderId(), std::optional<QString>(orderId));
        EXPECT_EQ(c.state().lines().size(), 2);
        EXPECT_EQ(c.state().totalCents(), totalCents);
        QCoro::waitFor(c.openCheckout());
        c.applyQuickCashAmount();
        QCoro::waitFor(c.selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                        QStringLiteral("manual")));
        EXPECT_EQ(c.state().errorMessage(), std::nullopt);
        const QString saleId = c.state().lastReceiptSaleId().value_or(QString());
        QCoro::waitFor(c.finishCheckoutResult());
        return saleId;
    }

    static std::optional<QString> statusOn(ScenarioRegister& reg, const QString& orderId) {
        return reg.onDatabase([orderId](AppDatabase& d) -> std::optional<QString> {
            const auto order = OrderFoundationRepository(d).findById(orderId);
            return order ? std::optional<QString>(order->status) : std::nullopt;
        });
    }

    // Whether the main register holds a claim on the order for anyone.
    bool claimedAtHub(const QString& orderId) {
        return hub.hub([orderId](HubStateStore& store) {
            for (const auto& [key, lock] : store.locks().entries())
                if (lock.resourceId == orderId)
                    return true;
            return false;
        });
    }

    static std::optional<SaleEntry> saleOn(ScenarioRegister& reg, const QString& saleId) {
        return reg.onDatabase([saleId](AppDatabase& d) { return SalesRepository(d).findById(saleId); });
    }

    // As the sales screen does with the main register's "parked.order.removed" and "parked.order.finalized".
    static void hearParkedOrderEvent(ScenarioRegister& reg, const QString& orderId, bool finalized) {
        QCoro::waitFor(reg.controller->markParkedOrderTransferred(orderId, finalized));
    }
};

TEST_F(PosParkedTwoRegistersTest, ParkedOnTheMainRegisterIsResumedAndPaidOnTheExtraRegisterOnce) {
    startBoth();
    const std::pair<QString, qint64> parked = parkTwoProducts(main);
    const QString orderId = parked.first;
    const qint64 total = parked.second;
    EXPECT_TRUE(lists(main, orderId));
    EXPECT_TRUE(lists(extra, orderId));
    EXPECT_EQ(statusOn(extra, orderId), std::nullopt); // only the main register has the order yet

    const QString saleId = resumeAndPay(extra, orderId, total);
    // The claim the resume took is handed back once the sale is paid.
    EXPECT_TRUE(waitUntil([&] { return !claimedAtHub(orderId); }));
    const std::optional<SaleEntry> sale = saleOn(extra, saleId);
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->orderId, orderId);
    EXPECT_EQ(sale->totalCents, total);
    EXPECT_FALSE(lists(extra, orderId));
    hearParkedOrderEvent(main, orderId, false);
    hearParkedOrderEvent(main, orderId, true);
    EXPECT_FALSE(lists(main, orderId));
    EXPECT_EQ(statusOn(main, orderId), std::optional<QString>(QStringLiteral("transferred")));

    // Taken once: the main register's own copy cannot be resumed a second time.
    QCoro::waitFor(main.controller->resumeParkedOrder(orderId));
    EXPECT_EQ(main.controller->state().errorMessage(),
              std::optional<QString>(QStringLiteral("Deze bon is al geopend op een ander apparaat.")));
    EXPECT_NE(main.controller->state().activeOrderId(), std::optional<QString>(orderId));
}

TEST_F(PosParkedTwoRegistersTest, ParkedOnTheExtraRegisterIsResumedAndPaidOnTheMainRegisterOnce) {
    startBoth();
    const std::pair<QString, qint64> parked = parkTwoProducts(extra);
    const QString orderId = parked.first;
    const qint64 total = parked.second;
    ASSERT_TRUE(waitUntil([&] {
        return hub.hub([orderId](HubStateStore& store) { return store.getParkedOrder(orderId).has_value(); });
    }));
    EXPECT_TRUE(lists(extra, orderId));
    EXPECT_TRUE(lists(main, orderId));

    const QString saleId = resumeAndPay(main, orderId, total);
    EXPECT_TRUE(waitUntil([&] { return !claimedAtHub(orderId); }));
    const std::optional<SaleEntry> sale = saleOn(main, saleId);
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->totalCents, total);
    EXPECT_FALSE(lists(main, orderId));
    EXPECT_FALSE(lists(extra, orderId));

    // The extra register's own copy is refused: the main register already took it.
    QCoro::waitFor(extra.controller->resumeParkedOrder(orderId));
    EXPECT_EQ(extra.controller->state().errorMessage(),
              std::optional<QString>(QStringLiteral("Deze bon is al geopend op een ander apparaat.")));
    EXPECT_EQ(statusOn(extra, orderId), std::optional<QString>(QStringLiteral("parked")));
    hearParkedOrderEvent(extra, orderId, true);
    EXPECT_EQ(statusOn(extra, orderId), std::optional<QString>(QStringLiteral("transferred")));
}

} // namespace pos_shell_parked_two_registers_test
