/*
 * Runs the booking service for web orders against a temporary database, a real dependency holder
 * and a fake loopback printer, and checks what one order leaves behind. An order detail goes in
 * through the once-only entry; the results are read back as print documents, a sale, a stored
 * order, audit events and marks in the local key-value store under keys such as online.order.<id>.
 * The marks link the steps: they hold the ids of the local order and the sale, and they keep a
 * repeated handling from printing or booking twice. The fixture counts published and completed
 * print requests, because the register may go only when the two are level. Broken writes are
 * imitated with SQLite triggers, so that the undo paths run against a real database error.
 */
#include "app/online/online_bestelling_verwerking.h"

#include "app/pos_shell/service_mode_rules.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/domain/print_entries.h"
#include "core/domain/sales/bonnummer.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "services/printing/print_event_publisher.h"
#include "support/fake_escpos_printer.h"
#include "support/qstring_print.h"
#include "support/sales_fixtures.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace venquil;

namespace online_bestelling_verwerking_test {

using namespace venquil::testing;

namespace {

// Used for the dependency holder and as acceptedByDeviceId, so an order built here names this very
// register as the one that accepted it.
const QString kDevice = QStringLiteral("kassa-1");
// The operator's text for an order that was not booked is this opening, the reason, and then
// kPortal. Tests compare the whole sentence where the reason is fixed, and only both ends where it
// carries a database error.
const char* kNietGeboekt = "Niet als verkoop geboekt: ";
const char* kPortal = ". De omzet staat wel in de portal.";

// The line total is derived from quantity and unit price, so 2 at 750 gives 1500. Options that a
// test adds later do not change it: the unit price has to include them from the start.
OnlineOrderLine regel(const QString& productId, const QString& name, qint64 quantity, qint64 unitPriceCents) {
    OnlineOrderLine line;
    line.productId = productId;
    line.name = name;
    line.quantity = quantity;
    line.unitPriceCents = unitPriceCents;
    line.lineTotalCents = quantity * unitPriceCents;
    return line;
}

// Builds an accepted pickup order whose total is just the sum of its lines. A test that adds a
// tip, a delivery fee or a discount must set summary.totalCents itself afterwards, because nothing
// here recalculates it.
OnlineOrderDetail bestelling(const QString& id, bool vooruitbetaald, std::vector<OnlineOrderLine> lines) {
    OnlineOrderDetail detail;
    detail.summary.id = id;
    detail.summary.publicCode = QStringLiteral("K3F9");
    detail.summary.seqNo = 12;
    detail.summary.status = QStringLiteral("accepted");
    detail.summary.fulfillmentType = QStringLiteral("pickup");
    // One flag sets both payment mode and payment status, so an order is either prepaid and paid,
    // or payable at pickup and pending; a mixed state has to be set by hand.
    detail.summary.paymentMode =
        vooruitbetaald ? QStringLiteral("online_prepaid") : QStringLiteral("pay_on_pickup");
    detail.summary.paymentStatus = vooruitbetaald ? QStringLiteral("paid") : QStringLiteral("pending");
    // The spaces around the name are deliberate: the prepaid test expects the stored order to
    // carry it trimmed.
    detail.summary.customerName = QStringLiteral(" Eva de Vries ");
    detail.summary.acceptedByDeviceId = kDevice;
    detail.lines = std::move(lines);
    // Adds onto the zero the detail starts with; the order total then takes over the same figure,
    // for example 700 for 2 at 350.
    for (const OnlineOrderLine& line : detail.lines)
        detail.subtotalCents += line.lineTotalCents;
    detail.summary.totalCents = detail.subtotalCents;
    return detail;
}

// A register with a receipt printer (a fake on loopback), a kitchen printer for every line and a few
// articles; the booking service over the real dependency holder.
class OnlineBoekingTest : public ::testing::Test {
protected:
    // The order matters: the articles, tax rates and printer are stored first, then the dependency
    // holder is made over that database, then the print signals are connected, and the booking
    // service comes last because it needs the holder.
    OnlineBoekingTest() {
        db.run([port = printer.port()](AppDatabase& d) {
            seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-21")));
            // The rate that is not included in the price. An article of 1000 cents under it makes
            // a bill of 1210, which the amount mismatch test relies on.
            seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-excl"), 2100, false));
            seedProduct(d, sampleProduct(QStringLiteral("p-burger"), QStringLiteral("Burger")));
            seedProduct(d, sampleProduct(QStringLiteral("p-friet"), QStringLiteral("Friet")));
            ProductEntry kaas = sampleProduct(QStringLiteral("p-kaas"), QStringLiteral("Kaas"));
            // This role lets the article stand behind an option line. Bacon is seeded without it,
            // so the prepaid test can show both outcomes: a modifier with a product id and one
            // without.
            kaas.productRole = QStringLiteral("condiment");
            seedProduct(d, kaas);
            seedProduct(d, sampleProduct(QStringLiteral("p-bacon"), QStringLiteral("Bacon")));
            ProductEntry exclusief = sampleProduct(QStringLiteral("p-excl"), QStringLiteral("Cadeaubox"));
            exclusief.taxRateId = QStringLiteral("tax-excl");
            seedProduct(d, exclusief);
            // The port is the one the fake printer is listening on in this run, which is why it is
            // captured into the job rather than written as a constant.
            PrintTargetRepository(d).upsert({QStringLiteral("bon-1"), QStringLiteral("receipt"),
                                             QStringLiteral("127.0.0.1"), port, std::nullopt,
                                             salesCommandTime()});
        });
        PosShellRootOptions options;
        options.customerApiBaseUrl = QString();
        options.documentsFolder = db.folder();
        deps = createPosShellDependencies(db.database(), kDevice, QStringLiteral("Kassa 1"), kSalesLocation,
                                          kSalesTenant, publisher, options);
        // Notes each published document by id, while the next connection counts the completed
        // requests. The destructor compares the two, so a new way of printing in these tests has
        // to pass through both signals.
        QObject::connect(&publisher, &PrintEventPublisher::events,
                         [this](const QString& documentId, bool) { gepubliceerd.append(documentId); });
        QObject::connect(&publisher, &PrintEventPublisher::completedEvents, [this] { ++afgehandeld; });
        OnlineBestellingVerwerkingOpties opties;
        opties.documentsFolder = db.folder();
        // The lambda is a coroutine and captures nothing. Captures would live in the closure and
        // not in the coroutine frame, so they would have to outlast every suspended call.
        opties.orderTicketPolicy = []() -> QCoro::Task<OrderTicketPrintPolicy> {
            OrderTicketPrintPolicy policy;
            policy.catchAllTargetId = QStringLiteral("keuken-1");
            co_return policy;
        };
        verwerking = std::make_unique<OnlineBestellingVerwerking>(*deps, modes, opties);
    }

    // The print pipeline answers every request on the event loop; none may still run when the register goes.
    ~OnlineBoekingTest() override {
        // Waits while fewer requests are completed than published, for instance 1 of 2, and lets
        // the event loop work for at most 20 ms a turn. The ten second limit keeps a request that
        // is never answered from hanging the test run.
        QDeadlineTimer deadline(10'000);
        while (afgehandeld < gepubliceerd.size() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // The odd capitals and the spaces in the name show that the article is found without regard to
    // either. A test that leaves this call out has no article to book a delivery fee on, and gets
    // the refusal for that.
    void seedBezorgkosten() {
        db.run([](AppDatabase& d) {
            ProductEntry product =
                sampleProduct(QStringLiteral("p-bezorg"), QStringLiteral(" BezorgKosten "));
            seedProduct(d, product);
        });
    }

    // An empty result has several meanings: the handling went well, it was refused because the
    // order is busy or done, or the task failed. The last case is recorded as a test failure here,
    // so callers may compare with nullopt without checking for it.
    std::optional<QString> eenmalig(const OnlineOrderDetail& detail) {
        const auto result = runToEnd(verwerking->verwerkOnlineBestellingEenmalig(detail));
        EXPECT_TRUE(result.ok()) << result.errorMessage().toStdString();
        return result.ok() ? result.value() : std::nullopt;
    }

    // Empty when the mark was never written. Some marks are only tested for presence, while
    // online.order, online.verkoop and online.retour hold the id of the local order, the sale and
    // the return.
    std::optional<QString> mark(const QString& key) {
        return db.run([key](AppDatabase& d) { return PosLocalKvRepository(d).getString(key); });
    }
    // The stored print documents of a type, by reference.
    QStringList documents(const QString& type) {
        return db.run([type](AppDatabase& d) {
            // Sorting by rowid gives the order in which the documents were stored. Parameters are
            // bound from 1, but result columns are read from 0.
            sql::Statement st = d.connection().prepare(
                "SELECT reference_id FROM print_documents WHERE type = ? ORDER BY rowid");
            st.bind(1, type);
            QStringList ids;
            while (st.step())
                ids.append(st.readText(0));
            return ids;
        });
    }
    Json bestelbonPayload(const QString& onlineOrderId) {
        return db.run([onlineOrderId](AppDatabase& d) {
            sql::Statement st = d.connection().prepare("SELECT payload_json FROM print_documents WHERE type "
                                                       "= 'online_order_ticket' AND reference_id = ?");
            st.bind(1, onlineOrderId);
            // Without a ticket this gives a null Json. Its "lines" is then null as well and has
            // size 0, so the size check in the calling test fails before any line is looked at.
            return st.step() ? Json::parse(st.readText(0).toStdString()) : Json();
        });
    }
    qint64 count(const char* sqlText) {
        // The result is dereferenced without a check, so this takes only queries that yield a row
        // and a value in every case, as COUNT(*) does on an empty table.
        return db.run([sqlText](AppDatabase& d) { return *d.connection().queryScalar<qint64>(sqlText); });
    }
    // Gives each event as its type, a space and its detail. An event without a detail therefore
    // ends in a space, which the comparison has to include, as in
    // "online_order.cancelled_to_kitchen ".
    QStringList auditTypes() {
        QStringList types;
        for (const StoredAuditEvent& event : db.run([](AppDatabase& d) { return auditEventsOf(d); }))
            if (event.type.startsWith(QLatin1String("online_order.")))
                types.append(event.type + QStringLiteral(" ") +
                             QString::fromStdString(event.payload.value("detail", std::string())));
        return types;
    }
    std::optional<OrderFoundationEntry> order(const QString& id) {
        return db.run([id](AppDatabase& d) { return OrderFoundationRepository(d).findById(id); });
    }
    std::vector<OrderLineEntry> lines(const QString& orderId) {
        return db.run([orderId](AppDatabase& d) { return OrderLineRepository(d).listByOrder(orderId); });
    }
    void exec(const char* sqlText) {
        db.run([sqlText](AppDatabase& d) { d.connection().exec(sqlText); });
    }

    // Members are destroyed in reverse order, so the booking service goes before the modes and the
    // dependency holder it works with, and the holder goes before the publisher and the database.
    // Keep that order when adding a member.
    FakeEscPosPrinter printer;
    TempAppDatabase db;
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
    PosServiceModeStore modes;
    std::unique_ptr<OnlineBestellingVerwerking> verwerking;
    QStringList gepubliceerd;
    qsizetype afgehandeld = 0;
};

TEST_F(OnlineBoekingTest, PayAtPickupGetsItsTicketsOnceAndNoSale) {
    const OnlineOrderDetail detail =
        bestelling(QStringLiteral("web-1"), false,
                   {regel(QStringLiteral("p-burger"), QStringLiteral("Burger"), 1, 950)});

    // A second handling while the first runs is refused at once.
    auto eerste = verwerking->verwerkOnlineBestellingEenmalig(detail);
    // The task starts running at the call and not when it is awaited, so the order is already busy
    // here, before the event loop has had a turn.
    EXPECT_TRUE(verwerking->bezigMet(QStringLiteral("web-1")));
    EXPECT_EQ(eenmalig(detail), std::nullopt);
    const auto uitkomst = runToEnd(std::move(eerste));
    ASSERT_TRUE(uitkomst.ok()) << uitkomst.errorMessage().toStdString();
    EXPECT_EQ(uitkomst.value(), std::nullopt);
    EXPECT_FALSE(verwerking->bezigMet(QStringLiteral("web-1")));

    EXPECT_EQ(documents(QStringLiteral("online_order_ticket")), QStringList{"web-1"});
    ASSERT_EQ(documents(QStringLiteral("order_ticket")).size(), 1);
    // One request for the counter ticket and one for the kitchen ticket.
    EXPECT_EQ(gepubliceerd.size(), 2);
    const QString lokaal = mark(QStringLiteral("online.order.web-1")).value_or(QString());
    EXPECT_FALSE(lokaal.isEmpty());
    // The service mode is kept under the local order id from the mark, not under the web order's
    // id; pickup becomes take_away.
    EXPECT_EQ(modes.modeFor(lokaal), std::optional<QString>(QStringLiteral("take_away")));
    for (const char* key : {"online.bestelbon.web-1", "online.werkbon.web-1", "online.verwerkt.web-1"})
        EXPECT_TRUE(mark(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(mark(QStringLiteral("online.verkoop.web-1")));
    // The kitchen order is not stored, and nothing is sold.
    EXPECT_FALSE(order(lokaal));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 0);

    // Handled again (watcher and panel, or after a restart): nothing is printed twice.
    EXPECT_EQ(eenmalig(detail), std::nullopt);
    EXPECT_EQ(gepubliceerd.size(), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM print_documents"), 2);
}

TEST_F(OnlineBoekingTest, PrepaidOrderBecomesOneWebshopSaleWithSplitOptions) {
    // The unit price of 750 is the base of 600 plus options of 100 and 50. Two of them make 1500,
    // and the tip of 50 brings the total to the 1550 set below.
    OnlineOrderLine burger = regel(QStringLiteral("p-burger"), QStringLiteral("Burger, kaas, bacon"), 2, 750);
    burger.baseName = QStringLiteral("Burger basis");
    burger.baseUnitPriceCents = 600;
    burger.options = {{QStringLiteral("Kaas extra"), 100, QStringLiteral("p-kaas")},
                      {QStringLiteral("Extra bacon"), 50, QStringLiteral("p-bacon")}};
    OnlineOrderDetail detail = bestelling(QStringLiteral("web-2"), true, {burger});
    detail.tipCents = 50;
    detail.summary.totalCents = 1550;

    EXPECT_EQ(eenmalig(detail), std::nullopt);

    const QString saleId = mark(QStringLiteral("online.verkoop.web-2")).value_or(QString());
    // If the mark is missing the id is an empty string, no sale is found and the assertion below
    // stops the test before the sale is read.
    const auto sale = db.run([saleId](AppDatabase& d) { return SalesRepository(d).findById(saleId); });
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->status, QStringLiteral("finalized"));
    EXPECT_EQ(sale->salesChannelSnapshot, std::optional<QString>(QStringLiteral("webshop")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 1);
    const auto payments =
        db.run([saleId](AppDatabase& d) { return SalesRepository(d).listSalePayments(saleId); });
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].paymentMethodId, QStringLiteral("online"));
    // A single payment covers everything the customer paid, the tip included.
    EXPECT_EQ(payments[0].amountCents, 1550);

    const auto booked = order(sale->orderId);
    ASSERT_TRUE(booked);
    EXPECT_EQ(booked->status, QStringLiteral("finalized"));
    EXPECT_EQ(booked->customerName, std::optional<QString>(QStringLiteral("Eva de Vries")));
    EXPECT_EQ(booked->externalOrderId, std::optional<QString>(QStringLiteral("web-2")));
    EXPECT_EQ(booked->externalSource, std::optional<QString>(QStringLiteral("online")));

    // The defaulted comparison lets the test check all stored lines in one go, including their
    // order and the absence of extra ones.
    struct Line {
        QString type;
        QString name;
        double quantity;
        qint64 unitPrice;
        std::optional<QString> productId;
        bool operator==(const Line&) const = default;
    };
    std::vector<Line> stored;
    for (const OrderLineEntry& line : lines(sale->orderId))
        stored.push_back({line.lineType, line.name, line.quantity, line.unitPriceCents, line.productId});
    // The base price goes on the product line and each option gets a modifier line with the
    // burger's quantity of 2. An option with a usable article takes that article's name, so "Kaas
    // extra" is stored as "Kaas".
    EXPECT_EQ(stored, (std::vector<Line>{{"product", "Burger basis", 2, 600, QStringLiteral("p-burger")},
                                         {"modifier", "Kaas", 2, 100, QStringLiteral("p-kaas")},
                                         // Not a product that may act as an option: its own name, no product.
                                         {"modifier", "Extra bacon", 2, 50, std::nullopt}}));

    const Json ticketLines = bestelbonPayload(QStringLiteral("web-2"))["lines"];
    ASSERT_EQ(ticketLines.size(), 1u);
    EXPECT_EQ(ticketLines[0]["name"], "Burger basis");
    // The ticket keeps the option names as the customer saw them, unlike the booked lines. Two
    // plain strings in braces make a JSON array here, not an object with one key.
    EXPECT_EQ(ticketLines[0]["options"], (Json{"Kaas extra", "Extra bacon"}));
}

TEST_F(OnlineBoekingTest, DeliveryFeeAndDiscountAreBookedOnTheirOwnLines) {
    seedBezorgkosten();
    OnlineOrderDetail detail =
        bestelling(QStringLiteral("web-3"), true,
                   {regel(QStringLiteral("p-burger"), QStringLiteral("Burger"), 1, 1000)});
    detail.summary.fulfillmentType = QStringLiteral("delivery");
    detail.deliveryFeeCents = 250;
    detail.discountCents = 100;
    // 1000 for the burger plus 250 delivery minus 100 discount gives 1150; the sale below has to
    // come to the same amount.
    detail.summary.totalCents = 1150;

    EXPECT_EQ(eenmalig(detail), std::nullopt);

    const QString saleId = mark(QStringLiteral("online.verkoop.web-3")).value_or(QString());
    const auto sale = db.run([saleId](AppDatabase& d) { return SalesRepository(d).findById(saleId); });
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->totalCents, 1150);
    QStringList names;
    for (const OrderLineEntry& line : lines(sale->orderId)) {
        names.append(line.lineType + QStringLiteral(":") + line.name);
        if (line.name == QLatin1String("Bezorgkosten")) {
            // The fee is taken from the order, not from the price of the delivery article; the
            // article only supplies the product id.
            EXPECT_EQ(line.unitPriceCents, 250);
            EXPECT_EQ(line.productId, std::optional<QString>(QStringLiteral("p-bezorg")));
        }
    }
    EXPECT_EQ(names, (QStringList{"product:Burger", "product:Bezorgkosten", "discount:Korting"}));
    EXPECT_EQ(modes.modeFor(mark(QStringLiteral("online.order.web-3"))),
              std::optional<QString>(QStringLiteral("delivery")));
}

TEST_F(OnlineBoekingTest, RefusedPlansAreExplainedAndBookNothing) {
    struct Case {
        const char* name;
        OnlineOrderDetail detail;
        const char* reden;
        const char* tekst;
    };
    OnlineOrderDetail bezorgd =
        bestelling(QStringLiteral("web-4"), true,
                   {regel(QStringLiteral("p-burger"), QStringLiteral("Burger"), 1, 1000)});
    // The delivery article is not seeded in this test, so the fee has nowhere to go. The total
    // does include it, which keeps the amounts right and leaves the missing article as the reason
    // for refusal.
    bezorgd.deliveryFeeCents = 250;
    bezorgd.summary.totalCents = 1250;
    OnlineOrderDetail onbekend = bestelling(QStringLiteral("web-5"), true,
                                            {regel(QStringLiteral("p-weg"), QStringLiteral("Oud"), 1, 500)});
    for (const Case& c : {Case{"no delivery-cost article", bezorgd, "geen_bezorgartikel",
                               "er is geen artikel \"Bezorgkosten\" om de bezorgkosten op te boeken"},
                          Case{"unknown article", onbekend, "onbekend_artikel",
                               "een artikel van de bestelsite staat niet (meer) op de kassa"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eenmalig(c.detail), std::optional<QString>(QString::fromLatin1(kNietGeboekt) +
                                                             QString::fromUtf8(c.tekst) + kPortal));
        EXPECT_TRUE(auditTypes().contains(QStringLiteral("online_order.not_booked ") + c.reden));
        EXPECT_FALSE(mark(QStringLiteral("online.verkoop.") + c.detail.summary.id));
        // A refused order still counts as handled, although it has no sale mark.
        EXPECT_TRUE(mark(QStringLiteral("online.verwerkt.") + c.detail.summary.id));
    }
    // These plans are refused before an order is stored, so not even a cancelled one remains,
    // unlike with an amount mismatch.
    EXPECT_EQ(count("SELECT COUNT(*) FROM orders"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 0);
}

TEST_F(OnlineBoekingTest, AmountMismatchIsNotFinalized) {
    // Booked at 10,00 excluding VAT the bill comes to 12,10, not the 10,00 the customer paid.
    const OnlineOrderDetail detail =
        bestelling(QStringLiteral("web-6"), true,
                   {regel(QStringLiteral("p-excl"), QStringLiteral("Cadeaubox"), 1, 1000)});

    EXPECT_EQ(eenmalig(detail),
              std::optional<QString>(QString::fromLatin1(kNietGeboekt) +
                                     "het bedrag van de regels klopt niet met wat de klant betaalde" +
                                     kPortal));
    // The detail gives the bill and the paid amount in cents: 1000 plus 21 percent is 1210,
    // against 1000 expected.
    EXPECT_TRUE(
        auditTypes().contains(QStringLiteral("online_order.amount_mismatch bon 1210, verwacht 1000")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 0);
    EXPECT_FALSE(mark(QStringLiteral("online.verkoop.web-6")));
    // The mismatch shows only once the order has been stored and its bill is known. The order
    // therefore stays, cancelled, and its mark still points to it.
    const auto left = order(mark(QStringLiteral("online.order.web-6")).value_or(QString()));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->status, QStringLiteral("cancelled"));
}

TEST_F(OnlineBoekingTest, BookingThatFailsHalfwayIsUndoneAndCanBeBookedLater) {
    const OnlineOrderDetail detail = bestelling(
        QStringLiteral("web-7"), true, {regel(QStringLiteral("p-burger"), QStringLiteral("Burger"), 1, 800)});
    // Makes each insert of a sale fail after the order has been stored. A TEMP trigger exists only
    // on the connection that created it, so this works because the booking uses the same
    // connection as the test's jobs.
    exec("CREATE TEMP TRIGGER sales_kapot BEFORE INSERT ON sales BEGIN SELECT RAISE(ABORT, 'schijf vol'); "
         "END");

    const std::optional<QString> tekst = eenmalig(detail);
    ASSERT_TRUE(tekst);
    EXPECT_TRUE(tekst->startsWith(QLatin1String(kNietGeboekt))) << tekst->toStdString();
    EXPECT_TRUE(tekst->endsWith(QLatin1String(kPortal)));
    const QStringList audits = auditTypes();
    // The database's message is only part of the detail, so the test looks for the event type in
    // front and the trigger's text somewhere behind it.
    EXPECT_TRUE(std::any_of(audits.begin(), audits.end(), [](const QString& a) {
        return a.startsWith(QLatin1String("online_order.booking_failed ")) &&
               a.contains(QLatin1String("schijf vol"));
    })) << audits.join(" | ").toStdString();
    const QString eersteOrder = mark(QStringLiteral("online.order.web-7")).value_or(QString());
    ASSERT_TRUE(order(eersteOrder));
    EXPECT_EQ(order(eersteOrder)->status, QStringLiteral("cancelled"));

    exec("DROP TRIGGER sales_kapot");
    // Goes straight to the booking instead of through the once-only entry. The cancelled order is
    // not used again: a second one is stored and the online.order mark moves to it, so in the end
    // there is one sale.
    const auto again = runToEnd(verwerking->verwerkGeaccepteerdeOnlineBestelling(detail));
    ASSERT_TRUE(again.ok()) << again.errorMessage().toStdString();
    EXPECT_EQ(again.value(), std::nullopt);
    const QString tweedeOrder = mark(QStringLiteral("online.order.web-7")).value_or(QString());
    EXPECT_NE(tweedeOrder, eersteOrder);
    EXPECT_EQ(order(tweedeOrder)->status, QStringLiteral("finalized"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 1);
}

TEST_F(OnlineBoekingTest, CounterTicketMarkIsWrittenOnlyWithItsDocument) {
    // The WHEN clause limits the failure to the counter ticket, so the kitchen ticket in the same
    // table can still be stored and the test can see that the handling goes on.
    exec("CREATE TEMP TRIGGER bon_kapot BEFORE INSERT ON print_documents WHEN NEW.type = "
         "'online_order_ticket' "
         "BEGIN SELECT RAISE(ABORT, 'bon kapot'); END");
    const OnlineOrderDetail detail = bestelling(
        QStringLiteral("web-8"), false, {regel(QStringLiteral("p-friet"), QStringLiteral("Friet"), 1, 350)});

    EXPECT_EQ(eenmalig(detail), std::nullopt);
    EXPECT_FALSE(mark(QStringLiteral("online.bestelbon.web-8")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM print_journal"), 1); // the kitchen ticket's row only
    EXPECT_TRUE(documents(QStringLiteral("online_order_ticket")).isEmpty());
    EXPECT_TRUE(auditTypes().contains(QStringLiteral("online_order.counter_bon_failed bon kapot")))
        << auditTypes().join(" | ").toStdString();
    // The rest of the handling went on.
    EXPECT_TRUE(mark(QStringLiteral("online.werkbon.web-8")));
    EXPECT_TRUE(mark(QStringLiteral("online.verwerkt.web-8")));

    // Printing it again from the panel stores the ticket and asks for it, without a mark.
    exec("DROP TRIGGER bon_kapot");
    // Taken before the reprint, since the kitchen ticket was already published; only the one extra
    // request counts.
    const qsizetype voor = gepubliceerd.size();
    ASSERT_TRUE(runToEnd(verwerking->printOnlineOrderBonOnAccept(detail)).ok());
    EXPECT_EQ(documents(QStringLiteral("online_order_ticket")), QStringList{"web-8"});
    EXPECT_EQ(gepubliceerd.size(), voor + 1);
    EXPECT_FALSE(mark(QStringLiteral("online.bestelbon.web-8")));
}

TEST_F(OnlineBoekingTest, CancelledPrepaidOrderIsBookedBackOnItsOwn) {
    // The device number is set before anything is sold, because the text for the operator quotes
    // the receipt number of the return.
    db.run(
        [](AppDatabase& d) { DeviceReceiptSequenceRepository(d).configureDeviceNumber(2, kSalesLocation); });
    OnlineOrderDetail detail = bestelling(
        QStringLiteral("web-9"), true, {regel(QStringLiteral("p-friet"), QStringLiteral("Friet"), 2, 350)});
    // 2 at 350 plus a tip of 25 makes 725. The whole amount is booked back, tip included, and
    // appears as 7,25 in the text.
    detail.tipCents = 25;
    detail.summary.totalCents = 725;
    ASSERT_EQ(eenmalig(detail), std::nullopt);
    // The same order comes back as cancelled after its sale was booked. The failed refund selects
    // the sentence that tells the operator to return the money by hand.
    detail.summary.status = QStringLiteral("cancelled");
    detail.summary.refundStatus = QStringLiteral("failed");

    // Without the register's return machinery the service books the return itself.
    const auto first = runToEnd(verwerking->verwerkOnlineAnnulering(detail));
    ASSERT_TRUE(first.ok()) << first.errorMessage().toStdString();
    const QString retourId = mark(QStringLiteral("online.retour.web-9")).value_or(QString());
    const auto retour = db.run([retourId](AppDatabase& d) { return SalesRepository(d).findById(retourId); });
    ASSERT_TRUE(retour);
    EXPECT_EQ(first.value(), std::optional<QString>(
                                 QStringLiteral("Bestelling A12 is geannuleerd en de verkoop is teruggeboekt "
                                                "(retourbon ") +
                                 BonnummerVanVerkoop::bonnummer(*retour).value_or(QString()) +
                                 QStringLiteral(", € 7,25). Terugstorten via MultiSafepay is mislukt: stort "
                                                "het geld zelf terug. De keuken heeft een annuleringsbon "
                                                "gekregen.")));
    // The ticket from the first handling and the cancellation ticket for the kitchen, both stored
    // under the same type.
    EXPECT_EQ(documents(QStringLiteral("order_ticket")).size(), 2);
    EXPECT_TRUE(auditTypes().contains(QStringLiteral("online_order.cancelled_to_kitchen ")));

    // Done once: a second cancellation does nothing.
    const auto second = runToEnd(verwerking->verwerkOnlineAnnulering(detail));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value(), std::nullopt);
    // Counts only the returns, so the original sale does not hide a second one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales WHERE sale_type = 'linked_retour'"), 1);
}

// A booking service that goes while a handling waits on the database: the handling fails as its owner
// went, and its end touches nothing of the service (under the sanitizer build it wrote into freed memory).
TEST_F(OnlineBoekingTest, AHandlingThatOutlivesItsServiceEndsWithoutReachingIntoIt) {
    const OnlineOrderDetail detail = bestelling(
        QStringLiteral("web-10"), true, {regel(QStringLiteral("p-friet"), QStringLiteral("Friet"), 1, 350)});
    using Handling = QCoro::Task<std::optional<QString>> (OnlineBestellingVerwerking::*)(OnlineOrderDetail);
    // Both entry points have the same signature and take the order by value, so the running
    // coroutine owns its copy and one loop can test both.
    for (const Handling handling : {&OnlineBestellingVerwerking::verwerkOnlineBestellingEenmalig,
                                    &OnlineBestellingVerwerking::verwerkOnlineAnnulering}) {
        OnlineBestellingVerwerkingOpties opties;
        opties.documentsFolder = db.folder();
        auto gone = std::make_unique<OnlineBestellingVerwerking>(*deps, modes, opties);
        QCoro::Task<std::optional<QString>> handled = ((*gone).*handling)(detail);
        // Proves that the handling has begun and is still open, so the reset below really falls in
        // the middle of it.
        EXPECT_TRUE(gone->bezigMet(QStringLiteral("web-10")));
        gone.reset(); // while its first database job is under way

        // The task must end by itself with a failure: a normal result would mean it went on
        // without its owner, and a task that never ended would leave its caller waiting.
        EXPECT_FALSE(runToEnd(std::move(handled)).ok());
    }
    // Checked after both rounds: neither the handling nor the cancellation went on to book or
    // print anything for the kitchen.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 0);
    EXPECT_TRUE(documents(QStringLiteral("order_ticket")).isEmpty());
}

} // namespace

} // namespace online_bestelling_verwerking_test
