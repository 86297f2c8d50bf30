#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/checkout/overpayment_choice_memory.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/checkout/pos_checkout_flow.h"
#include "app/sales/page/background_link_rules.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/database/app_database.h"
#include "core/database/schema/orders_tables.h"
#include "core/database/sql/connection.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/use_cases/payments/payment_attempt_commands.h"
#include "services/payments/payment_execution_service.h"
#include "support/qml_screen_harness.h"

#include <QCoroTask>
#include <QSemaphore>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

// A close of the program right after "Contant", a start that finds a sale or a table's bill a stop left paid
// but unfinished, a tender refused when nothing is left to pay, and a table's bill paid at once that still
// reaches the kitchen.

namespace pos_checkout_close_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

const QByteArray kPageSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                               "    required property PosShellPageState thePage\n"
                               "    PosShellPage { page: thePage; anchors.fill: parent }\n}\n";

// What the register file says of one order: its status, its sales, their tips and change, and the fiscal
// entries of those sales.
struct OrderOutcome {
    QString status;
    qint64 sales = 0;
    qint64 tipCents = 0;
    qint64 changeCents = 0;
    qint64 fiscalEntries = 0;
};

OrderOutcome outcomeOf(SalesRegister& reg, const QString& orderId) {
    return reg.deps->database
        .run([orderId](AppDatabase& d) {
            OrderOutcome outcome;
            auto& c = d.connection();
            outcome.status =
                c.queryScalar<QString>("SELECT status FROM orders WHERE id = ?", orderId).value_or(QString());
            outcome.sales =
                c.queryScalar<qint64>("SELECT COUNT(*) FROM sales WHERE order_id = ?", orderId).value_or(0);
            outcome.tipCents =
                c.queryScalar<qint64>("SELECT COALESCE(SUM(tip_cents), 0) FROM sales WHERE order_id = ?",
                                      orderId)
                    .value_or(0);
            outcome.changeCents =
                c.queryScalar<qint64>("SELECT COALESCE(SUM(change_cents), 0) FROM sales WHERE order_id = ?",
                                      orderId)
                    .value_or(0);
            outcome.fiscalEntries =
                c.queryScalar<qint64>("SELECT COUNT(*) FROM fiscal_journal_entries WHERE sale_id IN "
                                      "(SELECT id FROM sales WHERE order_id = ?)",
                                      orderId)
                    .value_or(0);
            return outcome;
        })
        .result();
}

// A cash payment of `amountCents` recorded on the order as the checkout records it (created, then started
// and so completed by the manual provider), and nothing after it.
bool recordCashPayment(SalesRegister& reg, const QString& orderId, const QString& attemptId,
                       qint64 amountCents) {
    reg.deps->database
        .run([&reg, orderId, attemptId, amountCents](AppDatabase& d) {
            CreatePaymentAttemptCommand command{venquil::testing::metadataFor(attemptId + ".create"),
                                                attemptId,
                                                orderId,
                                                amountCents,
                                                QStringLiteral("EUR"),
                                                QStringLiteral("cash"),
                                                QStringLiteral("cash"),
                                                QStringLiteral("manual"),
                                                attemptId + QStringLiteral(".key")};
            CreatePaymentAttemptCommandExecutor executor(d);
            const auto created =
                reg.deps->commandHandler->run(command, executor, RunOptions{.runInTransaction = true});
            if (created.isFailure())
                throw std::runtime_error(created.error().message.toStdString());
        })
        .waitForFinished();
    bool completed = false;
    const auto starting = [&]() -> QCoro::Task<void> {
        auto start =
            reg.deps->paymentExecution->start(attemptId, venquil::testing::metadataFor(attemptId + ".start"));
        const CommandResult<QString> started = co_await start;
        completed = started.isSuccess();
    };
    QCoro::waitFor(starting());
    return completed;
}

// The register's next start over the same file: a new session (controller) over the same holder.
void startAgain(SalesRegister& reg) {
    PosShellSessionOptions options;
    options.priceListsFile = QString();
    reg.session = std::make_unique<PosShellSession>(*reg.deps, options);
    reg.controller().setSleep([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    reg.signIn();
    reg.initialize();
}

// The close of the program (the session goes) while `gate` holds the database worker: the worker goes on
// 300 ms into it.
void closeWhileHeld(SalesRegister& reg, const std::shared_ptr<QSemaphore>& gate) {
    bool released = false;
    QTimer::singleShot(300, [gate, &released] {
        released = true;
        gate->release();
    });
    reg.session.reset();
    ASSERT_TRUE(reg.waitUntil([&] { return released; }));
}

class CheckoutClose : public ::testing::Test {
protected:
    void SetUp() override {
        reg.initialize();
        reg.signIn();
    }

    const PosShellState& state() { return reg.controller().state(); }

    // One product on the bill; its price.
    qint64 ringUp() {
        const QList<PosProductView> products = state().products();
        const auto cheap = std::find_if(products.begin(), products.end(), [](const PosProductView& p) {
            return p.priceCents > 0 && p.priceCents < 500 && p.priceCents % 5 == 0;
        });
        EXPECT_NE(cheap, products.end());
        if (cheap == products.end())
            return 0;
        QCoro::waitFor(reg.controller().addProduct(*cheap));
        EXPECT_TRUE(reg.waitUntil([&] { return state().receiptLines().size() == 1 && !state().isBusy(); }));
        return cheap->priceCents;
    }

    // The product named `name` on the bill.
    void ringUpNamed(const QString& name) {
        const QList<PosProductView> products = state().products();
        const auto found = std::find_if(products.begin(), products.end(),
                                        [&](const PosProductView& p) { return p.name == name; });
        ASSERT_NE(found, products.end()) << name.toStdString();
        const qsizetype before = state().lines().size();
        QCoro::waitFor(reg.controller().addProduct(*found));
        ASSERT_TRUE(reg.waitUntil([&] { return state().lines().size() > before && !state().isBusy(); }))
            << state().errorMessage().value_or(QString()).toStdString();
    }

    // "Contant" for the whole bill on the opened checkout.
    void payCashAtOnce() {
        QCoro::waitFor(reg.controller().openCheckout(std::nullopt));
        ASSERT_TRUE(state().isCheckoutOpen());
        reg.controller().applyQuickCashAmount(state().checkoutRemainingCents());
        QCoro::waitFor(reg.controller().selectCheckoutMethodAndProcess(
            QStringLiteral("cash"), QStringLiteral("cash"), QStringLiteral("manual")));
        ASSERT_TRUE(reg.waitUntil([&] { return !state().isBusy(); }));
    }

    // Order line id → how many stored order tickets carry it.
    std::map<QString, int> kitchenTicketsPerLine() {
        return reg.deps->database
            .run([](AppDatabase& d) {
                std::map<QString, int> perLine;
                auto statement = d.connection().prepareCached(
                    "SELECT payload_json FROM print_documents WHERE type = 'order_ticket'");
                while (statement->step()) {
                    const Json payload = Json::parse(statement->readText(0).toStdString(), nullptr, false);
                    if (!payload.is_object() || !payload.contains("lines"))
                        continue;
                    for (const Json& line : payload["lines"])
                        if (line.contains("id") && line["id"].is_string())
                            ++perLine[QString::fromStdString(line["id"].get<std::string>())];
                }
                return perLine;
            })
            .result();
    }

    // The ids of the bill's product lines whose name is `name`.
    QStringList lineIdsNamed(const QString& name) {
        QStringList ids;
        for (const PosOrderLineView& line : state().lines())
            if (line.name == name)
                ids << line.id;
        return ids;
    }

    bool tableOccupied(const QString& tableId) {
        return reg.deps->database
            .run([tableId](AppDatabase& d) {
                return d.connection()
                           .queryScalar<qint64>("SELECT count(*) FROM open_table_states WHERE table_id = ? "
                                                "AND status = 'occupied'",
                                                tableId)
                           .value_or(0) > 0;
            })
            .result();
    }

    SalesRegister reg;
};

// "Contant" with a 5-euro note and a tip, and the program closed while the sale is being finalized (its
// database work held up meanwhile): the close waits for the sale, which is finalized once.
TEST_F(CheckoutClose, ACloseRightAfterContantWaitsForTheSale) {
    const qint64 price = ringUp();
    ASSERT_GT(price, 0);
    const QString orderId = state().activeOrderId().value_or(QString());
    QCoro::waitFor(reg.controller().openCheckout(std::nullopt));
    ASSERT_TRUE(state().isCheckoutOpen());
    reg.controller().applyQuickCashAmount(500);
    reg.controller().setCheckoutCashOverpaymentResolution(QStringLiteral("tip"));

    // The moment the cash payment is recorded, the database worker is held for a while: the close below
    // comes while the sale is still being finalized.
    auto gate = std::make_shared<QSemaphore>(0);
    bool held = false;
    const QMetaObject::Connection watching =
        QObject::connect(&reg.controller(), &PosShellController::stateChanged, [&] {
            if (held)
                return;
            for (const PosPaymentAttemptView& attempt : state().checkoutAttempts())
                if (attempt.status == QLatin1String("completed")) {
                    held = true;
                    [[maybe_unused]] QFuture<void> holding =
                        reg.deps->database.run([gate](AppDatabase&) { gate->acquire(); });
                }
        });
    [[maybe_unused]] auto paying = reg.controller().selectCheckoutMethodAndProcess(
        QStringLiteral("cash"), QStringLiteral("cash"), QStringLiteral("manual"));
    ASSERT_TRUE(reg.waitUntil([&] { return held; }));
    QObject::disconnect(watching);
    EXPECT_TRUE(reg.controller().saleWorkRunning());

    closeWhileHeld(reg, gate);

    const OrderOutcome closed = outcomeOf(reg, orderId);
    EXPECT_EQ(closed.sales, 1);
    EXPECT_EQ(closed.tipCents, 500 - price);
    EXPECT_EQ(closed.changeCents, 0);
    EXPECT_EQ(closed.fiscalEntries, 1);

    // The next start finds nothing to finish and no open sale.
    startAgain(reg);
    EXPECT_EQ(QCoro::waitFor(reg.controller().finishPaidUnfinishedSales()), 0);
    EXPECT_NE(state().activeOrderId(), std::optional<QString>(orderId));
    EXPECT_EQ(outcomeOf(reg, orderId).sales, 1);
}

// A tap that starts a new bill (on the empty bill, and the tap after "Contant") and the program closed
// between the new order's commit and its line (the database worker held there): the close waits for the
// tap, so the file holds the order with its line and no open order without one, and the next start shows
// the bill with the product.
TEST_F(CheckoutClose, ACloseRightAfterATapThatStartsABillLeavesNothingHalfWritten) {
    for (const bool afterContant : {false, true}) {
        SCOPED_TRACE(afterContant ? "the tap after Contant" : "the tap on the empty bill");
        const QList<PosProductView> products = state().products();
        const auto product = std::find_if(products.begin(), products.end(),
                                          [](const PosProductView& p) { return p.priceCents > 0; });
        ASSERT_NE(product, products.end());
        if (afterContant) {
            // The bill the last close kept, paid at once.
            ASSERT_TRUE(reg.waitUntil([&] { return !state().lines().isEmpty() && !state().isBusy(); }));
            payCashAtOnce();
            QCoro::waitFor(reg.controller().finishCheckoutResult());
            ASSERT_FALSE(state().activeOrderId());
        }

        // The moment the new order is written and active, before its line, the worker is held.
        auto gate = std::make_shared<QSemaphore>(0);
        std::optional<QString> orderId;
        const QMetaObject::Connection watching =
            QObject::connect(&reg.controller(), &PosShellController::stateChanged, [&] {
                if (orderId || !state().activeOrderId() || !state().lines().isEmpty())
                    return;
                orderId = state().activeOrderId();
                [[maybe_unused]] QFuture<void> holding =
                    reg.deps->database.run([gate](AppDatabase&) { gate->acquire(); });
            });
        [[maybe_unused]] auto tapping = reg.controller().addProduct(*product);
        ASSERT_TRUE(reg.waitUntil([&] { return orderId.has_value(); }));
        QObject::disconnect(watching);

        closeWhileHeld(reg, gate);

        const auto [lines, emptyOpen] =
            reg.deps->database
                .run([id = *orderId](AppDatabase& d) {
                    auto& c = d.connection();
                    return std::pair{
                        c.queryScalar<qint64>(
                             "SELECT COUNT(*) FROM order_lines WHERE order_id = ? AND deleted_at IS NULL", id)
                            .value_or(-1),
                        c.queryScalar<qint64>("SELECT COUNT(*) FROM orders o WHERE o.status = 'open' AND NOT "
                                              "EXISTS (SELECT 1 FROM order_lines l WHERE l.order_id = o.id)")
                            .value_or(-1)};
                })
                .result();
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(emptyOpen, 0);
        // The next start shows that bill with the product.
        startAgain(reg);
        EXPECT_TRUE(
            reg.waitUntil([&] { return state().activeOrderId() == orderId && !state().lines().isEmpty(); }));
    }
}

// What a close of an earlier version left (an open direct sale without a line beside a table's bill and a
// parked bill): the next start of the program cancels the empty one before the register takes a tap, and
// leaves the others as they are.
TEST(CheckoutStart, AnEmptyOrderAnEarlierCloseLeftIsCancelledAtTheStart) {
    const auto seed = [](AppDatabase& d) {
        const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-600);
        auto& c = d.connection();
        for (const auto& [id, type, status, table] :
             {std::tuple{"leftover", "direct_sale", "open", ""}, std::tuple{"table", "table", "open", "t-1"},
              std::tuple{"parked", "direct_sale", "parked", ""}}) {
            schema::OrdersFoundationData row;
            row.id = QString::fromLatin1(id);
            row.tenantId = venquil::testing::kSalesTenant;
            row.locationId = venquil::testing::kSalesLocation;
            row.orderType = QString::fromLatin1(type);
            row.salesChannel = QStringLiteral("pos");
            row.status = QString::fromLatin1(status);
            if (*table)
                row.tableId = QString::fromLatin1(table);
            row.version = 1;
            row.source = QStringLiteral("local");
            row.createdAt = row.updatedAt = earlier;
            schema::ordersFoundationTable().insert(c, row);
        }
    };
    SalesRegister reg(QStringLiteral("device-1"), seed);
    ASSERT_TRUE(reg.waitUntil([&reg] {
        return std::all_of(reg.deps->startupJobs.begin(), reg.deps->startupJobs.end(),
                           [](const QFuture<void>& job) { return job.isFinished(); });
    }));
    const auto statusOf = [&reg](const char* id) {
        return reg.deps->database
            .run([id = QString::fromLatin1(id)](AppDatabase& d) {
                return d.connection()
                    .queryScalar<QString>("SELECT status FROM orders WHERE id = ?", id)
                    .value_or(QString());
            })
            .result();
    };
    EXPECT_EQ(statusOf("leftover"), QStringLiteral("cancelled"));
    EXPECT_EQ(statusOf("table"), QStringLiteral("open"));
    EXPECT_EQ(statusOf("parked"), QStringLiteral("parked"));
}

// What a stop (SIGKILL, a power cut) leaves between the recorded payment and the sale: the next start
// finalizes the sale by itself as the operator meant it (the tip kept), once, also when it starts again.
TEST_F(CheckoutClose, APaidSaleLeftUnfinishedIsFinishedAtTheNextStart) {
    struct Case {
        const char* name;
        qint64 paidExtraCents;
        std::optional<QString> cashChoice; // kept when the payment started
        qint64 tipCents;
        qint64 changeCents;
    };
    const Case cases[] = {
        {"exact", 0, std::nullopt, 0, 0},
        {"tip", 200, QStringLiteral("tip"), 200, 0},
        {"change", 200, QStringLiteral("change"), 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 price = ringUp();
        ASSERT_GT(price, 0);
        const QString orderId = state().activeOrderId().value_or(QString());
        // The payment recorded as the checkout records it (its choice kept first), and nothing after it.
        if (c.cashChoice)
            reg.deps->database
                .run([orderId, choice = *c.cashChoice](AppDatabase& d) {
                    rememberOverpaymentChoice(d, orderId, RememberedOverpaymentChoice{choice, std::nullopt});
                })
                .waitForFinished();
        ASSERT_TRUE(recordCashPayment(reg, orderId, QStringLiteral("attempt-") + QString::fromLatin1(c.name),
                                      price + c.paidExtraCents));
        ASSERT_EQ(outcomeOf(reg, orderId).sales, 0);

        // The stop: the session goes without any sale work under way; the next start finishes the sale.
        ASSERT_TRUE(reg.waitUntil([&] { return !state().isBusy(); }));
        ASSERT_FALSE(reg.controller().saleWorkRunning());
        reg.session.reset();
        startAgain(reg);
        EXPECT_EQ(QCoro::waitFor(reg.controller().finishPaidUnfinishedSales()), 1);
        const OrderOutcome finished = outcomeOf(reg, orderId);
        EXPECT_EQ(finished.sales, 1);
        EXPECT_EQ(finished.tipCents, c.tipCents);
        EXPECT_EQ(finished.changeCents, c.changeCents);
        EXPECT_EQ(finished.fiscalEntries, 1);
        EXPECT_TRUE(state().receiptLines().isEmpty());
        // The kept choice went with the sale.
        EXPECT_FALSE(reg.deps->database
                         .run([orderId](AppDatabase& d) { return rememberedOverpaymentChoice(d, orderId); })
                         .result());

        // Started once more: nothing is finished twice.
        reg.session.reset();
        startAgain(reg);
        EXPECT_EQ(QCoro::waitFor(reg.controller().finishPaidUnfinishedSales()), 0);
        EXPECT_EQ(outcomeOf(reg, orderId).sales, 1);
    }
}

// An excess nobody's choice was kept for (a payment of an earlier version): the sale is not finished by
// guessing; the checkout says it is paid and a tap on "Wisselgeld" or "Fooi" finishes it.
TEST_F(CheckoutClose, APaidSaleWithAnExcessButNoKeptChoiceIsFinishedByTheChoice) {
    const qint64 price = ringUp();
    ASSERT_GT(price, 0);
    const QString orderId = state().activeOrderId().value_or(QString());
    ASSERT_TRUE(recordCashPayment(reg, orderId, QStringLiteral("attempt-unkept"), price + 300));
    reg.session.reset();
    startAgain(reg);
    EXPECT_EQ(QCoro::waitFor(reg.controller().finishPaidUnfinishedSales()), 0);
    EXPECT_EQ(outcomeOf(reg, orderId).sales, 0);

    // The restored sale's checkout: paid, the excess to be chosen; the choice finishes the sale.
    ASSERT_EQ(state().activeOrderId(), std::optional<QString>(orderId));
    QCoro::waitFor(reg.controller().openCheckout(std::nullopt));
    EXPECT_EQ(state().checkoutRemainingCents(), 0);
    EXPECT_EQ(state().checkoutCompletedCashExcessCents(), 300);
    EXPECT_FALSE(state().checkoutResultVisible());
    EXPECT_EQ(
        checkoutPaidNotFinishedText(state()),
        QStringLiteral("Deze verkoop is al betaald, maar werd niet afgerond. Kies \u201cWisselgeld\u201d of "
                       "\u201cFooi\u201d om hem af te ronden."));
    reg.controller().setCheckoutCashOverpaymentResolution(QStringLiteral("change"));
    ASSERT_TRUE(reg.waitUntil([&] { return outcomeOf(reg, orderId).sales == 1 && !state().isBusy(); }));
    const OrderOutcome finished = outcomeOf(reg, orderId);
    EXPECT_EQ(finished.changeCents, 300);
    EXPECT_EQ(finished.fiscalEntries, 1);
    EXPECT_FALSE(checkoutPaidNotFinishedText(state()));
}

// The same on the screen, wide and narrow: the opened checkout of the restored paid sale says what happened
// and what to press; the press on "Wisselgeld" finishes the sale.
TEST_F(CheckoutClose, TheCheckoutOfAPaidSaleSaysWhatFinishesIt) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        SCOPED_TRACE(size.width());
        const qint64 price = ringUp();
        ASSERT_GT(price, 0);
        const QString orderId = state().activeOrderId().value_or(QString());
        ASSERT_TRUE(recordCashPayment(reg, orderId, QStringLiteral("attempt-screen-%1").arg(size.width()),
                                      price + 300));
        reg.session.reset();
        startAgain(reg);
        ASSERT_EQ(state().activeOrderId(), std::optional<QString>(orderId));

        PosShellPageState page(*reg.session, true);
        QmlScreenHarness screen(size);
        ASSERT_TRUE(screen.loadInline(kPageSource, {{QStringLiteral("thePage"), QVariant::fromValue(&page)}}))
            << screen.errors().toStdString();
        const QString checkoutButton = size.width() < 900 ? QStringLiteral("bottom-checkout-button")
                                                          : QStringLiteral("order-open-checkout-button");
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(checkoutButton); }, 15000));
        ASSERT_TRUE(screen.click(checkoutButton));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("page-notice-text")); }));
        EXPECT_EQ(screen.property(QStringLiteral("page-notice-text"), "text").toString(),
                  checkoutPaidNotFinishedText(state()).value_or(QString()));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-intent-cash-change")); }));
        EXPECT_TRUE(screen.waitForProperty(QStringLiteral("checkout-modal"), "opacity", 1.0));
        screen.settle();
        screen.saveScreenshot(
            QStringLiteral("checkout_paid_not_finished_%1x%2").arg(size.width()).arg(size.height()));
        // The choice finalizes the sale (the result ends at once here) and the panel goes.
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-intent-cash-change")));
        ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("checkout-modal")); }));
        EXPECT_EQ(outcomeOf(reg, orderId).sales, 1);
        EXPECT_EQ(outcomeOf(reg, orderId).changeCents, 300);
        EXPECT_TRUE(state().receiptLines().isEmpty());
        ASSERT_TRUE(reg.waitUntil([&] { return !state().isBusy(); }));
    }
}

// A table's bill paid whole when the program stopped (the cash payment stored, nothing after it): the next
// start closes it as the checkout would have, once, with one fiscal entry and a receipt number, and the
// table is free; a start after that finds nothing more.
TEST_F(CheckoutClose, ATableBillPaidWholeBeforeAStopIsClosedAtTheNextStart) {
    const QString table = QStringLiteral("table-03");
    QCoro::waitFor(reg.controller().openTable(table));
    ASSERT_EQ(state().activeTableId(), std::optional<QString>(table));
    ringUpNamed(QStringLiteral("Soep van de dag"));
    ringUpNamed(QStringLiteral("Cola 25cl"));
    const QString orderId = state().activeOrderId().value_or(QString());
    const qint64 total = state().totalCents();
    ASSERT_EQ(total, 650 + 325);
    ASSERT_TRUE(recordCashPayment(reg, orderId, QStringLiteral("attempt-table"), total));
    ASSERT_EQ(outcomeOf(reg, orderId).sales, 0);

    ASSERT_TRUE(reg.waitUntil([&] { return !state().isBusy(); }));
    reg.session.reset();
    startAgain(reg);
    EXPECT_EQ(QCoro::waitFor(reg.controller().finishPaidUnfinishedSales()), 1);
    const OrderOutcome finished = outcomeOf(reg, orderId);
    EXPECT_EQ(finished.status, QStringLiteral("finalized"));
    EXPECT_EQ(finished.sales, 1);
    EXPECT_EQ(finished.fiscalEntries, 1);
    EXPECT_FALSE(tableOccupied(table));
    // Its receipt is stored as a checkout's is.
    EXPECT_EQ(reg.deps->database
                  .run([orderId](AppDatabase& d) {
                      return d.connection()
                          .queryScalar<qint64>(
                              "SELECT count(*) FROM print_documents WHERE type = 'receipt' AND "
                              "reference_id IN (SELECT id FROM sales WHERE order_id = ?)",
                              orderId)
                          .value_or(0);
                  })
                  .result(),
              1);
    // What the kitchen had not had went with it.
    std::map<QString, int> tickets = kitchenTicketsPerLine();
    EXPECT_FALSE(tickets.empty());

    reg.session.reset();
    startAgain(reg);
    EXPECT_EQ(QCoro::waitFor(reg.controller().finishPaidUnfinishedSales()), 0);
    EXPECT_EQ(outcomeOf(reg, orderId).sales, 1);
    EXPECT_EQ(kitchenTicketsPerLine(), tickets);
}

// A bill with nothing left to pay takes no further tender: "Contant" with € 100 on "Te betalen € 0,00"
// records no payment and says why.
TEST_F(CheckoutClose, ATenderOnABillWithNothingLeftToPayIsRefused) {
    const qint64 price = ringUp();
    ASSERT_GT(price, 0);
    const QString orderId = state().activeOrderId().value_or(QString());
    ASSERT_TRUE(recordCashPayment(reg, orderId, QStringLiteral("attempt-paid"), price + 300));
    reg.session.reset();
    startAgain(reg);
    ASSERT_EQ(state().activeOrderId(), std::optional<QString>(orderId));
    QCoro::waitFor(reg.controller().openCheckout(std::nullopt));
    ASSERT_EQ(state().checkoutRemainingCents(), 0);
    const qsizetype attempts = state().checkoutAttempts().size();
    reg.controller().applyQuickCashAmount(10000);
    QCoro::waitFor(reg.controller().selectCheckoutMethodAndProcess(
        QStringLiteral("cash"), QStringLiteral("cash"), QStringLiteral("manual")));
    ASSERT_TRUE(reg.waitUntil([&] { return !state().isBusy(); }));
    EXPECT_EQ(state().errorMessage(), std::optional<QString>(QStringLiteral(
                                          "Deze rekening is al betaald: er is niets meer te betalen. Er is "
                                          "geen betaling gestart.")));
    EXPECT_EQ(state().checkoutAttempts().size(), attempts);
    EXPECT_EQ(reg.deps->database
                  .run([orderId](AppDatabase& d) {
                      return d.connection()
                          .queryScalar<qint64>("SELECT count(*) FROM payment_attempts WHERE order_id = ?",
                                               orderId)
                          .value_or(0);
                  })
                  .result(),
              1);
    EXPECT_EQ(outcomeOf(reg, orderId).sales, 0);
}

// A table's bill paid at once, without "Tafel bewaren": what the kitchen has not had goes with the payment,
// and a line the kitchen already had never goes twice.
TEST_F(CheckoutClose, ATableBillPaidAtOnceReachesTheKitchenOnce) {
    const QString table = QStringLiteral("table-05");
    QCoro::waitFor(reg.controller().openTable(table));
    ringUpNamed(QStringLiteral("Soep van de dag"));
    const QString soup = lineIdsNamed(QStringLiteral("Soep van de dag")).value(0);
    QCoro::waitFor(reg.controller().suspendActiveTableOrder());
    ASSERT_EQ(kitchenTicketsPerLine()[soup], 1);

    QCoro::waitFor(reg.controller().openTable(table));
    ringUpNamed(QStringLiteral("Bitterballen 8 st"));
    const QString snack = lineIdsNamed(QStringLiteral("Bitterballen 8 st")).value(0);
    ASSERT_FALSE(snack.isEmpty());
    const QString orderId = state().activeOrderId().value_or(QString());
    EXPECT_EQ(kitchenTicketsPerLine()[snack], 0);
    payCashAtOnce();
    EXPECT_EQ(outcomeOf(reg, orderId).sales, 1);
    EXPECT_FALSE(tableOccupied(table));
    std::map<QString, int> tickets = kitchenTicketsPerLine();
    EXPECT_EQ(tickets[snack], 1);
    EXPECT_EQ(tickets[soup], 1);
}

TEST(PaidSalesNotice, SaysHowManySalesTheStartFinished) {
    EXPECT_FALSE(betaaldeVerkopenAfgerondMelding(0));
    const std::optional<PosPageNotice> one = betaaldeVerkopenAfgerondMelding(1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->text,
              QStringLiteral("Een betaalde verkoop was bij het afsluiten nog niet afgerond en is nu "
                             "afgerond. De bon staat in het journaal."));
    EXPECT_TRUE(one->persistent);
    EXPECT_EQ(one->actionLabel, QStringLiteral("OK"));
    const std::optional<PosPageNotice> two = betaaldeVerkopenAfgerondMelding(2);
    ASSERT_TRUE(two);
    EXPECT_TRUE(two->text.startsWith(QStringLiteral("2 betaalde verkopen waren")));
}

} // namespace pos_checkout_close_test
