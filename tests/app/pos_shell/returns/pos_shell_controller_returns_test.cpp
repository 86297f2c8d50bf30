// Return on receipt through the controller: reading the typed number and its series, candidates of this
// and other registers, the proposed refund method, booking with a claim at the main register (in process
// and over the LAN), the card refund's refusals, and a card refund whose booking failed, kept and booked
// on the retry without refunding again.

#include "app/network/main_register_operations.h"
#include "app/pos_shell/checkout/pos_shell_controller_finalize_fixture.h"
#include "app/pos_shell/returns/linked_retour_lookup.h"
#include "core/database/sql/connection.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/use_cases/returns/retour_op_hoofdkassa.h"
#include "core/use_cases/sales/returns/linked_retour_line_rules.h"
#include "services/hub/hub_route_context.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/printing/cash_drawer_kick_service.h"
#include "support/cash_drawer_fixture.h"
#include "support/fake_customer_api.h"
#include "support/fake_escpos_printer.h"
#include "support/hub_test_server.h"

#include <nlohmann/json.hpp>

#include <QHostAddress>
#include <QTcpServer>
#include <QUuid>

using namespace venquil;

namespace pos_shell_controller_returns_test {

using venquil::pos_shell_controller_finalize_fixture::FinalizeShopController;
using venquil::testing::FakeCustomerApi;
using venquil::testing::HubTestServer;

const QString kTenant = venquil::testing::kSalesTenant;
const QString kLocation = venquil::testing::kSalesLocation;
// A fixed id, so a test can choose this receipt from the candidates and count the returns booked
// against it.
const QString kOtherSaleId = QStringLiteral("5d7c2a10-8e3b-4f6a-9c21-0a1b2c3d4e5f");
// The order id in this path has to equal the merchantOrderId in the payment reference of the card
// sales below; with another id the refund request would miss the prepared answer.
const QString kRefundPath =
    QStringLiteral("/customer/v1/integrations/multisafepay/orders/msp-order-1/refunds");
const QString kContantTail =
    QStringLiteral(". Kies eventueel \"Contant\" om het geld uit de lade terug te geven.");

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The test server owns both objects, so the shared pointers get deleters that do nothing. The
// server has to outlive every copy of this access.
HubStoreAccess inProcessHub(HubTestServer& hub) {
    return HubStoreAccess{std::shared_ptr<HubDatabase>(&hub.hubDatabase(), [](HubDatabase*) {}),
                          std::shared_ptr<HubStateStore>(&hub.store(), [](HubStateStore*) {})};
}

// The device is paired first because the client signs in with the id and secret that pairing
// returns. The secret is copied into the callback, which is called after this function has
// returned.
std::shared_ptr<VenquilHubHttpClient> pairedClient(HubTestServer& hub) {
    const venquil::testing::HubTestDevice device = hub.pairDevice(QStringLiteral("device-main"));
    VenquilHubHttpClientOptions options;
    options.deviceSecret = [secret = device.secret] { return std::optional<QString>(secret); };
    return std::make_shared<VenquilHubHttpClient>(QStringLiteral("http://127.0.0.1:%1").arg(hub.port()),
                                                  device.id, kLocation, kTenant, options);
}

// A "sale.finalized" event of a register in this database's outbox, as the main register holds them.
void writeSaleEvent(AppDatabase& d, const QString& deviceId, const Json& payload) {
    // New ids on each call let one database hold several events. The return services find another
    // register's receipt through this outbox row alone; no sale row is written for it.
    const QString id = newUuid();
    SyncEventOutboxRepository(d).insertPending(SyncEventOutboxInsert{
        id, id, newUuid(), kTenant, kLocation, deviceId, QStringLiteral("sale.finalized"), 2,
        jsonText(payload), QDateTime::currentDateTimeUtc()});
}

// Receipt `number` of the location series sold on register 2 ("Bar"): two coffees and a tea, paid cash.
Json otherRegisterReceipt(qint64 number) {
    // The line totals are computed from quantity and unit price: 2 x 280 = 560 and 1 x 250 = 250,
    // together the 810 of the receipt. The line keys "l1" and "l2" are what a claim counts
    // returned quantities under.
    const auto line = [](const char* key, const char* productId, const char* name, double quantity,
                         qint64 unitCents) {
        return Json{{"lineKey", key},
                    {"productId", productId},
                    {"name", name},
                    {"quantity", quantity},
                    {"unitPriceCents", unitCents},
                    {"lineTotalCents", static_cast<qint64>(quantity * unitCents)},
                    {"lineType", "product"},
                    {"taxRatePercentBasisPoints", 900}};
    };
    // The series "locatie" makes the receipt answer to its plain number, so typing 37 finds it.
    // The totals agree with the lines: 743 + 67 = 810, with 67 the 9 percent tax (900 basis
    // points) contained in 810.
    return Json{
        {"saleId", kOtherSaleId},
        {"receiptNumber", number},
        {"receiptSeries", "locatie"},
        {"deviceNumber", 2},
        {"deviceSequence", number},
        {"deviceLabel", "Bar"},
        {"orderId", "order-bar-1"},
        {"createdAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
        {"order", Json{{"orderType", "direct_sale"}, {"salesChannel", "pos"}}},
        {"totals",
         Json{{"subtotalCents", 743}, {"taxCents", 67}, {"totalCents", 810}, {"currencyCode", "EUR"}}},
        {"taxes", Json::array()},
        {"payments", Json::array({Json{{"paymentMethodId", "cash"}, {"amountCents", 810}}})},
        {"lines",
         Json::array({line("l1", "p-koffie", "Koffie", 2, 280), line("l2", "p-thee", "Thee", 1, 250)})}};
}

// The main register's return services over its register database, as the hub's operation hooks run them.
QCoro::Task<std::vector<Json>> hubZoek(AppDatabase* database, RetourOpHoofdkassa* retour, qint64 nummer,
                                       std::optional<qint64> kassanummer) {
    auto searching = database->run(
        [retour, nummer, kassanummer](AppDatabase&) { return retour->zoek(nummer, kassanummer); });
    std::vector<Json> found = co_await searching;
    co_return found;
}
// The answer is turned into JSON inside the job, so the worker hands back a finished value and
// nothing of the claim is touched on the calling thread.
QCoro::Task<Json> hubClaim(AppDatabase* database, RetourOpHoofdkassa* retour, Json request) {
    auto claiming =
        database->run([retour, request](AppDatabase&) { return retour->claim(request).toJson(); });
    Json answer = co_await claiming;
    co_return answer;
}
QCoro::Task<void> hubVrijgeven(AppDatabase* database, RetourOpHoofdkassa* retour, QString retourSaleId) {
    auto releasing = database->run([retour, retourSaleId](AppDatabase&) { retour->vrijgeven(retourSaleId); });
    co_await releasing;
}

// The hooks keep plain pointers to the database and the service, so both must exist for as long as
// the hooks may be called. Each hook returns a task, so a request waits for the database worker
// without blocking the event loop.
void installReturnHooks(HubServerHooks& hooks, AppDatabase& database, RetourOpHoofdkassa& retour) {
    AppDatabase* db = &database;
    RetourOpHoofdkassa* service = &retour;
    hooks.retourBonnenZoeker = [db, service](qint64 nummer, std::optional<qint64> kassanummer) {
        return hubZoek(db, service, nummer, kassanummer);
    };
    hooks.retourClaimer = [db, service](Json request) { return hubClaim(db, service, std::move(request)); };
    hooks.retourVrijgever = [db, service](QString id) { return hubVrijgeven(db, service, std::move(id)); };
}

// The three hooks are copied by position: search, claim, release. The controller of a main
// register then calls the same functions in process that a LAN request reaches through the server.
PosShellController::RetourOpHoofdkassaDiensten dienstenVan(const HubServerHooks& hooks) {
    return {hooks.retourBonnenZoeker, hooks.retourClaimer, hooks.retourVrijgever};
}

// Adds real sales, stored sale rows and the return calls to the finalization fixture. The helpers
// wait for the controller's coroutines with QCoro::waitFor, which keeps the event loop turning, so
// answers over the network and from the database worker can arrive.
class PosReturnsTest : public FinalizeShopController {
protected:
    // A sale of this register made through the checkout and the finalization, its result view closed.
    SaleEntry sell(std::initializer_list<const char*> productIds,
                   const QString& method = QStringLiteral("cash"),
                   const QString& provider = QStringLiteral("manual"),
                   const std::optional<QString>& reference = std::nullopt) {
        for (const char* id : productIds)
            tap(QString::fromLatin1(id));
        // The order id is read before finalizing, because the sale is looked up by it once the
        // checkout has ended.
        const QString orderId = activeOrder();
        // The payment covers the exact total at this moment, so all products must be tapped first;
        // the checkout can only be finalized with the order paid.
        completedAttempt(orderId, state().totalCents(), method, provider, reference);
        settleCheckout();
        QCoro::waitFor(controller->finalizeCheckout());
        EXPECT_EQ(error(), QString());
        QCoro::waitFor(controller->finishCheckoutResult());
        const std::optional<SaleEntry> sale = saleOfOrder(orderId);
        // EXPECT and not ASSERT, since ASSERT can only be used in functions returning void. When
        // the sale is missing, the test goes on with an empty one.
        EXPECT_TRUE(sale);
        return sale.value_or(SaleEntry{});
    }

    void completedAttempt(const QString& orderId, qint64 amountCents, const QString& method,
                          const QString& provider, const std::optional<QString>& reference) {
        // The counter gives each payment its own ids within a test: "pa-r1" for the first sale,
        // "pa-r2" for the next.
        const QString attemptId = QStringLiteral("pa-r%1").arg(++_attempts);
        db.run([&](AppDatabase& d) {
            venquil::testing::Bus bus(d);
            // Each step gets metadata of its own, made from the attempt id and the step, such as
            // "pa-r1-create", so the three commands are not taken for one another.
            const auto meta = [&](const char* step) {
                return venquil::testing::metadataFor(attemptId + QLatin1String(step));
            };
            CreatePaymentAttemptCommand create{meta("-create"),
                                               attemptId,
                                               orderId,
                                               amountCents,
                                               QStringLiteral("EUR"),
                                               method,
                                               method,
                                               provider,
                                               attemptId + QStringLiteral("-key")};
            CreatePaymentAttemptCommandExecutor creating(d);
            // The attempt goes from created through in progress to completed, each step in its own
            // transaction. ASSERT returns from this lambda only: a failing step stops the later
            // ones and marks the test as failed, but the caller carries on.
            ASSERT_TRUE(bus.handler.run(create, creating, {.runInTransaction = true}).isSuccess());
            MarkPaymentInProgressCommand progress{meta("-progress"), attemptId, reference};
            MarkPaymentInProgressCommandExecutor progressing(d);
            ASSERT_TRUE(bus.handler.run(progress, progressing, {.runInTransaction = true}).isSuccess());
            MarkPaymentCompletedCommand complete{meta("-complete"), attemptId, reference};
            MarkPaymentCompletedCommandExecutor completing(d);
            ASSERT_TRUE(bus.handler.run(complete, completing, {.runInTransaction = true}).isSuccess());
        });
    }

    // A sale row written straight into the ledger (for the series and types a register makes elsewhere).
    void storeSale(const QString& id, qint64 receiptNumber, std::optional<QString> series,
                   qint64 deviceNumber, SaleType type = SaleType::normal,
                   const QString& status = QStringLiteral("finalized"), int minutesAgo = 10) {
        // Only the sale row is stored, without lines or payments, which is enough for finding a
        // receipt by number but not for returning it. A sale without a series belongs to the
        // location series.
        SaleEntry sale;
        sale.id = id;
        sale.tenantId = kTenant;
        sale.locationId = kLocation;
        sale.orderId = QStringLiteral("order-") + id;
        sale.deviceNumber = deviceNumber;
        sale.deviceSequence = receiptNumber;
        sale.receiptNumber = receiptNumber;
        sale.receiptSeries = std::move(series);
        sale.saleType = type;
        sale.status = status;
        sale.settlementType = QStringLiteral("immediate");
        sale.paymentStatus = QStringLiteral("paid");
        sale.totalCents = 250;
        sale.paidTotalCents = 250;
        sale.currencyCode = QStringLiteral("EUR");
        // The age sets the order of candidates: 90 minutes becomes 5400 seconds before now.
        sale.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
        sale.version = 1;
        db.run([sale](AppDatabase& d) { SalesRepository(d).createSale(sale); });
    }

    std::vector<SaleLineEntry> saleLines(const QString& saleId) {
        return db.run([saleId](AppDatabase& d) { return SalesRepository(d).listSaleLines(saleId); });
    }

    // The return lines of every article line of the lines.
    static QList<LinkedRetourLineInput> returnLinesOf(const std::vector<SaleLineEntry>& lines) {
        // Only returnable article lines are chosen, but the full list is passed along as well, so
        // the rules can work out each return line against the whole receipt. The lines are then
        // copied into the QList the controller takes.
        std::vector<SaleLineEntry> articles;
        for (const SaleLineEntry& line : lines)
            if (isRetourneerbareArtikelregel(line))
                articles.push_back(line);
        const std::vector<LinkedRetourLineInput> inputs = linkedRetourRegelsVoor(lines, articles);
        return QList<LinkedRetourLineInput>(inputs.begin(), inputs.end());
    }

    // The search goes by the id of the original sale, so it also finds returns booked here for a
    // receipt of another register, which has no sale row of its own in the tests.
    std::vector<SaleEntry> returnsOf(const QString& saleId) {
        return db.run(
            [saleId](AppDatabase& d) { return SalesRepository(d).findLinkedRetoursBySaleId(saleId); });
    }

    std::vector<venquil::testing::StoredAuditEvent> auditOfType(const QString& type) {
        return db.run([type](AppDatabase& d) {
            std::vector<venquil::testing::StoredAuditEvent> events;
            for (const auto& event : venquil::testing::auditEventsOf(d))
                if (event.type == type)
                    events.push_back(event);
            return events;
        });
    }

    LinkedRetourLookupResult lookup(const QString& text) {
        return QCoro::waitFor(controller->lookupSaleForLinkedRetour(text));
    }
    // No value means the return was booked; a text is the message explaining why it was not. The
    // defaults are a cash return, so a card refund has to name both the method and the provider.
    std::optional<QString> retour(const SaleEntry& sale, const QList<LinkedRetourLineInput>& lines,
                                  const QString& method = QStringLiteral("cash"),
                                  const QString& provider = QStringLiteral("manual")) {
        return QCoro::waitFor(controller->executeLinkedRetour(sale, method, provider, lines));
    }

private:
    // Number of payment attempts made so far in this test, used to keep their ids apart.
    int _attempts = 0;
};

TEST_F(PosReturnsTest, TheTypedNumberAndItsSeriesDecideTheMatch) {
    startedWith();
    // Number 37 exists three times: in the location series, in register 5's own series and as a
    // return sale. Number 2 exists only in the register's series, and 8 belongs to a sale that is
    // not finalized.
    storeSale(QStringLiteral("s-loc-37"), 37, std::nullopt, 5);
    storeSale(QStringLiteral("s-kassa-37"), 37, QStringLiteral("kassa"), 5);
    storeSale(QStringLiteral("s-kassa-2"), 2, QStringLiteral("kassa"), 5);
    storeSale(QStringLiteral("s-retour-37"), 37, std::nullopt, 5, SaleType::linked_retour);
    storeSale(QStringLiteral("s-open-8"), 8, std::nullopt, 5, SaleType::normal, QStringLiteral("open"));

    const QString hint = QString::fromUtf8(LinkedRetourTeksten::kTypHint);
    const QString notFound = QString::fromUtf8(LinkedRetourTeksten::kNietGevonden);
    struct Case {
        const char* typed;
        std::optional<QString> saleId;
        std::optional<QString> message;
    };
    // A plain number searches the location series and "5-37" the own series of register 5; spaces
    // around the dash are allowed. So "2" finds nothing although "5-2" exists, and "4-2" fails on
    // the register. Zero, an unfinished "5-" and the register number 1234 are not readable as a
    // receipt number and give the typing hint.
    const Case cases[] = {
        {"0", std::nullopt, hint},
        {"0-5", std::nullopt, hint},
        {"1234-5", std::nullopt, hint},
        {"5-", std::nullopt, hint},
        {"37", QStringLiteral("s-loc-37"), std::nullopt},
        {"5-37", QStringLiteral("s-kassa-37"), std::nullopt},
        {"5 - 2", QStringLiteral("s-kassa-2"), std::nullopt},
        {"2", std::nullopt, notFound},
        {"4-2", std::nullopt, notFound},
        {"8", std::nullopt, QString::fromUtf8(LinkedRetourTeksten::kNietGefinaliseerd)},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.typed);
        const LinkedRetourLookupResult result = lookup(QString::fromLatin1(item.typed));
        EXPECT_EQ(result.message, item.message);
        EXPECT_EQ(result.sale ? std::optional<QString>(result.sale->id) : std::nullopt, item.saleId);
        // A single match is opened straight away, without a list to choose from, and a local
        // receipt carries no other register's name.
        EXPECT_TRUE(result.candidates.isEmpty());
        EXPECT_EQ(result.otherRegisterName, std::nullopt);
    }

    // A return sale is not found by its number, and chosen by id it is refused.
    EXPECT_EQ(QCoro::waitFor(controller->kiesBonVoorLinkedRetour(QStringLiteral("s-retour-37"))).message,
              QString::fromUtf8(LinkedRetourTeksten::kZelfRetour));
    EXPECT_EQ(QCoro::waitFor(controller->kiesBonVoorLinkedRetour(QStringLiteral("onbekend"))).message,
              notFound);
}

TEST_F(PosReturnsTest, TwoMatchesGiveTheCandidatesNewestFirst) {
    startedWith();
    // The older sale is stored first, so the expected order can only come from the creation time
    // and not from the order of insertion.
    storeSale(QStringLiteral("s-old"), 12, std::nullopt, 3, SaleType::normal, QStringLiteral("finalized"),
              90);
    storeSale(QStringLiteral("s-new"), 12, std::nullopt, 3, SaleType::normal, QStringLiteral("finalized"), 5);

    const LinkedRetourLookupResult result = lookup(QStringLiteral("12"));
    // With more than one match the result holds candidates alone, neither a sale nor a message;
    // the operator has to pick one by id.
    EXPECT_TRUE(result.moetKiezen());
    EXPECT_EQ(result.message, std::nullopt);
    EXPECT_EQ(result.sale, std::nullopt);
    ASSERT_EQ(result.candidates.size(), 2);
    EXPECT_EQ(result.candidates[0].saleId, QStringLiteral("s-new"));
    EXPECT_EQ(result.candidates[1].saleId, QStringLiteral("s-old"));
    for (const LinkedRetourKandidaat& candidate : result.candidates) {
        EXPECT_EQ(candidate.registerName, QStringLiteral("Deze kassa"));
        EXPECT_EQ(candidate.receiptNumberText, QStringLiteral("12"));
        EXPECT_EQ(candidate.totalCents, 250);
    }
}

TEST_F(PosReturnsTest, TheRefundMethodAndTheDescriptionFollowThePayments) {
    startedWith();
    // The status matters to the outcome: "recorded" payments count, while a "pending" one is
    // treated as if it had not been made.
    const auto payment = [](const char* methodId, const char* status = "recorded") {
        return SalePaymentEntry{QStringLiteral("p-") + QLatin1String(methodId),
                                QStringLiteral("s-1"),
                                QString::fromLatin1(methodId),
                                500,
                                QStringLiteral("EUR"),
                                QString::fromLatin1(status),
                                QDateTime::currentDateTimeUtc()};
    };
    SaleEntry sale;
    sale.id = QStringLiteral("s-1");
    // No payment attempt exists for this order, so the card payment cannot be traced to a payment
    // service. A card refund is then proposed as manual work on the terminal.
    sale.orderId = QStringLiteral("order-zonder-pinbetaling");
    const auto refundFor = [&](const SaleEntry& s, QList<SalePaymentEntry> payments) {
        return QCoro::waitFor(controller->terugbetaalwijzeVoor(s, std::move(payments)));
    };
    EXPECT_EQ(
        refundFor(sale, {payment("cash")}),
        (PosTerugbetaalwijze{QStringLiteral("cash"), QStringLiteral("contant"), QStringLiteral("manual")}));
    // The only card payment is still pending, so no money came from a card and cash is proposed.
    EXPECT_EQ(
        refundFor(sale, {payment("card", "pending")}),
        (PosTerugbetaalwijze{QStringLiteral("cash"), QStringLiteral("contant"), QStringLiteral("manual")}));
    // When cash and card were both used, the card decides the proposed method, whatever the order
    // of the payments' amounts.
    EXPECT_EQ(refundFor(sale, {payment("cash"), payment("card")}),
              (PosTerugbetaalwijze{QStringLiteral("card"),
                                   QStringLiteral("pin — boek het zelf terug op de terminal"),
                                   QStringLiteral("manual")}));

    // A card sale paid through the payment service is refunded through it; the lookup says so.
    const SaleEntry cardSale = sell({"prod-cola"}, QStringLiteral("card"), QStringLiteral("multisafepay"),
                                    QStringLiteral(R"({"merchantOrderId":"msp-order-1"})"));
    EXPECT_EQ(refundFor(cardSale, {payment("card")}),
              (PosTerugbetaalwijze{QStringLiteral("card"), QStringLiteral("pin (terugboeking)"),
                                   QStringLiteral("multisafepay")}));
    // Two separate answers are tested: whether the sale can be refunded by card, which depends on
    // its payment, and whether this register can do it now, which depends on the configured
    // address. The configuration is changed after the start, so the lookup has to read it afresh.
    deps->emailConfig.baseUrl.clear();
    const LinkedRetourLookupResult found = lookup(controller->bonnummerVan(cardSale));
    ASSERT_TRUE(found.sale);
    EXPECT_TRUE(found.cardRefundPossible);
    EXPECT_FALSE(found.saleLines.isEmpty());
    EXPECT_FALSE(found.salePayments.isEmpty());
    // Without the portal's API this register cannot pay a card refund back: the lookup says so.
    EXPECT_FALSE(found.cardRefundAvailable);
    // A configured address is enough for the lookup; the test puts no server behind it, and the
    // refund itself is not tried here.
    deps->emailConfig.baseUrl = QStringLiteral("http://127.0.0.1:9");
    EXPECT_TRUE(lookup(controller->bonnummerVan(cardSale)).cardRefundAvailable);
}

TEST_F(PosReturnsTest, TheDescriptionNamesEachBookedMethodOnce) {
    startedWith();
    const auto payment = [](const char* methodId) {
        return SalePaymentEntry{QStringLiteral("p-") + QLatin1String(methodId),
                                QStringLiteral("s-1"),
                                QString::fromLatin1(methodId),
                                500,
                                QStringLiteral("EUR"),
                                QStringLiteral("recorded"),
                                QDateTime::currentDateTimeUtc()};
    };
    // Names from the method records; without records the built-in names.
    const QList<SalePaymentEntry> mixed{payment("cash"), payment("card"), payment("cash")};
    EXPECT_EQ(QCoro::waitFor(controller->betaalwijzenVan(mixed)),
              QStringLiteral("Contant + Pin (handmatig)"));
    // A method's record may be gone while old payments still refer to its id; the built-in names
    // keep such a receipt readable. A receipt without payments shows a dash.
    db.run([](AppDatabase& d) {
        d.connection().exec("DELETE FROM payment_methods WHERE id IN ('cash', 'card')");
    });
    EXPECT_EQ(QCoro::waitFor(controller->betaalwijzenVan(mixed)), QStringLiteral("Contant + Pin"));
    EXPECT_EQ(QCoro::waitFor(controller->betaalwijzenVan({})), QStringLiteral("—"));
}

TEST_F(PosReturnsTest, ACashReturnIsBookedOnceAndTheSameLinesAgainAreRefusedLocally) {
    startedWith();
    const SaleEntry sale = sell({"prod-cola", "prod-koffie"});
    const QString number = controller->bonnummerVan(sale);
    ASSERT_FALSE(number.isEmpty());

    const LinkedRetourLookupResult found = lookup(number);
    ASSERT_TRUE(found.sale);
    EXPECT_EQ(found.sale->id, sale.id);
    EXPECT_FALSE(found.cardRefundPossible);
    const QList<LinkedRetourLineInput> lines = returnLinesOf(saleLines(sale.id));
    ASSERT_FALSE(lines.isEmpty());

    // An empty selection is refused before anything is booked; the single return counted further
    // down confirms that it left no row.
    EXPECT_EQ(retour(sale, {}), QString::fromUtf8(LinkedRetourTeksten::kSelecteerArtikel));
    EXPECT_EQ(retour(sale, lines), std::nullopt);
    EXPECT_EQ(feedback(), QStringLiteral("Retour bon ") + number + QStringLiteral(" verwerkt."));
    EXPECT_EQ(state().feedbackKind(), QStringLiteral("success"));
    const std::vector<SaleEntry> returns = returnsOf(sale.id);
    ASSERT_EQ(returns.size(), 1u);
    // The return sale carries the negated total, so the original and its full return cancel out to
    // zero.
    EXPECT_EQ(returns[0].totalCents, -sale.totalCents);

    // All quantities have come back by now, so the same lines have nothing left to return. The
    // message may vary, hence only its presence and the unchanged number of returns are checked.
    const std::optional<QString> again = retour(sale, lines);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->isEmpty());
    EXPECT_EQ(returnsOf(sale.id).size(), 1u);
}

TEST_F(PosReturnsTest, AReturnPaidOutInCashOpensTheDrawerAsACashSaleDoes) {
    venquil::testing::FakeEscPosPrinter drawer;
    // The drawer setting is stored before the shop starts, so the first sale already opens the
    // drawer.
    db.run([&drawer](AppDatabase& d) { venquil::testing::kickDrawerOnCashAt(d, kLocation, drawer); });
    startedWith();
    const SaleEntry sale = sell({"prod-cola"});
    // The cash sale sends a pulse too. Waiting for it first makes sure that the second job belongs
    // to the return.
    ASSERT_TRUE(drawer.waitForJobs(1));

    ASSERT_EQ(retour(sale, returnLinesOf(saleLines(sale.id))), std::nullopt);
    ASSERT_TRUE(drawer.waitForJobs(2));
    EXPECT_EQ(drawer.jobs()[1], CashDrawerKickService::kDrawerPulse());
}

TEST_F(PosReturnsTest, OnTheMainRegisterOwnSalesCountOnceAndAnotherRegistersReceiptIsReturned) {
    // The hub of this register: over its own database, as in the program.
    HubTestServer hub({.registerDatabase = &db.database()});
    // The access is captured by value in the callback below, which the controller may call at any
    // later time.
    const HubStoreAccess access = inProcessHub(hub);
    PosShellController& c =
        startedWith({.hubStateStore = [access] { return std::optional<HubStoreAccess>(access); }});
    // The operations are built from the controller's dependencies, so the shop is started first,
    // and they must be installed before the controller asks for the hooks.
    const std::shared_ptr<MainRegisterOperations> operations = MainRegisterOperations::make(*deps, {});
    MainRegisterOperations::install(operations, hub.server().context());
    // The hooks are read at each call and not once here, so the controller gets whatever is
    // installed on the server at that moment.
    c.setRetourOpHoofdkassa([&hub] { return std::optional(dienstenVan(hub.server().context().hooks())); });

    const SaleEntry own = sell({"prod-cola"});
    ASSERT_TRUE(own.receiptNumber);
    // The other receipt gets the number of the sale just made, so one typed number matches on both
    // registers.
    db.run([&](AppDatabase& d) {
        writeSaleEvent(d, QStringLiteral("device-bar"), otherRegisterReceipt(*own.receiptNumber));
    });

    const LinkedRetourLookupResult both = lookup(c.bonnummerVan(own));
    // Two candidates and not three: the hub works on this register's own database, yet the own
    // sale must be listed only once, as "Deze kassa".
    ASSERT_EQ(both.candidates.size(), 2) << both.message.value_or(QString()).toStdString();
    QStringList names;
    for (const LinkedRetourKandidaat& candidate : both.candidates)
        names << candidate.registerName + QLatin1Char('=') + candidate.saleId;
    // The order of the two is not the point here, since they were made almost at the same moment.
    // Sorting makes the comparison independent of it.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Bar (kassa 2)=") + kOtherSaleId,
                                  QStringLiteral("Deze kassa=") + own.id}));

    const LinkedRetourLookupResult chosen = QCoro::waitFor(c.kiesBonVoorLinkedRetour(kOtherSaleId));
    ASSERT_TRUE(chosen.sale);
    EXPECT_EQ(chosen.otherRegisterName, QStringLiteral("Bar (kassa 2)"));
    // The receipt's payload holds no tenant, so it has to be filled in when the sale is rebuilt
    // from the event; the return is booked under it.
    EXPECT_EQ(chosen.sale->tenantId, kTenant);
    ASSERT_EQ(chosen.saleLines.size(), 2);
    const std::vector<SaleLineEntry> soldLines(chosen.saleLines.begin(), chosen.saleLines.end());
    // Only the two coffees are returned; the tea stays open, so a later refusal concerns
    // quantities already back and not the receipt as a whole.
    const QList<LinkedRetourLineInput> coffee = returnLinesOf({soldLines[0]});

    // Granted by the main register and booked here; a second claim of the coffees is refused there.
    EXPECT_EQ(retour(*chosen.sale, coffee), std::nullopt);
    EXPECT_EQ(returnsOf(kOtherSaleId).size(), 1u);
    // Two coffees were sold and two are back, so even one more under "l1" exceeds what is left.
    // The claim uses a new return sale id, so it cannot pass as a repeat of the granted one.
    const Json refused =
        QCoro::waitFor(hub.server().context().hooks().retourClaimer(Json{{"originSaleId", kOtherSaleId},
                                                                         {"retourSaleId", newUuid()},
                                                                         {"deviceId", "device-bar"},
                                                                         {"regels", Json{{"l1", 1}}}}));
    // The default is true, so an answer without "ok" also fails the test and is not mistaken for a
    // refusal.
    EXPECT_FALSE(refused.value("ok", true));
    // And on this register the local check refuses them first.
    const std::optional<QString> again = retour(*chosen.sale, coffee);
    ASSERT_TRUE(again);
    EXPECT_EQ(returnsOf(kOtherSaleId).size(), 1u);
}

TEST_F(PosReturnsTest, AnExtraRegisterNeedsItsMainRegisterForAnotherRegistersReceipt) {
    HubTestServer hub;
    // This hub has a register database of its own, apart from the one under test, so whatever the
    // register learns about the receipt comes over the client.
    RetourOpHoofdkassa hubReturns(hub.registerDatabase());
    installReturnHooks(hub.server().context().hooks(), hub.registerDatabase(), hubReturns);
    // The event is written on the hub's database worker and waited for, so the receipt is there
    // before the lookup asks for it.
    hub.registerDatabase()
        .run(
            [](AppDatabase& d) { writeSaleEvent(d, QStringLiteral("device-bar"), otherRegisterReceipt(37)); })
        .waitForFinished();
    // A pointer to the client pointer: the controller's callback reads through it at each call, so
    // the test can put another client in place later without restarting the shop.
    const auto client = std::make_shared<std::shared_ptr<VenquilHubHttpClient>>(pairedClient(hub));
    FakeCustomerApi api;
    // The payment service gets a working address, so a refund tried too early would show up among
    // its recorded requests.
    deps->emailConfig.baseUrl = api.baseUrl();
    startedWith({.usesMainRegister = [] { return true; }, .hubHttpClient = [client] { return *client; }});

    const LinkedRetourLookupResult found = lookup(QStringLiteral("37"));
    ASSERT_TRUE(found.sale) << found.message.value_or(QString()).toStdString();
    EXPECT_EQ(found.sale->id, kOtherSaleId);
    EXPECT_EQ(found.otherRegisterName, QStringLiteral("Bar (kassa 2)"));
    EXPECT_FALSE(found.cardRefundPossible);
    const std::vector<SaleLineEntry> soldLines(found.saleLines.begin(), found.saleLines.end());
    ASSERT_EQ(soldLines.size(), 2u);

    EXPECT_EQ(retour(*found.sale, returnLinesOf({soldLines[0]})), std::nullopt);
    EXPECT_EQ(feedback(), QStringLiteral("Retour bon 37 verwerkt."));
    // Asked directly at the main register: the booked return must have been claimed there, with
    // both coffees counted under "l1". Other registers see from this what is left.
    const std::vector<Json> atMain =
        hub.registerDatabase()
            .run([&hubReturns](AppDatabase&) { return hubReturns.zoek(37, std::nullopt); })
            .result();
    ASSERT_EQ(atMain.size(), 1u);
    EXPECT_EQ(atMain[0]["alTerug"], (Json{{"l1", 2.0}}));

    // The main register goes away: the tea of that receipt is refused before any refund is tried.
    QTcpServer closed;
    // Port 0 lets the system pick a free port. After closing, nothing listens on it, so the new
    // client cannot reach a main register there.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    *client = std::make_shared<VenquilHubHttpClient>(QStringLiteral("http://127.0.0.1:%1").arg(deadPort),
                                                     QStringLiteral("device-main"), kLocation, kTenant);
    // A card refund is asked for on purpose. The claim has to come before the refund: if the order
    // were reversed, the money would be paid back before the register finds that it cannot get
    // permission, and the request list below would not be empty.
    EXPECT_EQ(retour(*found.sale, returnLinesOf({soldLines[1]}), QStringLiteral("card"),
                     QStringLiteral("multisafepay")),
              QString::fromUtf8(LinkedRetourTeksten::kHoofdkassaOnbereikbaar));
    EXPECT_TRUE(api.requests().empty());
    // Still the one return of the coffees; the refused tea left no row behind.
    EXPECT_EQ(returnsOf(kOtherSaleId).size(), 1u);
    // The text differs from the ordinary "not found", because the receipt may well exist on
    // another register that could not be asked.
    EXPECT_EQ(lookup(QStringLiteral("37")).message,
              QString::fromUtf8(LinkedRetourTeksten::kNietGevondenZonderHoofdkassa));
}

// Runs a main register whose hub shares the database under test, and a fake payment service that
// decides the outcome of each refund. Tests start with startWithCardSale, set the service's
// address and answer, and then check both the booking here and the claim at the hub.
class PosReturnsCardTest : public PosReturnsTest {
protected:
    // The main register in process, with its return services, and a card sale paid through the service.
    SaleEntry startWithCardSale() {
        const HubStoreAccess access = inProcessHub(hub);
        PosShellController& c =
            startedWith({.hubStateStore = [access] { return std::optional<HubStoreAccess>(access); }});
        // The shop is started before this, because the operations take its dependencies; the hooks
        // must be in place before a return asks for a claim.
        operations = MainRegisterOperations::make(*deps, {});
        MainRegisterOperations::install(operations, hub.server().context());
        c.setRetourOpHoofdkassa(
            [this] { return std::optional(dienstenVan(hub.server().context().hooks())); });
        // The merchant order id in the reference is the one in the refund path, which ties this
        // sale's refunds to the prepared answers.
        return sell({"prod-cola", "prod-koffie"}, QStringLiteral("card"), QStringLiteral("multisafepay"),
                    QStringLiteral(R"({"merchantOrderId":"msp-order-1"})"));
    }

    // Whether the main register would grant these lines of the sale to another register now.
    bool mainRegisterGrants(const SaleEntry& sale, const QList<LinkedRetourLineInput>& lines) {
        // Asks by really claiming, as another device and under a new return sale id. A claim still
        // held for these lines makes the answer a refusal.
        Json regels = linkedRetourClaimRegels(std::vector<LinkedRetourLineInput>(lines.begin(), lines.end()));
        const QString probe = newUuid();
        const Json answer =
            QCoro::waitFor(hub.server().context().hooks().retourClaimer(Json{{"originSaleId", sale.id},
                                                                             {"retourSaleId", probe},
                                                                             {"deviceId", "device-bar"},
                                                                             {"regels", regels}}));
        // The trial claim is released whatever the answer was; if a granted one stayed, it would
        // block the return that the test makes next.
        QCoro::waitFor(hub.server().context().hooks().retourVrijgever(probe));
        // Here a missing "ok" counts as not granted, so the helper never reports a permission that
        // was not given.
        return answer.value("ok", false);
    }

    // The payment service answers refunds with this status and body.
    void refundAnswers(int status, QByteArray body) {
        // The status and body are copied into the handler, which runs when a request arrives. A
        // later call takes the place of the earlier answer for the same path, as the change from
        // 422 to 404 below relies on.
        api.respondWith(QStringLiteral("POST"), kRefundPath,
                        [status, body](const venquil::testing::RecordedRequest&) {
                            return venquil::testing::CannedResponse{status, body};
                        });
    }

    // Built on the database of the base fixture, which is constructed before this member and
    // destroyed after it.
    HubTestServer hub{HubTestServer::Config{.registerDatabase = &db.database()}};
    std::shared_ptr<MainRegisterOperations> operations;
    FakeCustomerApi api;
};

TEST_F(PosReturnsCardTest, ACardRefundThatCannotStartReleasesTheClaim) {
    const SaleEntry sale = startWithCardSale();
    const QList<LinkedRetourLineInput> lines = returnLinesOf(saleLines(sale.id));
    const QString card = QStringLiteral("card");
    const QString msp = QStringLiteral("multisafepay");

    // Without a customer API address: refused, and the claim is free again for a cash return at once.
    deps->emailConfig.baseUrl.clear();
    EXPECT_EQ(retour(sale, lines, card, msp), QString::fromUtf8(LinkedRetourTeksten::kGeenKassaApi));
    // The claim is made before the refund is tried, so a refund that cannot start must give it
    // back; otherwise no register could return these lines any more.
    EXPECT_TRUE(mainRegisterGrants(sale, lines));

    // Refused by the service without a reason, and with one.
    deps->emailConfig.baseUrl = api.baseUrl();
    // An empty body carries no reason, so the general text for a rejected refund is expected,
    // followed by the advice to use cash.
    refundAnswers(422, "{}");
    EXPECT_EQ(
        retour(sale, lines, card, msp),
        QStringLiteral("PIN terugboeking geweigerd door MultiSafepay (bijv. al volledig terugbetaald)") +
            kContantTail);
    // One request in total: the attempt without an address did not reach the service.
    ASSERT_EQ(api.requests().size(), 1u);
    const Json body = Json::parse(api.requests()[0].body.toStdString());
    // The service is sent a positive amount, here the whole sale because all its lines are
    // returned, while the booked return has a negative total.
    EXPECT_EQ(body["amountCents"].get<qint64>(), sale.totalCents);
    EXPECT_EQ(body["description"].get<std::string>(), "Retour bon " + std::to_string(*sale.receiptNumber));
    EXPECT_TRUE(mainRegisterGrants(sale, lines));

    // Status 404 means the service does not know the original payment, which has a text of its own
    // without the cash advice.
    refundAnswers(404, "{}");
    EXPECT_EQ(
        retour(sale, lines, card, msp),
        QStringLiteral("PIN terugboeking mislukt: originele transactie niet gevonden bij MultiSafepay."));
    EXPECT_TRUE(returnsOf(sale.id).empty());

    // The cash return of the same lines goes through.
    EXPECT_EQ(retour(sale, lines), std::nullopt);
    EXPECT_EQ(returnsOf(sale.id).size(), 1u);
}

TEST_F(PosReturnsCardTest, ARefundWhoseBookingFailedIsKeptAndBookedOnTheRetryWithoutRefundingAgain) {
    const SaleEntry sale = startWithCardSale();
    const QList<LinkedRetourLineInput> lines = returnLinesOf(saleLines(sale.id));
    deps->emailConfig.baseUrl = api.baseUrl();
    refundAnswers(200, R"({"data":{"refundTransactionId":"rf-1"}})");
    // The trigger stops only the insertion of a return sale. The refund still succeeds, and the
    // audit event and the kept record can still be written, so exactly the booking fails after the
    // money has gone.
    db.run([](AppDatabase& d) {
        d.connection().exec("CREATE TRIGGER retour_weigeren BEFORE INSERT ON sales WHEN NEW.sale_type = "
                            "'linked_retour' BEGIN SELECT RAISE(ABORT, 'schijf vol'); END");
    });

    const std::optional<QString> failed =
        retour(sale, lines, QStringLiteral("card"), QStringLiteral("multisafepay"));
    ASSERT_TRUE(failed);
    // The operator must be told that the money is already on its way to the card, since an
    // ordinary failure text would invite a second refund.
    EXPECT_TRUE(failed->startsWith(
        QStringLiteral("Het geld is teruggestort op de pas, maar de retour is niet geboekt")))
        << failed->toStdString();
    EXPECT_TRUE(returnsOf(sale.id).empty());
    ASSERT_EQ(api.requests().size(), 1u);
    // The audit event ties the paid refund to the sale, the amount and the return sale id. That id
    // is remembered here to check that the retry books under the same one.
    const auto unbooked = auditOfType(QStringLiteral("linked_retour.refund_unbooked"));
    ASSERT_EQ(unbooked.size(), 1u);
    const QString retourSaleId = unbooked[0].payload.at("retourSaleId").get<QString>();
    EXPECT_EQ(unbooked[0].payload.at("saleId").get<QString>(), sale.id);
    EXPECT_EQ(unbooked[0].payload.at("refundTransactionId").get<QString>(), QStringLiteral("rf-1"));
    EXPECT_EQ(unbooked[0].payload.at("amountCents").get<qint64>(), sale.totalCents);
    // The claim is kept at the main register, and the refund is stored with the attempt.
    EXPECT_FALSE(mainRegisterGrants(sale, lines));
    // The key is worked out from the sale and the lines exactly as the retry will do it, so
    // finding a value under it shows that the retry can pick the refund up.
    const QString key = linkedRetourTerugstortingSleutel(
        sale.id, std::vector<LinkedRetourLineInput>(lines.begin(), lines.end()));
    EXPECT_TRUE(db.run([key](AppDatabase& d) { return PosLocalKvRepository(d).getString(key).has_value(); }));

    // Another selection of the receipt is refused while that refund is not booked.
    EXPECT_EQ(retour(sale, lines.mid(0, 1), QStringLiteral("card"), QStringLiteral("multisafepay")),
              QString::fromUtf8(kLinkedRetourAndereTerugstorting));
    EXPECT_EQ(api.requests().size(), 1u);

    // The retry, even when the operator now picks cash, books the card refund under the same return sale.
    db.run([](AppDatabase& d) { d.connection().exec("DROP TRIGGER retour_weigeren"); });
    // The call uses the cash defaults, but the kept refund decides: the return is booked as the
    // card refund already paid, so no cash is handed out on top of it.
    EXPECT_EQ(retour(sale, lines), std::nullopt);
    // Still the single request of the first attempt; the retry books from the kept record and does
    // not go to the payment service.
    EXPECT_EQ(api.requests().size(), 1u);
    EXPECT_EQ(feedback(), QStringLiteral("Retour bon ") + controller->bonnummerVan(sale) +
                              QStringLiteral(" verwerkt; teruggestort op de pas waarmee betaald is."));
    const std::vector<SaleEntry> returns = returnsOf(sale.id);
    ASSERT_EQ(returns.size(), 1u);
    // The same return sale id as in the first attempt, which is the one the claim and the audit
    // event carry.
    EXPECT_EQ(returns[0].id, retourSaleId);
    const std::vector<SalePaymentEntry> payout =
        db.run([id = retourSaleId](AppDatabase& d) { return SalesRepository(d).listSalePayments(id); });
    ASSERT_EQ(payout.size(), 1u);
    EXPECT_EQ(payout[0].paymentMethodId, QStringLiteral("card"));
    // The kept record is removed once the return is booked. If it stayed, later returns on this
    // receipt would run into a refund that is already settled.
    EXPECT_FALSE(
        db.run([key](AppDatabase& d) { return PosLocalKvRepository(d).getString(key).has_value(); }));
}

} // namespace pos_shell_controller_returns_test
