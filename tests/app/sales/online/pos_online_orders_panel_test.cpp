// The online orders panel over a real online order client talking to the fake online shop on loopback:
// its sections and empty states, the refresh (on a short interval instead of 15 s), the actions per order
// and their failures, the cancel dialog, the detail; then opened through the page operation on the
// demonstration register: accepting, "Afrekenen op kassa" (completed at the shop only once the sale is
// paid, left open when it is voided), and the panel and quick controls on screen.

#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/online/pos_online_orders_panel_model.h"
#include "app/sales/online/pos_quick_online_controls_model.h"
#include "app/sales/page/pos_side_dialog_hooks.h"
#include "core/runtime/clock.h"
#include "services/customer_api/customer_api_client.h"
#include "services/online/online_orders_service.h"
#include "services/online/online_snelbediening_service.h"
#include "support/fake_online_api.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_online_orders_panel_test {

// The online shop knows the register by a cloud tenant (a UUID); the demonstration register's own tenant
// is not one, so the tests hand the panel this one.
const QString kPanelTenant = QStringLiteral("0b7d5a34-2f0e-4c8e-9d3a-6f1c2b3a4d5e");
// Comes back as deviceId in the accept and cancel requests that the tests compare.
const QString kPanelDevice = QStringLiteral("kassa-1");

using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::FakeOnlineApi;
using venquil::testing::FakeOnlineRoute;
using venquil::testing::QmlScreenHarness;

// Processes events until the condition holds or the time is up. The condition is tested before any
// event is handled and once more at the end, so it may run many times and should do nothing but
// look.
bool waitPanel(const std::function<bool()>& done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The amounts fit together: 2 x 700 = 1400, less 150 discount, gives 1250. Any payment other than
// "paid" becomes paying on pickup, also for a delivery. Creation time, preparation time and
// address are left out, so a test that needs them adds them.
Json onlineOrder(const char* id, const char* status, qint64 seqNo, const char* payment = "pending",
                 const char* fulfillment = "pickup") {
    return Json{{"id", id},
                {"publicCode", QString::fromLatin1(id).toUpper()},
                {"seqNo", seqNo},
                {"status", status},
                {"fulfillmentType", fulfillment},
                {"paymentMode", std::string(payment) == "paid" ? "online_prepaid" : "pay_on_pickup"},
                {"paymentStatus", payment},
                {"customerName", "Eva"},
                {"customerPhone", "0612345678"},
                {"totalCents", 1250},
                {"itemCount", 2},
                {"subtotalCents", 1400},
                {"discountCents", 150},
                {"customerNote", "Zonder ui"},
                {"lines", Json::array({Json{{"productId", "p-x"},
                                            {"name", "Friet"},
                                            {"quantity", 2},
                                            {"unitPriceCents", 700},
                                            {"lineTotalCents", 1400}}})}};
}

// Parsing throws on a body that is not JSON, so a malformed request fails the test by itself.
Json bodyOf(const venquil::testing::RecordedRequest& request) {
    return Json::parse(request.body.toStdString());
}

// Joins title and number of orders, as in "In behandeling:2", so one comparison covers the order
// of the sections, their titles and their sizes.
QStringList titlesOf(const QVariantList& sections) {
    QStringList titles;
    for (const QVariant& section : sections)
        titles.append(section.toMap().value("title").toString() + QStringLiteral(":") +
                      QString::number(section.toMap().value("orders").toList().size()));
    return titles;
}

// The panel model alone, over the fake shop, with callbacks that record what they were given.
class OnlinePanel : public ::testing::Test {
protected:
    // Returns a model whose first read is over, so a test can look at the list straight away.
    // Everything that shapes the configuration, such as refreshMs or a failing route, must be set
    // before this call.
    std::unique_ptr<PosOnlineOrdersPanelModel> open(bool withService = true, bool mayRefund = true) {
        PosOnlineOrdersPanelConfig config;
        if (withService)
            config.service = OnlineOrdersService::tryCreate(kPanelDevice, venquil::testing::kSalesLocation,
                                                            kPanelTenant, {}, shop.baseUrl());
        config.deviceId = kPanelDevice;
        config.actorName = QStringLiteral("Manager");
        config.mayRefund = mayRefund;
        // The suffix records whether the panel reported a newly accepted order or a changed time.
        // The answer is read from the fixture when the callback runs, so a test can change it
        // after opening the panel.
        config.accepted = [this](OnlineOrderDetail detail,
                                 bool wasNew) -> QCoro::Task<std::optional<QString>> {
            acceptedCalls.append(detail.summary.id +
                                 (wasNew ? QStringLiteral(":nieuw") : QStringLiteral(":tijd")));
            co_return acceptedMessage;
        };
        config.cancelled = [this](OnlineOrderDetail detail) -> QCoro::Task<std::optional<QString>> {
            cancelledCalls.append(detail.summary.id);
            co_return cancelledMessage;
        };
        // The answer decides what the panel does next: on true it closes, on false it stays open
        // with a notice.
        config.settleAtRegister = [this](OnlineOrderDetail detail) -> QCoro::Task<bool> {
            settledCalls.append(detail.summary.id);
            co_return settleAnswer;
        };
        config.notify = [this](QString text, int durationMs) { notices.append({text, durationMs}); };
        // Passed as a pointer to a fixture member. The models are locals of a test and are gone
        // before the fixture is.
        config.clock = &clock;
        config.refreshIntervalMs = refreshMs;
        auto model = std::make_unique<PosOnlineOrdersPanelModel>(std::move(config));
        // Without a service there is no first read to wait for.
        if (withService) {
            EXPECT_TRUE(waitPanel([&] { return !model->isLoading(); }));
        }
        return model;
    }
    QString lastNotice() const { return notices.isEmpty() ? QString() : notices.last().first; }
    // Gives false when the order is still busy after the standard wait, so callers assert on it.
    bool idle(const PosOnlineOrdersPanelModel& m, const char* id) {
        return waitPanel([&] { return !m.isBusy(QString::fromLatin1(id)); });
    }

    FakeOnlineApi shop;
    // A fixed noon in UTC makes texts such as "5 min geleden" independent of the moment the test
    // runs.
    FixedClock clock{QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC)};
    // A minute is longer than any single wait here, so reads on the interval do not disturb the
    // request counts. The refresh test lowers it.
    int refreshMs = 60'000;
    QStringList acceptedCalls;
    QStringList cancelledCalls;
    QStringList settledCalls;
    // Empty leaves the text to the panel; a value is shown as the notice instead.
    std::optional<QString> acceptedMessage;
    std::optional<QString> cancelledMessage;
    bool settleAnswer = true;
    QList<std::pair<QString, int>> notices;
};

TEST_F(OnlinePanel, SectionsCardsAndEmptyStates) {
    Json fresh = onlineOrder("n1", "awaiting_acceptance", 7);
    // Five minutes before the fixed clock, which gives the "5 min geleden" below.
    fresh["createdAt"] = "2026-12-16T11:55:00.000Z";
    shop.addOrder(fresh);
    shop.addOrder(onlineOrder("a1", "accepted", 8, "paid", "delivery"));
    shop.addOrder(onlineOrder("r1", "ready", 9));
    shop.addOrder(onlineOrder("c1", "cancelled", 10));
    // An unknown status belongs to no section, which is why the sections below hold four of the
    // five orders.
    shop.addOrder(onlineOrder("x1", "on_hold", 11));
    // Read, changed and written back, so the other settings of the shop stay as they were.
    Json fulfillment = shop.fulfillment();
    fulfillment["autoAcceptEnabled"] = true;
    shop.setFulfillment(fulfillment);

    auto m = open();
    EXPECT_EQ(m->bodyState(), "list");
    // Accepted and ready orders share the middle section, and a cancelled one counts as recent.
    EXPECT_EQ(titlesOf(m->sections()),
              (QStringList{"Nieuw — te accepteren:1", "In behandeling:2", "Recent:1"}));
    EXPECT_EQ(m->newPillText(), "1 nieuw");
    EXPECT_TRUE(m->autoAccept());
    const QVariantMap card = m->sections()[0].toMap()["orders"].toList()[0].toMap();
    // The label is a letter for the kind and the sequence number: pickup with 7 gives A7, delivery
    // with 8 gives B8.
    EXPECT_EQ(card["label"].toString(), "A7");
    EXPECT_EQ(card["chipText"].toString(), "Nieuw");
    EXPECT_EQ(card["ago"].toString(), "5 min geleden");
    EXPECT_EQ(card["kindText"].toString(), "Afhalen");
    EXPECT_EQ(card["itemsLine"].toString(), "2 art. · € 12,50");
    EXPECT_EQ(card["payText"].toString(), "Betalen bij afhalen");
    EXPECT_EQ(card["customerLine"].toString(), "Eva · 0612345678");
    const QVariantMap delivery = m->sections()[1].toMap()["orders"].toList()[0].toMap();
    EXPECT_EQ(delivery["label"].toString(), "B8");
    EXPECT_EQ(delivery["payText"].toString(), "Betaald");

    // Only orders of an unknown status: a list without sections, no empty state.
    shop.updateOrder("n1", Json{{"status", "on_hold"}});
    shop.updateOrder("a1", Json{{"status", "on_hold"}});
    shop.updateOrder("r1", Json{{"status", "on_hold"}});
    shop.updateOrder("c1", Json{{"status", "on_hold"}});
    m->reload();
    ASSERT_TRUE(waitPanel([&] { return !m->isLoading(); }));
    // The body state depends on whether there are orders, not on whether a section shows them.
    EXPECT_EQ(m->bodyState(), "list");
    EXPECT_TRUE(m->sections().isEmpty());

    // Opened without a service, the panel explains itself and does not start the periodic refresh.
    auto none = open(false);
    EXPECT_EQ(none->bodyState(), "notConfigured");
    EXPECT_EQ(none->emptyText(), "Online bestellen is niet geconfigureerd op dit apparaat.");
    EXPECT_FALSE(none->isRefreshing());
}

TEST_F(OnlinePanel, RefreshesSilentlyAndAFailedReadKeepsTheList) {
    // Set before open(), which copies it into the configuration; a later change would not reach
    // the model.
    refreshMs = 30;
    shop.addOrder(onlineOrder("n1", "awaiting_acceptance", 7));
    auto m = open();
    EXPECT_TRUE(m->isRefreshing());
    // The next read on the interval picks up a new order without the progress indicator.
    shop.addOrder(onlineOrder("n2", "awaiting_acceptance", 8));
    // Nobody calls reload() here, so the second order can only have come in through the interval.
    ASSERT_TRUE(waitPanel([&] { return m->orders().size() == 2; }));
    EXPECT_EQ(m->newPillText(), "2 nieuw");

    // Failing reads: the silent ones change nothing, the operator's one shows no error while orders show.
    shop.fail(FakeOnlineRoute::orders, 500);
    const std::size_t before = shop.requestsOf(FakeOnlineRoute::orders).size();
    // Waits for two more reads and not one, which gives the first failed answer a refresh interval
    // to reach the model before the list is checked.
    ASSERT_TRUE(waitPanel([&] { return shop.requestsOf(FakeOnlineRoute::orders).size() > before + 1; }));
    EXPECT_EQ(m->bodyState(), "list");
    m->reload();
    ASSERT_TRUE(waitPanel([&] { return !m->isLoading(); }));
    EXPECT_EQ(m->bodyState(), "list");
    // The orders themselves must still be there, not just the list state.
    EXPECT_EQ(m->orders().size(), 2u);

    // Closed: no more reads.
    m->close();
    EXPECT_FALSE(m->isRefreshing());
    const std::size_t atClose = shop.requestsOf(FakeOnlineRoute::orders).size();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(shop.requestsOf(FakeOnlineRoute::orders).size(), atClose);
}

TEST_F(OnlinePanel, AFailedFirstReadShowsTheError) {
    // Set before opening, so that the very first read fails and there are no earlier orders to
    // keep showing.
    shop.fail(FakeOnlineRoute::orders, 500);
    auto m = open();
    EXPECT_EQ(m->bodyState(), "empty");
    EXPECT_EQ(m->emptyText(), "Kon de bestellingen niet ophalen.");
    shop.heal(FakeOnlineRoute::orders);
    m->reload();
    ASSERT_TRUE(waitPanel([&] { return !m->isLoading(); }));
    // The error text has to give way to the ordinary empty text once a read succeeds; an empty
    // shop is not a failure.
    EXPECT_EQ(m->emptyText(), "Nog geen bestellingen.");
}

TEST_F(OnlinePanel, StatusActionsMarkTheOrderBusyAndReportFailures) {
    shop.addOrder(onlineOrder("a1", "accepted", 8));
    shop.addOrder(onlineOrder("r1", "ready", 9, "paid"));
    auto m = open();

    m->tapAction("a1", "ready");
    ASSERT_TRUE(idle(*m, "a1"));
    // One tap, one request: the list is read over another route and does not count here.
    ASSERT_EQ(shop.requestsOf(FakeOnlineRoute::status).size(), 1u);
    EXPECT_EQ(bodyOf(shop.requestsOf(FakeOnlineRoute::status)[0]), (Json{{"status", "ready"}}));
    // Waited for separately from the busy mark, since the list may show the new status later than
    // the action ends.
    ASSERT_TRUE(waitPanel([&] { return m->orders()[0].status == "ready"; }));

    // "Afgehaald" while the shop does not answer: busy, and a second tap starts nothing.
    shop.hang(FakeOnlineRoute::status);
    m->tapAction("r1", "collected");
    // The request has reached the shop but gets no answer, which holds the order in the busy state
    // for the checks that follow.
    ASSERT_TRUE(waitPanel([&] { return shop.requestsOf(FakeOnlineRoute::status).size() == 2; }));
    EXPECT_TRUE(m->isBusy("r1"));
    // Both orders are ready by now and share one section, with r1 as its second card.
    const QVariantMap busyCard = m->sections()[0].toMap()["orders"].toList()[1].toMap();
    EXPECT_TRUE(busyCard["busy"].toBool());
    m->tapAction("r1", "collected");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(shop.requestsOf(FakeOnlineRoute::status).size(), 2u);
    // The panel's action is called collected, but the shop is told completed.
    EXPECT_EQ(bodyOf(shop.requestsOf(FakeOnlineRoute::status)[1]), (Json{{"status", "completed"}}));
    // Closed while its request is still unanswered; the failing case continues with a new panel.
    m->close();

    // First ends the hanging, then makes the route answer with an error, so the next action gets a
    // reply at all.
    shop.heal(FakeOnlineRoute::status);
    shop.fail(FakeOnlineRoute::status, 500);
    auto again = open();
    again->tapAction("a1", "ready");
    ASSERT_TRUE(idle(*again, "a1"));
    ASSERT_TRUE(waitPanel([&] { return !notices.isEmpty(); }));
    // The second value is the time in milliseconds that the notice is shown.
    EXPECT_EQ(notices.last(), (std::pair<QString, int>{"Bijwerken mislukt. Probeer opnieuw.", 4000}));
}

TEST_F(OnlinePanel, AcceptingWithAPreparationTimeAndAdjustingIt) {
    Json fresh = onlineOrder("n1", "awaiting_acceptance", 7);
    fresh["prepMinutes"] = 35;
    shop.addOrder(fresh);
    acceptedMessage = QStringLiteral("Bestelbon geprint.");
    auto m = open();

    m->tapAction("n1", "accept");
    ASSERT_TRUE(m->acceptDialogOpen());
    // 35 is not among the buttons: none is marked.
    EXPECT_EQ(m->acceptProposedMinutes(), 35);
    EXPECT_FALSE(m->acceptChoices().contains(35));
    m->dismissAcceptDialog();
    // Leaving the dialog must not accept the order with the proposed time.
    EXPECT_TRUE(shop.requestsOf(FakeOnlineRoute::accept).empty());

    m->tapAction("n1", "accept");
    m->chooseAcceptMinutes(15);
    // The dialog closes on the choice itself and does not wait for the shop's answer.
    EXPECT_FALSE(m->acceptDialogOpen());
    ASSERT_TRUE(waitPanel([&] { return !notices.isEmpty(); }));
    ASSERT_EQ(shop.requestsOf(FakeOnlineRoute::accept).size(), 1u);
    // onlyIfNew makes the acceptance conditional, so that two registers cannot both take the same
    // order; deviceId tells which one asked.
    EXPECT_EQ(bodyOf(shop.requestsOf(FakeOnlineRoute::accept)[0]),
              (Json{{"prepMinutes", 15}, {"onlyIfNew", true}, {"deviceId", "kassa-1"}}));
    EXPECT_EQ(acceptedCalls, QStringList{"n1:nieuw"});
    EXPECT_EQ(lastNotice(), "Bestelbon geprint.");
    ASSERT_TRUE(waitPanel([&] { return m->orders()[0].status == "accepted"; }));

    // Adjusting the time of the accepted order: only the minutes go, the callback hears it is no new one.
    acceptedMessage.reset();
    m->tapAction("n1", "adjust");
    // The proposal follows the order: it is now the 15 just accepted and no longer the 35 it came
    // in with.
    EXPECT_EQ(m->acceptProposedMinutes(), 15);
    m->chooseAcceptMinutes(30);
    ASSERT_TRUE(waitPanel([&] { return acceptedCalls.size() == 2; }));
    ASSERT_TRUE(idle(*m, "n1"));
    // Adjusting uses the accept route again, but without onlyIfNew: the order is no longer new, so
    // that condition could not be met.
    EXPECT_EQ(bodyOf(shop.requestsOf(FakeOnlineRoute::accept)[1]), (Json{{"prepMinutes", 30}}));
    EXPECT_EQ(acceptedCalls[1], "n1:tijd");
}

TEST_F(OnlinePanel, AnOrderAcceptedElsewhereFirstIsReported) {
    shop.addOrder(onlineOrder("n1", "awaiting_acceptance", 7));
    auto m = open();
    // Changed at the shop after the panel's read. The panel still shows the order as new and
    // offers to accept it, and hears of the change from the shop's answer.
    shop.updateOrder("n1", Json{{"status", "accepted"}});
    m->tapAction("n1", "accept");
    m->chooseAcceptMinutes(20);
    ASSERT_TRUE(waitPanel([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(lastNotice(), "Deze bestelling is al geaccepteerd op een andere kassa.");
    // Without this, both registers would treat the order as theirs, for instance by handling it
    // twice in the kitchen.
    EXPECT_TRUE(acceptedCalls.isEmpty());
    // The list is read again.
    ASSERT_TRUE(waitPanel([&] { return m->orders()[0].status == "accepted"; }));
}

TEST_F(OnlinePanel, RejectingAnUnpaidOrderAsksNothing) {
    shop.addOrder(onlineOrder("n1", "awaiting_acceptance", 7));
    // Opened without the right to refund, which does not stand in the way of an unpaid order: no
    // money has to go back.
    auto m = open(true, false);
    m->tapAction("n1", "reject");
    EXPECT_FALSE(m->cancelDialogOpen());
    ASSERT_TRUE(waitPanel([&] { return !notices.isEmpty(); }));
    ASSERT_EQ(shop.requestsOf(FakeOnlineRoute::cancel).size(), 1u);
    // No dialog means no chosen reason, so a fixed one is sent. Like accepting, rejecting applies
    // only while the order is still new.
    EXPECT_EQ(bodyOf(shop.requestsOf(FakeOnlineRoute::cancel)[0]), (Json{{"reason", "Geweigerd op kassa"},
                                                                         {"refund", "msp"},
                                                                         {"onlyIfNew", true},
                                                                         {"deviceId", "kassa-1"},
                                                                         {"operatorName", "Manager"}}));
    EXPECT_EQ(lastNotice(), "A7 is geweigerd.");
    // A rejection also goes through the cancelled callback, so the register hears of both.
    EXPECT_EQ(cancelledCalls, QStringList{"n1"});
}

TEST_F(OnlinePanel, CancellingAPrepaidOrderWithTheRefundChoice) {
    shop.addOrder(onlineOrder("a1", "accepted", 7, "paid"));
    shop.addOrder(onlineOrder("n2", "awaiting_acceptance", 8, "paid"));
    auto m = open();

    // A paid new order opens the dialog with the refund choice when it is rejected.
    m->tapAction("n2", "reject");
    // The same tap that went through at once for an unpaid order now has to ask, because the
    // customer has already paid.
    ASSERT_TRUE(m->cancelDialogOpen());
    EXPECT_EQ(m->cancelTitle(), "A8 weigeren?");
    EXPECT_EQ(m->cancelReasons()[0], "Te druk");
    EXPECT_EQ(m->cancelConfirmLabel(), "Weiger bestelling");
    EXPECT_TRUE(m->cancelNeedsRefund());
    m->dismissCancelDialog();
    // A dismissed dialog leaves the order alone, which also makes the request checked further down
    // the first one.
    EXPECT_TRUE(shop.requestsOf(FakeOnlineRoute::cancel).empty());

    // An accepted order uses the same dialog with another title; state left over from the
    // dismissed one must not show.
    m->tapAction("a1", "cancel");
    ASSERT_TRUE(m->cancelDialogOpen());
    EXPECT_EQ(m->cancelTitle(), "A7 annuleren?");
    EXPECT_EQ(m->cancelInfoLine(), "Eva · € 12,50 · 0612345678");
    EXPECT_EQ(m->cancelRefundLine(), "€ 12,50 gaat terug naar de klant.");
    EXPECT_EQ(m->cancelRefund(), "multisafepay");
    EXPECT_EQ(m->cancelReasonIndex(), 0);
    // The choice is made by position, but the request carries the text of the reason.
    m->selectCancelReason(2);
    m->selectRefund("zelf");
    cancelledMessage.reset();
    m->confirmCancel();
    EXPECT_FALSE(m->cancelDialogOpen());
    ASSERT_TRUE(waitPanel([&] { return !notices.isEmpty(); }));
    // onlyIfNew is absent, since this order was accepted earlier and the condition would block the
    // cancellation.
    EXPECT_EQ(bodyOf(shop.requestsOf(FakeOnlineRoute::cancel)[0]), (Json{{"reason", "Klant niet gekomen"},
                                                                         {"refund", "zelf"},
                                                                         {"deviceId", "kassa-1"},
                                                                         {"operatorName", "Manager"}}));
    EXPECT_EQ(lastNotice(), "A7 is geannuleerd. Stort € 0,00 zelf terug aan de klant.");
}

TEST_F(OnlinePanel, TheRegistersCancelTextWinsAndAFailureShowsAnAlert) {
    shop.addOrder(onlineOrder("a1", "accepted", 7, "paid"));
    shop.addOrder(onlineOrder("a2", "accepted", 8));
    // Text from the register takes the place of the panel's own confirmation.
    cancelledMessage = QStringLiteral("Annuleringsbon naar de keuken.");
    auto m = open();
    m->tapAction("a1", "cancel");
    m->confirmCancel();
    ASSERT_TRUE(waitPanel([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(lastNotice(), "Annuleringsbon naar de keuken.");

    // A refusal with a message is shown in the shop's own words, in an alert that stays until it
    // is closed.
    shop.fail(FakeOnlineRoute::cancel, 409, R"({"message":"Bestelling is al onderweg."})");
    m->tapAction("a2", "cancel");
    m->confirmCancel();
    ASSERT_TRUE(waitPanel([&] { return m->alertOpen(); }));
    EXPECT_EQ(m->alert().value("title").toString(), "A8 niet geannuleerd");
    EXPECT_EQ(m->alert().value("text").toString(), "Bestelling is al onderweg.");
    m->closeAlert();
    EXPECT_FALSE(m->alertOpen());

    // An empty object holds no message, so the panel falls back to its own text with the status
    // code in it.
    shop.fail(FakeOnlineRoute::cancel, 500, "{}");
    m->tapAction("a2", "cancel");
    m->confirmCancel();
    ASSERT_TRUE(waitPanel([&] { return m->alertOpen(); }));
    EXPECT_EQ(m->alert().value("text").toString(), "Annuleren mislukt (500). Probeer het opnieuw.");
}

TEST_F(OnlinePanel, TheDetailDialog) {
    Json order = onlineOrder("d1", "accepted", 4, "pending", "delivery");
    // The four parts are joined into one line, "Dorpsstraat 3, 1234 AB Utrecht".
    order["delivery"] =
        Json{{"street", "Dorpsstraat"}, {"houseNumber", "3"}, {"postalCode", "1234 AB"}, {"city", "Utrecht"}};
    order["deliveryFeeCents"] = 250;
    shop.addOrder(order);
    auto m = open();
    m->tapAction("d1", "details");
    // The details are read from the shop first, so the dialog opens later than the tap.
    ASSERT_TRUE(waitPanel([&] { return m->detailOpen(); }));
    const QVariantMap d = m->detail();
    EXPECT_EQ(d["title"].toString(), "B4 · Eva");
    EXPECT_EQ(d["kindLine"].toString(), "Bezorgen · 0612345678");
    EXPECT_EQ(d["address"].toString(), "Dorpsstraat 3, 1234 AB Utrecht");
    EXPECT_EQ(d["note"].toString(), "Opmerking: Zonder ui");
    const QVariantMap line = d["lines"].toList()[0].toMap();
    EXPECT_EQ(line["quantity"].toString(), "2×  ");
    EXPECT_EQ(line["amount"].toString(), "€ 14,00");
    QStringList totals;
    for (const QVariant& row : d["totals"].toList())
        totals.append(row.toMap()["label"].toString() + "=" + row.toMap()["amount"].toString());
    // The total is the shop's own 1250 and is not worked out from the rows above it, which would
    // give 15,00. The discount is sent as a positive amount and shown as a negative one.
    EXPECT_EQ(totals,
              (QStringList{"Subtotaal=€ 14,00", "Korting=€ -1,50", "Bezorgkosten=€ 2,50", "Totaal=€ 12,50"}));
    m->closeDetail();
    EXPECT_FALSE(m->detailOpen());

    // A detail that cannot be read shows nothing.
    shop.fail(FakeOnlineRoute::order, 500);
    m->tapAction("d1", "details");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_FALSE(m->detailOpen());
}

TEST_F(OnlinePanel, SettlingReportsFailuresAndClosesWithoutCompleting) {
    shop.addOrder(onlineOrder("a1", "accepted", 7));
    auto m = open();
    // Settling reads the full order first. If that fails, the register callback is not reached,
    // which is why settledCalls counts from one further on.
    shop.fail(FakeOnlineRoute::order, 500);
    m->tapAction("a1", "settle");
    ASSERT_TRUE(idle(*m, "a1"));
    EXPECT_EQ(notices.last(), (std::pair<QString, int>{"Kon de order niet laden.", 4000}));

    shop.heal(FakeOnlineRoute::order);
    settleAnswer = false;
    m->tapAction("a1", "settle");
    // Waits for the callback and for the end of the busy state, because the notice belongs to what
    // happens after the callback's answer.
    ASSERT_TRUE(waitPanel([&] { return settledCalls.size() == 1 && !m->isBusy("a1"); }));
    EXPECT_EQ(notices.last(), (std::pair<QString, int>{"Laden op de kassa mislukt.", 4000}));
    // The panel stays open after a failure, so the operator can try again.
    EXPECT_FALSE(m->isClosed());

    settleAnswer = true;
    m->tapAction("a1", "settle");
    ASSERT_TRUE(waitPanel([&] { return m->isClosed(); }));
    // The panel itself does not tell the shop: that waits for the sale.
    EXPECT_TRUE(shop.requestsOf(FakeOnlineRoute::status).empty());
}

// ---- Through the page operation on the demonstration register ----

class OnlinePanelPage : public ::testing::Test {
protected:
    // The register is initialised first, then its shop connection is replaced by one to the fake
    // shop, and only then is the page made, so the page finds that connection from the start.
    void SetUp() override {
        reg.initialize();
        reg.deps->customerApi =
            std::make_unique<CustomerApiClient>(shop.baseUrl(), kPanelDevice, kPanelTenant);
        page = std::make_unique<PosShellPageState>(*reg.session, false);
        page->setOnlineOrdersClock(&clock);
        // The page's own step, with the shop's cloud tenant in the request.
        PosSideDialogHooks hooks;
        // The page keeps the hooks, and this hook calls the same page, so it holds a pointer that
        // does not own it.
        const QPointer<PosShellPageState> guarded(page.get());
        hooks.onlineOrders = [guarded](PosOnlineOrdersRequest request) {
            // The tenant is all that is replaced; the rest of the request is what the page put
            // together.
            request.tenantId = kPanelTenant;
            return guarded->_showOnlineOrdersPanel(std::move(request));
        };
        page->setSideDialogHooks(hooks);
        // A product from the register's own catalogue, so that the lines of an online order can be
        // put on the bill.
        product = state().products().first();
    }
    const PosShellState& state() { return reg.controller().state(); }
    // Waits until the panel exists and its first read is over. The page gives the panel up after
    // closing, so the returned pointer must not be used once onlineOrdersPanel() is null.
    PosOnlineOrdersPanelModel* openPanel() {
        page->_openOnlineOrders();
        EXPECT_TRUE(reg.waitUntil(
            [&] { return page->onlineOrdersPanel() && !page->onlineOrdersPanel()->isLoading(); }));
        return page->onlineOrdersPanel();
    }
    // Lines and discount are replaced, while totalCents keeps the value from onlineOrder(). Tests
    // on these orders therefore compare quantities and statuses, not amounts.
    Json orderWithProduct(const char* id, const char* status) {
        Json order = onlineOrder(id, status, 7);
        order["lines"] = Json::array({Json{{"productId", product.id},
                                           {"name", product.name},
                                           {"quantity", 2},
                                           {"unitPriceCents", product.priceCents},
                                           {"lineTotalCents", 2 * product.priceCents}}});
        order["discountCents"] = 0;
        return order;
    }
    // Asks the fake shop and not the panel, so it shows what really arrived there. The order must
    // exist at the shop.
    QString shopStatus(const char* id) const {
        return QString::fromStdString(shop.order(QString::fromLatin1(id))->value("status", std::string()));
    }
    // Settling and clearing go on after the call that starts them, so the bill is not looked at
    // until the controller is idle.
    bool quiet() {
        return reg.waitUntil([&] { return !state().isBusy(); });
    }
    // Takes the current bill through checkout in cash. The amount is applied while the checkout is
    // open and before the method is processed. A failed ASSERT leaves this helper but not the test
    // that called it.
    void payCash() {
        PosShellController& c = reg.controller();
        QCoro::waitFor(c.openCheckout());
        c.applyQuickCashAmount();
        QCoro::waitFor(c.selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                        QStringLiteral("manual")));
        ASSERT_EQ(state().errorMessage(), std::nullopt);
        QCoro::waitFor(c.finishCheckoutResult());
    }

    // The page is declared after the shop, the register and the clock, so it is destroyed before
    // the things it uses.
    FakeOnlineApi shop;
    SalesRegister reg;
    FixedClock clock{QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC)};
    std::unique_ptr<PosShellPageState> page;
    PosProductView product;
};

TEST_F(OnlinePanelPage, AcceptedThenSettledAtTheRegisterAndCompletedOnlyOncePaid) {
    reg.signIn();
    shop.addOrder(orderWithProduct("w1", "awaiting_acceptance"));
    PosOnlineOrdersPanelModel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // The open panel counts as one modal on the page, and that count has to return to zero when it
    // closes.
    EXPECT_EQ(page->modalDepth(), 1);
    EXPECT_EQ(titlesOf(panel->sections()), QStringList{"Nieuw — te accepteren:1"});

    panel->tapAction("w1", "accept");
    panel->chooseAcceptMinutes(20);
    // Checks both sides: the panel is done with the action and the shop holds the new status.
    ASSERT_TRUE(reg.waitUntil([&] { return !panel->isBusy("w1") && shopStatus("w1") == "accepted"; }));
    ASSERT_TRUE(reg.waitUntil([&] { return panel->orders()[0].status == "accepted"; }));

    panel->tapAction("w1", "settle");
    // Settling closes the panel, so the panel pointer is not used from here on.
    ASSERT_TRUE(reg.waitUntil([&] { return !page->onlineOrdersPanel(); }));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(page->modalDepth(), 0);
    ASSERT_EQ(state().receiptLines().size(), 1);
    // Two pieces arrive as one receipt line with quantity 2, not as two lines.
    EXPECT_EQ(state().receiptLines().first().quantity, 2.0);
    // Lines on the bill, not paid yet: the shop still has it open.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(shopStatus("w1"), "accepted");
    // Telling the shop at this point would complete an order that can still be voided.
    EXPECT_TRUE(shop.requestsOf(FakeOnlineRoute::status).empty());

    payCash();
    ASSERT_TRUE(reg.waitUntil([&] { return shopStatus("w1") == "completed"; }));
    // The shop is told exactly once, after the payment and not at any step before it.
    ASSERT_EQ(shop.requestsOf(FakeOnlineRoute::status).size(), 1u);
    EXPECT_EQ(bodyOf(shop.requestsOf(FakeOnlineRoute::status)[0]), (Json{{"status", "completed"}}));
}

TEST_F(OnlinePanelPage, AVoidedSaleLeavesTheOnlineOrderOpen) {
    reg.signIn();
    shop.addOrder(orderWithProduct("w2", "accepted"));
    PosOnlineOrdersPanelModel* panel = openPanel();
    panel->tapAction("w2", "settle");
    ASSERT_TRUE(reg.waitUntil([&] { return !page->onlineOrdersPanel(); }));
    ASSERT_TRUE(quiet());
    ASSERT_EQ(state().receiptLines().size(), 1);

    // Voiding must also cut the tie between the bill and the online order; a tie left behind would
    // complete the order with the next sale.
    QCoro::waitFor(reg.controller().clearOrder());
    ASSERT_TRUE(quiet());
    EXPECT_TRUE(state().receiptLines().isEmpty());
    // A later sale of something else does not complete it either.
    QCoro::waitFor(reg.controller().addProduct(product));
    ASSERT_TRUE(quiet());
    payCash();
    // Gives a status request that should not exist a chance to be sent before the shop is checked.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(shopStatus("w2"), "accepted");
    EXPECT_TRUE(shop.requestsOf(FakeOnlineRoute::status).empty());
}

TEST_F(OnlinePanelPage, WithoutAnOperatorTheActionsAskForOne) {
    // reg.signIn() is left out on purpose in this test, so there is no operator.
    shop.addOrder(orderWithProduct("w3", "accepted"));
    PosOnlineOrdersPanelModel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // These actions must stop before they open a dialog or contact the shop; the action name is
    // printed when one does not.
    for (const char* action : {"settle", "ready", "adjust", "cancel"}) {
        panel->tapAction("w3", action);
        EXPECT_EQ(page->noticeText(), "Meld een gebruiker aan om Venquil te gebruiken.") << action;
        EXPECT_FALSE(panel->acceptDialogOpen() || panel->cancelDialogOpen()) << action;
    }
    // The settings change how the shop works, so they need an operator as well.
    panel->openSettings();
    EXPECT_EQ(panel->quickControls(), nullptr);
    // Lets anything that was started after all come through before the request counts are
    // compared.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(state().receiptLines().isEmpty());
    EXPECT_TRUE(shop.requestsOf(FakeOnlineRoute::status).empty());
    EXPECT_TRUE(shop.requestsOf(FakeOnlineRoute::order).empty());
    // Looking needs nobody.
    panel->tapAction("w3", "details");
    ASSERT_TRUE(reg.waitUntil([&] { return panel->detailOpen(); }));
    panel->close();
    // close() ends the panel, but the page lets go of it later, so the modal count is checked
    // after that.
    ASSERT_TRUE(reg.waitUntil([&] { return !page->onlineOrdersPanel(); }));
    EXPECT_EQ(page->modalDepth(), 0);
}

TEST_F(OnlinePanelPage, WithoutAConnectionThePanelSaysSo) {
    // Removed after SetUp has run and before the panel is opened. The panel still has to open, so
    // that it can tell what is missing.
    reg.deps->customerApi.reset();
    PosOnlineOrdersPanelModel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->bodyState(), "notConfigured");
    panel->openSettings();
    EXPECT_EQ(panel->quickControls(), nullptr);
}

// As a required property, thePage must be given when the scene is loaded. The layer stands alone
// here, without the sales page around it.
const QByteArray kOnlineLayerSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                                      "    required property PosShellPageState thePage\n"
                                      "    PosOnlineOrdersLayer { page: thePage; anchors.fill: parent }\n}\n";

TEST_F(OnlinePanelPage, ThePanelItsDialogsAndTheQuickControlsOnScreen) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    reg.signIn();
    // The four orders are new, accepted and prepaid, ready, and completed, so cards with different
    // buttons are on screen together.
    Json fresh = orderWithProduct("s1", "awaiting_acceptance");
    // Two minutes before the fixed clock; the promised time of the next order is forty minutes
    // after it.
    fresh["createdAt"] = "2026-12-16T11:58:00.000Z";
    shop.addOrder(fresh);
    Json prepaid = onlineOrder("s2", "accepted", 12, "paid", "delivery");
    prepaid["promisedTime"] = "2026-12-16T12:40:00.000Z";
    shop.addOrder(prepaid);
    shop.addOrder(onlineOrder("s3", "ready", 13));
    shop.addOrder(onlineOrder("s4", "completed", 5, "paid"));

    QmlScreenHarness screen(QSize(1280, 800));
    // Loaded while no panel is open, so the layer has to bring the panel up by itself once the
    // page has one.
    ASSERT_TRUE(
        screen.loadInline(kOnlineLayerSource, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
        << screen.errors().toStdString();
    openPanel();
    // The object names end in the order id, so a click reaches the card of that order and not
    // merely the first button of its kind.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("online-accepteren-s1"); }));
    EXPECT_TRUE(screen.isShown("online-weigeren-s1"));
    EXPECT_TRUE(screen.isShown("online-annuleren-s2"));
    EXPECT_TRUE(screen.isShown("online-afrekenen-s3"));
    EXPECT_FALSE(screen.isShown("online-paneel-automatisch"));
    screen.saveScreenshot(QStringLiteral("online_panel"));

    ASSERT_TRUE(screen.click("online-accepteren-s1"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("online-bereidtijd-20"); }));
    screen.saveScreenshot(QStringLiteral("online_panel_prep_time"));
    // Leaves the order new, as no preparation time was chosen.
    ASSERT_TRUE(screen.click("online-bereidtijd-annuleren"));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown("online-bereidtijd-dialoog"); }));

    ASSERT_TRUE(screen.click("online-annuleren-s2"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("online-annuleer-dialoog"); }));
    // The amount is expected because s2 has been paid online and the money has to go back.
    EXPECT_TRUE(screen.isShown("online-annuleer-bedrag"));
    ASSERT_TRUE(screen.click("online-terugstorten-zelf"));
    // Waits until the model has taken the choice, so the confirmation cannot go out with the
    // earlier one.
    ASSERT_TRUE(screen.waitFor([&] { return page->onlineOrdersPanel()->cancelRefund() == "zelf"; }));
    screen.saveScreenshot(QStringLiteral("online_panel_cancel"));
    ASSERT_TRUE(screen.click("online-annuleer-bevestig"));
    // Looks at the shop and not at the dialog, because the dialog already closes before the answer
    // is in.
    ASSERT_TRUE(screen.waitFor([&] { return shopStatus("s2") == "cancelled"; }));

    // Opened right after the cancellation, so the remaining cards must still respond.
    ASSERT_TRUE(screen.click("online-details-s3"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("online-detail-sluiten"); }));
    screen.saveScreenshot(QStringLiteral("online_panel_detail"));
    ASSERT_TRUE(screen.click("online-detail-sluiten"));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown("online-detail-dialoog"); }));

    ASSERT_TRUE(screen.click("online-paneel-instellingen"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("online-snel-automatisch"); }));
    screen.saveScreenshot(QStringLiteral("online_quick_controls"));
    ASSERT_TRUE(screen.click("online-snel-druktestand"));
    // The shop's own setting has to change first; the switch alone would not prove that anything
    // was sent.
    ASSERT_TRUE(screen.waitFor([&] { return shop.fulfillment().value("busyActive", false); }));
    // Checked and enabled together mean that the switch has its new position and takes input
    // again.
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.property("online-snel-druktestand", "checked").toBool() &&
               screen.property("online-snel-druktestand", "enabled").toBool();
    }));
    ASSERT_TRUE(screen.click("online-snel-pauze-1uur"));
    // The button to open again has a use only during a pause, so its appearance shows that the
    // pause has taken effect.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("online-snel-nu-openen"); }));
    screen.saveScreenshot(QStringLiteral("online_quick_controls_paused"));
    ASSERT_TRUE(screen.click("online-snel-sluiten"));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown("online-snel-dialoog"); }));

    ASSERT_TRUE(screen.click("online-paneel-sluiten"));
    ASSERT_TRUE(reg.waitUntil([&] { return !page->onlineOrdersPanel(); }));
    // All dialogs opened along the way have been counted out again, not just the panel.
    EXPECT_EQ(page->modalDepth(), 0);
}

} // namespace pos_online_orders_panel_test
