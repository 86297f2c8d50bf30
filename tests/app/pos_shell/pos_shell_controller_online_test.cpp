// Online orders through the controller: an accepted order handled once (counter ticket, kitchen ticket and,
// when prepaid, a sale on the method "online"), cancellations with their operator texts and the kitchen's
// cancellation ticket, and loading an order into the active sale.

#include "app/pos_shell/pos_shell_controller.h"

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/domain/print_entries.h"
#include "core/domain/sales/bonnummer.h"
#include "core/domain/sales/sale_entries.h"
#include "core/online/online_order_records.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "pos_shell_controller_fixture.h"
#include "services/printing/print_event_publisher.h"
#include "support/fake_escpos_printer.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_shell_controller_online_test {

using venquil::pos_shell_controller_fixture::ExampleShopController;

// The line total is worked out here instead of being passed in, so a line cannot contradict
// itself: 2 at 595 cents gives 1190.
OnlineOrderLine onlineRegel(const QString& productId, const QString& name, qint64 quantity,
                            qint64 unitPrice) {
    OnlineOrderLine line;
    line.productId = productId;
    line.name = name;
    line.quantity = quantity;
    line.unitPriceCents = unitPrice;
    line.lineTotalCents = quantity * unitPrice;
    return line;
}

// Pickup order A12 of two toasties (2 × 5,95); prepaid orders carry a tip of 0,50.
OnlineOrderDetail onlineBestelling(const QString& id, bool prepaid) {
    OnlineOrderDetail detail;
    detail.summary.id = id;
    detail.summary.publicCode = QStringLiteral("K3F9");
    // The pickup type and sequence number 12 go with the "A12" that the operator texts below
    // expect; the public code K3F9 appears in none of them.
    detail.summary.seqNo = 12;
    detail.summary.status = QStringLiteral("accepted");
    detail.summary.fulfillmentType = QStringLiteral("pickup");
    // Payment mode and payment status change together with the one flag, so no test gets a prepaid
    // order that is still pending.
    detail.summary.paymentMode = prepaid ? QStringLiteral("online_prepaid") : QStringLiteral("pay_on_pickup");
    detail.summary.paymentStatus = prepaid ? QStringLiteral("paid") : QStringLiteral("pending");
    detail.summary.customerName = QStringLiteral("Eva");
    detail.summary.acceptedByDeviceId = QStringLiteral("device-main");
    detail.lines = {onlineRegel(QStringLiteral("prod-tosti"), QStringLiteral("Tosti Ham/Kaas"), 2, 595)};
    // The subtotal is a fixed figure and must be changed along with the line above it. With the
    // tip the order comes to 1190 + 50 = 1240 when prepaid, and to 1190 when paid at pickup.
    detail.subtotalCents = 1190;
    detail.tipCents = prepaid ? 50 : 0;
    detail.summary.totalCents = detail.subtotalCents + detail.tipCents;
    return detail;
}

// Drives the controller's online order handling and keeps a tally of print requests. Ids not yet
// read by a test sit in `_requested`, those already read are only counted in `_allRequested`, and
// `_done` counts the requests the pipeline has finished with. The destructor relies on the sum of
// the first two.
class PosOnlineTest : public ExampleShopController {
protected:
    PosOnlineTest() {
        // The device number is set before any test books a sale, because the prepaid tests expect
        // a receipt number. The one print target stored here is a receipt printer at the fake
        // printer's port on loopback.
        db.run([port = printer.port()](AppDatabase& d) {
            DeviceReceiptSequenceRepository(d).configureDeviceNumber(3, venquil::testing::kSalesLocation);
            PrintTargetRepository(d).upsert({QStringLiteral("bon-1"), QStringLiteral("receipt"),
                                             QStringLiteral("127.0.0.1"), port, std::nullopt,
                                             venquil::testing::salesCommandTime()});
        });
        // `_listener` is the context object of both connections, so they end when it is destroyed
        // and the lambdas are not called on a fixture that is gone. The signal's bool plays no
        // part in the tally.
        QObject::connect(&publisher, &PrintEventPublisher::events, &_listener,
                         [this](const QString& documentId, bool) { _requested.append(documentId); });
        QObject::connect(&publisher, &PrintEventPublisher::completedEvents, &_listener, [this] { ++_done; });
    }

    // The print pipeline answers every request on the event loop; none may still run when the register goes.
    ~PosOnlineTest() override {
        // Waits until the finished count reaches the requested count: with two ids taken and one
        // never read, `_done` has to reach 3. The ten second limit keeps an unanswered request
        // from hanging the whole run.
        QDeadlineTimer deadline(10'000);
        while (_done < _allRequested + _requested.size() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // The documents whose print was requested since the last call: type and, for order tickets, trigger.
    QStringList takeDocuments() {
        // The ids move from the pending list to the running count before the lookup. Clearing the
        // list without raising `_allRequested` would let the destructor stop waiting too early.
        const QStringList ids = _requested;
        _allRequested += _requested.size();
        _requested.clear();
        return db.run([ids](AppDatabase& d) {
            QStringList kinds;
            for (const QString& id : ids) {
                const std::optional<PrintDocumentEntry> document = PrintDocumentRepository(d).findById(id);
                // An id without a stored document is left out, so the result can be shorter than
                // the number of requests.
                if (!document)
                    continue;
                QString kind = document->type;
                const Json payload = Json::parse(document->payloadJson.toStdString());
                // The trigger tells kitchen tickets of the same type apart: an order gives
                // "order_ticket:online_order", its cancellation "order_ticket:annulering". Types
                // without a trigger are listed bare.
                if (payload.contains("trigger"))
                    kind +=
                        QStringLiteral(":") + QString::fromStdString(payload["trigger"].get<std::string>());
                kinds.append(kind);
            }
            return kinds;
        });
    }

    // Blocks on the coroutine while the event loop keeps running. The result is the text for the
    // operator, or std::nullopt when there is nothing to report.
    std::optional<QString> handle(const OnlineOrderDetail& detail) {
        return QCoro::waitFor(controller->verwerkOnlineBestellingEenmalig(detail));
    }
    std::optional<QString> cancel(const OnlineOrderDetail& detail) {
        return QCoro::waitFor(controller->verwerkOnlineAnnulering(detail));
    }

    // Reads one of the per-order marks that make handling repeatable, such as "online.verwerkt."
    // or "online.verkoop." followed by the order id. std::nullopt means the step has left no mark.
    std::optional<QString> mark(const QString& key) {
        return db.run([key](AppDatabase& d) { return PosLocalKvRepository(d).getString(key); });
    }
    void setMark(const QString& key, std::optional<QString> value) {
        db.run([key, value](AppDatabase& d) { PosLocalKvRepository(d).setString(key, value); });
    }
    std::optional<SaleEntry> sale(const QString& id) {
        return db.run([id](AppDatabase& d) { return SalesRepository(d).findById(id); });
    }
    std::vector<SalePaymentEntry> payments(const QString& saleId) {
        return db.run([saleId](AppDatabase& d) { return SalesRepository(d).listSalePayments(saleId); });
    }
    // The scalar is dereferenced unchecked, so the query must yield a row; a COUNT(*) without
    // grouping does so even on an empty table.
    qint64 count(const char* sqlText) {
        return db.run([sqlText](AppDatabase& d) { return *d.connection().queryScalar<qint64>(sqlText); });
    }
    void exec(const char* sqlText) {
        db.run([sqlText](AppDatabase& d) { d.connection().exec(sqlText); });
    }

    venquil::testing::FakeEscPosPrinter printer;

private:
    QObject _listener;
    QStringList _requested;
    qsizetype _allRequested = 0;
    qsizetype _done = 0;
};

// Covers the order whose money is still to be taken: it is ticketed on arrival, but no sale may
// exist until the customer pays.
TEST_F(PosOnlineTest, PayAtPickupIsTicketedOnceAndNotSold) {
    started();
    const OnlineOrderDetail detail = onlineBestelling(QStringLiteral("web-1"), false);

    EXPECT_EQ(handle(detail), std::nullopt);
    // The list is compared in order, so the counter ticket has to be requested before the kitchen
    // ticket.
    EXPECT_EQ(takeDocuments(), (QStringList{"online_order_ticket", "order_ticket:online_order"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 0);
    EXPECT_TRUE(mark(QStringLiteral("online.verwerkt.web-1")));

    // The watcher and the panel meet the same order again: nothing is printed twice.
    EXPECT_EQ(handle(detail), std::nullopt);
    EXPECT_TRUE(takeDocuments().isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM print_documents"), 2);
}

TEST_F(PosOnlineTest, PrepaidOrderIsSoldOnTheRegistersOwnReceiptNumbers) {
    started();
    EXPECT_EQ(handle(onlineBestelling(QStringLiteral("web-2"), true)), std::nullopt);

    // The mark holds the id of the booked sale, which is how the test gets from the web order to
    // the register's own record.
    const std::optional<SaleEntry> booked = sale(mark(QStringLiteral("online.verkoop.web-2")).value_or(""));
    ASSERT_TRUE(booked);
    EXPECT_EQ(booked->status, QStringLiteral("finalized"));
    // The tip stays outside the sale total but inside the payment: 1190 and 50 are stored apart,
    // while the single "online" payment below is 1240.
    EXPECT_EQ(booked->totalCents, 1190);
    EXPECT_EQ(booked->tipCents, 50);
    EXPECT_TRUE(booked->receiptNumber);
    const std::vector<SalePaymentEntry> paid = payments(booked->id);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].paymentMethodId, QStringLiteral("online"));
    EXPECT_EQ(paid[0].amountCents, 1240);
}

// Walks through the outcomes in turn, each on its own order id, so that marks left by one case
// cannot silence the next.
TEST_F(PosOnlineTest, CancellationTexts) {
    started();
    const QString keuken = QStringLiteral(" De keuken heeft een annuleringsbon gekregen.");

    // Neither ticketed nor booked here: nothing to say.
    EXPECT_EQ(cancel(onlineBestelling(QStringLiteral("web-elders"), false)), std::nullopt);

    // Paid at pickup and ticketed: the kitchen gets a cancellation ticket, once.
    const OnlineOrderDetail afhalen = onlineBestelling(QStringLiteral("web-3"), false);
    // The order has to be handled first, since the kitchen is only told of a cancellation for an
    // order that was ticketed here. Taking the documents afterwards drops the two order tickets,
    // so the next reading shows just the cancellation.
    handle(afhalen);
    takeDocuments();
    EXPECT_EQ(cancel(afhalen), QStringLiteral("Bestelling A12 is geannuleerd.") + keuken);
    EXPECT_EQ(takeDocuments(), QStringList{"order_ticket:annulering"});
    EXPECT_EQ(cancel(afhalen), std::nullopt);
    EXPECT_TRUE(takeDocuments().isEmpty());

    // Prepaid and refunded by the portal: the sale is returned on "online", tip included.
    OnlineOrderDetail betaald = onlineBestelling(QStringLiteral("web-4"), true);
    // Booked while the order is still accepted and paid; the cancelled status and refund details
    // are filled in afterwards, as they would arrive with a later version of the order.
    handle(betaald);
    takeDocuments();
    betaald.summary.status = QStringLiteral("cancelled");
    betaald.summary.refundStatus = QStringLiteral("refunded");
    betaald.summary.refundReference = QStringLiteral("msp-refund-1");
    // The text is kept and compared later, because it contains the return's receipt number, which
    // is not known until the return has been stored.
    const std::optional<QString> tekst = cancel(betaald);
    ASSERT_TRUE(tekst);
    const std::optional<SaleEntry> retour = sale(mark(QStringLiteral("online.retour.web-4")).value_or(""));
    ASSERT_TRUE(retour) << tekst->toStdString();
    EXPECT_EQ(retour->saleType, SaleType::linked_retour);
    const QString retourNummer = BonnummerVanVerkoop::bonnummer(*retour).value_or("?");
    // The amount in the text includes the tip: 1190 + 50 = 1240, shown as € 12,40. The sentence
    // about the money belongs to the refund status "refunded"; a "manual" refund ends differently,
    // as the next test shows.
    EXPECT_EQ(*tekst,
              QStringLiteral("Bestelling A12 is geannuleerd en de verkoop is teruggeboekt (retourbon ") +
                  retourNummer + QStringLiteral(", € 12,40). Het geld is via MultiSafepay teruggestort.") +
                  keuken);
    const std::vector<SalePaymentEntry> terug = payments(retour->id);
    ASSERT_EQ(terug.size(), 1u);
    EXPECT_EQ(terug[0].paymentMethodId, QStringLiteral("online"));

    // Returned already (the mark lost, say): told so, and not tried again.
    setMark(QStringLiteral("online.retour.web-4"), std::nullopt);
    const std::optional<SaleEntry> verkoop = sale(mark(QStringLiteral("online.verkoop.web-4")).value_or(""));
    ASSERT_TRUE(verkoop);
    // This text names the receipt of the original sale, not that of the return, and leaves out the
    // kitchen sentence because the kitchen was already told in the first cancellation.
    EXPECT_EQ(cancel(betaald), QStringLiteral("Bestelling A12 is geannuleerd; de verkoop (bon ") +
                                   BonnummerVanVerkoop::bonnummer(*verkoop).value_or("?") +
                                   QStringLiteral(") was al teruggeboekt."));
    // Here the mark holds a fixed word instead of a sale id, so code that reads it must not assume
    // it can look up a return with it. Its presence is enough to keep the next cancellation
    // silent.
    EXPECT_EQ(mark(QStringLiteral("online.retour.web-4")), QStringLiteral("al_teruggeboekt"));
    EXPECT_EQ(cancel(betaald), std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales WHERE sale_type = 'linked_retour'"), 1);
}

// A cancellation has two halves, the return and the kitchen ticket. Both are made to fail here, to
// show that neither is marked as done and that a later call completes them.
TEST_F(PosOnlineTest, FailedUndoingIsReportedAndTriedAgain) {
    started();
    OnlineOrderDetail detail = onlineBestelling(QStringLiteral("web-5"), true);
    handle(detail);
    takeDocuments();
    detail.summary.status = QStringLiteral("cancelled");
    detail.summary.refundStatus = QStringLiteral("manual");
    const std::optional<SaleEntry> verkoop = sale(mark(QStringLiteral("online.verkoop.web-5")).value_or(""));
    ASSERT_TRUE(verkoop);
    const QString bon = BonnummerVanVerkoop::bonnummer(*verkoop).value_or("?");
    // Added after the order was handled, since it would otherwise block the first kitchen ticket
    // as well. A TEMP trigger exists only on the connection that made it, so it affects inserts
    // made through that same connection.
    exec("CREATE TEMP TRIGGER keuken_kapot BEFORE INSERT ON print_documents WHEN NEW.type = 'order_ticket' "
         "BEGIN SELECT RAISE(ABORT, 'keuken kapot'); END");
    // Only returns are refused; the condition on the sale type leaves ordinary sales alone.
    exec("CREATE TEMP TRIGGER retour_kapot BEFORE INSERT ON sales WHEN NEW.sale_type = 'linked_retour' "
         "BEGIN SELECT RAISE(ABORT, 'schijf vol'); END");

    const std::optional<QString> eerst = cancel(detail);
    ASSERT_TRUE(eerst);
    // Just the start and the end of the text are fixed. The failure's own message stands between
    // them and is left open.
    EXPECT_TRUE(eerst->startsWith(
        QStringLiteral("Bestelling A12 is geannuleerd, maar de verkoop kon niet worden teruggeboekt: ")))
        << eerst->toStdString();
    EXPECT_TRUE(eerst->endsWith(QStringLiteral(". Maak een retour op bon ") + bon +
                                QStringLiteral(". De annuleringsbon kon niet naar de keuken worden gestuurd: "
                                               "meld de annulering zelf aan de keuken.")))
        << eerst->toStdString();
    // A mark written in spite of the failure would make the next cancellation skip that half, and
    // the return or the kitchen ticket would never come.
    EXPECT_FALSE(mark(QStringLiteral("online.annulering.web-5")));
    EXPECT_FALSE(mark(QStringLiteral("online.retour.web-5")));

    // The next handling tries both halves again.
    exec("DROP TRIGGER keuken_kapot");
    exec("DROP TRIGGER retour_kapot");
    const std::optional<QString> daarna = cancel(detail);
    ASSERT_TRUE(daarna);
    EXPECT_TRUE(daarna->contains(QStringLiteral("is geannuleerd en de verkoop is teruggeboekt")))
        << daarna->toStdString();
    EXPECT_TRUE(daarna->endsWith(QStringLiteral(
        " Stort het geld zelf terug aan de klant. De keuken heeft een annuleringsbon gekregen.")));
    // Documents were last taken before the first cancellation, so this count spans both attempts:
    // the failed one requested no kitchen ticket and the second exactly one. Counting one kind
    // leaves room for other documents in the list.
    EXPECT_EQ(takeDocuments().count(QStringLiteral("order_ticket:annulering")), 1);
}

TEST_F(PosOnlineTest, LoadingAnOrderSkipsProductsTheRegisterDoesNotHave) {
    started();
    QList<OnlineOrderLine> online = {
        onlineRegel(QStringLiteral("prod-cola"), QStringLiteral("Cola"), 2, 325),
        onlineRegel(QStringLiteral("prod-weg"), QStringLiteral("Oud"), 1, 500),
        onlineRegel(QStringLiteral("prod-friet"), QStringLiteral("Friet"), 1, 395)};
    // The controller gets the order twice: as bare lines with product, quantity and price, and as
    // the full online lines. Both lists are built from the same source, so they agree in order and
    // content.
    QList<PosOnlineLaadRegel> regels;
    for (const OnlineOrderLine& line : online)
        regels.append({line.productId, line.quantity, line.unitPriceCents});

    const PosOnlineLaadResultaat result = QCoro::waitFor(controller->loadOnlineOrderIntoActiveSale(
        regels, QStringLiteral(" Eva "), 100, QStringLiteral("web-6"), online));

    // Two lines loaded and one skipped: "prod-weg" is not in the shop's catalogue, and it does not
    // stop the lines around it.
    EXPECT_EQ(result, (PosOnlineLaadResultaat{2, 1}));
    const std::optional<OrderFoundationEntry> loaded = order(activeOrder());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->salesChannel, QStringLiteral("webshop"));
    // The name went in as " Eva " and is stored without the surrounding spaces.
    EXPECT_EQ(loaded->customerName, std::optional<QString>(QStringLiteral("Eva")));
    EXPECT_EQ(loaded->externalOrderId, std::optional<QString>(QStringLiteral("web-6")));
    EXPECT_EQ(loaded->externalSource, std::optional<QString>(QStringLiteral("online")));
    // The 100 passed to the call comes off as a discount: 650 + 395 - 100 = 945 cents. The skipped
    // line's 500 is not in the total.
    EXPECT_EQ(state().totalCents(), 2 * 325 + 395 - 100);
}

} // namespace pos_shell_controller_online_test
