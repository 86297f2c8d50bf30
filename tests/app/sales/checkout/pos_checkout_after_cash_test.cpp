#include "app/sales/sales_page_fixture.h"
#include "app/sales/sales_receipt_printer.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/checkout/pos_printer_error_dialog.h"
#include "core/database/app_database.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/runtime/owner_guard.h"
#include "support/cash_drawer_fixture.h"
#include "support/fake_escpos_printer.h"
#include "support/qml_screen_harness.h"
#include "support/sales_fixtures.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QSemaphore>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

// The moment after "Contant" on the real sales page: the automatic receipt prints behind the screen, a paid
// checkout takes no further tender, a tap beside the checkout is not lost, and every failure is told.

namespace pos_checkout_after_cash_test {

using namespace venquil;
using namespace std::chrono_literals;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::FakeEscPosPrinter;
using venquil::testing::QmlScreenHarness;

const QByteArray kPageSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                               "    required property PosShellPageState thePage\n"
                               "    PosShellPage { page: thePage; anchors.fill: parent }\n}\n";

// A product tile the checkout panel leaves uncovered, and its centre in the window.
struct TileBeside {
    PosProductView product;
    QPoint centre;
};

// What the register file says of one order's sale.
struct SaleOutcome {
    qint64 sales = 0;
    qint64 tipCents = 0;
    qint64 changeCents = 0;
};

class AfterCash : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "no GUI application";
        reg.signIn();
        reg.initialize();
        // The result's own time 3 s; the controller's other waits short. Each pause ends with the
        // controller too, so a test that ends within the 3 s leaves no wait behind.
        PosShellController* controller = &reg.controller();
        reg.controller().setSleep([controller](std::chrono::milliseconds duration) -> QCoro::Task<void> {
            co_await OwnedPause(controller, duration >= 5s ? 3000ms : 20ms);
        });
        page = std::make_unique<PosShellPageState>(*reg.session, false);
    }

    const PosShellState& state() { return reg.controller().state(); }

    // "Automatisch kassabon printen" on, as stored and as the session has it.
    void printReceiptsAutomatically() {
        reg.db.run([](AppDatabase& d) {
            LocalPosPresentationPrefsRepository(d).upsertAutoReceiptPrint(venquil::testing::kSalesLocation,
                                                                          true);
        });
        reg.session->settings().setAutoReceiptPrint(true);
    }

    // The receipt printer as the system printer "Bonprinter" behind the (stand-in) spooler.
    void receiptsOnTheSpooler() {
        reg.spooler->setPrinters({QStringLiteral("Bonprinter")});
        venquil::sales_receipt_printer::useSpoolerReceiptPrinter(reg.db, QStringLiteral("Bonprinter"));
        QCoro::waitFor(reg.controller().refreshPrintManagement());
    }

    bool load(QmlScreenHarness& screen) {
        if (!screen.loadInline(kPageSource, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
            return false;
        if (!reg.waitUntilPageShows(screen, "pos-sales-layout"))
            return false;
        screen.settle();
        return true;
    }

    PosProductView plainProduct() {
        for (const PosProductView& candidate : state().products())
            if (!candidate.isWeightBased && !candidate.allowOpenPrice && candidate.priceCents > 0)
                return candidate;
        return {};
    }

    // One product on a new bill.
    bool ringUp() {
        QCoro::waitFor(reg.controller().addProduct(plainProduct()));
        return reg.waitUntil([&] { return state().receiptLines().size() == 1 && !state().isBusy(); });
    }

    // The checkout opened on the page, the payment panel on the screen.
    bool openCheckout(QmlScreenHarness& screen) {
        page->_guardedOpenCheckout();
        return reg.waitUntil([&] {
            return page->checkoutPanelOpen() && state().isCheckoutOpen() && !state().isBusy();
        }) && screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-method-cash")); });
    }

    std::optional<TileBeside> tileBeside(QmlScreenHarness& screen) {
        const QQuickItem* frame = screen.find(QStringLiteral("checkout-frame"));
        if (!frame)
            return std::nullopt;
        const QRectF covered = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
        const QSize size = screen.view().size();
        for (const PosProductView& candidate : state().products()) {
            QQuickItem* tile = screen.find(QStringLiteral("add-product-") + candidate.id);
            if (!tile || !tile->isVisible() || candidate.isWeightBased || candidate.allowOpenPrice ||
                candidate.priceCents <= 0)
                continue;
            const QPointF at = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
            if (!covered.contains(at) && at.x() > 0 && at.y() > 0 && at.x() < size.width() &&
                at.y() < size.height())
                return TileBeside{candidate, at.toPoint()};
        }
        return std::nullopt;
    }

    SaleOutcome saleOf(const QString& orderId) {
        return reg.deps->database
            .run([orderId](AppDatabase& d) {
                SaleOutcome outcome;
                auto& c = d.connection();
                outcome.sales =
                    c.queryScalar<qint64>("SELECT COUNT(*) FROM sales WHERE order_id = ?", orderId)
                        .value_or(0);
                outcome.tipCents =
                    c.queryScalar<qint64>("SELECT COALESCE(SUM(tip_cents), 0) FROM sales WHERE order_id = ?",
                                          orderId)
                        .value_or(0);
                outcome.changeCents =
                    c.queryScalar<qint64>(
                         "SELECT COALESCE(SUM(change_cents), 0) FROM sales WHERE order_id = ?", orderId)
                        .value_or(0);
                return outcome;
            })
            .result();
    }

    // From the moment the sale's finalization starts (the controller busy again after a payment that
    // completed), the database worker is held until `release`: the paid checkout waits, busy.
    void holdTheFinalization() {
        gate = std::make_shared<QSemaphore>(0);
        held = false;
        wasBusy = state().isBusy();
        holding = QObject::connect(&reg.controller(), &PosShellController::stateChanged, [this] {
            const bool busy = state().isBusy();
            const bool rising = busy && !wasBusy;
            wasBusy = busy;
            if (held || !rising)
                return;
            for (const PosPaymentAttemptView& attempt : state().checkoutAttempts())
                if (attempt.status == QLatin1String("completed")) {
                    held = true;
                    const std::shared_ptr<QSemaphore> waiting = gate;
                    [[maybe_unused]] QFuture<void> blocking =
                        reg.deps->database.run([waiting](AppDatabase&) { waiting->acquire(); });
                    return;
                }
        });
    }
    void release() {
        QObject::disconnect(holding);
        if (gate)
            gate->release();
    }

    SalesRegister reg;
    std::unique_ptr<PosShellPageState> page;
    std::shared_ptr<QSemaphore> gate;
    bool held = false;
    bool wasBusy = false;
    QMetaObject::Connection holding;
};

// "Contant" with the automatic receipt on and a spooler that does not answer: the sale is recorded and the
// screen is the operator's again while the receipt still hangs in the spooler (a product beside the result
// rings up on a new bill); when the spooler gives up, the printer error dialog offers "Opnieuw proberen",
// which prints that receipt.
TEST_F(AfterCash, TheAutomaticReceiptPrintsBehindAHangingSpoolerAndItsFailureIsAskedAfter) {
    printReceiptsAutomatically();
    receiptsOnTheSpooler();
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    ASSERT_TRUE(ringUp());
    const std::optional<QString> paidOrder = state().activeOrderId();
    ASSERT_TRUE(openCheckout(screen));

    reg.spooler->hangJobs(true);
    QElapsedTimer sinceContant;
    sinceContant.start();
    ASSERT_TRUE(screen.click(QStringLiteral("checkout-method-cash")));
    ASSERT_TRUE(reg.waitUntil([&] { return reg.spooler->hangingCount() == 1; }, 10000))
        << "the automatic receipt did not reach the spooler";
    // The receipt hangs in the spooler; the sale does not wait for it.
    const auto free = [&] {
        return !state().isBusy() && (state().checkoutResultVisible() || !page->checkoutPanelOpen());
    };
    ASSERT_TRUE(reg.waitUntil(free, 10000)) << "the checkout waits for the hanging receipt";
    RecordProperty("free_after_contant_ms", int(sinceContant.elapsed()));
    EXPECT_EQ(reg.spooler->hangingCount(), 1);
    EXPECT_EQ(saleOf(paidOrder.value_or(QString())).sales, 1);

    // A product beside the checkout rings up on a new bill while the receipt still hangs.
    if (page->checkoutPanelOpen()) {
        const std::optional<TileBeside> beside = tileBeside(screen);
        ASSERT_TRUE(beside) << "no product tile beside the panel";
        QTest::mouseClick(&screen.view(), Qt::LeftButton, Qt::NoModifier, beside->centre);
    } else {
        QCoro::waitFor(reg.controller().addProduct(plainProduct()));
    }
    ASSERT_TRUE(reg.waitUntil([&] {
        return !page->checkoutPanelOpen() && state().receiptLines().size() == 1 && !state().isBusy();
    }));
    EXPECT_NE(state().activeOrderId(), paidOrder);
    EXPECT_EQ(reg.spooler->hangingCount(), 1);
    EXPECT_FALSE(page->printerErrorDialog().isOpen());

    // The spooler gives up: the receipt's error dialog, with the printer and a retry.
    reg.spooler->hangJobs(false);
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("printer-error-dialog-close")); }, 10000))
        << state().feedbackMessage().value_or(QString()).toStdString() << " "
        << page->printerErrorDialog().isOpen();
    const QString told = screen.property(QStringLiteral("printer-error-dialog-title"), "text").toString() +
                         QLatin1Char(' ') +
                         screen.property(QStringLiteral("printer-error-dialog-text"), "text").toString();
    EXPECT_TRUE(told.contains(QStringLiteral("Bonprinter"))) << told.toStdString();
    ASSERT_TRUE(screen.isShown(QStringLiteral("printer-error-dialog-retry")));
    EXPECT_EQ(screen.property(QStringLiteral("printer-error-dialog-retry"), "text").toString(),
              QStringLiteral("Opnieuw proberen"));
    screen.saveScreenshot(QStringLiteral("checkout_automatic_receipt_failed_1280x720"));
    const std::size_t sentBefore = reg.spooler->sentCount();
    ASSERT_TRUE(screen.click(QStringLiteral("printer-error-dialog-retry")));
    ASSERT_TRUE(reg.waitUntil([&] { return reg.spooler->sentCount() == sentBefore + 1; }, 10000));
    EXPECT_TRUE(
        screen.waitFor([&] { return !screen.isShown(QStringLiteral("printer-error-dialog-close")); }));
    // The new bill stayed as it was.
    EXPECT_EQ(state().receiptLines().size(), 1);
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

// A checkout whose payments cover the bill, waiting for its sale: a coin or a key tapped meanwhile changes
// nothing (no amount, no change or tip offered), and the sale is stored as paid exactly.
TEST_F(AfterCash, APaidCheckoutWaitingForItsSaleTakesNoTender) {
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    ASSERT_TRUE(ringUp());
    const QString paidOrder = state().activeOrderId().value_or(QString());
    ASSERT_TRUE(openCheckout(screen));
    holdTheFinalization();
    ASSERT_TRUE(screen.click(QStringLiteral("checkout-method-cash")));
    ASSERT_TRUE(reg.waitUntil([&] { return held; }, 10000));
    ASSERT_EQ(state().checkoutRemainingCents(), 0);
    ASSERT_FALSE(state().checkoutResultVisible());

    if (screen.isShown(QStringLiteral("checkout-cash-zone"))) {
        ASSERT_TRUE(screen.click(QStringLiteral("cash-image-50")));
    }
    ASSERT_TRUE(screen.click(QStringLiteral("checkout-key-5")));
    screen.settle();
    EXPECT_EQ(state().checkoutAmountInput(), QString());
    EXPECT_FALSE(screen.isShown(QStringLiteral("checkout-intent-cash-change")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("checkout-intent-cash-tip")));

    release();
    ASSERT_TRUE(reg.waitUntil([&] { return state().checkoutResultVisible() && !state().isBusy(); }, 10000));
    EXPECT_EQ(state().checkoutResultChangeCents(), 0);
    const SaleOutcome sale = saleOf(paidOrder);
    EXPECT_EQ(sale.sales, 1);
    EXPECT_EQ(sale.changeCents, 0);
    EXPECT_EQ(sale.tipCents, 0);
}

// A product tapped beside the checkout 0.15 or 0.35 s after "Contant", while the sale is being finalized
// (held on purpose, or as fast as it goes): the product rings up on a new bill, at 1280 × 720 and 1920 ×
// 1080.
TEST_F(AfterCash, AProductTappedBesideTheCheckoutJustAfterContantRingsUp) {
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
        QmlScreenHarness screen(size);
        ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
        // The bill of the size before goes on: each sale leaves the tapped product on the next bill.
        if (state().receiptLines().isEmpty()) {
            ASSERT_TRUE(ringUp());
        }
        for (const bool hold : {true, false})
            for (const int afterMs : {150, 350}) {
                SCOPED_TRACE(QStringLiteral("%1x%2 %3 %4 ms")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(hold ? QStringLiteral("held") : QStringLiteral("free"))
                                 .arg(afterMs)
                                 .toStdString());
                const QString paidOrder = state().activeOrderId().value_or(QString());
                ASSERT_TRUE(openCheckout(screen));
                const std::optional<TileBeside> beside = tileBeside(screen);
                ASSERT_TRUE(beside) << "no product tile beside the panel";
                if (hold)
                    holdTheFinalization();
                QElapsedTimer sinceContant;
                sinceContant.start();
                ASSERT_TRUE(screen.click(QStringLiteral("checkout-method-cash")));
                if (hold) {
                    ASSERT_TRUE(reg.waitUntil([&] { return held; }, 10000));
                    // The tap meets a busy checkout.
                    reg.waitUntil([&] { return sinceContant.elapsed() >= afterMs; });
                    ASSERT_TRUE(state().isBusy());
                } else {
                    reg.waitUntil([&] { return sinceContant.elapsed() >= afterMs; });
                }
                QTest::mouseClick(&screen.view(), Qt::LeftButton, Qt::NoModifier, beside->centre);
                if (hold)
                    release();
                ASSERT_TRUE(reg.waitUntil(
                    [&] {
                        return !page->checkoutPanelOpen() && !state().isBusy() &&
                               state().activeOrderId() != std::optional<QString>(paidOrder) &&
                               state().receiptLines().size() == 1;
                    },
                    10000))
                    << "panel " << page->checkoutPanelOpen() << " lines " << state().receiptLines().size();
                EXPECT_EQ(state().receiptLines().front().name, beside->product.name);
                EXPECT_EQ(saleOf(paidOrder).sales, 1);
            }
        screen.saveScreenshot(
            QStringLiteral("checkout_tap_after_contant_%1x%2").arg(size.width()).arg(size.height()));
        EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
    }
}

// A cash sale whose drawer kick and automatic receipt both fail: the notice tells both, whichever failed
// first (the receipt refused at once, or hanging in the spooler until after the drawer's failure).
TEST_F(AfterCash, ADrawerThatDidNotOpenAndAReceiptThatDidNotPrintAreBothTold) {
    FakeEscPosPrinter drawer;
    drawer.setMode(FakeEscPosPrinter::Mode::refuse);
    reg.db.run([&drawer](AppDatabase& d) {
        venquil::testing::kickDrawerOnCashAt(d, venquil::testing::kSalesLocation, drawer);
    });
    printReceiptsAutomatically();
    receiptsOnTheSpooler();
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    const auto bothTold = [&](const QString& text) {
        return text.contains(QStringLiteral("Lade niet geopend: ")) &&
               text.contains(QStringLiteral("Bon kon niet worden afgedrukt."));
    };
    for (const bool hangs : {false, true}) {
        SCOPED_TRACE(hangs ? "receipt hangs" : "receipt refused");
        ASSERT_TRUE(ringUp()) << state().receiptLines().size() << " " << state().isBusy() << " "
                              << state().errorMessage().value_or(QString()).toStdString();
        ASSERT_TRUE(openCheckout(screen));
        if (hangs)
            reg.spooler->hangJobs(true);
        else
            reg.spooler->refuseJobs(QStringLiteral("print.spooler_failed: printer staat uit."));
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-method-cash")));
        if (hangs) {
            ASSERT_TRUE(reg.waitUntil([&] { return reg.spooler->hangingCount() == 1; }, 10000));
            ASSERT_TRUE(reg.waitUntil(
                [&] {
                    return state().feedbackMessage().value_or(QString()).startsWith(
                        QStringLiteral("Lade niet geopend: "));
                },
                10000))
                << state().feedbackMessage().value_or(QString()).toStdString();
            reg.spooler->hangJobs(false);
        }
        ASSERT_TRUE(
            reg.waitUntil([&] { return bothTold(state().feedbackMessage().value_or(QString())); }, 10000))
            << state().feedbackMessage().value_or(QString()).toStdString();
        EXPECT_EQ(state().feedbackKind(), std::optional<QString>(QStringLiteral("error")));
        ASSERT_TRUE(screen.waitFor([&] {
            return bothTold(screen.property(QStringLiteral("page-notice-text"), "text").toString());
        })) << screen.property(QStringLiteral("page-notice-text"), "text").toString().toStdString();
        // Nothing of the sale replaces it afterwards.
        reg.waitUntil([] { return false; }, 300);
        EXPECT_TRUE(bothTold(state().feedbackMessage().value_or(QString())));
        screen.saveScreenshot(QStringLiteral("checkout_two_failures_told_1280x720"));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("printer-error-dialog-close")); }));
        ASSERT_TRUE(screen.click(QStringLiteral("printer-error-dialog-close")));
        ASSERT_TRUE(screen.waitFor([&] { return !page->printerErrorDialog().isOpen(); }));
        reg.spooler->refuseJobs(std::nullopt);
        if (page->checkoutPanelOpen()) {
            [[maybe_unused]] auto finishing = reg.controller().finishCheckoutResult();
        }
        ASSERT_TRUE(
            reg.waitUntil([&] { return !page->checkoutPanelOpen() && state().receiptLines().isEmpty(); }));
    }
}

} // namespace pos_checkout_after_cash_test
